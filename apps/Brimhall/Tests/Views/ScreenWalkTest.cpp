// Walks every screen, sheet and wizard step with the demo SAN at the main window's minimum, default and wide sizes, in
// English and Chinese, in the light and the dark appearance, and fails on any text that does not read: cut off,
// elided where the layout does not mean it, or holding a shortcut marker; on widgets that run into each other; on any
// symbol the screens ask for that has no glyph; and on any sheet that opens without a focused control, answers Escape
// against its rule, or shows field edges, check boxes or a selected segment below 3:1.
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

#include <QApplication>
#include <QFile>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRawFont>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

QString statePassword(const SimRoot& root, const QString& file) {
    QFile f(root.file(QStringLiteral("/.simhost/state/") + file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("password")).toString();
}

// What the demo SAN's people, groups and volumes are called: their names are theirs, in any interface language.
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
        "gearshape",
        "person.badge.key",
        "exclamationmark.triangle",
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
// have translated, with its parameters filled in or inside a Chinese sentence. Not reported: names, tool output,
// the product title's divider, the switch to Chinese.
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
        // Texts with parameters, either way round.
        {"未更改用户 alice：未写入任何值", en, true},
        {"Volume Media started", zh, true},
        {"Volume 卷 started", zh, true},
        {"Configuration not saved: Zone domain: enter a valid domain such as xsan.local", zh, true},
        {"OD principals: 3 users · 2 groups (Directory)", zh, true},
        // Half translated: a Chinese frame around an English message.
        {"配置未保存：Zone domain: enter a valid domain such as xsan.local", zh, true},
        {"配置未保存：区域域名：请填写有效域名，如 xsan.local", zh, false},
        {"OD 主体：3 用户 · 2 组（Directory）", zh, false},
        // A tool's words of state are translated; names the user gave are data, upper case or not.
        {"角色 CONTROLLER，状态 RUNNING", zh, true},
        {"卷 ARCHIVE 已启动", zh, false},
        {"角色 控制器，状态 运行中", zh, false},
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

// A cell cut while the table could have had the room is reported whatever holds that room: the other pane of a
// splitter, or a pane beside the table in a row.
TEST(LayoutAuditTest, ACellCutWhileThePaneBesideHoldsTheRoomIsReported) {
    for (const bool splitter : {false, true}) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Tolvane"));
        auto* table = new QTableWidget(1, 2);
        table->setObjectName(QStringLiteral("probe"));
        table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Note")});
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a-rather-long-host-name.example.lan")));
        table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("x")));
        table->setColumnWidth(0, 80);
        // The note column has just the room it needs: the room the name lacks is in the pane beside.
        table->resizeColumnToContents(1);
        auto* beside = new QWidget;
        beside->setMinimumWidth(60);
        auto* row = new QHBoxLayout(&window);
        if (splitter) {
            auto* split = new QSplitter(Qt::Horizontal);
            split->addWidget(table);
            split->addWidget(beside);
            row->addWidget(split);
            window.resize(900, 300);
            split->setSizes({240, 660});
        } else {
            row->addWidget(table, 1);
            row->addWidget(beside, 3);
            window.resize(900, 300);
        }
        window.show();
        QApplication::processEvents();
        ASSERT_LT(table->columnWidth(0), 200);
        const QStringList problems = LayoutAudit::problems(&window);
        EXPECT_TRUE(problems.filter(QStringLiteral("cut off while all columns fit")).size() == 1)
            << (splitter ? "splitter: " : "row: ") << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// A cut cell is reported while another column is wider than it needs, even when one long column means the contents
// could never all fit side by side; a column no wider than its title and content holds no such room.
TEST(LayoutAuditTest, ACellCutWhileAnotherColumnHasRoomItDoesNotNeedIsReported) {
    for (const bool roomy : {true, false}) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Tolvane"));
        auto* table = new QTableWidget(1, 3);
        table->setObjectName(QStringLiteral("probe"));
        table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("OS"), QStringLiteral("Note")});
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a-rather-long-host-name.example.lan")));
        table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("x")));
        table->setItem(0, 2, new QTableWidgetItem(QStringLiteral("a long note ").repeated(30)));
        table->horizontalHeader()->setStretchLastSection(true);
        auto* row = new QHBoxLayout(&window);
        row->addWidget(table);
        window.resize(900, 300);
        window.show();
        QApplication::processEvents();
        table->setColumnWidth(0, 80);
        table->setColumnWidth(1, roomy ? 300 : table->horizontalHeader()->sectionSizeHint(1));
        QApplication::processEvents();
        const QStringList problems = LayoutAudit::problems(&window);
        EXPECT_EQ(problems.filter(QStringLiteral("has room it does not need")).size(), roomy ? 1 : 0)
            << (roomy ? "roomy: " : "tight: ") << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// A cell that wraps its note at its column's width: as tall as the lines it takes there.
class WrappingNoteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (option.rect.width() > 0)
            size.setHeight(QFontMetrics(option.font)
                               .boundingRect(QRect(0, 0, option.rect.width(), 100000), Qt::TextWordWrap | Qt::AlignLeft,
                                             index.data().toString())
                               .height());
        return size;
    }
};

// A note that wraps to more lines at its column's width than its row holds is reported; one that fits the row, at a
// wide column or in a row grown to hold it, is not.
TEST(LayoutAuditTest, ANoteThatWrapsToMoreLinesThanItsRowHoldsIsReported) {
    const QString note = QStringLiteral("Configuration expects label Archive_D1, disk has Archive_D1_old (Unusable)");
    const int line = QFontMetrics(QApplication::font()).height();
    const struct {
        int column;
        int rowLines;
        bool reported;
    } cases[] = {{900, 2, false}, {160, 2, true}, {160, 12, false}};
    for (const auto& c : cases) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Tolvane"));
        auto* table = new QTableWidget(1, 1);
        table->setObjectName(QStringLiteral("probe"));
        table->setHorizontalHeaderLabels({QStringLiteral("Label")});
        table->setItem(0, 0, new QTableWidgetItem(note));
        table->setItemDelegate(new WrappingNoteDelegate(table));
        table->setToolTip(note);
        table->horizontalHeader()->setStretchLastSection(true);
        table->verticalHeader()->setDefaultSectionSize(c.rowLines * line + 4);
        auto* row = new QHBoxLayout(&window);
        row->addWidget(table);
        window.resize(c.column + 40, 400);
        window.show();
        QApplication::processEvents();
        const QStringList problems = LayoutAudit::problems(&window);
        EXPECT_EQ(problems.filter(QStringLiteral("its last line is cut")).size(), c.reported ? 1 : 0)
            << c.column << " wide, " << c.rowLines << " lines: " << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// The weight the face was made with (its OS/2 table), not the weight asked for: a regular face asked for semibold
// reports the weight asked for and still draws regular.
int designedWeight(const QRawFont& font) {
    const QByteArray os2 = font.fontTable("OS/2");
    if (os2.size() < 6)
        return 0;
    return (uchar(os2.at(4)) << 8) | uchar(os2.at(5));
}

// A semibold or bold heading in Chinese is drawn with a face that has that weight of its own.
TEST(ChineseFontTest, HeadingsRenderChineseBold) {
    const struct {
        const char* text;
        QFont font;
    } cases[] = {
        {"存储网络管理", TextStyles::font(TextStyles::Style::headline)},
        {"管理员登录", TextStyles::systemFont(15, QFont::DemiBold, TextStyles::Design::rounded)},
        {"访问控制条目", TextStyles::font(TextStyles::Style::title3, QFont::DemiBold)},
    };
    for (const auto& c : cases) {
        QTextLayout layout(QString::fromUtf8(c.text), c.font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun& run : runs)
            EXPECT_GE(designedWeight(run.rawFont()), 600) << c.text << ": " << run.rawFont().familyName().toStdString()
                                                          << " " << run.rawFont().styleName().toStdString();
    }
}

enum class Look { light, dark };

struct WalkCase {
    AppLanguage language;
    Look look;
    QSize windowSize; // invalid: the frame sign-in gives the window
};

// Opaque pixels of a symbol drawn 32 pixels square, by quadrant: 0 top left, 1 top right, 2 bottom left, 3 bottom
// right.
std::array<int, 4> quadrants(const QString& symbol) {
    const QImage image = SymbolIcons::tinted(symbol, 32, Qt::black).toImage();
    std::array<int, 4> out{};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                ++out[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)];
    return out;
}

