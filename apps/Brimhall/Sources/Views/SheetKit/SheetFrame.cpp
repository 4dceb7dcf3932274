#include "Views/SheetKit/SheetFrame.h"

#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/Divider.h"
#include "Views/SheetKit/SheetStyle.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

using TextStyles::Style;

namespace {

bool takesText(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QTextEdit*>(w))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        return !edit->isReadOnly();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable();
    return qobject_cast<QAbstractSpinBox*>(w) != nullptr;
}

bool hasText(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return !edit->text().isEmpty();
    if (auto* edit = qobject_cast<QTextEdit*>(w))
        return !edit->document()->isEmpty();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        return !edit->document()->isEmpty();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return !combo->currentText().isEmpty();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return !spin->text().isEmpty();
    return false;
}

// Typing replaces what a field opens with rather than adding to it.
void selectText(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    else if (auto* edit = qobject_cast<QTextEdit*>(w))
        edit->selectAll();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        spin->selectAll();
}

// A sheet hangs from its window's toolbar, centred on the window, and goes where the window goes, as a part of it
// rather than a window of its own: it has no title bar, so nothing of it covers the toolbar and no window manager
// gives it buttons to minimise or maximise it (some add those to every titled window, whatever the window asks for).
// Its edge is drawn here, inside the margin frameDialog leaves.
//
// While it is up the sheet keeps the keyboard: a click on its window (which a window manager answers by activating
// that window, though the sheet blocks it) hands activation back to the sheet. When it goes, the keyboard goes back
// to the control that had it before, or, where that control has gone, to the nearest part of the window still there.
// A small language switch in its corner stands in for the toolbar's, which the sheet blocks.
class SheetPlacement : public QObject {
public:
    explicit SheetPlacement(QDialog* sheet) : QObject(sheet), m_sheet(sheet) {
        sheet->installEventFilter(this);
        m_language = new QToolButton(sheet);
        m_language->setObjectName(QStringLiteral("sheetLanguage"));
        m_language->setAutoRaise(true);
        m_language->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // A stop of the sheet's Tab chain like any control (Space switches); it follows the button bar.
        m_language->setFocusPolicy(Qt::StrongFocus);
        m_language->setFont(TextStyles::font(Style::caption2, QFont::Bold));
        // A frame attaches to any dialog, message boxes too, which no owner hands the language: the shared one.
        // Queued: the switch redraws the sheet this button sits in.
        connect(m_language, &QToolButton::clicked, &LanguageManager::shared(), &LanguageManager::toggle,
                Qt::QueuedConnection);
        connect(&LanguageManager::shared(), &LanguageManager::languageChanged, m_language, [this] { labelLanguage(); });
        labelLanguage();
        // Where the switch restarts the application, the sheet and what was typed in it would go.
        m_language->setHidden(LanguageManager::runsFromApplicationBundle());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_sheet) {
            if (event->type() == QEvent::Show) {
                follow();
                remember();
                place();
                placeLanguage();
                if (QWindow* window = m_sheet->windowHandle())
                    window->installEventFilter(this);
            } else if (event->type() == QEvent::Hide) {
                giveFocusBack();
            } else if (event->type() == QEvent::Resize) {
                placeLanguage();
                if (m_sheet->isVisible())
                    place();
            } else if (event->type() == QEvent::Paint) {
                QPainter p(m_sheet);
                p.setPen(SystemColors::controlBorder());
                p.drawRect(QRectF(m_sheet->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
            }
        } else if (watched == m_sheet->windowHandle() && event->type() == QEvent::Expose) {
            // Once the window manager has taken the window in.
            place();
        } else if (watched == m_owner && m_sheet->isVisible() &&
                   (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            place();
        } else if (watched == m_owner && event->type() == QEvent::WindowActivate && m_sheet->isVisible() &&
                   m_sheet->isModal()) {
            // After the activation has settled, so the window manager's own handling does not undo it.
            QTimer::singleShot(0, m_sheet, [sheet = m_sheet] {
                if (sheet->isVisible() && !sheet->isActiveWindow()) {
                    sheet->raise();
                    sheet->activateWindow();
                }
            });
        }
        return false;
    }

private:
    void labelLanguage() {
        const bool english = LanguageManager::shared().language() == AppLanguage::english;
        m_language->setText(english ? QStringLiteral("中") : QStringLiteral("EN"));
        m_language->setToolTip(LanguageManager::shared().t(QStringLiteral("sheet.switchLanguage")));
        m_language->setFixedSize(m_language->sizeHint());
        placeLanguage();
    }
    // In the corner, clear of the edge, inside the header's padding.
    void placeLanguage() {
        m_language->move(m_sheet->width() - m_language->width() - 8, 8);
        m_language->raise();
    }
    // The focused control of the window the sheet blocks, with the widgets it sits in, nearest first.
    void remember() {
        m_focusTrail.clear();
        if (!m_owner)
            return;
        for (QWidget* w = m_owner->focusWidget(); w && w != m_owner; w = w->parentWidget()) {
            // A main window holds every part of the window; falling back to it would put the keyboard anywhere.
            if (qobject_cast<QMainWindow*>(w))
                break;
            m_focusTrail.append(w);
        }
    }
    void giveFocusBack() {
        const QList<QPointer<QWidget>> trail = m_focusTrail;
        m_focusTrail.clear();
        if (!m_owner || trail.isEmpty())
            return;
        // After the window is active again, which sets the focus of its own.
        QTimer::singleShot(0, m_owner, [owner = m_owner, trail] {
            if (!owner->isVisible() ||
                (QApplication::activeModalWidget() && QApplication::activeModalWidget() != owner))
                return;
            // The window the sheet hung from takes the keys again, wherever the window system left the activation.
            if (!QApplication::activeWindow())
                owner->activateWindow();
            for (qsizetype i = 0; i < trail.size(); ++i) {
                QWidget* w = trail.at(i);
                if (!w || !w->isVisible() || w->window() != owner)
                    continue;
                QWidget* target = i == 0 && w->isEnabled() ? w : firstFocusableIn(w);
                if (!target)
                    continue;
                if (owner->focusWidget() != target)
                    target->setFocus(Qt::OtherFocusReason);
                return;
            }
        });
    }
    static QWidget* firstFocusableIn(QWidget* area) {
        for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain())
            if (area->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !w->focusProxy())
                return w;
        return (area->focusPolicy() & Qt::TabFocus) && area->isEnabled() ? area : nullptr;
    }

    void follow() {
        QWidget* owner = m_sheet->parentWidget() ? m_sheet->parentWidget()->window() : nullptr;
        if (owner == m_owner)
            return;
        if (m_owner)
            m_owner->removeEventFilter(this);
        m_owner = owner;
        if (owner)
            owner->installEventFilter(this);
    }
    void place() {
        if (!m_owner || !m_owner->isVisible())
            return;
        const QRect window = m_owner->geometry();
        int top = window.top();
        for (QToolBar* bar : m_owner->findChildren<QToolBar*>())
            if (bar->isVisible() && bar->window() == m_owner)
                top = qMax(top, bar->mapToGlobal(QPoint(0, bar->height())).y());
        const QPoint at(window.center().x() - m_sheet->width() / 2, top);
        m_sheet->move(at);
        // The widget may have its place right while its window, taken in by the window manager, is left with the
        // place of the frame the manager first made for it; told again, the manager tells the window where it is.
        if (QWindow* handle = m_sheet->windowHandle(); handle && handle->isExposed() && handle->position() != at)
            handle->setPosition(at);
    }

    QDialog* m_sheet;
    QPointer<QWidget> m_owner;
    QToolButton* m_language = nullptr;
    QList<QPointer<QWidget>> m_focusTrail;
};

// Not hidden on purpose between it and the sheet: a form built afresh a moment ago is not on screen yet, but a
// page put aside or a form replaced has been hidden.
bool reachable(QWidget* w, QWidget* sheet) {
    if (!w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    for (QWidget* up = w; up && up != sheet; up = up->parentWidget())
        if (up->isHidden() && up->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return true;
}

} // namespace

SheetFrame::SheetFrame(QWidget* sheet, std::function<void()> cancel)
    : QObject(sheet), m_sheet(sheet), m_cancel(std::move(cancel)) {
    sheet->installEventFilter(this);
}

SheetFrame::SheetFrame(QWidget* sheet) : SheetFrame(sheet, nullptr) {
    m_cancel = [this] { dismiss(); };
}

void SheetFrame::frameDialog(QDialog* dialog) {
    // An alert's title would go with the title bar: it leads the alert, its message under it.
    if (auto* box = qobject_cast<QMessageBox*>(dialog);
        box && !box->windowTitle().isEmpty() && box->informativeText().isEmpty()) {
        box->setInformativeText(box->text());
        box->setText(box->windowTitle());
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Room for the edge, which the sheet's own layout stays inside.
    dialog->setContentsMargins(1, 1, 1, 1);
    new SheetPlacement(dialog);
}

QDialog* SheetFrame::makeDialog(QWidget* parent) {
    auto* dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    frameDialog(dialog);
    return dialog;
}

void SheetFrame::setPrimary(QAbstractButton* button) {
    m_primary = button;
}

void SheetFrame::setCancelButton(QAbstractButton* button) {
    m_cancelButton = button;
    button->setEnabled(!m_working);
    connect(button, &QAbstractButton::clicked, this, &SheetFrame::cancel);
}

void SheetFrame::cancel() {
    if (!m_working && m_cancel)
        m_cancel();
}

void SheetFrame::dismiss() {
    emit dismissed();
    for (QWidget* w = m_sheet; w; w = w->parentWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
            return;
        }
    }
    m_sheet->window()->close();
}

void SheetFrame::setWorking(bool working) {
    if (working == m_working)
        return;
    m_working = working;
    if (m_cancelButton)
        m_cancelButton->setEnabled(!working);
    emit workingChanged(working);
}

void SheetFrame::beginWork() {
    setErrorMessage(std::nullopt);
    setWorking(true);
}

void SheetFrame::endWork(const std::optional<UiText>& error) {
    setWorking(false);
    setErrorMessage(error);
}

DetailsMessage* SheetFrame::errorLine(QWidget* parent, const QString& objectName, const UiText& message) {
    QLabel* label = SheetStyle::makeErrorText(QString(), false, nullptr);
    label->setObjectName(objectName);
    auto* line = new DetailsMessage(label, parent);
    // The lines scroll in a few rows of their own, so a sheet of fixed size keeps its form in view.
    line->setDetailRows(4);
    line->setMessage(message);
    return line;
}

DetailsMessage* SheetFrame::makeErrorLine(QWidget* parent, const QString& objectName) {
    DetailsMessage* line = errorLine(parent, objectName, UiText());
    m_errorLine = line;
    setErrorMessage(m_errorMessage);
    return line;
}

void SheetFrame::setErrorMessage(const std::optional<UiText>& message) {
    const bool changed = message != m_errorMessage;
    m_errorMessage = message;
    if (m_errorLine) {
        m_errorLine->setMessage(message);
        m_errorLine->setVisible(message.has_value());
    }
    if (changed)
        emit errorMessageChanged();
}

void SheetFrame::focusFirstField() {
    orderTabs();
    QWidget* firstField = nullptr;
    QWidget* firstControl = nullptr;
    for (QWidget* w = m_sheet->nextInFocusChain(); w && w != m_sheet; w = w->nextInFocusChain()) {
        if (!m_sheet->isAncestorOf(w) || !reachable(w, m_sheet) || w->objectName() == QLatin1String("sheetLanguage"))
            continue;
        if (takesText(w)) {
            if (!firstField) {
                firstField = w;
                if (!hasText(w))
                    break;
                continue;
            }
            // An account given in advance: its password, the next field, is what is left to type.
            if (auto* edit = qobject_cast<QLineEdit*>(w);
                edit && edit->echoMode() != QLineEdit::Normal && !hasText(w)) {
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
            break;
        }
        // The buttons of the bar come last: without a field, the first choice of the form, else the confirming
        // button.
        if (!firstField && !firstControl && !qobject_cast<QPushButton*>(w))
            firstControl = w;
    }
    if (firstField) {
        firstField->setFocus(Qt::OtherFocusReason);
        selectText(firstField);
        return;
    }
    if (!firstControl && m_primary && reachable(m_primary, m_sheet))
        firstControl = m_primary;
    if (firstControl)
        firstControl->setFocus(Qt::OtherFocusReason);
}

void SheetFrame::orderTabs() {
    QList<QWidget*> bar;
    for (const QPointer<QWidget>& w : std::as_const(m_bar))
        if (w && m_sheet->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            bar.append(w);
    if (bar.isEmpty())
        return;
    // Widgets built after the bar (a page of a wizard, a form built afresh) stand behind it in creation order.
    QWidget* last = nullptr;
    for (QWidget* w = m_sheet->nextInFocusChain(); w && w != m_sheet; w = w->nextInFocusChain())
        if (m_sheet->isAncestorOf(w) && !bar.contains(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    if (!last)
        return;
    for (QWidget* button : std::as_const(bar)) {
        QWidget::setTabOrder(last, button);
        last = button;
    }
}

void SheetFrame::watchWindow() {
    QWidget* window = m_sheet->window();
    if (window == m_window)
        return;
    if (m_window && m_window != m_sheet)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window != m_sheet)
        window->installEventFilter(this);
}

bool SheetFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sheet && event->type() == QEvent::Show) {
        watchWindow();
        if (!m_focused) {
            m_focused = true;
            // After the sheet's own show handling, which may build its form afresh.
            QTimer::singleShot(0, this, &SheetFrame::focusFirstField);
        }
    }
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Close && m_working) {
        event->ignore();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // Keys reach the window only when the focused control did not take them.
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool escape = key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier;
    const bool close = key->key() == Qt::Key_W && modifiers == Qt::ControlModifier;
    if (escape || close) {
        if (!m_working && m_cancel)
            m_cancel();
        return true;
    }
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
    if (enter && m_primary && m_primary->isVisible()) {
        if (m_primary->isEnabled())
            m_primary->click();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

SheetFrame::Header SheetFrame::header(QWidget* parent, const QString& symbol, std::function<QColor()> tint,
                                      const QString& title, const QString& subtitle, QWidget* trailing) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("sheetHeader"));
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(12);
    if (!symbol.isEmpty())
        row->addWidget(new SymbolImage(symbol, 28, std::move(tint), widget), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new ThemedLabel(
        title, TextStyles::font(Style::title2, QFont::DemiBold), [] { return SystemColors::label(); }, widget);
    titleLabel->setObjectName(QStringLiteral("sheetTitle"));
    texts->addWidget(titleLabel);
    auto* subtitleLabel = new ThemedLabel(
        subtitle, TextStyles::font(Style::callout), [] { return SystemColors::secondaryLabel(); }, widget);
    subtitleLabel->setObjectName(QStringLiteral("sheetSubtitle"));
    // Long subtitles wrap under the title rather than being cut at the sheet's edge.
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setVisible(!subtitle.isEmpty());
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(widget);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return {widget, titleLabel, subtitleLabel};
}

QVBoxLayout* SheetFrame::layOutForm(QWidget* header, int margin, int spacing) {
    auto* outer = new QVBoxLayout(m_sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header);
    outer->addWidget(Divider::horizontal(m_sheet));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    outer->addLayout(column, 1);
    return column;
}

void SheetFrame::addButtonBar(const QList<QWidget*>& leading, const QList<QWidget*>& trailing) {
    auto* outer = static_cast<QVBoxLayout*>(m_sheet->layout());
    outer->addWidget(Divider::horizontal(m_sheet));
    outer->addLayout(buttonBar(leading, trailing));
}

QHBoxLayout* SheetFrame::buttonBar(const QList<QWidget*>& leading, const QList<QWidget*>& trailing) {
    m_bar.clear();
    for (QWidget* w : leading + trailing)
        m_bar.append(w);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    for (QWidget* w : leading)
        row->addWidget(w);
    row->addStretch(1);
    for (QWidget* w : trailing)
        row->addWidget(w);
    return row;
}
