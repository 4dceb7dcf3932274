// The application's launch handling and the main window's sizes: a minimum that follows the window's content, kept
// each time a window becomes active, and the 1440 x 900 (or visible screen) frame requested after sign-in.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Applies the stored language to the platform's language preference.
    explicit AppDelegate(QObject* parent = nullptr);

    void applicationWillFinishLaunching();
    // Brings the windows forward, applies the minimums and keeps them on every window activation.
    void applicationDidFinishLaunching();

    // Frames every sized window to the default frame of its screen, at once.
    static void applyMainWindowDefaultSize();
    // 1440 x 900, or the visible frame's width and height where smaller, centred on the visible frame.
    static QRect defaultFrame(const QRect& visibleFrame);
    // Titled, resizable, not a utility window, and not the settings window ("设置" in its title).
    static bool isSizedWindow(const QWidget* window);
    // The minimum the window's content asks for.
    static QSize contentMinimumSize(const QWidget* window);

    // Test seam: the visible frame of the screen the windows are on (none: the real screen).
    static void setVisibleFrameForTesting(std::optional<QRect> frame);

    void syncMainWindowMinimums();

private:
    bool m_observing = false;
};
