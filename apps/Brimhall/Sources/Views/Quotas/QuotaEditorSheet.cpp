/*
 * Builds the quota form and keeps its fields, the draft and the Save button in step. What the user
 * types goes into `m_draft` through the fields' change signals, and both the button state and the
 * save read the draft, not the widgets. The build functions create the rows with empty labels, and
 * `retranslate` fills in the texts, so it has to run after all of them. A save hands the draft's
 * values to the caller's action; the result comes back through `setSaving` and `setFailure`.
 */
#include "Views/Quotas/QuotaEditorSheet.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/FormStyle.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetFrame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QuotaEditorSheet::QuotaEditorSheet(LanguageManager* lang, const QString& volumeName,
                                   const std::optional<QuotaEntry>& entry, const QStringList& directoryUsers,
                                   const QStringList& directoryGroups, SaveAction onSave, QWidget* parent)
    : QWidget(parent), m_lang(lang), m_volumeName(volumeName), m_draft(entry, directoryUsers, directoryGroups),
      m_onSave(std::move(onSave)) {
    setObjectName(QStringLiteral("quotaEditorSheet"));
    // The width stays fixed, 460 with the frame's edge; the height follows the content (see fitHeight).
    setFixedWidth(460 - 2);
    m_frame = new SheetFrame(this);
    // The sheets' one header: the title over the volume line.
    const SheetFrame::Header header = SheetFrame::header(this, QString(), {}, QString(), QString());
    m_title = header.title;
    m_volumeLine = header.subtitle;
    m_volumeLine->setObjectName(QStringLiteral("quotaSheetVolume"));
    m_volumeLine->show();
    QVBoxLayout* column = m_frame->layOutForm(header.widget, 22, 16);

    // The sheets' one form: labelled rows in a group, the examples under it.
    m_form = new GroupedFormSection(QString(), this);
    column->addWidget(m_form);
    buildKindRow();
    buildNameRows();
    buildLimitRows();
    m_hint = m_form->footer();
    m_hint->setObjectName(QStringLiteral("quotaSheetHint"));
    column->addWidget(m_frame->makeErrorLine(this, QStringLiteral("quotaSheetError")));
    // The sheet has a fixed height, so an error line that appears, changes or goes away needs a
    // new fit, or the rows would be squeezed or leave a gap.
    connect(m_frame, &SheetFrame::errorMessageChanged, this, &QuotaEditorSheet::fitHeight);
    buildButtons();

    connect(m_lang, &LanguageManager::languageChanged, this, &QuotaEditorSheet::retranslate);
    // Needs every label, button and row built above, since it writes to them without a test. It
    // also fills the name picker and sets the first height.
    retranslate();
    updateSaveButton();
}

// Kind: a segmented row of three toggles, fixed for an existing row.
void QuotaEditorSheet::buildKindRow() {
    // The segments are separate checkable buttons with no spacing between them; the exclusive
    // group is what makes them act as one choice.
    auto* segments = new QWidget;
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_kindGroup = new QButtonGroup(this);
    m_kindGroup->setExclusive(true);
    for (QuotaEntityKind k : quotaEntityKindAllCases) {
        auto* b = new QToolButton(segments);
        b->setObjectName(QStringLiteral("quotaKind.") + rawValue(k));
        b->setCheckable(true);
        b->setChecked(k == m_draft.kind());
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The kind's integer value is the button's id: the toggle handler turns it back into a
        // kind, and `retranslate` finds the button by it.
        m_kindGroup->addButton(b, int(k));
        segmentRow->addWidget(b);
    }
    // With an existing row, this also keeps `setKind` out of reach, which uses the picker and the
    // name field that `buildNameRows` does not create in that case.
    segments->setEnabled(!m_draft.isEditing());
    m_kindLabel = m_form->addLabelledRow(QString(), segments);
    // Connected after the loop, so checking the starting button does not call `setKind` before the
    // name rows exist. A switch sends two signals, one for the button that goes off and one for
    // the button that comes on; the second alone counts.
    connect(m_kindGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            setKind(QuotaEntityKind(id));
    });
}

