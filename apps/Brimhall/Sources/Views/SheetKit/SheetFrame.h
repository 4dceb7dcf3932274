// What every sheet and wizard shares: the header (symbol, title, subtitle), the one style of the confirming
// button, the red error line, the dialog's frame and place, closing, and the sheet's keyboard: the first field takes
// focus as it opens, Tab visits the fields before the button bar, Return runs the confirming button, Escape and
// Ctrl+W cancel, and nothing closes the sheet while its work runs.
#pragma once

#include "Localization/UiText.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class DetailsMessage;
class QAbstractButton;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

class SheetFrame : public QObject {
    Q_OBJECT
public:
    // Attaches to `sheet`, which may be the dialog itself or a widget inside the dialog that presents it;
    // `cancel` is what Escape and Ctrl+W run while the sheet is idle.
    SheetFrame(QWidget* sheet, std::function<void()> cancel);
    // Cancelling dismisses the sheet.
    explicit SheetFrame(QWidget* sheet);

    // Makes `dialog` a sheet of its parent window: window-modal, without a title bar (so without minimise, maximise or
    // close; Escape, Ctrl+W and its own buttons close it), edged, hanging centred from the parent window's toolbar and
    // following the window as it moves. Call before the dialog is first shown.
    static void frameDialog(QDialog* dialog);
    // A new dialog framed as a sheet of `parent`'s window, deleted when it closes.
    static QDialog* makeDialog(QWidget* parent);

    // The button Return clicks; Return does nothing while it is disabled.
    void setPrimary(QAbstractButton* button);
    // The cancel button: it cancels while idle and is disabled while working.
    void setCancelButton(QAbstractButton* button);
    // Runs the cancel action unless working.
    void cancel();
    // Closes the dialog that presents the sheet (its presenter then dismisses it), else the sheet's window.
    void dismiss();

    // While working, neither a key, the cancel button nor a close request ends the sheet.
    void setWorking(bool working);
    bool isWorking() const { return m_working; }
    // A run starts: working, and the last error goes.
    void beginWork();
    // A run ended: working ends first (a working sheet refuses to close), then its error, if any, shows.
    void endWork(const std::optional<UiText>& error = std::nullopt);

    // The sheet's error line: red caption text that wraps (its label named `objectName`), hidden while there is no
    // error. A sheet that builds its form again makes it again; the frame keeps the message.
    DetailsMessage* makeErrorLine(QWidget* parent, const QString& objectName);
    // An error line of `message` that the sheet places itself (a section of its form).
    static DetailsMessage* errorLine(QWidget* parent, const QString& objectName, const UiText& message);
    // The description of the last failure, shown on the error line in the interface language.
    // A failure with a tool's lines shows its message and a "Details" link that shows and hides the lines.
    void setErrorMessage(const std::optional<UiText>& message);
    std::optional<UiText> errorMessage() const { return m_errorMessage; }

    // Gives focus to the first text field of the sheet in Tab order with its text selected, so typing replaces it;
    // where that field is filled and the next is an empty password field (a prefilled account), to the password.
    // Without a field, to the first focusable control.
    void focusFirstField();
    // Puts the button bar after every other control of the sheet in the Tab chain, in the bar's visual order, so
    // Tab reads the form first; run again after the sheet builds controls afresh.
    void orderTabs();

    struct Header {
        QWidget* widget;
        QLabel* title;
        QLabel* subtitle;
    };
    // A row padded by 20: an optional 28-point symbol in `tint`, the title over an optional subtitle, and an
    // optional trailing widget.
    static Header header(QWidget* parent, const QString& symbol, std::function<QColor()> tint, const QString& title,
                         const QString& subtitle, QWidget* trailing = nullptr);
    // Lays the sheet out as a column: `header`, a divider, then the returned form column with `margin` on every
    // side and `spacing` between its rows; addButtonBar closes the column.
    QVBoxLayout* layOutForm(QWidget* header, int margin, int spacing);
    // A divider and the button bar under the form of layOutForm.
    void addButtonBar(const QList<QWidget*>& leading, const QList<QWidget*>& trailing);
    // The button bar padded by 16: `leading` at the leading edge, flexible space, then `trailing` in order. The
    // frame remembers its buttons, which Tab visits last.
    QHBoxLayout* buttonBar(const QList<QWidget*>& leading, const QList<QWidget*>& trailing);

signals:
    void workingChanged(bool working);
    void errorMessageChanged();
    // The sheet is about to close (Cancel, or its work succeeded).
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    bool cancelKey(QObject* watched, const class QKeyEvent* key);

    QWidget* m_sheet;
    std::function<void()> m_cancel;
    QPointer<QAbstractButton> m_primary;
    QPointer<QAbstractButton> m_cancelButton;
    QPointer<DetailsMessage> m_errorLine;
    std::optional<UiText> m_errorMessage;
    QList<QPointer<QWidget>> m_bar;
    QPointer<QWidget> m_window;
    bool m_working = false;
    bool m_focused = false;
};
