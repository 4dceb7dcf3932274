/*
 * Lets the user label several LUNs at once, with a prefix and numbering to propose the names. The
 * first show fills m_rows from the store and builds one row widget per entry, at the same index.
 * Edits in the widgets come back through setRowIncluded() and setRowLabel(), so m_rows is what
 * submit() reads. Each change ends in updateState() where texts or buttons depend on it. The frame
 * holds the working state and the error; submit() sets both, and a success dismisses the sheet.
 */
#include "Views/Sheets/LabelLUNSheet.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/LocalizedError.h"
#include "Models/LUNLabelNumbering.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ActionFailure.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/Divider.h"
#include "Views/Components/FormStyle.h"
#include "Views/SheetKit/SheetFrame.h"
#include "Views/Sheets/LabelLUNSheetRow.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

LabelLUNSheet::LabelLUNSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("labelLUNSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Made before the error area and the button bar, since both of them call into the frame.
    m_frame = new SheetFrame(this);
    connect(m_frame, &SheetFrame::dismissed, this, &LabelLUNSheet::dismissed);
    // Headed as the other sheets: the sheet's symbol beside its title.
    const SheetFrame::Header header = SheetFrame::header(
        this, QStringLiteral("tag.fill"), [] { return XsanTheme::accent(); }, QString(), QString());
    m_title = header.title;
    m_subtitle = header.subtitle;
    m_subtitle->setObjectName(QStringLiteral("labelSheetSubtitle"));
    m_subtitle->show();
    column->addWidget(header.widget);
    column->addWidget(Divider::horizontal(this));

    // The batch fields stay in place; only the list of LUNs scrolls, inside its section.
    auto* form = new QWidget(this);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(20, 12, 20, 12);
    formColumn->setSpacing(12);
    formColumn->addWidget(makeBatchFields(form));
    formColumn->addWidget(makeRowList(form), 1);
    column->addWidget(form, 1);
    column->addWidget(Divider::horizontal(this));
    column->addWidget(makeErrorArea());
    column->addLayout(makeButtonBar());

    // textEdited reports typing but not setText(), so the text that setPrefix() writes into the
    // field does not come back here.
    connect(m_prefixField, &QLineEdit::textEdited, this, &LabelLUNSheet::setPrefix);
    // toggled fires only on a change, so the setChecked() inside the setter ends the round trip
    // instead of repeating it.
    connect(m_autoNumber, &QCheckBox::toggled, this, &LabelLUNSheet::setAutoIncrement);
    connect(m_thorough, &QCheckBox::toggled, this, &LabelLUNSheet::setThoroughly);
    connect(m_fill, &QPushButton::clicked, this, &LabelLUNSheet::applyPrefixToIncludedRows);
    connect(m_frame, &SheetFrame::workingChanged, this, &LabelLUNSheet::updateState);
    connect(m_frame, &SheetFrame::errorMessageChanged, this, &LabelLUNSheet::showErrorArea);
    // The returned task is not awaited; submit() itself copes with the sheet going away while it
    // is suspended.
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    // Refreshes the count, texts and buttons for a new subject; the rows stay as they were built.
    connect(m_store->sheets(), &RadaVuvodSheets::sheetChanged, this, [this](Sheet sheet) {
        if (sheet == Sheet::labelLUN)
            updateState();
    });
    connect(m_lang, &LanguageManager::languageChanged, this, &LabelLUNSheet::retranslate);

    // Comes last because it writes to nearly every widget made above and ends in updateState(),
    // which needs the rest.
    retranslate();
}

