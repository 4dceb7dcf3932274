/*
 * Builds a sheet's whole content from its state and throws the old content away whenever that
 * state changes shape. Form widgets write straight into state fields through pointers, then
 * refresh the confirming button or ask for a new build. runWork carries a run from start to
 * outcome, with SheetFrame holding the working flag and the error, and m_resultPath the written
 * file. The height follows the form while the sheet is on screen, limited by the room in the
 * owning window. A derived class must call rebuild once itself before the sheet has any content.
 */
#include "Views/Sheets/MaintenanceSheet.h"

#include "Localization/LanguageManager.h"
#include "Localization/LocalizedError.h"
#include "Localization/UiText.h"
#include "Runner/TextRules.h"
#include "Store/RadaVuvod.h"
#include "Theme/TextStyles.h"
#include "Views/Components/ActionFailure.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/Divider.h"
#include "Views/Components/FolderPicker.h"
#include "Views/Components/FormStyle.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetFrame.h"
#include "Views/SheetKit/SheetStyle.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// What a sheet leaves free under it in its window, and the least it shrinks to in a window too small for it.
constexpr int kWindowMargin = 16;
constexpr int kLeastHeight = 240;

// One instance for all sheets, made on first use, so setDesktop changes what the sheets already
// open use as well.
MaintenanceSheet::Desktop& currentDesktop() {
    static MaintenanceSheet::Desktop desktop;
    return desktop;
}

} // namespace

MaintenanceSheet::MaintenanceSheet(RadaVuvod* store, LanguageManager* lang, Header header, QSize size, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang), m_header(std::move(header)), m_outer(new QVBoxLayout(this)) {
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    // The width stays; the height is the content's once the sheet is on screen (see fitToContent).
    setFixedSize(size);
    m_frame = new SheetFrame(this);
    // Only later language changes are connected here. The first rebuild is left to the derived
    // constructor, because buildForm is pure virtual and cannot be reached while this base is
    // being constructed.
    connect(lang, &LanguageManager::languageChanged, this, &MaintenanceSheet::rebuild);
}

QString MaintenanceSheet::t(const QString& key) const {
    return m_lang->t(key);
}

void MaintenanceSheet::rebuild() {
    // Focus survives the rebuild by name, so typing goes on where it was.
    QString focusName;
    // Only a focused widget inside the old body counts. One without an object name leaves
    // focusName empty, and focus is then not restored.
    if (QWidget* focus = focusWidget(); focus && m_body && m_body->isAncestorOf(focus))
        focusName = focus->objectName();

    if (m_body) {
        // The old body stays a child of the sheet until the event loop deletes it, so it leaves
        // the layout and is hidden at once to keep it from showing beside the new one.
        m_outer->removeWidget(m_body);
        m_body->hide();
        // Later: the rebuild may run from inside a signal of one of its widgets.
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(
        SheetFrame::header(m_body, m_header.symbol, m_header.tint, t(m_header.titleKey), t(m_header.subtitleKey))
            .widget);
    column->addWidget(Divider::horizontal(m_body));

    auto* scroll = new QScrollArea(m_body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* formWidget = new QWidget(scroll);
    formWidget->setObjectName(QStringLiteral("sheetForm"));
    auto* form = new QVBoxLayout(formWidget);
    form->setContentsMargins(8 + 12, 12, 8 + 12, 12);
    form->setSpacing(14);
    // Pieces made with the sheet as parent move under formWidget when they are added to its
    // layout, so they go away with this body at the next rebuild.
    buildForm(form);
    form->addStretch(1);
    // Runs after buildForm, when the sections whose labels are to line up exist.
    GroupedFormSection::alignLabelColumns(formWidget);
    scroll->setWidget(formWidget);
    // A wrapped text measured at another width than it gets leaves the form a few pixels short of what fitToContent
    // asked: once laid out, the sheet grows by what still scrolls, as far as its window has room.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        // The maximum is the number of pixels out of sight: a form 312 high in a viewport of 300
        // gives 12, and the sheet grows by 12. With no room left the height stays as it is, so
        // this does not go round in a loop.
        if (maximum > 0 && isVisible())
            setHeightWithinWindow(height() + maximum);
    });
    column->addWidget(scroll, 1);

    column->addWidget(Divider::horizontal(m_body));
    auto* buttons = new QWidget(m_body);
    m_cancel = SheetStyle::makePushButton(t(QStringLiteral("wiz.cancel")), QStringLiteral("sheetCancel"), buttons);
    m_frame->setCancelButton(m_cancel);
    m_confirm = new QPushButton(buttons);
    m_confirm->setObjectName(QStringLiteral("sheetConfirm"));
    FormStyle::stylePrimary(m_confirm);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // The same button closes the sheet once a result is there. Before that, confirmEnabled is
        // asked again at the click, so the state at that moment decides.
        if (m_resultPath)
            dismiss();
        else if (confirmEnabled())
            confirm();
    });
    buttons->setLayout(m_frame->buttonBar({m_cancel}, {m_confirm}));
    m_frame->setPrimary(m_confirm);
    column->addWidget(buttons);

    m_outer->addWidget(m_body);
    updateControls();
    // A hidden sheet is not fitted here; showEvent does that once its window is known.
    if (isVisible())
        fitToContent();
    // The form may have changed, so the named widget can be missing from the new body; focus is
    // then left alone.
    if (!focusName.isEmpty())
        if (auto* again = m_body->findChild<QWidget*>(focusName))
            again->setFocus();
}