// An existing row's name as it is; a new quota's typed, or picked from the directory's names.
void QuotaEditorSheet::buildNameRows() {
    // This branch returns early and leaves `m_picker`, `m_pickerLabel` and `m_name` null. Code
    // that also runs for an existing row must test `m_picker` first, as `retranslate` and
    // `rebuildPicker` do.
    if (const std::optional<QuotaEntry>& entry = m_draft.entry()) {
        auto* fixedName = new QLabel(entry->name);
        fixedName->setObjectName(QStringLiteral("quotaSheetFixedName"));
        fixedName->setFont(TextStyles::font(TextStyles::Style::body, std::nullopt, TextStyles::Design::monospaced));
        fixedName->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_nameLabel = m_form->addLabelledRow(QString(), fixedName);
        return;
    }
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("quotaSheetPicker"));
    m_pickerLabel = m_form->addLabelledRow(QString(), m_picker);
    m_name = FormStyle::textField(nullptr, QStringLiteral("quotaSheetName"), {}, {});
    m_nameLabel = m_form->addLabelledRow(QString(), m_name);
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 0 is the manual choice and -1 means no item; both leave the name as typed.
        if (m_rebuildingPicker || index <= 0)
            return;
        // Setting the text fires `textChanged`, so a picked name reaches the draft and the Save
        // button by the same path as a typed one.
        m_name->setText(m_picker->itemData(index).toString());
    });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_draft.setName(text);
        updateSaveButton();
    });
}

void QuotaEditorSheet::buildLimitRows() {
    // Makes one limit field and ties it to a setter of the draft, passed as a member pointer. The
    // field gets its starting text before the connection is made, so filling it does not write
    // back to the draft.
    const auto field = [this](const char* name, const QString& text, const QString& placeholder,
                              void (QuotaEditDraft::*set)(const QString&)) {
        QLineEdit* edit = FormStyle::textField(nullptr, QString::fromLatin1(name), text, placeholder);
        connect(edit, &QLineEdit::textChanged, this, [this, set](const QString& typed) { (m_draft.*set)(typed); });
        return edit;
    };
    m_softLabel = m_form->addLabelledRow(
        QString(), field("quotaSheetSoft", m_draft.soft(), QStringLiteral("500M"), &QuotaEditDraft::setSoft));
    m_hardLabel = m_form->addLabelledRow(
        QString(), field("quotaSheetHard", m_draft.hard(), QStringLiteral("500M"), &QuotaEditDraft::setHard));
    m_graceLabel = m_form->addLabelledRow(
        QString(), field("quotaSheetGrace", m_draft.grace(), QStringLiteral("24h"), &QuotaEditDraft::setGrace));
}

void QuotaEditorSheet::buildButtons() {
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("quotaSheetCancel"));
    // Inside a dialog a push button is an auto-default one unless told otherwise, and Cancel would
    // then take Return while it has the focus.
    m_cancel->setAutoDefault(false);
    m_frame->setCancelButton(m_cancel);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("quotaSheetSave"));
    FormStyle::stylePrimary(m_save);
    m_frame->setPrimary(m_save);
    m_frame->addButtonBar({}, {m_cancel, m_save});
    connect(m_save, &QPushButton::clicked, this, &QuotaEditorSheet::save);
}

QString QuotaEditorSheet::t(const char* key) const {
    return m_lang->t(QString::fromLatin1(key));
}

// The draft takes the new kind first, because `retranslate` reads the kind and the offered names
// back from it. If the draft reports no change, the typed name is kept.
void QuotaEditorSheet::setKind(QuotaEntityKind kind) {
    if (!m_draft.setKind(kind))
        return;
    // A new kind starts from the manual choice and an empty name.
    m_picker->setCurrentIndex(0);
    // Clearing the field also empties the draft's name, through `textChanged`.
    m_name->clear();
    retranslate();
}

