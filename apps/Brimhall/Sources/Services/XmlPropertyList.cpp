#include "Services/XmlPropertyList.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

namespace XmlPropertyList {

namespace {

// The text reaches the reader in pieces: a copy of the whole document in its encoding is never made.
constexpr qsizetype kPiece = 256 * 1024;
// Deeper than any property list a tool prints; a bound keeps the reading's recursion finite.
constexpr int kDeepest = 64;

class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {
        // Blanks before the declaration are no XML, but tools print them.
        while (!m_text.isEmpty() && m_text.front().isSpace())
            m_text = m_text.sliced(1);
    }

    // Past the prologue, into <plist>: whether it is there.
    bool openDocument() {
        QXmlStreamReader::TokenType token = marked();
        while (token == QXmlStreamReader::StartDocument || token == QXmlStreamReader::DTD)
            token = marked();
        return token == QXmlStreamReader::StartElement && isAt(QLatin1String("plist"));
    }

    // The start of the next element inside the open one: true at a start, false at the open one's end (or a
    // fault, which `failed` then tells).
    bool nextChild() {
        const QXmlStreamReader::TokenType token = marked();
        if (token == QXmlStreamReader::StartElement)
            return true;
        m_failed = m_failed || token != QXmlStreamReader::EndElement;
        return false;
    }

    // The value whose start element was just read, up to and with its end element.
    std::optional<QVariant> value(int depth = 0) {
        if (depth > kDeepest)
            return std::nullopt;
        const QStringView name = m_xml.name();
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (nextChild()) {
                std::optional<QVariant> element = value(depth + 1);
                if (!element)
                    return std::nullopt;
                list.append(*std::move(element));
            }
            return m_failed ? std::nullopt : std::optional<QVariant>(list);
        }
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            while (nextChild()) {
                if (m_xml.name() != QLatin1String("key"))
                    return std::nullopt;
                const std::optional<QString> key = text();
                if (!key || !nextChild())
                    return std::nullopt;
                std::optional<QVariant> element = value(depth + 1);
                if (!element)
                    return std::nullopt;
                map.insert(*key, *std::move(element));
            }
            return m_failed ? std::nullopt : std::optional<QVariant>(map);
        }
        const bool isTrue = name == QLatin1String("true");
        if (isTrue || name == QLatin1String("false")) {
            const std::optional<QString> inside = text();
            return inside && inside->isEmpty() ? std::optional<QVariant>(isTrue) : std::nullopt;
        }
        const QString kind = name.toString();
        const std::optional<QString> inside = text();
        if (!inside)
            return std::nullopt;
        if (kind == QLatin1String("string"))
            return QVariant(*inside);
        if (kind == QLatin1String("integer")) {
            // 64 bits without a sign, as the library keeps them: past 2^63 - 1 a pattern reads as a negative number.
            const QString digits = inside->trimmed();
            bool ok = false;
            const qint64 n = digits.toLongLong(&ok);
            if (ok)
                return QVariant(n);
            const quint64 u = digits.toULongLong(&ok);
            return ok ? std::optional<QVariant>(qint64(u)) : std::nullopt;
        }
        if (kind == QLatin1String("real")) {
            bool ok = false;
            const double d = inside->trimmed().toDouble(&ok);
            return ok ? std::optional<QVariant>(d) : std::nullopt;
        }
        if (kind == QLatin1String("date")) {
            const QDateTime at = QDateTime::fromString(inside->trimmed(), Qt::ISODate);
            return at.isValid() ? std::optional<QVariant>(at) : std::nullopt;
        }
        if (kind == QLatin1String("data"))
            return QVariant(QByteArray::fromBase64(inside->toLatin1()));
        return std::nullopt;
    }

    // Whether the open element and the document end here.
    bool closeDocument() {
        if (nextChild() || m_failed)
            return false;
        return marked() == QXmlStreamReader::EndDocument;
    }

    bool failed() const { return m_failed; }
    // Whether the element just started is named `name`.
    bool isAt(QLatin1String name) const { return m_xml.name() == name; }

private:
    // The next token that marks the document's structure: comments, processing instructions and blanks between
    // elements are passed over.
    QXmlStreamReader::TokenType marked() {
        for (;;) {
            const QXmlStreamReader::TokenType token = next();
            if (token != QXmlStreamReader::Comment && token != QXmlStreamReader::ProcessingInstruction &&
                !(token == QXmlStreamReader::Characters && m_xml.isWhitespace()))
                return token;
        }
    }

    QXmlStreamReader::TokenType next() {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError ||
                m_fed == m_text.size())
                return token;
            feed();
        }
    }

    void feed() {
        qsizetype size = std::min(kPiece, m_text.size() - m_fed);
        // A surrogate pair stays in one piece.
        if (m_fed + size < m_text.size() && m_text[m_fed + size - 1].isHighSurrogate())
            ++size;
        // As text: the reader then keeps to it whatever encoding the declaration names.
        m_xml.addData(m_text.sliced(m_fed, size).toString());
        m_fed += size;
    }

    // The text of an element that holds text only, up to its end.
    std::optional<QString> text() {
        QString out;
        for (;;) {
            switch (next()) {
            case QXmlStreamReader::Characters:
                out += m_xml.text();
                continue;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::EndElement:
                return out;
            default:
                m_failed = true;
                return std::nullopt;
            }
        }
    }

    QStringView m_text;
    qsizetype m_fed = 0;
    QXmlStreamReader m_xml;
    bool m_failed = false;
};

} // namespace

std::optional<QVariant> read(QStringView text) {
    Reader reader(text);
    if (!reader.openDocument() || !reader.nextChild())
        return std::nullopt;
    std::optional<QVariant> root = reader.value();
    if (!root || !reader.closeDocument())
        return std::nullopt;
    return root;
}

bool forEachElement(QStringView text, const std::function<void(const QVariant&)>& take) {
    Reader reader(text);
    if (!reader.openDocument() || !reader.nextChild() || !reader.isAt(QLatin1String("array")))
        return false;
    while (reader.nextChild()) {
        const std::optional<QVariant> element = reader.value(1);
        if (!element)
            return false;
        take(*element);
    }
    return !reader.failed() && reader.closeDocument();
}

} // namespace XmlPropertyList