// The prefix, numbering, Fill and relabel choices.
QWidget* LabelLUNSheet::makeBatchFields(QWidget* form) {
    m_batch = new QGroupBox(form);
    auto* batch = new QFormLayout(m_batch);
    m_prefixTitle = new QLabel(m_batch);
    m_prefixField = new QLineEdit(m_prefix, m_batch);
    m_prefixField->setObjectName(QStringLiteral("labelSheetPrefix"));
    batch->addRow(m_prefixTitle, m_prefixField);
    m_autoNumber = new QCheckBox(m_batch);
    m_autoNumber->setObjectName(QStringLiteral("labelSheetAutoNumber"));
    // The signals are connected later in the constructor, so setting the first state calls no
    // setter.
    m_autoNumber->setChecked(m_autoIncrement);
    batch->addRow(m_autoNumber);
    m_fill = new QPushButton(m_batch);
    m_fill->setObjectName(QStringLiteral("labelSheetFill"));
    // Keeps Return in a field from pressing Fill when the sheet stands in a dialog.
    m_fill->setAutoDefault(false);
    batch->addRow(m_fill);
    m_thorough = new QCheckBox(m_batch);
    m_thorough->setObjectName(QStringLiteral("labelSheetThorough"));
    batch->addRow(m_thorough);
    m_hint = new QLabel(m_batch);
    m_hint->setObjectName(QStringLiteral("labelSheetHint"));
    m_hint->setWordWrap(true);
    m_hint->setFont(TextStyles::font(TextStyles::Style::caption));
    SystemColors::setTextColor(m_hint, SystemColors::secondaryLabel());
    batch->addRow(m_hint);
    return m_batch;
}

// One row per LUN, scrolling inside its section.
QWidget* LabelLUNSheet::makeRowList(QWidget* form) {
    m_rowsBox = new QGroupBox(form);
    auto* rowsBox = new QVBoxLayout(m_rowsBox);
    rowsBox->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_rowsBox);
    m_formScroll = scroll;
    scroll->setObjectName(QStringLiteral("labelSheetRowsScroll"));
    // Lets the list follow the width of the viewport, which the wrapping text inside it needs.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(list);
    // Without this a few rows would spread over the whole height instead of staying together at
    // the top.
    m_rowsLayout->setAlignment(Qt::AlignTop);
    m_rowsLayout->setContentsMargins(10, 4, 10, 4);
    // Shares the layout with the rows and stands first in it; rebuildRowViews() shows it when
    // there are none.
    m_none = new QLabel(list);
    m_none->setObjectName(QStringLiteral("labelSheetNone"));
    m_none->setWordWrap(true);
    SystemColors::setTextColor(m_none, SystemColors::secondaryLabel());
    m_rowsLayout->addWidget(m_none);
    scroll->setWidget(list);
    rowsBox->addWidget(scroll);
    return m_rowsBox;
}

// The error line as every sheet has it, its tool's lines scrolling in an area of their own.
QWidget* LabelLUNSheet::makeErrorArea() {
    m_errorArea = new QWidget(this);
    m_errorArea->setObjectName(QStringLiteral("labelSheetErrorArea"));
    auto* errorColumn = new QVBoxLayout(m_errorArea);
    errorColumn->setContentsMargins(16, 8, 16, 4);
    m_error = m_frame->makeErrorLine(m_errorArea, QStringLiteral("labelSheetError"));
    errorColumn->addWidget(m_error);
    // Takes no room until showErrorArea() finds a message in the frame.
    m_errorArea->hide();
    return m_errorArea;
}

QLayout* LabelLUNSheet::makeButtonBar() {
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("labelSheetCancel"));
    m_cancel->setAutoDefault(false);
    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("labelSheetSubmit"));
    FormStyle::stylePrimary(m_submit);
    // The frame is told which button confirms and which cancels before it lays them out.
    m_frame->setPrimary(m_submit);
    m_frame->setCancelButton(m_cancel);
    return m_frame->buttonBar({m_cancel}, {m_submit});
}

// Changes what later proposals start from; labels already in the rows stay until Fill is pressed.
void LabelLUNSheet::setPrefix(const QString& prefix) {
    m_prefix = prefix;
    // While the user types, the field already holds this text. Setting it again would move the
    // cursor to the end and drop the undo history.
    if (m_prefixField->text() != prefix)
        m_prefixField->setText(prefix);
    updateState();
}

