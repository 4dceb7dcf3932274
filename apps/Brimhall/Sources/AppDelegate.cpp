/*
 * Sizes the application's top-level windows and brings them forward at launch. Both sizing passes
 * walk the top-level widgets and skip those isSizedWindow rejects. The minimum pass runs at
 * launch, once more from the event loop and on later focus changes, and only ever grows a window;
 * the default-size pass sets size and position outright. Sizes are worked out for the content
 * first, then widened by the menu bar and the window decorations.
 */
#include "AppDelegate.h"

#include "Localization/LanguageManager.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// A function-local static, so the override is shared by all instances and the static sizing method
// can read it.
std::optional<QRect>& visibleFrameOverride() {
    static std::optional<QRect> frame;
    return frame;
}

// Height and width the window adds around its content (the menu bar inside the window).
QSize chromeOf(const QWidget* window) {
    if (const auto* main = qobject_cast<const QMainWindow*>(window)) {
        // isHidden() rather than isVisible(): a menu bar in a window not yet shown still counts
        // towards the height.
        if (const QWidget* menu = main->menuWidget(); menu && !menu->isHidden())
            return {0, menu->sizeHint().height()};
    }
    return {0, 0};
}

// Sets the frame (decorations included) with the origin and size given.
void setFrame(QWidget* window, const QRect& frame) {
    // resize() takes the size without decorations while move() places the decorated corner, so
    // only the size is reduced.
    const QSize decorations = window->frameGeometry().size() - window->geometry().size();
    window->resize(frame.size() - decorations);
    window->move(frame.topLeft());
}

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    LanguageManager::applyAppleLanguagesFromStoredPreference();
}

void AppDelegate::applicationWillFinishLaunching() {
    LanguageManager::applyAppleLanguagesFromStoredPreference();
}

void AppDelegate::applicationDidFinishLaunching() {
    syncMainWindowMinimums();
    // Guards against a second connection if launch handling runs again.
    if (!m_observing) {
        m_observing = true;
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            // The focus window is null when no window of the application has focus.
            if (window)
                syncMainWindowMinimums();
        });
    }
    QTimer::singleShot(0, this, [this] {
        syncMainWindowMinimums();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowType() == Qt::Window) {
                w->raise();
                w->activateWindow();
            }
        }
    });
}

bool AppDelegate::isSizedWindow(const QWidget* window) {
    if (!window || !window->isWindow() || window->windowType() != Qt::Window)
        return false;
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return false;
    // Equal minimum and maximum mean a fixed size, which a new minimum would break.
    if (window->minimumSize() == window->maximumSize())
        return false;
    // The settings window sizes itself to its form.
    return !window->inherits("SettingsWindow");
}

QSize AppDelegate::contentMinimumSize(const QWidget* window) {
    if (const auto* main = qobject_cast<const QMainWindow*>(window)) {
        if (const QWidget* central = main->centralWidget())
            return central->minimumSize().expandedTo(central->minimumSizeHint());
        return {};
    }
    if (window->layout())
        return window->layout()->minimumSize();
    return window->minimumSizeHint();
}

void AppDelegate::syncMainWindowMinimums() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!isSizedWindow(w))
            continue;
        const QSize content = contentMinimumSize(w);
        // Width alone decides: content of 800 x 500 is kept, while 600 x 400 becomes 720 x 560.
        const QSize minimum = content.width() >= 720 ? content : QSize(720, 560);
        w->setMinimumSize(minimum + chromeOf(w));
        const QRect frame = w->frameGeometry();
        const QSize needed = w->minimumSize() + (w->frameGeometry().size() - w->geometry().size());
        // Takes the larger of each dimension, so a window the user enlarged never shrinks here.
        const QSize grown = frame.size().expandedTo(needed);
        if (grown != frame.size())
            setFrame(w, QRect(frame.topLeft(), grown));
    }
}

QRect AppDelegate::defaultFrame(const QRect& visibleFrame) {
    // A visible frame of 1920 x 1055 at (0, 25) gives 1440 x 900 at (240, 102); one of 1280 x 775
    // is filled entirely.
    const int width = qMin(1440, visibleFrame.width());
    const int height = qMin(900, visibleFrame.height());
    return {visibleFrame.x() + (visibleFrame.width() - width) / 2,
            visibleFrame.y() + (visibleFrame.height() - height) / 2, width, height};
}

void AppDelegate::applyMainWindowDefaultSize() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!isSizedWindow(w))
            continue;
        // Holds until the next syncMainWindowMinimums, which replaces it with the content's
        // minimum.
        w->setMinimumSize(QSize(1180, 760) + chromeOf(w));
        std::optional<QRect> visible = visibleFrameOverride();
        if (!visible) {
            QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
            if (screen)
                visible = screen->availableGeometry();
        }
        if (visible)
            setFrame(w, defaultFrame(*visible));
        else
            setFrame(w, QRect(w->frameGeometry().topLeft(), QSize(1440, 900)));
    }
}

void AppDelegate::setVisibleFrameForTesting(std::optional<QRect> frame) {
    // Stays in force for later calls until std::nullopt is passed.
    visibleFrameOverride() = frame;
}
