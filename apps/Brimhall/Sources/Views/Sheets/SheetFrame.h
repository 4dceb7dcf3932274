// What every sheet and wizard shares: the header (symbol, title, subtitle), the one style of the confirming
// button, and the sheet's keyboard: the first field takes focus as it opens, Return runs the confirming button,
// Escape and Ctrl+W cancel, and nothing closes the sheet while its work runs.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class SheetFrame : public QObject {
    Q_OBJECT
public:
    struct Options {
        // False where no button of the sheet carries the cancel key; Ctrl+W still closes it.
        bool escapeCancels = true;
    };

    // Attaches to `sheet`, which may be the dialog itself or a widget inside the dialog that presents it;
    // `cancel` is what Escape and Ctrl+W run while the sheet is idle.
    SheetFrame(QWidget* sheet, std::function<void()> cancel, Options options);
    SheetFrame(QWidget* sheet, std::function<void()> cancel) : SheetFrame(sheet, std::move(cancel), Options{}) {}

    // The button Return clicks; Return does nothing while it is disabled.
    void setPrimary(QAbstractButton* button);
    // While working, neither a key nor a close request ends the sheet.
    void setWorking(bool working);
    bool isWorking() const { return m_working; }
    // Gives focus to the first text field of the sheet in Tab order, else to its first focusable control.
    void focusFirstField();

    struct Header {
        QWidget* widget;
        QLabel* title;
        QLabel* subtitle;
    };
    // A row padded by 20: an optional 28-point symbol in `tint`, the title over an optional subtitle, and an
    // optional trailing widget.
    static Header header(QWidget* parent, const QString& symbol, std::function<QColor()> tint, const QString& title,
                         const QString& subtitle, QWidget* trailing = nullptr);
    enum class Echo { normal, secure };
    // The one text field of the forms: named, with its text, placeholder and echo.
    static QLineEdit* textField(QWidget* parent, const QString& objectName, const QString& text = {},
                                const QString& placeholder = {}, Echo echo = Echo::normal);
    // The one look of a confirming button: filled with the accent, a visible ring while focused, dimmed while
    // disabled.
    static void stylePrimary(QPushButton* button);
    // Escape and Ctrl+W close `window` (the help and settings windows).
    static void closeOnCancelKeys(QWidget* window);
    // The button bar padded by 16: `leading` at the leading edge, flexible space, then `trailing` in order.
    static QHBoxLayout* buttonBar(const QList<QWidget*>& leading, const QList<QWidget*>& trailing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    bool cancelKey(QObject* watched, const class QKeyEvent* key);

    QWidget* m_sheet;
    std::function<void()> m_cancel;
    Options m_options;
    QPointer<QAbstractButton> m_primary;
    QPointer<QWidget> m_window;
    bool m_working = false;
    bool m_focused = false;
};
