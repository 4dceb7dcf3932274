/*
 * Turns a tree of property list values into XML text. The static makers each set a kind and fill
 * just the member that kind uses: a string for scalars, a shared list for containers. document()
 * then walks the tree through the recursive write(), which picks the element by kind.
 */
#include "PlistXml.h"

namespace SimHost {

PlistXml PlistXml::text(const QString& value) {
    PlistXml v;
    v.m_kind = Kind::text;
    v.m_scalar = value;
    return v;
}

PlistXml PlistXml::integer(qint64 value) {
    PlistXml v;
    v.m_kind = Kind::integer;
    v.m_scalar = QString::number(value);
    return v;
}

// Holds the element's name, since a boolean is written as <true/> or <false/> with no content.
PlistXml PlistXml::flag(bool value) {
    PlistXml v;
    v.m_kind = Kind::flag;
    v.m_scalar = value ? QStringLiteral("true") : QStringLiteral("false");
    return v;
}

// Entries are written in the order given; they are neither sorted nor checked for repeated keys.
PlistXml PlistXml::dict(Entries entries) {
    PlistXml v;
    v.m_kind = Kind::dict;
    v.m_entries = std::make_shared<const Entries>(std::move(entries));
    return v;
}

PlistXml PlistXml::array(QList<PlistXml> items) {
    PlistXml v;
    v.m_kind = Kind::array;
    v.m_items = std::make_shared<const QList<PlistXml>>(std::move(items));
    return v;
}

// Appends to out, one tab per level. Text and keys are escaped; numbers and flags need no
// escaping. The list pointers are followed unchecked, so a container kind must come from dict() or
// array().
void PlistXml::write(QString& out, int depth) const {
    const QString indent(depth, QLatin1Char('\t'));
    switch (m_kind) {
    case Kind::text:
        out += indent + QStringLiteral("<string>") + m_scalar.toHtmlEscaped() + QStringLiteral("</string>\n");
        return;
    case Kind::integer:
        out += indent + QStringLiteral("<integer>") + m_scalar + QStringLiteral("</integer>\n");
        return;
    case Kind::flag:
        out += indent + QLatin1Char('<') + m_scalar + QStringLiteral("/>\n");
        return;
    case Kind::dict:
        out += indent + QStringLiteral("<dict>\n");
        for (const auto& [key, value] : *m_entries) {
            out += indent + QStringLiteral("\t<key>") + key.toHtmlEscaped() + QStringLiteral("</key>\n");
            value.write(out, depth + 1);
        }
        out += indent + QStringLiteral("</dict>\n");
        return;
    case Kind::array:
        out += indent + QStringLiteral("<array>\n");
        for (const PlistXml& item : *m_items)
            item.write(out, depth + 1);
        out += indent + QStringLiteral("</array>\n");
        return;
    }
}

// The root starts at depth 0, so it is not indented inside the plist element.
QByteArray PlistXml::document() const {
    QString body;
    write(body, 0);
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n") +
           body.toUtf8() + "</plist>\n";
}

} // namespace SimHost