void MaintenanceSheet::updateControls() {
    // The button does not exist before the first rebuild.
    if (!m_confirm)
        return;
    // With a result the button must stay usable as the way out, so confirmEnabled is not asked.
    if (m_resultPath) {
        ControlText::set(m_confirm, t(QStringLiteral("wiz.done")));
        m_confirm->setEnabled(true);
    } else {
        ControlText::set(m_confirm, confirmText());
        m_confirm->setEnabled(confirmEnabled());
    }
    updateDynamic();
}

bool MaintenanceSheet::isWorking() const {
    return m_frame->isWorking();
}

std::optional<UiText> MaintenanceSheet::errorMessage() const {
    return m_frame->errorMessage();
}

void MaintenanceSheet::dismiss() {
    m_frame->dismiss();
}

QLineEdit* MaintenanceSheet::makeTextField(const QString& objectName, QString* value, bool secure) {
    // The field is bound to `value` for as long as it lives, so the pointer must be to a member of
    // the sheet, not to a local. textChanged is used because it also reports text set by code,
    // which the folder chooser relies on.
    QLineEdit* field =
        FormStyle::textField(this, objectName, *value, {}, secure ? FormStyle::Echo::secure : FormStyle::Echo::normal);
    connect(field, &QLineEdit::textChanged, this, [this, value](const QString& text) {
        *value = text;
        updateControls();
    });
    return field;
}

QCheckBox* MaintenanceSheet::makeToggle(const QString& title, const QString& objectName, bool* value,
                                        bool rebuildOnChange) {
    auto* toggle = new QCheckBox(title, this);
    toggle->setObjectName(objectName);
    toggle->setChecked(*value);
    connect(toggle, &QCheckBox::toggled, this, [this, value, rebuildOnChange](bool on) {
        *value = on;
        // Meant for a toggle that changes which rows the form has. The rebuild replaces this very
        // toggle during its own signal, which works because the old body is deleted later.
        if (rebuildOnChange)
            rebuild();
        else
            updateControls();
    });
    return toggle;
}

