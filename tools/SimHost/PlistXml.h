// Property lists in the XML form the platform writes: the document header, one element a line, a tab a level.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace SimHost {

class PlistXml {
public:
    using Entries = QList<std::pair<QString, PlistXml>>;

    static PlistXml text(const QString& value);
    static PlistXml integer(qint64 value);
    static PlistXml flag(bool value);
    static PlistXml dict(Entries entries);
    static PlistXml array(QList<PlistXml> items);

    // The whole document with this value as its root.
    QByteArray document() const;

private:
    enum class Kind { text, integer, flag, dict, array };
    void write(QString& out, int depth) const;

    Kind m_kind = Kind::text;
    QString m_scalar;
    // Shared, never changed after construction: copies stay cheap.
    std::shared_ptr<const Entries> m_entries;
    std::shared_ptr<const QList<PlistXml>> m_items;
};

} // namespace SimHost