// The warning symbol is a triangle standing on its base (the theme's own "warning" is a speech bubble, square at
// the top); the gear is round, not a pair of sliders; a badged symbol is its base with a mark in the lower corner,
// not the mark alone.
TEST(SymbolGlyphTest, SymbolsDrawWhatTheirNamesSay) {
    for (const char* triangle : {"exclamationmark.triangle.fill", "exclamationmark.triangle"}) {
        const QImage image = SymbolIcons::tinted(QString::fromLatin1(triangle), 32, Qt::black).toImage();
        int top = 0, bottom = 0;
        for (int x = 0; x < 32; ++x) {
            for (int y = 2; y < 8; ++y)
                top += qAlpha(image.pixel(x, y)) > 128;
            for (int y = 24; y < 30; ++y)
                bottom += qAlpha(image.pixel(x, y)) > 128;
        }
        EXPECT_GT(bottom, 3 * top) << triangle;
    }
    const std::array<int, 4> gear = quadrants(QStringLiteral("gearshape"));
    for (int q = 1; q < 4; ++q)
        EXPECT_NEAR(gear[q], gear[0], gear[0] / 5 + 2) << "gear quadrant " << q;
    const struct {
        const char* badged;
        const char* base;
    } badges[] = {{"externaldrive.badge.plus", "externaldrive"},
                  {"externaldrive.fill.badge.checkmark", "externaldrive"},
                  {"folder.badge.gearshape", "folder"},
                  {"person.badge.key", "person.fill"}};
    for (const auto& b : badges) {
        const std::array<int, 4> badged = quadrants(QString::fromLatin1(b.badged));
        const std::array<int, 4> base = quadrants(QString::fromLatin1(b.base));
        EXPECT_EQ(badged[0], base[0]) << b.badged;
        EXPECT_GT(badged[3], 0) << b.badged;
        EXPECT_NE(badged[3], base[3]) << b.badged;
    }
}

class ScreenWalkTest : public ::testing::TestWithParam<WalkCase> {
protected:
    void TearDown() override {
        AppDelegate::setVisibleFrameForTesting(std::nullopt);
        LanguageManager::shared().setLanguage(AppLanguage::english);
        qputenv("TOLVANE_APPEARANCE", "light");
        BrimhallApp::configureApplication();
    }
};

TEST_P(ScreenWalkTest, EveryTextReads) {
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    ASSERT_TRUE(root.ok());
    LanguageManager::shared().setLanguage(GetParam().language);
    qputenv("TOLVANE_APPEARANCE", GetParam().look == Look::dark ? "dark" : "light");
    BrimhallApp::configureApplication();
    AppDelegate::setVisibleFrameForTesting(QRect(0, 0, 2560, 1440));
    auto app = std::make_unique<BrimhallApp>();
    app->launch();

    QStringList problems;
    int stops = 0;
    ScreenWalker walker(
        *app, root.adminPassword(), statePassword(root, QStringLiteral("diradmin.json")),
        [&](const ScreenWalker::Stop& stop) {
            ++stops;
            QWidget* shown = stop.popup ? stop.popup : stop.window;
            for (const QString& line : LayoutAudit::problems(shown))
                problems << stop.name + QStringLiteral(": ") + line;
            for (const QString& line : LanguageAudit::problems(shown, GetParam().language, ScreenWalker::dataOf(*app)))
                problems << stop.name + QStringLiteral(": ") + line;
        },
        GetParam().windowSize);
    const QStringList missed = walker.walk();
    EXPECT_TRUE(missed.isEmpty()) << "not reached: " << missed.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(stops, 30);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walker.sheetProblems().isEmpty()) << walker.sheetProblems().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walker.keyboardProblems().isEmpty()) << walker.keyboardProblems().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(SymbolIcons::missingSymbols().isEmpty())
        << "no glyph: " << SymbolIcons::missingSymbols().join(QStringLiteral(", ")).toStdString();

    ScreenWalker::waitFor([&] { return !app->store()->isBusy(); }, 90000);
    app.reset();
    ScreenWalker::pause(100);
}

// The minimum is the main window's own (1180 x 760); the default is the frame sign-in gives it (1440 x 900); the
// wide one a full-HD screen's (1920 x 1080).
INSTANTIATE_TEST_SUITE_P(Windows, ScreenWalkTest, ::testing::ValuesIn([] {
                             std::vector<WalkCase> cases;
                             for (QSize size : {QSize(), QSize(1180, 760), QSize(1920, 1080)})
                                 for (Look look : {Look::light, Look::dark})
                                     for (AppLanguage language : {AppLanguage::english, AppLanguage::zhHans})
                                         cases.push_back({language, look, size});
                             return cases;
                         }()),
                         [](const auto& info) {
                             return std::string(info.param.language == AppLanguage::english ? "English" : "Chinese") +
                                    (info.param.look == Look::dark ? "Dark" : "Light") +
                                    (!info.param.windowSize.isValid()        ? "AtDefault"
                                     : info.param.windowSize.width() == 1180 ? "AtMinimum"
                                                                             : "AtWide");
                         });

} // namespace