void MaintenanceSheet::addFolderRow(GroupedFormSection* section, const QString& labelKey, const QString& pickMessageKey,
                                    QString* directory, const QString& fieldName) {
    auto* row = new QWidget(this);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    QLineEdit* field = makeTextField(fieldName, directory);
    l->addWidget(field, 1);
    QPushButton* choose =
        SheetStyle::makePushButton(t(QStringLiteral("wiz.choose")), QStringLiteral("sheetChoose"), row);
    connect(choose, &QPushButton::clicked, this, [this, pickMessageKey, directory, field] {
        // Without a chosen folder the field and its state keep their old text.
        const std::optional<QString> chosen = FolderPicker::chooseDirectory(t(pickMessageKey), *directory);
        if (chosen)
            field->setText(*chosen); // writes the state through the field's binding
    });
    l->addWidget(choose);
    // A labelled row of the section's grid, so the field lines up with the others.
    section->addLabelledRow(t(labelKey), row);
}

QLabel* MaintenanceSheet::makeInlineNote(const QString& objectName, const QString& key) {
    QLabel* note = SheetStyle::makeErrorText(t(key), false, this);
    note->setObjectName(objectName);
    note->setContentsMargins(4, 0, 4, 0);
    // Starts hidden after each rebuild, so updateDynamic, which runs at the end of one, is the
    // place to show it again.
    note->hide();
    return note;
}

void MaintenanceSheet::showInlineNote(QLabel* note, bool shown) {
    if (note)
        note->setVisible(shown);
}

void MaintenanceSheet::addErrorSection(QVBoxLayout* form) {
    // Adds nothing when there is no error, so buildForm can call this unconditionally.
    // addResultSection works the same way.
    const std::optional<UiText> message = m_frame->errorMessage();
    if (!message)
        return;
    auto* section = new GroupedFormSection(QString(), this);
    section->setObjectName(QStringLiteral("sheetErrorSection"));
    // The reason in the interface language; a tool's own lines only behind the "Details" link.
    DetailsMessage* line = SheetFrame::errorLine(section, QStringLiteral("sheetError"), *message);
    // The sheet grows to hold the lines (see fitToContent); more of them still scroll in their area.
    line->setDetailRows(8);
    // Restores the open or closed lines after a rebuild, such as one for a new language. It comes
    // before the connection, so restoring does not run the handler.
    line->setDetailsShown(m_detailsShown);
    connect(line, &DetailsMessage::detailsToggled, this, [this, line](bool shown) {
        m_detailsShown = shown;
        // The lines' area came or went: the sizes the layouts above it keep are measured afresh.
        for (QWidget* w = line; w && w != this; w = w->parentWidget())
            w->updateGeometry();
        fitToContent();
    });
    section->addRow(line);
    form->addWidget(section);
}

void MaintenanceSheet::addResultSection(QVBoxLayout* form) {
    if (!m_resultPath)
        return;
    auto* section = new GroupedFormSection(t(QStringLiteral("wiz.done")), this);
    section->setObjectName(QStringLiteral("sheetResultSection"));
    auto* box = new QWidget(section);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 5, 0, 5);
    column->setSpacing(4);
    column->addWidget(new QLabel(t(QStringLiteral("wiz.savedTo")), box));
    QLabel* name = SheetStyle::makeCaption(TextRules::lastPathComponent(*m_resultPath), box);
    name->setObjectName(QStringLiteral("sheetResultName"));
    column->addWidget(name);
    QPushButton* reveal =
        SheetStyle::makePushButton(t(QStringLiteral("wiz.showInFinder")), QStringLiteral("sheetShowInFinder"), box);
    // Copied, because the next run clears m_resultPath while this button may still exist.
    const QString path = *m_resultPath;
    connect(reveal, &QPushButton::clicked, this, [path] { revealInFileManager(path); });
    column->addWidget(reveal, 0, Qt::AlignLeft);
    section->addRow(box);
    form->addWidget(section);
}

