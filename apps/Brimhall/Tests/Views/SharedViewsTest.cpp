#include "ChineseText.h"
#include "Theme/CapacityBar.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/StatusLight.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/ThemeStyle.h"
#include "Theme/XsanTheme.h"
#include "ViewTestSupport.h"
#include "Views/Components/CachedTextItemDelegate.h"
#include "Views/Components/CachedTextPainter.h"
#include "Views/Components/ColumnFit.h"
#include "Views/Components/ContextMenuKey.h"
#include "Views/Components/FilterChipBar.h"
#include "Views/Components/NeuralNetworkBackground.h"
#include "Views/Components/ResourceImage.h"
#include "Views/Components/TolvaneLogo.h"
#include "Views/Components/ToolbarSANStatusCard.h"
#include "Views/Help/HelpTopic.h"
#include "Views/Inspector/AccentButton.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextLayout>

#include <cmath>
#include <numeric>

namespace {

// A known total's fill is never wider than the bar nor narrower than its height; an unknown total has none.
TEST(CapacityBar, FillIsNeverWiderThanTheBarNorNarrowerThanItsHeight) {
    struct Case {
        quint64 used, total;
        qreal width, height, expected;
    };
    const Case cases[] = {
        {50, 100, 200, 8, 100},                     // half
        {0, 0, 200, 8, 0},                          // total unknown: the bare track, no stub
        {7, 0, 200, 8, 0},                          // used is ignored without a total
        {0, 100, 200, 8, 8},                        // empty bar still shows its stub
        {300, 100, 200, 8, 200},                    // over-full fills the bar exactly
        {100, 100, 200, 8, 200}, {1, 2, 6, 10, 10}, // narrower than tall
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CapacityBar::fillWidth(c.used, c.total, c.width, c.height), c.expected)
            << c.used << "/" << c.total;
}

// Only the idle light loses its glow and follows the appearance; the state colours stay.
TEST(StatusLight, IdleFollowsTheAppearanceWhileTheOthersStay) {
    EXPECT_FALSE(StatusLight::hasGlow(StatusLight::Kind::idle));
    EXPECT_TRUE(StatusLight::hasGlow(StatusLight::Kind::online));
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    const QColor lightIdle = XsanTheme::statusIdle();
    const QColor lightOnline = XsanTheme::statusOnline();
    QApplication::setPalette(dark);
    EXPECT_NE(XsanTheme::statusIdle(), lightIdle);
    EXPECT_EQ(XsanTheme::statusOnline(), lightOnline);
    QApplication::setPalette(original);
}

TEST(SectionHeaderBar, StripeWithoutSymbolAndSubtitleLineOnlyWhenGiven) {
    SectionHeaderBar withSymbol(QStringLiteral("Volumes"), QStringLiteral("2 volumes"), QStringLiteral("externaldrive"),
                                XsanTheme::accent());
    EXPECT_NE(ViewTest::child(&withSymbol, QStringLiteral("headerTile")), nullptr);
    EXPECT_EQ(withSymbol.subtitleLabel()->text(), QStringLiteral("2 volumes"));

    SectionHeaderBar bare(QStringLiteral("Logs"), std::nullopt, std::nullopt, XsanTheme::accent());
    auto* stripe = ViewTest::child(&bare, QStringLiteral("headerStripe"));
    ASSERT_NE(stripe, nullptr);
    EXPECT_EQ(stripe->size(), QSize(3, 28));
    EXPECT_EQ(bare.subtitleLabel(), nullptr);

    // An empty subtitle still takes its line.
    SectionHeaderBar empty(QStringLiteral("Logs"), QString(), std::nullopt, XsanTheme::accent());
    ASSERT_NE(empty.subtitleLabel(), nullptr);
    EXPECT_GT(empty.subtitleLabel()->minimumHeight(), 0);
}

// A button's title, Latin or Chinese, keeps clear air to the button's edge on both sides.
TEST(ThemeStyle, PushButtonTitlesStayClearOfTheEdge) {
    ThemeStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const char* title : {"刷新用户与组", "重新加载 OD", "Refresh Users & Groups", "OK"}) {
        QPushButton button(QString::fromUtf8(title));
        button.setStyle(&style);
        const int text = button.fontMetrics().horizontalAdvance(button.text().remove(QLatin1Char('&')));
        EXPECT_GE((button.sizeHint().width() - text) / 2, 12) << title;
    }
}

