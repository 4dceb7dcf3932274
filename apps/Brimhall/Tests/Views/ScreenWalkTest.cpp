// Walks every screen, sheet and wizard step with the demo SAN at the default window size, in English and Chinese,
// in the light and the dark appearance, and fails on any text that does not read: cut off, elided where the layout
// does not mean it, or holding a shortcut marker; on any symbol the screens ask for that has no glyph; and on any
// sheet that opens without a focused control, answers Escape against its rule, or shows field edges, check boxes
// or a selected segment below 3:1.
#include "AppDelegate.h"
#include "BrimhallApp.h"
#include "LanguageAudit.h"
#include "LayoutAudit.h"
#include "Localization/LanguageManager.h"
#include "ScreenWalker.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "Theme/SymbolIcons.h"
#include "Theme/TextStyles.h"
#include "Views/Components/ControlText.h"

#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

QString statePassword(const SimRoot& root, const QString& file) {
    QFile f(root.file(QStringLiteral("/.simhost/state/") + file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("password")).toString();
}

// What the demo SAN's people, groups and volumes are called: their names are theirs, in any interface language.
QSet<QString> names(const RadaVuvod& store) {
    QSet<QString> out;
    for (const DirectoryUser& user : store.directoryUsers())
        out << user.shortName << user.fullName;
    for (const DirectoryGroup& group : store.directoryGroups())
        out << group.shortName << group.fullName;
    for (const XsanVolume& volume : store.volumes())
        out << volume.name;
    return out;
}

TEST(ControlTextTest, KeepsAmpersandsLiteralAndFindsStrayMarkers) {
    EXPECT_EQ(ControlText::literal(QStringLiteral("Add & Write")), QStringLiteral("Add && Write"));
    EXPECT_EQ(ControlText::shown(ControlText::literal(QStringLiteral("Users & Groups"))),
              QStringLiteral("Users & Groups"));
    const struct {
        const char* text;
        bool marker;
    } cases[] = {
        {"Verify & Connect", true}, {"Verify && Connect", false}, {"&File", true},
        {"Plain", false},           {"Trailing &", false},        {"A &&& B", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlText::hasShortcutMarker(QString::fromUtf8(c.text)), c.marker) << c.text;
}

// A glyph is a drawing, not a block: a symbol drawn as a solid square or disc covers nearly all of its frame.
TEST(SymbolGlyphTest, EverySymbolTheScreensNameIsADrawing) {
    const QStringList symbols = {
        "square.grid.2x2",
        "list.bullet.rectangle",
        "externaldrive.fill",
        "externaldrive.badge.plus",
        "internaldrive.fill",
        "desktopcomputer",
        "person.2.fill",
        "person.3.fill",
        "person.fill",
        "folder.badge.gearshape",
        "network",
        "checkmark.circle.fill",
        "checkmark.seal.fill",
        "xmark.seal.fill",
        "xmark.circle.fill",
        "exclamationmark.triangle.fill",
        "cylinder.split.1x2.fill",
        "lock.fill",
        "lock.open.fill",
        "largecircle.fill.circle",
        "externaldrive.fill.badge.checkmark",
    };
    for (const QString& symbol : symbols) {
        const QImage image = SymbolIcons::tinted(symbol, 32, Qt::black).toImage();
        ASSERT_FALSE(image.isNull()) << symbol.toStdString();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        const double coverage = double(opaque) / (image.width() * image.height());
        EXPECT_GT(coverage, 0.04) << symbol.toStdString();
        EXPECT_LT(coverage, 0.62) << symbol.toStdString();
    }
}

// Reported: Chinese in the English interface, and in the Chinese interface English wording that a table would
// have translated. Not reported: names, tool output, the product title's divider, the switch to Chinese.
TEST(LanguageAuditTest, ReportsTextsOfTheOtherLanguage) {
    constexpr AppLanguage en = AppLanguage::english;
    constexpr AppLanguage zh = AppLanguage::zhHans;
    const struct {
        const char* text;
        AppLanguage language;
        bool reported;
    } cases[] = {
        {"配置已保存", en, true},
        {"Welcome to Tolvane丨存储网络管理", en, true},
        {"Volume Media started", en, false},
        {"Welcome to Tolvane丨Storage Network Admin", en, false},
        {"中", en, false},
        {"Configuration saved", zh, true},
        {"No Xsan volumes found", zh, true},
        {"Select a log entry to view details.", zh, true},
        {"Media", zh, false},
        {"LUN", zh, false},
        {"xsanctl: Media running on mdc1", zh, false},
        {"卷 Media 已启动", zh, false},
    };
    for (const auto& c : cases) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Tolvane"));
        auto* label = new QLabel(QString::fromUtf8(c.text), &window);
        label->setObjectName(QStringLiteral("probe"));
        window.show();
        const QStringList problems = LanguageAudit::problems(&window, c.language);
        EXPECT_EQ(problems.size(), c.reported ? 1 : 0)
            << c.text << ": " << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// A heading in Chinese is drawn with a face that has a bold weight, not with a regular one.
TEST(ChineseFontTest, HeadingsRenderChineseBold) {
    QTextLayout layout(QStringLiteral("存储网络管理"), TextStyles::font(TextStyles::Style::headline));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    for (const QGlyphRun& run : runs)
        EXPECT_GE(run.rawFont().weight(), int(QFont::DemiBold))
            << run.rawFont().familyName().toStdString() << " " << run.rawFont().styleName().toStdString();
}

enum class Look { light, dark };

class ScreenWalkTest : public ::testing::TestWithParam<std::tuple<AppLanguage, Look>> {
protected:
    void TearDown() override {
        AppDelegate::setVisibleFrameForTesting(std::nullopt);
        LanguageManager::shared().setLanguage(AppLanguage::english);
        qputenv("TOLVANE_APPEARANCE", "light");
        BrimhallApp::configureApplication();
    }
};

TEST_P(ScreenWalkTest, EveryTextReadsAtTheDefaultSize) {
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    ASSERT_TRUE(root.ok());
    const auto [language, look] = GetParam();
    LanguageManager::shared().setLanguage(language);
    qputenv("TOLVANE_APPEARANCE", look == Look::dark ? "dark" : "light");
    BrimhallApp::configureApplication();
    AppDelegate::setVisibleFrameForTesting(QRect(0, 0, 2560, 1440));
    auto app = std::make_unique<BrimhallApp>();
    app->launch();

    QStringList problems;
    int stops = 0;
    ScreenWalker walker(*app, root.adminPassword(), statePassword(root, QStringLiteral("diradmin.json")),
                        [&](const ScreenWalker::Stop& stop) {
                            ++stops;
                            QWidget* shown = stop.popup ? stop.popup : stop.window;
                            for (const QString& line : LayoutAudit::problems(shown))
                                problems << stop.name + QStringLiteral(": ") + line;
                            for (const QString& line : LanguageAudit::problems(shown, language, names(*app->store())))
                                problems << stop.name + QStringLiteral(": ") + line;
                        });
    const QStringList missed = walker.walk();
    EXPECT_TRUE(missed.isEmpty()) << "not reached: " << missed.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(stops, 30);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walker.sheetProblems().isEmpty()) << walker.sheetProblems().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(SymbolIcons::missingSymbols().isEmpty())
        << "no glyph: " << SymbolIcons::missingSymbols().join(QStringLiteral(", ")).toStdString();

    ScreenWalker::waitFor([&] { return !app->store()->isBusy(); }, 90000);
    app.reset();
    ScreenWalker::pause(100);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndLooks, ScreenWalkTest,
                         ::testing::Combine(::testing::Values(AppLanguage::english, AppLanguage::zhHans),
                                            ::testing::Values(Look::light, Look::dark)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == AppLanguage::english ? "English"
                                                                                                : "Chinese") +
                                    (std::get<1>(info.param) == Look::dark ? "Dark" : "Light");
                         });

} // namespace