void QuotaEditorSheet::rebuildPicker() {
    if (!m_picker)
        return;
    const QStringList& names = m_draft.offeredNames();
    // Clearing and refilling the box changes its current index several times. Without the flag,
    // restoring a picked item would write its name over what the user has typed since.
    m_rebuildingPicker = true;
    // Read before `clear`, which drops the index to -1. With two names the box has three items, so
    // an old index of 2 is restored, while 3 would fall back to 0.
    const int current = m_picker->currentIndex();
    m_picker->clear();
    m_picker->addItem(t("quotas.sheet.manual"), QString());
    for (const QString& n : names)
        m_picker->addItem(n, n);
    // Only the language changes the items in place; a change of kind always goes back to the manual choice.
    m_picker->setCurrentIndex(current > 0 && current < m_picker->count() ? current : 0);
    m_rebuildingPicker = false;
    // With no names to offer, the whole row goes and the name can still be typed.
    m_form->setRowVisible(m_pickerLabel, !names.isEmpty());
}

void QuotaEditorSheet::fitHeight() {
    QLayout* column = layout();
    // Brings the layout up to date with the new texts and visible rows before it is measured.
    column->activate();
    // Wrapped text gets taller as the width shrinks, so a layout that depends on its width is
    // asked for the height at the sheet's fixed width; the plain size hint would not account for
    // that.
    setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(width())
                                               : column->totalSizeHint().height());
}

void QuotaEditorSheet::retranslate() {
    m_title->setText(t(m_draft.isEditing() ? "quotas.sheet.edit" : "quotas.sheet.create"));
    m_volumeLine->setText(L10nFormat::format(t("quotas.sheet.volume"), m_volumeName));
    m_kindLabel->setText(t("quotas.sheet.type"));
    for (QuotaEntityKind k : quotaEntityKindAllCases)
        m_kindGroup->button(int(k))->setText(title(k).render(m_lang->language()));
    m_nameLabel->setText(t("quotas.sheet.name"));
    if (m_picker) {
        const QuotaEntityKind kind = m_draft.kind();
        m_pickerLabel->setText(t(kind == QuotaEntityKind::group ? "quotas.sheet.pickGroup" : "quotas.sheet.pickUser"));
        rebuildPicker();
        m_name->setPlaceholderText(
            t(kind == QuotaEntityKind::directory ? "quotas.pathPlaceholder" : "quotas.sheet.name"));
    }
    m_softLabel->setText(t("quotas.sheet.soft"));
    m_hardLabel->setText(t("quotas.sheet.hard"));
    m_graceLabel->setText(t("quotas.sheet.grace"));
    m_hint->setText(t("quotas.sheet.hint"));
    m_cancel->setText(t("action.cancel"));
    m_save->setText(t("action.save"));
    // The label column depends on the translated texts, so it is aligned after they are set; the
    // height comes last because it depends on both.
    GroupedFormSection::alignLabelColumns(this);
    fitHeight();
}

void QuotaEditorSheet::updateSaveButton() {
    m_save->setEnabled(m_draft.canSave());
}

void QuotaEditorSheet::setSaving(bool saving) {
    m_draft.setSaving(saving);
    updateSaveButton();
}

void QuotaEditorSheet::setFailure(const std::optional<UiText>& failure) {
    m_frame->setErrorMessage(failure);
}

// Checks the draft again, whatever the button shows, and does nothing without an action to call.
void QuotaEditorSheet::save() {
    if (!m_draft.canSave() || !m_onSave)
        return;
    // Takes away the previous refusal so that it does not stand beside a new attempt.
    m_frame->setErrorMessage(std::nullopt);
    // Set before the action runs: an action that ends at once and calls `setSaving(false)` would
    // otherwise be overruled. Nothing touches the sheet after the call, since the caller may close
    // it from there.
    setSaving(true);
    m_onSave(m_draft.kind(), m_draft.resolvedName(), m_draft.soft(), m_draft.hard(), m_draft.grace());
}