TEST(FilterChipBar, ClickChoosesItsValueAndTheCallerHearsEveryClick) {
    enum class Pane { users, groups, other };
    std::vector<Pane> heard;
    std::unique_ptr<FilterChipBar> bar(
        FilterChipBar::make<Pane>({{Pane::users, QStringLiteral("Users")}, {Pane::groups, QStringLiteral("Groups")}},
                                  Pane::users, XsanTheme::accent(), [&heard](const Pane& p) { heard.push_back(p); }));
    EXPECT_TRUE(bar->isChipSelected(0));
    EXPECT_FALSE(bar->isChipSelected(1));
    QTest::mouseClick(bar->chip(1), Qt::LeftButton);
    EXPECT_TRUE(bar->isChipSelected(1));
    EXPECT_FALSE(bar->isChipSelected(0));
    // The selected chip again: the caller still gets the write.
    QTest::mouseClick(bar->chip(1), Qt::LeftButton);
    EXPECT_EQ(heard, (std::vector<Pane>{Pane::groups, Pane::groups}));

    // A choice outside the items highlights nothing.
    bar->setSelectionValue(Pane::other);
    EXPECT_FALSE(bar->isChipSelected(0));
    EXPECT_FALSE(bar->isChipSelected(1));
}

TEST(FilterChipBar, DuplicateValuesHighlightTogetherAndLongTitlesNeverTruncate) {
    const QString longTitle = QStringLiteral("A rather long filter title that must stay on one line");
    FilterChipBar bar({{1, QStringLiteral("One")}, {1, QStringLiteral("Uno")}, {2, longTitle}}, 1, XsanTheme::accent());
    EXPECT_TRUE(bar.isChipSelected(0));
    EXPECT_TRUE(bar.isChipSelected(1));
    bar.adjustSize();
    EXPECT_GE(bar.chip(2)->width(), bar.chip(2)->fontMetrics().horizontalAdvance(longTitle));

    FilterChipBar empty({}, 0, XsanTheme::accent());
    EXPECT_EQ(empty.count(), 0);
}

// The cached painting must be indistinguishable from the style's own item drawing: every pixel of a table drawn
// both ways, with elided, CJK, empty, coloured, re-fonted and right- or centre-aligned cells, selected rows, an
// icon left of the text, an icon alone, and a column narrower than its margins.
TEST(CachedTextItemDelegate, PaintsEveryPixelAsTheStyleDoes) {
    QStandardItemModel model(6, 5);
    const QStringList texts = {
        QStringLiteral("LUN_0042"),
        QStringLiteral("A label far too long for its narrow column to hold"),
        QStringLiteral("卷宗标签很长很长的中文名字，放不下"),
        QString(),
        QStringLiteral("/dev/disk12s3"),
        QStringLiteral("g_underscores_hang"),
    };
    QFont mono(QStringLiteral("monospace"));
    mono.setPointSizeF(9.5);
    QFont italic;
    italic.setItalic(true);
    QPixmap disc(16, 16);
    disc.fill(Qt::transparent);
    {
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(40, 120, 220));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    }
    const QIcon symbol(disc);
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            auto* item = new QStandardItem(texts[(row + column) % texts.size()]);
            if (column == 1)
                item->setFont(row % 2 ? mono : italic);
            if (column == 2) {
                item->setForeground(QColor(200, 40, 40));
                item->setTextAlignment(row % 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
            }
            if ((column == 3 && row == 2) || (column == 0 && row != 3))
                item->setIcon(symbol);
            model.setItem(row, column, item);
        }
    QTableView table;
    table.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    table.setModel(&model);
    table.setAlternatingRowColors(true);
    table.setShowGrid(false);
    table.setWordWrap(false);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.verticalHeader()->hide();
    const int widths[] = {120, 90, 140, 6, 200};
    for (int column = 0; column < model.columnCount(); ++column)
        table.setColumnWidth(column, widths[column]);
    table.resize(600, 260);
    table.selectionModel()->select(QItemSelection(model.index(1, 0), model.index(1, 4)), QItemSelectionModel::Select);
    table.selectionModel()->select(QItemSelection(model.index(4, 0), model.index(4, 4)), QItemSelectionModel::Select);
    table.show();
    ViewTest::settle();

    const QImage byStyle = table.grab().toImage();
    table.setItemDelegate(new CachedTextItemDelegate(&table));
    const QImage cached = table.grab().toImage();
    // Twice: the second paint comes from the cache.
    const QImage again = table.grab().toImage();
    ASSERT_EQ(byStyle.size(), cached.size());
    EXPECT_TRUE(byStyle == cached);
    EXPECT_TRUE(byStyle == again);
}