// Needs no updateState(), because nothing computed there depends on the numbering.
void LabelLUNSheet::setAutoIncrement(bool on) {
    m_autoIncrement = on;
    m_autoNumber->setChecked(on);
}

void LabelLUNSheet::setThoroughly(bool on) {
    m_thoroughly = on;
    m_thorough->setChecked(on);
    updateState();
}

// An index outside the list is ignored. The entry changes first, so the widget and the state
// refresh both see the new value.
void LabelLUNSheet::setRowIncluded(int row, bool included) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].included = included;
    if (LabelLUNSheetRow* view = m_rowViews.value(row))
        view->setValues(included, m_rows[row].label);
    updateState();
}

void LabelLUNSheet::setRowLabel(int row, const QString& label) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].label = label;
    // value() gives null for an index without a widget, so the entry can be set even when no view
    // exists for it.
    if (LabelLUNSheetRow* view = m_rowViews.value(row))
        view->setValues(m_rows[row].included, label);
    updateState();
}

QString LabelLUNSheet::headerSubtitle() const {
    const QSet<QUuid> focus = m_store->sheets()->subject(Sheet::labelLUN);
    // With a subject the number is that of the selected LUNs; without one it is that of the rows
    // listed.
    if (!focus.isEmpty())
        return L10nFormat::format(m_lang->t(QStringLiteral("wiz.label.selectedCount")), focus.size());
    return L10nFormat::format(m_lang->t(QStringLiteral("wiz.label.allCount"), m_rows.size()), m_rows.size());
}

// One included row with more than blanks as its label is enough to enable the submit button; the
// other rows are not judged here.
bool LabelLUNSheet::hasValidSelection() const {
    for (const LUNLabelRow& row : m_rows)
        if (row.included && !row.label.trimmed().isEmpty())
            return true;
    return false;
}

// Replaces all rows, and with them any edits, by fresh ones from the store. Without a subject the
// candidates are the LUNs that have neither label nor volume. With one they are the selected LUNs,
// labelled or not, again without those assigned to a volume.
void LabelLUNSheet::rebuildRows() {
    const QSet<QUuid> focus = m_store->sheets()->subject(Sheet::labelLUN);
    QList<LUNLabelRow> rows;
    // Every candidate takes a number, so a proposal keeps its place in the list; none repeats a held label.
    LUNLabelNumbering numbering(m_prefix, m_store->luns());
    for (const XsanLUN& lun : m_store->luns()) {
        const bool candidate = focus.isEmpty() ? (!lun.isLabeled && !lun.isAssignedToVolume())
                                               : (focus.contains(lun.id) && !lun.isAssignedToVolume());
        if (!candidate)
            continue;
        // Drawn before it is known whether the row needs it: of three candidates with the second
        // already labelled, the third still gets the third number.
        const QString numbered = numbering.next();
        LUNLabelRow row;
        row.id = lun.id;
        row.devicePath = lun.devicePath;
        // Spaces only: a product line ending in a newline keeps it.
        QString product = lun.vendor + QLatin1Char(' ') + lun.product;
        // An empty vendor leaves the joining space in front: " Disk  " becomes "Disk" after both
        // loops.
        while (product.startsWith(QLatin1Char(' ')))
            product.remove(0, 1);
        while (product.endsWith(QLatin1Char(' ')))
            product.chop(1);
        row.product = product;
        row.size = lun.size;
        // A label already on the disk is kept as the starting text. Otherwise the row gets its
        // number, or the bare prefix when numbering is off.
        if (lun.isLabeled && !lun.label.isEmpty())
            row.label = lun.label;
        else
            row.label = m_autoIncrement ? numbered : m_prefix;
        row.included = true;
        rows.append(row);
    }
    // The entries must be in place first, since the widgets are built from them and the state
    // counts them.
    m_rows = rows;
    rebuildRowViews();
    updateState();
}

