// Takes review screenshots of every screen, sheet, wizard step and context menu on a laid-out simulated host, and
// a contact sheet of them (scripts/screenshots drives it); not a test. Texts that do not read are listed too.
#include "BrimhallApp.h"
#include "LayoutAudit.h"
#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "ScreenWalker.h"
#include "Theme/SymbolIcons.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cstdio>

namespace {

// A password from the laid-out root's state.
QString statePassword(const QString& file) {
    // A file that won't open, text that isn't valid JSON and a missing "password" key all give an
    // empty string; no error is reported here.
    QFile f(Platform::systemPath(QStringLiteral("/.simhost/state/") + file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("password")).toString();
}

// The window with an open popup drawn where it shows on screen.
QImage picture(const ScreenWalker::Stop& stop) {
    // A context menu is a window of its own, so grabbing the stop's window leaves it out and it
    // has to be painted on top.
    QImage image = stop.window->grab().toImage();
    if (stop.popup) {
        QPainter p(&image);
        // The popup's corner goes through screen coordinates into the window's: a menu at (500,
        // 300) over a window at (400, 200) lands at (100, 100). Whatever hangs past the window's
        // edge is cut off.
        const QPoint at = stop.window->mapFromGlobal(stop.popup->mapToGlobal(QPoint(0, 0)));
        p.drawPixmap(at, stop.popup->grab());
    }
    return image;
}

// Thumbnails of every stop in a grid, each named under its picture.
QImage contactSheet(const QList<std::pair<QString, QImage>>& shots) {
    constexpr int kColumns = 6;
    constexpr int kThumb = 300;
    constexpr int kCaption = 18;
    // Rounds up so a partly filled last row still gets its height: 13 shots make (13 + 5) / 6 = 3
    // rows.
    const int rows = int((shots.size() + kColumns - 1) / kColumns);
    // Each cell is 310 by 215 pixels: a 300 by 187 picture (16:10, rounded down), an 18 pixel
    // caption and a 10 pixel gap. The extra 10 closes the right and bottom margins, so 13 shots
    // need 1870 by 655.
    QImage sheet(kColumns * (kThumb + 10) + 10, rows * (kThumb * 10 / 16 + kCaption + 10) + 10, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the gaps must be filled before anything is
    // drawn.
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    for (int i = 0; i < shots.size(); ++i) {
        // Fills row by row: shot 7 is column 1 of row 1, at x = 320 and y = 225.
        const int x = 10 + (i % kColumns) * (kThumb + 10);
        const int y = 10 + (i / kColumns) * (kThumb * 10 / 16 + kCaption + 10);
        const QImage thumb =
            shots.at(i).second.scaled(kThumb, kThumb * 10 / 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(x, y, thumb);
        p.setPen(Qt::white);
        p.drawText(QRect(x, y + kThumb * 10 / 16, kThumb, kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                   shots.at(i).first);
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    BrimhallApp::configureApplication();
    // Qt has already taken out the options it handles itself, so the positions below count the
    // tool's own arguments.
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: view_screenshots OUTDIR en|zh [APPEARANCE [WIDTHxHEIGHT]]\n");
        return 2;
    }
    const QString out = args.at(1);
    // Any word other than "en" selects Chinese, while the file names carry the word as typed.
    const bool english = args.at(2) == QLatin1String("en");
    QString suffix =
        QStringLiteral("-") + args.at(2) + (args.size() > 3 ? QStringLiteral("-") + args.at(3) : QString());
    // Without a size the main window keeps the frame sign-in gives it (the default size).
    QSize windowSize;
    if (args.size() > 4) {
        const QStringList wh = args.at(4).split(QLatin1Char('x'));
        if (wh.size() == 2)
            windowSize = QSize(wh.at(0).toInt(), wh.at(1).toInt());
        // Text that isn't a number converts to 0 and a wrong number of parts leaves the size
        // invalid, so both end here.
        if (!windowSize.isValid() || windowSize.isEmpty()) {
            std::fprintf(stderr, "view_screenshots: size must read WIDTHxHEIGHT\n");
            return 2;
        }
        suffix += QStringLiteral("-") + args.at(4);
    }
    // Chosen before the application object exists, so that its views are built in this language.
    LanguageManager::shared().setLanguage(english ? AppLanguage::english : AppLanguage::zhHans);

    BrimhallApp app;
    app.launch();
    int failures = 0;
    QList<std::pair<QString, QImage>> shots;
    QStringList problems;
    ScreenWalker walker(
        app, statePassword(QStringLiteral("admin.json")), statePassword(QStringLiteral("diradmin.json")),
        [&](const ScreenWalker::Stop& stop) {
            const QImage image = picture(stop);
            const QString path = out + QLatin1Char('/') + stop.name + suffix + QStringLiteral(".png");
            // A failed save is counted and the walk goes on, so one run reports every bad path.
            const bool ok = image.save(path);
            failures += !ok;
            std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
            shots.append({stop.name, image});
            // With a menu open only the menu is checked, not the window behind it.
            for (const QString& line : LayoutAudit::problems(stop.popup ? stop.popup : stop.window))
                problems << stop.name + QStringLiteral(": ") + line;
        },
        windowSize);
    const QStringList missed = walker.walk();
    for (const QString& name : missed)
        std::printf("NOT REACHED %s\n", qPrintable(name));
    for (const QString& line : problems)
        std::printf("READS BADLY %s\n", qPrintable(line));
    for (const QString& line : walker.sheetProblems())
        std::printf("SHEET %s\n", qPrintable(line));
    for (const QString& symbol : SymbolIcons::missingSymbols())
        std::printf("NO GLYPH %s\n", qPrintable(symbol));
    const QString sheetPath = out + QStringLiteral("/contact") + suffix + QStringLiteral(".png");
    if (!contactSheet(shots).save(sheetPath))
        ++failures;
    std::printf("contact sheet %s\n", qPrintable(sheetPath));
    // Texts that read badly, sheet problems and missing glyphs are only printed; the exit code
    // reflects failed saves and unreached stops.
    return failures == 0 && missed.isEmpty() ? 0 : 1;
}