// Every pixel as drawText puts it, for the flags the tables use: one line centred in a box of its own height, in a
// taller box, in a box too short (clipped, or not where underscores must hang below), and wrapped.
TEST(CachedTextPainter, DrawsEveryPixelWhereDrawTextDoes) {
    QFont italic;
    italic.setItalic(true);
    QFont small;
    small.setPointSizeF(8.5);
    small.setWeight(QFont::DemiBold);
    const int line = QFontMetrics(QFont()).height();
    const int v = Qt::AlignLeft | Qt::AlignVCenter;
    const struct {
        QFont font;
        QRect rect;
        int flags;
        QString text;
    } cases[] = {
        {QFont(), QRect(3, 4, 180, line), v | Qt::TextDontClip, QStringLiteral("Archive_D1_old")},
        {italic, QRect(3, 5, 180, line), v | Qt::TextDontClip, QStringLiteral("— Unlabeled —")},
        {small, QRect(2, 3, 150, 40), v, QStringLiteral("Issue")},
        {small, QRect(2, 3, 150, line - 6), v, QStringLiteral("g_underscores_hang")},
        {small, QRect(2, 3, 150, line - 6), v | Qt::TextDontClip,
         QStringLiteral("配置期望标签 Archive_D1，磁盘实际为")},
        {QFont(), QRect(1, 2, 120, 80), Qt::AlignLeft | Qt::TextWordWrap,
         QStringLiteral("A title long enough to wrap over several lines")},
        {QFont(), QRect(1, 2, 190, 60), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("two\nlines")},
    };
    CachedTextPainter cached;
    for (const auto& c : cases) {
        const auto paint = [&](bool byCache) {
            QImage image(200, 90, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(c.font);
            p.setPen(QColor(30, 30, 30));
            if (byCache)
                cached.draw(&p, c.rect, c.flags, c.text);
            else
                p.drawText(c.rect, c.flags, c.text);
            return image;
        };
        const QImage expected = paint(false);
        // Twice: the second from the kept layout.
        EXPECT_TRUE(paint(true) == expected) << c.text.toStdString();
        EXPECT_TRUE(paint(true) == expected) << c.text.toStdString();
    }
}

TEST(CachedTextPainter, ClampedLinesBreakAsTheLayoutDoesAndElideTheLast) {
    CachedTextPainter cached;
    const QFont font;
    const QFontMetrics fm(font);
    const QString note =
        QStringLiteral("Volume configuration expects label Archive_D1 but the disk carries Archive_D1_old");
    const int width = fm.horizontalAdvance(QStringLiteral("Volume configuration expects "));
    const QStringList lines = cached.clampedLines(note, font, width, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Volume configuration expects"));
    EXPECT_EQ(lines[1], fm.elidedText(note.mid(note.indexOf(QStringLiteral("label"))), Qt::ElideRight, width));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(cached.clampedLines(note, font, width, 2), lines);
    // A short text is its one line, trimmed; a wider box holds more of the text.
    EXPECT_EQ(cached.clampedLines(QStringLiteral(" Unusable "), font, width, 2),
              QStringList{QStringLiteral("Unusable")});
    EXPECT_EQ(cached.clampedLines(note, font, 4000, 2), QStringList{note});
    EXPECT_EQ(cached.clampedLines(note, font, width, 1).size(), 1);
}

// The least width that holds a text in so many lines: at it the layout breaks the text into no more, one pixel less
// breaks it into more, and the cache gives the same answer again.
TEST(CachedTextPainter, NarrowestWidthIsTheLeastThatHoldsTheLines) {
    QFont small;
    small.setPointSizeF(8.5);
    const auto lineCount = [](const QString& text, const QFont& font, int width) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        return lines;
    };
    const struct {
        QFont font;
        QString text;
        int lines;
    } cases[] = {
        {small, QStringLiteral("Volume configuration expects label Archive_D1 but the disk carries Archive_D1_old"), 2},
        {small, QStringLiteral("Volume configuration expects label Archive_D1 but the disk carries Archive_D1_old"), 3},
        {QFont(), QStringLiteral("配置期望标签 Archive_D1，磁盘实际为 Archive_D1_old"), 2},
    };
    CachedTextPainter cached;
    for (const auto& c : cases) {
        const int width = cached.narrowestWidth(c.text, c.font, c.lines);
        EXPECT_LE(lineCount(c.text, c.font, width), c.lines) << c.text.toStdString();
        EXPECT_GT(lineCount(c.text, c.font, width - 1), c.lines) << c.text.toStdString();
        EXPECT_EQ(cached.narrowestWidth(c.text, c.font, c.lines), width);
    }
}

TEST(ToolbarSANStatusCard, StatusWordAndHostFallbacks) {
    using K = StatusLight::Kind;
    EXPECT_EQ(ToolbarSANStatusCard::statusWord(K::online, std::nullopt), QStringLiteral("已连接"));
    EXPECT_EQ(ToolbarSANStatusCard::statusWord(K::warning, std::nullopt), QStringLiteral("降级"));
    EXPECT_EQ(ToolbarSANStatusCard::statusWord(K::offline, std::nullopt), QStringLiteral("未连接"));
    EXPECT_EQ(ToolbarSANStatusCard::statusWord(K::idle, std::nullopt), QStringLiteral("空闲"));
    EXPECT_EQ(ToolbarSANStatusCard::statusWord(K::online, QString()), QString());
    EXPECT_EQ(ToolbarSANStatusCard::statusWord(K::warning, QStringLiteral("Local")), QStringLiteral("Local"));
    EXPECT_EQ(ToolbarSANStatusCard::hostLine(std::nullopt), QStringLiteral("存储网络"));
    EXPECT_EQ(ToolbarSANStatusCard::hostLine(QString()), QStringLiteral("存储网络"));
    EXPECT_EQ(ToolbarSANStatusCard::hostLine(QStringLiteral("mdc1.demo.lan")), QStringLiteral("mdc1.demo.lan"));

    ToolbarSANStatusCard card(QStringLiteral("DemoSAN"), std::nullopt, K::online, std::nullopt);
    EXPECT_EQ(card.accessibleName(), QStringLiteral("DemoSAN，已连接"));
}

TEST(ResourceImage, FindsLooseFilesAndPrefersTheResourceBundle) {
    QTemporaryDir root;
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(red.save(root.filePath(QStringLiteral("ToolbarSANStatusIcon.png"))));
    auto found = ResourceImage::loadFrom({root.path()}, QStringLiteral("ToolbarSANStatusIcon"), std::nullopt, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pixelColor(0, 0), QColor(Qt::red));

    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Pellmark_Brimhall.bundle")));
    ASSERT_TRUE(blue.save(root.filePath(QStringLiteral("Pellmark_Brimhall.bundle/ToolbarSANStatusIcon.png"))));
    found = ResourceImage::loadFrom({root.path()}, QStringLiteral("ToolbarSANStatusIcon"), std::nullopt, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pixelColor(0, 0), QColor(Qt::blue));

    // A file that cannot be decoded counts as missing.
    QTemporaryDir broken;
    QFile junk(broken.filePath(QStringLiteral("TolvaneLogo.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    EXPECT_FALSE(ResourceImage::loadFrom({broken.path()}, QStringLiteral("TolvaneLogo"), std::nullopt, false));
}

TEST(TolvaneLogo, TheApplicationsLogoIsFoundAndLabelledInChinese) {
    EXPECT_TRUE(TolvaneLogo::image().has_value());
    TolvaneLogo logo(40);
    EXPECT_EQ(logo.size(), QSize(40, 40));
    EXPECT_EQ(logo.accessibleName(), QStringLiteral("Tolvane丨存储网络管理"));
}

TEST(SymbolIcons, EverySectionAndTopicSymbolHasAThemeIcon) {
    SymbolIcons::installThemeFallback();
    QStringList symbols{QStringLiteral("square.grid.2x2"),
                        QStringLiteral("list.bullet.rectangle"),
                        QStringLiteral("externaldrive.fill.badge.checkmark"),
                        QStringLiteral("gauge.with.dots.needle.33percent"),
                        QStringLiteral("internaldrive"),
                        QStringLiteral("desktopcomputer"),
                        QStringLiteral("person.2.crop.square.stack"),
                        QStringLiteral("folder.badge.gearshape"),
                        QStringLiteral("network"),
                        QStringLiteral("plus"),
                        QStringLiteral("gearshape"),
                        QStringLiteral("sidebar.trailing"),
                        QStringLiteral("person.badge.key.fill"),
                        QStringLiteral("cylinder.split.1x2.fill")};
    for (HelpTopic topic : helpTopicAllCases)
        symbols.append(systemImage(topic));
    for (const QString& s : symbols)
        EXPECT_FALSE(SymbolIcons::tinted(s, 16, Qt::black).isNull()) << s.toStdString();
    // A symbol outside the table draws nothing rather than failing.
    EXPECT_TRUE(SymbolIcons::tinted(QStringLiteral("no.such.symbol"), 16, Qt::black).isNull());
}

// A prominent inspector button's mark, white on the accent, is drawn disabled in the disabled text's colour: white
// on the grey a disabled prominent button takes, it would all but vanish. Enabled it stays white.
TEST(AccentButton, DisabledProminentMarkTakesTheDisabledTextColour) {
    // The colour of the mark's most opaque pixel: the inside of a stroke, which antialiasing leaves whole.
    const auto markColour = [](const QIcon& icon, QIcon::Mode mode) {
        const QImage image = icon.pixmap(QSize(12, 12), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
        QColor most(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > most.alpha())
                    most = c;
        return most;
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3 &&
               qAbs(a.alpha() - b.alpha()) <= 3;
    };
    AccentButton prominent(QStringLiteral("Relabel…"), QStringLiteral("tag.fill"), true);
    ASSERT_FALSE(prominent.icon().isNull());
    EXPECT_TRUE(near(markColour(prominent.icon(), QIcon::Normal), QColor(Qt::white)));
    const QColor disabled = markColour(prominent.icon(), QIcon::Disabled);
    EXPECT_TRUE(near(disabled, SystemColors::tertiaryLabel()))
        << disabled.name(QColor::HexArgb).toStdString() << " for "
        << SystemColors::tertiaryLabel().name(QColor::HexArgb).toStdString();
}

TEST(NeuralNetworkBackground, LetsClicksThroughAndIsAPureFunctionOfTime) {
    NeuralNetworkBackground backdrop;
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents));
    const auto frame = [&backdrop](double t) {
        QImage img(320, 200, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        backdrop.drawFrame(p, QSizeF(320, 200), t, true);
        return img;
    };
    EXPECT_EQ(frame(812345.25), frame(812345.25));
    EXPECT_NE(frame(812345.25), frame(812346.25));
}

// The ribbons are laid column by column rather than stroked by the painter: the same curve, as wide and as bright.
TEST(NeuralNetworkBackground, RibbonsLookAsThePaintersStrokesOfTheirCurve) {
    const struct {
        double amp, y, speed, width;
    } ribbons[] = {{24, 0.40, 0.50, 2.0}, {16, 0.55, 0.36, 1.5}, {20, 0.70, 0.44, 1.2}};
    const QColor hues[] = {QColor::fromRgbF(0.25f, 0.62f, 0.88f), QColor::fromRgbF(0.20f, 0.70f, 0.78f),
                           QColor::fromRgbF(0.40f, 0.55f, 0.85f)};
    const QSize size(640, 400);
    const double t = 812345.25;
    NeuralNetworkBackground backdrop;
    for (int i = 0; i < 3; ++i) {
        const auto& r = ribbons[i];
        QImage laid(size, QImage::Format_RGB32);
        laid.fill(Qt::black);
        {
            QPainter p(&laid);
            backdrop.strokeRibbon(p, QSizeF(size), 1, i, t, 0.14, 0.32);
        }
        QImage stroked(size, QImage::Format_RGB32);
        stroked.fill(Qt::black);
        {
            QPainter p(&stroked);
            p.setRenderHint(QPainter::Antialiasing);
            const auto y = [&](double u) {
                const double a = 1.7 * i + r.speed * t + 4.2 * u;
                return r.y * size.height() + r.amp * std::sin(a) + 0.35 * r.amp * std::sin(0.45 * a + 1.2);
            };
            QPainterPath path(QPointF(0, y(0)));
            for (int k = 1; k <= 320; ++k)
                path.lineTo(2.0 * k, y(k / 320.0));
            QColor glow = hues[i], line = hues[i];
            glow.setAlphaF(0.14f);
            line.setAlphaF(0.32f);
            p.strokePath(path, QPen(glow, 6 * r.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.strokePath(path, QPen(line, r.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        double laidLight = 0, strokedLight = 0;
        int apart = 0;
        for (int x = 0; x < size.width(); ++x) {
            int laidPeak = 0, strokedPeak = 0;
            for (int row = 0; row < size.height(); ++row) {
                const int a = qBlue(laid.pixel(x, row)), b = qBlue(stroked.pixel(x, row));
                laidLight += a;
                strokedLight += b;
                if (a > qBlue(laid.pixel(x, laidPeak)))
                    laidPeak = row;
                if (b > qBlue(stroked.pixel(x, strokedPeak)))
                    strokedPeak = row;
            }
            if (qAbs(laidPeak - strokedPeak) > 1)
                ++apart;
        }
        EXPECT_EQ(apart, 0) << "ribbon " << i;
        EXPECT_NEAR(laidLight / strokedLight, 1.0, 0.03) << "ribbon " << i;
    }
}

// Four columns: a fixed status column, a wide label, a vendor with long content and an address column whose content
// is wider than its fixed width.
TEST(ColumnFit, SharesTheWidthByNeedAndNeverScrollsWhileTheTitlesFit) {
    using C = ColumnFit;
    const QList<C::Column> columns = {C::fixed(80), C::flexible(140, 220), C::flexible(140, 180), C::fixed(110)};
    const QList<int> titles = {60, 50, 60, 70};
    const QList<int> contents = {30, 120, 260, 124};
    const auto sum = [](const QList<int>& w) { return std::accumulate(w.cbegin(), w.cend(), 0); };
    const struct {
        int available;
        QList<int> expected;
    } cases[] = {
        // Narrower than the titles: the titles, and the table scrolls.
        {200, {60, 50, 60, 70}},
        // Between titles and contents: every column grows by the same amount toward its content (up to its ideal),
        // so the short contents are whole first.
        {300, {60, 70, 80, 90}},
        // Room for every content, not yet for the minimums: contents first, so nothing is cut; the address column
        // is wider than its fixed width.
        {564, {60, 120, 260, 124}},
        {600, {78, 138, 260, 124}},
        // Past the ideals the spare goes to the columns that stretch, by their ideal widths.
        {1000, {80, 393, 403, 124}},
    };
    for (const auto& c : cases) {
        const QList<int> widths = C::widths(columns, titles, contents, c.available);
        EXPECT_EQ(sum(widths), qMax(c.available, sum(titles))) << c.available;
        EXPECT_EQ(widths, c.expected) << c.available;
    }
    // A column kept whole has its content before any other column grows past its title.
    QList<C::Column> badge = columns;
    badge[3] = C::wholeContent(110);
    for (int available : {300, 400}) {
        const QList<int> widths = C::widths(badge, titles, contents, available);
        EXPECT_EQ(widths.at(3), 124) << available;
        EXPECT_EQ(sum(widths), available) << available;
    }
    EXPECT_EQ(C::widths(badge, titles, contents, 300), (QList<int>{60, 53, 63, 124}));
    // Wide enough for every content: no column is narrower than what it shows.
    int need = 0;
    for (int i = 0; i < columns.size(); ++i)
        need += qMax(titles.at(i), contents.at(i));
    for (int available = need; available <= 2000; available += 97) {
        const QList<int> widths = C::widths(columns, titles, contents, available);
        for (int i = 0; i < columns.size(); ++i)
            EXPECT_GE(widths.at(i), qMax(titles.at(i), contents.at(i))) << available << " column " << i;
    }
}

// The column the user reads has its whole content before any other column grows past its title, and takes the
// spare once every column has its ideal; no column is wider than its need while the read one is cut.
TEST(ColumnFit, TheReadColumnHasItsContentFirstAndTakesTheSpare) {
    using C = ColumnFit;
    const QList<C::Column> columns = {C::wholeContent(0), C::read(140, 220), C::flexible(140, 180)};
    const QList<int> titles = {50, 50, 60};
    const QList<int> contents = {40, 400, 300};
    const struct {
        int available;
        QList<int> expected;
    } cases[] = {
        // The name grows alone from its title toward its content.
        {300, {50, 190, 60}},
        {510, {50, 400, 60}},
        // Then the system column toward its content.
        {600, {50, 400, 150}},
        // Past every ideal the spare goes to the name only.
        {1000, {50, 650, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::widths(columns, titles, contents, c.available), c.expected) << c.available;
    // A wrapping read column has its minimum first, then the others their content, then the rest.
    const QList<C::Column> wrapping = {C::wholeContent(0), C::readWrapping(140, 220), C::flexible(140, 180)};
    EXPECT_EQ(C::widths(wrapping, titles, contents, 240), (QList<int>{50, 130, 60}));
    EXPECT_EQ(C::widths(wrapping, titles, contents, 500), (QList<int>{50, 150, 300}));
    EXPECT_EQ(C::widths(wrapping, titles, contents, 800), (QList<int>{50, 450, 300}));
    for (int available = 200; available < 760; available += 37) {
        const QList<int> widths = C::widths(columns, titles, contents, available);
        if (widths.at(1) < contents.at(1)) {
            EXPECT_EQ(widths.at(0), 50) << available;
            EXPECT_EQ(widths.at(2), 60) << available;
        }
    }
}

TEST(ColumnFit, FollowsTheTablesWidthAndItsRows) {
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Vendor"), QStringLiteral("Note")});
    QTableView table;
    table.setModel(&model);
    ColumnFit::attach(&table, {ColumnFit::flexible(60, 80), ColumnFit::flexible(60, 80), ColumnFit::flexible(40, 60)});
    table.resize(700, 300);
    table.show();
    ViewTest::settle();
    const auto total = [&] {
        int w = 0;
        for (int c = 0; c < 3; ++c)
            w += table.columnWidth(c);
        return w;
    };
    EXPECT_EQ(total(), table.viewport()->width());
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);

    // A long vendor arrives: its column grows to show it whole, the table still fills its width.
    const QString vendor = QStringLiteral("A vendor and product name that is rather long");
    model.appendRow({new QStandardItem(QStringLiteral("LUN1")), new QStandardItem(vendor), new QStandardItem()});
    ViewTest::settle();
    EXPECT_GE(table.columnWidth(1), table.fontMetrics().horizontalAdvance(vendor));
    EXPECT_EQ(total(), table.viewport()->width());

    // Narrower than the columns' minimums: they squeeze instead of scrolling.
    table.resize(260, 300);
    ViewTest::settle();
    EXPECT_EQ(total(), table.viewport()->width());
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
}

} // namespace

namespace {

TEST(ContextMenuKey, ShiftF10OpensTheFocusedTablesMenuAtItsCurrentRow) {
    ContextMenuKey key;
    QStandardItemModel model(0, 2);
    for (int r = 0; r < 6; ++r)
        model.appendRow({new QStandardItem(QStringLiteral("LUN%1").arg(r)), new QStandardItem(QStringLiteral("x"))});
    QTableView table;
    table.setModel(&model);
    table.setContextMenuPolicy(Qt::CustomContextMenu);
    // The screens read the row under the given point, in the viewport's coordinates.
    QList<int> rows;
    QObject::connect(&table, &QWidget::customContextMenuRequested, &table,
                     [&](const QPoint& at) { rows << table.indexAt(at).row(); });
    table.resize(300, 300);
    table.show();
    QApplication::setActiveWindow(&table);
    ViewTest::settle();
    table.setFocus(Qt::TabFocusReason);
    table.setCurrentIndex(model.index(4, 1));

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QList<int> rows;
    } cases[] = {
        {Qt::Key_F10, Qt::ShiftModifier, {4}},
        {Qt::Key_F10, Qt::NoModifier, {}},
        {Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, {}},
    };
    for (const auto& c : cases) {
        rows.clear();
        QTest::keyClick(&table, c.key, c.modifiers);
        EXPECT_EQ(rows, c.rows) << int(c.modifiers);
    }
    // A control without a menu is left alone.
    table.setContextMenuPolicy(Qt::NoContextMenu);
    rows.clear();
    QTest::keyClick(&table, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(rows.isEmpty());
}

} // namespace