// Writes proposals into the included rows, over anything typed there, and leaves the others alone.
// A blank prefix changes nothing.
void LabelLUNSheet::applyPrefixToIncludedRows() {
    const QString base = m_prefix.trimmed();
    if (base.isEmpty())
        return;
    // Fill proposes only what Submit accepts: a label no other disk holds, and none twice. A row may keep its own.
    int counter = 0;
    QSet<QString> proposed; // case-folded
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].included)
            continue;
        QString label = base;
        if (m_autoIncrement) {
            // Counts on until a label is free. With base "LUN" and "LUN01" held by another disk,
            // the first row skips to "LUN02" and the next gets "LUN03". The counter runs on across
            // the rows, so a number once passed over is not tried again. Numbers are padded to two
            // digits: 7 gives "07", 100 stays "100".
            do {
                label = (base + QStringLiteral("%1").arg(++counter, 2, 10, QLatin1Char('0'))).trimmed();
            } while (proposed.contains(label.toCaseFolded()) ||
                     m_store->volumeActions()->otherLUNHoldingLabel(label, m_rows[i].devicePath));
            // Stored case-folded like the lookup above, so "lun02" and "LUN02" count as the same
            // proposal.
            proposed.insert(label.toCaseFolded());
        }
        m_rows[i].label = label;
        if (LabelLUNSheetRow* view = m_rowViews.value(i))
            view->setValues(true, m_rows[i].label);
    }
    updateState();
}

std::optional<UiText> LabelLUNSheet::errorMessage() const {
    return m_frame->errorMessage();
}

bool LabelLUNSheet::isWorking() const {
    return m_frame->isWorking();
}

// Sends the included rows to the store and waits without blocking the window. A failure leaves the
// sheet open with its rows as they are; a success closes it.
QCoro::Task<> LabelLUNSheet::submit() {
    // Stops a second call while the first is suspended, so the same labels are not sent twice.
    if (m_frame->isWorking())
        co_return;
    m_frame->beginWork();
    // The pairs are taken now; edits made while the store works are not sent.
    QList<LUNLabelAssignment> pairs;
    for (const LUNLabelRow& row : m_rows)
        if (row.included)
            pairs.append({row.devicePath, row.label});
    // Sheet and store can both be destroyed during the wait, and these pointers then turn null.
    QPointer<LabelLUNSheet> self(this);
    QPointer<RadaVuvod> store(m_store);
    // Like the pairs, this lives in the coroutine's own frame, so the reference captured below
    // stays valid across the wait.
    const bool thoroughly = m_thoroughly;
    const std::optional<UiText> failure =
        co_await ActionFailure::of([&] { return store->volumeActions()->labelLUNAssignments(pairs, thoroughly); });
    // Nothing of the sheet may be touched after the wait until this check has passed.
    if (!self)
        co_return;
    // Called for success and failure alike, so the sheet leaves its working state in both cases.
    m_frame->endWork(failure);
    if (failure)
        co_return;
    // Checked separately, because the sheet being alive does not prove that the store is.
    // Forgetting the subject keeps this selection from carrying over to a later use of the sheet.
    if (store)
        store->sheets()->forgetSubject(Sheet::labelLUN);
    // The last step, since listeners to dismissed may act on the sheet.
    m_frame->dismiss();
}

void LabelLUNSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show builds the rows, so hiding the sheet and showing it again keeps what was
    // edited.
    if (!m_rowsBuilt) {
        m_rowsBuilt = true;
        rebuildRows();
    }
}

void LabelLUNSheet::showErrorArea() {
    const bool shown = m_frame->errorMessage().has_value();
    m_errorArea->setVisible(shown);
    if (!shown)
        return;
    // The batch fields fill what is left of the fixed frame.
    if (QLayout* column = layout())
        column->activate();
    QWidget* rows = m_rowViews.isEmpty() ? static_cast<QWidget*>(m_rowsBox) : m_rowViews.first();
    m_formScroll->ensureWidgetVisible(rows, 0, 8);
}

