// XML property lists read as a stream: the values the property-list library gives, and nothing for a document that
// is none.
#include "Services/XmlPropertyList.h"
#include "Services/SystemDiscoveryVolumeConfig.h"

#include <gtest/gtest.h>

namespace {

QString document(const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
                          "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n") +
           body + QStringLiteral("\n</plist>\n");
}

} // namespace

TEST(XmlPropertyList, ReadsWhatThePropertyListLibraryReads) {
    const QList<QString> bodies{
        QStringLiteral("<array/>"),
        QStringLiteral("<array>\n</array>"),
        QStringLiteral("<string/>"),
        QStringLiteral("<dict>\n\t<key>dsAttrTypeStandard:RealName</key>\n\t<array>\n\t\t<string>陈伟 &amp; "
                       "&lt;Co&gt;</string>\n\t</array>\n</dict>"),
        QStringLiteral("<array><string><![CDATA[a <b> c]]></string><string>  two  blanks\nand a line  </string>"
                       "<string>😀 beyond the first plane</string></array>"),
        QStringLiteral("<dict><key>n</key><integer>-5</integer><key>big</key><integer>9223372036854775807</integer>"
                       "<key>bigger</key><integer>18446744073709551615</integer>"
                       "<key>r</key><real>2.5</real><key>t</key><true/><key>f</key><false/>"
                       "<key>when</key><date>2024-03-01T12:30:05Z</date><key>bytes</key><data>aGVsbG8=</data>"
                       "<key>empty</key><dict/><key>nested</key><array><array><string>x</string></array></array>"
                       "</dict>"),
        QStringLiteral("<!-- a comment --><array><dict><key>RecordName</key><array><string>alice</string></array>"
                       "</dict><string>no dictionary</string></array>"),
    };
    for (const QString& body : bodies) {
        const QString xml = document(body);
        const std::optional<QVariant> library = SystemDiscovery::readPropertyList(xml.toUtf8());
        ASSERT_TRUE(library.has_value()) << body.toStdString();
        EXPECT_EQ(XmlPropertyList::read(xml), library) << body.toStdString();
        // Leading blanks are read past, as the tools' output has them.
        EXPECT_EQ(XmlPropertyList::read(QStringLiteral("\n  ") + xml), library) << body.toStdString();
    }
    // The text is read as it was decoded, whatever encoding its declaration names.
    const QString latin = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist version=\"1.0\">"
                                         "<string>陈伟 Zoë</string></plist>");
    EXPECT_EQ(XmlPropertyList::read(latin), QVariant(QStringLiteral("陈伟 Zoë")));
}

// A list at the root is handed over element by element, each as the whole document's read holds it.
TEST(XmlPropertyList, RootListElementsOneByOne) {
    const QString xml = document(QStringLiteral("<array><dict><key>a</key><string>1</string></dict><string>two"
                                                "</string><array><string>3</string></array></array>"));
    QVariantList taken;
    EXPECT_TRUE(XmlPropertyList::forEachElement(xml, [&](const QVariant& v) { taken << v; }));
    EXPECT_EQ(QVariant(taken), XmlPropertyList::read(xml));

    // A large list, read across the pieces the text is fed in, pairs of surrogates among them.
    QString body = QStringLiteral("<array>");
    for (int i = 0; i < 40000; ++i)
        body += QStringLiteral("<string>%1 😀</string>").arg(i);
    const QString large = document(body + QStringLiteral("</array>"));
    int count = 0;
    bool inOrder = true;
    EXPECT_TRUE(XmlPropertyList::forEachElement(large, [&](const QVariant& v) {
        inOrder = inOrder && v.toString() == QStringLiteral("%1 😀").arg(count);
        ++count;
    }));
    EXPECT_EQ(count, 40000);
    EXPECT_TRUE(inOrder);

    // Each element is handed over as it is read, before the rest of the text is: a document cut short has given
    // its first elements by the time it is found to be none.
    int beforeTheCut = 0;
    EXPECT_FALSE(XmlPropertyList::forEachElement(large.chopped(20), [&](const QVariant&) { ++beforeTheCut; }));
    EXPECT_GE(beforeTheCut, 39000);

    int none = 0;
    EXPECT_FALSE(
        XmlPropertyList::forEachElement(document(QStringLiteral("<dict/>")), [&](const QVariant&) { ++none; }));
    EXPECT_EQ(none, 0) << "a root that is no list has no elements";
}

// Text that is no property list, or a document cut or malformed anywhere, is nothing, however much was read.
TEST(XmlPropertyList, NoDocumentIsNothing) {
    const QString whole = document(QStringLiteral("<array><string>a</string><string>b</string></array>"));
    const QList<QString> texts{
        QString(),
        QStringLiteral("<dscl_cmd> DS Error: -14120 (eDSPermissionError)\n"),
        QStringLiteral("RecordName: alice\nUniqueID: 1025\n"),
        whole.chopped(20),
        whole.left(whole.indexOf(QLatin1String("<string>b"))),
        QStringLiteral("Password:\n") + whole,
        document(QStringLiteral("<array><string>a</string></array><array/>")),
        document(QStringLiteral("<array><string>a</string>loose text</array>")),
        document(QStringLiteral("<array><key>a</key></array>")),
        document(QStringLiteral("<dict><key>a</key></dict>")),
        document(QStringLiteral("<dict><string>a</string><string>b</string></dict>")),
        document(QStringLiteral("<array><string>a<string>b</string></string></array>")),
        document(QStringLiteral("<array><unknown>a</unknown></array>")),
        document(QStringLiteral("<array><integer>twelve</integer></array>")),
        document(QStringLiteral("<array><true>yes</true></array>")),
        document(QStringLiteral("<array><string>a</array></string>")),
        document(QString()),
        QStringLiteral("<array><string>a</string></array>"),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(XmlPropertyList::read(text), std::nullopt) << text.toStdString();
        EXPECT_FALSE(XmlPropertyList::forEachElement(text, [](const QVariant&) {})) << text.toStdString();
    }
    // Nesting past any tool's depth is refused rather than followed.
    const QString deep = document(QStringLiteral("<array>").repeated(100) + QStringLiteral("</array>").repeated(100));
    EXPECT_EQ(XmlPropertyList::read(deep), std::nullopt);
}