// The callable is taken by value, so it and its captures live in this coroutine's frame until the
// awaited work is over. A reference could dangle at the first suspension.
QCoro::Task<> MaintenanceSheet::runWork(std::function<QCoro::Task<std::optional<QString>>()> work,
                                        bool closeOnSuccess) {
    if (!m_store)
        co_return;
    // The old result goes and the working state begins before the rebuild, so the new form and its
    // buttons are drawn for a running sheet.
    m_resultPath.reset();
    m_frame->beginWork();
    rebuild();
    // The sheet can be destroyed while the work is awaited. No member may be touched after the
    // await until this pointer has been checked.
    QPointer<MaintenanceSheet> self(this);
    std::optional<QString> result;
    const std::optional<UiText> error =
        co_await ActionFailure::of([&]() -> QCoro::Task<> { result = co_await work(); });
    if (!self)
        co_return;
    // Work that writes no file returns nothing, and after an error the result is empty too;
    // m_resultPath then stays cleared and the button does not turn into Done.
    if (result)
        m_resultPath = result;
    m_detailsShown = false;
    m_frame->endWork(error);
    rebuild();
    // Comes after the rebuild, so an override finds the new widgets and the final error state.
    workEnded(error.has_value());
    if (closeOnSuccess && !error)
        dismiss();
}

void MaintenanceSheet::setErrorMessage(const std::optional<UiText>& message) {
    // A new message starts with its details closed, whatever the user opened for the last one.
    m_detailsShown = false;
    m_frame->setErrorMessage(message);
    rebuild();
}

const MaintenanceSheet::Desktop& MaintenanceSheet::desktop() {
    return currentDesktop();
}

void MaintenanceSheet::setDesktop(Desktop desktop) {
    currentDesktop() = std::move(desktop);
}

void MaintenanceSheet::revealInFileManager(const QString& path) {
    currentDesktop().reveal(path);
}

void MaintenanceSheet::openContainingFolder(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void MaintenanceSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. The sheet was already up, so it is neither fitted nor prepared again.
    if (event->spontaneous())
        return;
    fitToContent();
    willAppear();
}

void MaintenanceSheet::fitToContent() {
    // Only direct children are searched, so a scroll area nested inside the form cannot be taken
    // for the form's own.
    auto* scroll = m_body ? m_body->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!scroll || !scroll->widget())
        return;
    const int w = width();
    const auto heightAt = [w](QWidget* widget) {
        // Wrapped text needs a height for the actual width; a widget without such a rule falls
        // back to its size hint.
        const int h = widget->hasHeightForWidth() ? widget->heightForWidth(w) : -1;
        return h >= 0 ? h : widget->sizeHint().height();
    };
    // The whole form without scrolling, under the header and over the buttons.
    setHeightWithinWindow(heightAt(m_body) - scroll->sizeHint().height() + heightAt(scroll->widget()));
}

void MaintenanceSheet::setHeightWithinWindow(int wanted) {
    // The room under the window's toolbar, where the sheet hangs; the form scrolls in what is left of it.
    QWidget* dialog = window();
    // Without an owning window there is no limit.
    int room = QWIDGETSIZE_MAX;
    if (QWidget* owner = dialog != this && dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr) {
        int top = 0;
        // Takes the lowest bottom edge of the visible toolbars in the owner itself; a floating
        // toolbar is its own window and is passed over.
        for (QToolBar* bar : owner->findChildren<QToolBar*>())
            if (bar->isVisible() && bar->window() == owner)
                top = qMax(top, bar->mapTo(owner, QPoint(0, bar->height())).y());
        const QMargins frame = dialog->contentsMargins();
        room = owner->height() - top - kWindowMargin - frame.top() - frame.bottom();
    }
    // The least height wins over the room. An owner 800 high with a toolbar ending at 52 and no
    // dialog margins leaves 732, so a wanted 900 becomes 732. An owner 250 high leaves 182, and
    // the sheet is 240.
    const int height = qMax(qMin(wanted, room), kLeastHeight);
    if (height != this->height())
        setFixedHeight(height);
    // The presenting dialog takes the sheet's frame.
    if (dialog != this)
        dialog->setFixedSize(dialog->sizeHint().expandedTo(size()));
}