// Deletes the old row widgets immediately, so this must not be reached from a signal that one of
// them is still sending. The list is cleared along with them, as its pointers are dead by then.
void LabelLUNSheet::rebuildRowViews() {
    qDeleteAll(m_rowViews);
    m_rowViews.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const LUNLabelRow& row = m_rows.at(i);
        auto* view = new LabelLUNSheetRow(row.devicePath, row.product, row.size, m_rowsBox);
        view->setObjectName(QStringLiteral("labelRow%1").arg(i));
        view->setValues(row.included, row.label);
        view->retranslate(m_lang->t(QStringLiteral("wiz.label.includeHelp")),
                          m_lang->t(QStringLiteral("wiz.label.field")));
        // The index is captured by value and stays right because entries and widgets are replaced
        // together, in the same order.
        connect(view, &LabelLUNSheetRow::includedEdited, this, [this, i](bool on) { setRowIncluded(i, on); });
        connect(view, &LabelLUNSheetRow::labelEdited, this, [this, i](const QString& text) { setRowLabel(i, text); });
        // Adding the widget to the layout moves it from the group box into the scrolled list.
        m_rowsLayout->addWidget(view);
        m_rowViews.append(view);
    }
    m_none->setVisible(m_rows.isEmpty());
}

// Derives texts and enabled states from the current fields and changes no row, so it can be called
// at any time after construction, as often as needed.
void LabelLUNSheet::updateState() {
    const QString subtitle = headerSubtitle();
    m_subtitle->setText(subtitle);
    m_rowsBox->setTitle(subtitle);
    // Fill asks just for an included row, whatever its label, since filling in blank labels is its
    // purpose; Submit needs a label as well.
    const bool anyIncluded =
        std::any_of(m_rows.cbegin(), m_rows.cend(), [](const LUNLabelRow& row) { return row.included; });
    m_fill->setEnabled(!m_prefix.trimmed().isEmpty() && anyIncluded);
    m_hint->setText(
        m_lang->t(m_thoroughly ? QStringLiteral("wiz.label.thoroughHint") : QStringLiteral("wiz.label.normalHint")));
    const bool working = m_frame->isWorking();
    m_submit->setEnabled(!working && hasValidSelection());
    // The working text goes before the thorough one, so a running thorough relabel shows that it
    // is busy.
    m_submit->setText(m_lang->t(working        ? QStringLiteral("wiz.working")
                                : m_thoroughly ? QStringLiteral("wiz.label.thoroughApply")
                                               : QStringLiteral("wiz.label.apply")));
}

// Sets the texts that depend on the language alone. The subtitle, hint and submit text also depend
// on state, so they are left to updateState() at the end.
void LabelLUNSheet::retranslate() {
    m_title->setText(m_lang->t(QStringLiteral("wiz.label.title")));
    m_batch->setTitle(m_lang->t(QStringLiteral("wiz.label.batch")));
    m_prefixTitle->setText(m_lang->t(QStringLiteral("wiz.prefix")));
    m_autoNumber->setText(m_lang->t(QStringLiteral("wiz.label.autoNumber")));
    m_fill->setText(m_lang->t(QStringLiteral("wiz.label.fillSelected")));
    m_thorough->setText(m_lang->t(QStringLiteral("wiz.label.thorough")));
    m_none->setText(m_lang->t(QStringLiteral("wiz.label.none")));
    m_cancel->setText(m_lang->t(QStringLiteral("wiz.cancel")));
    // The const view keeps the loop from detaching the shared list.
    for (LabelLUNSheetRow* view : std::as_const(m_rowViews))
        view->retranslate(m_lang->t(QStringLiteral("wiz.label.includeHelp")),
                          m_lang->t(QStringLiteral("wiz.label.field")));
    updateState();
}
