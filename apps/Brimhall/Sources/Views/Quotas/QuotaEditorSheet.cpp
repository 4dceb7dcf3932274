#include "Views/Quotas/QuotaEditorSheet.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Sheets/GroupedFormSection.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Sheets/SheetFrame.h"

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
    : QDialog(parent), m_lang(lang), m_volumeName(volumeName), m_entry(entry), m_directoryUsers(directoryUsers),
      m_directoryGroups(directoryGroups), m_onSave(std::move(onSave)) {
    setObjectName(QStringLiteral("quotaEditorSheet"));
    SheetFrame::frameDialog(this);
    setFixedWidth(460);
    if (m_entry)
        m_kind = m_entry->kind;

    auto* frame = new SheetFrame(this, [this] { reject(); });
    m_frame = frame;
    // The width stays fixed; the height follows the content (see fitHeight).
    // The sheets' one header: the title over the volume line.
    const SheetFrame::Header header = SheetFrame::header(this, QString(), {}, QString(), QString());
    m_title = header.title;
    m_title->setObjectName(QStringLiteral("quotaSheetTitle"));
    m_volumeLine = header.subtitle;
    m_volumeLine->setObjectName(QStringLiteral("quotaSheetVolume"));
    m_volumeLine->show();
    QVBoxLayout* column = frame->layOutForm(header.widget, 22, 16);

    // The sheets' one form: labelled rows in a group, the examples under it.
    m_form = new GroupedFormSection(QString(), this);
    column->addWidget(m_form);

    // Kind: a segmented row of three toggles.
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
        b->setChecked(k == m_kind);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_kindGroup->addButton(b, int(k));
        segmentRow->addWidget(b);
    }
    segments->setEnabled(!m_entry);
    m_kindLabel = m_form->addLabelledRow(QString(), segments);

    if (m_entry) {
        m_fixedName = new QLabel(m_entry->name);
        m_fixedName->setObjectName(QStringLiteral("quotaSheetFixedName"));
        m_fixedName->setFont(TextStyles::font(TextStyles::Style::body, std::nullopt, TextStyles::Design::monospaced));
        m_fixedName->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_nameLabel = m_form->addLabelledRow(QString(), m_fixedName);
    } else {
        m_picker = new QComboBox;
        m_picker->setObjectName(QStringLiteral("quotaSheetPicker"));
        m_pickerLabel = m_form->addLabelledRow(QString(), m_picker);
        m_name = SheetFrame::textField(nullptr, QStringLiteral("quotaSheetName"), {}, {});
        m_nameLabel = m_form->addLabelledRow(QString(), m_name);
        connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (m_rebuildingPicker || index <= 0)
                return;
            m_name->setText(m_picker->itemData(index).toString());
        });
        connect(m_name, &QLineEdit::textChanged, this, &QuotaEditorSheet::updateSaveButton);
    }

    auto pick = [&](const QString& value, const char* fallback) {
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    m_soft = SheetFrame::textField(nullptr, QStringLiteral("quotaSheetSoft"),
                                   m_entry ? pick(m_entry->softLimit, "500M") : QStringLiteral("500M"),
                                   QStringLiteral("500M"));
    m_hard = SheetFrame::textField(nullptr, QStringLiteral("quotaSheetHard"),
                                   m_entry ? pick(m_entry->hardLimit, "500M") : QStringLiteral("500M"),
                                   QStringLiteral("500M"));
    m_grace = SheetFrame::textField(nullptr, QStringLiteral("quotaSheetGrace"),
                                    m_entry ? m_entry->gracePeriod : QStringLiteral("24h"), QStringLiteral("24h"));
    m_softLabel = m_form->addLabelledRow(QString(), m_soft);
    m_hardLabel = m_form->addLabelledRow(QString(), m_hard);
    m_graceLabel = m_form->addLabelledRow(QString(), m_grace);

    m_hint = m_form->footer();
    m_hint->setObjectName(QStringLiteral("quotaSheetHint"));
    column->addWidget(frame->makeErrorLine(this, QStringLiteral("quotaSheetError")));
    connect(frame, &SheetFrame::errorMessageChanged, this, &QuotaEditorSheet::fitHeight);

    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("quotaSheetCancel"));
    m_cancel->setAutoDefault(false);
    frame->setCancelButton(m_cancel);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("quotaSheetSave"));
    SheetFrame::stylePrimary(m_save);
    frame->setPrimary(m_save);
    frame->addButtonBar({}, {m_cancel, m_save});

    connect(m_save, &QPushButton::clicked, this, &QuotaEditorSheet::save);
    connect(m_kindGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            setKind(QuotaEntityKind(id));
    });
    connect(m_lang, &LanguageManager::languageChanged, this, &QuotaEditorSheet::retranslate);
    retranslate();
    updateSaveButton();
}

QString QuotaEditorSheet::t(const char* key) const {
    return m_lang->t(QString::fromLatin1(key));
}

QString QuotaEditorSheet::resolvedName() const {
    if (m_entry)
        return m_entry->name;
    return m_name->text().trimmed();
}

void QuotaEditorSheet::setKind(QuotaEntityKind kind) {
    if (kind == m_kind || m_entry)
        return;
    m_kind = kind;
    // A new kind starts from the manual choice and an empty name.
    m_picker->setCurrentIndex(0);
    m_name->clear();
    retranslate();
}

void QuotaEditorSheet::rebuildPicker() {
    if (!m_picker)
        return;
    const QStringList* names = nullptr;
    if (m_kind == QuotaEntityKind::user && !m_directoryUsers.isEmpty())
        names = &m_directoryUsers;
    else if (m_kind == QuotaEntityKind::group && !m_directoryGroups.isEmpty())
        names = &m_directoryGroups;
    m_rebuildingPicker = true;
    const int current = m_picker->currentIndex();
    m_picker->clear();
    m_picker->addItem(t("quotas.sheet.manual"), QString());
    if (names) {
        for (const QString& n : *names)
            m_picker->addItem(n, n);
    }
    // Only the language changes the items in place; a change of kind always goes back to the manual choice.
    m_picker->setCurrentIndex(current > 0 && current < m_picker->count() ? current : 0);
    m_rebuildingPicker = false;
    m_form->setRowVisible(m_pickerLabel, names != nullptr);
}

void QuotaEditorSheet::fitHeight() {
    QLayout* column = layout();
    column->activate();
    setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(width())
                                               : column->totalSizeHint().height());
}

void QuotaEditorSheet::retranslate() {
    m_title->setText(t(m_entry ? "quotas.sheet.edit" : "quotas.sheet.create"));
    setWindowTitle(m_title->text());
    m_volumeLine->setText(L10nFormat::format(t("quotas.sheet.volume"), m_volumeName));
    m_kindLabel->setText(t("quotas.sheet.type"));
    for (QuotaEntityKind k : quotaEntityKindAllCases)
        m_kindGroup->button(int(k))->setText(title(k).render(m_lang->language()));
    if (m_nameLabel)
        m_nameLabel->setText(t("quotas.sheet.name"));
    if (m_picker) {
        m_pickerLabel->setText(
            t(m_kind == QuotaEntityKind::group ? "quotas.sheet.pickGroup" : "quotas.sheet.pickUser"));
        rebuildPicker();
        m_name->setPlaceholderText(
            t(m_kind == QuotaEntityKind::directory ? "quotas.pathPlaceholder" : "quotas.sheet.name"));
    }
    m_softLabel->setText(t("quotas.sheet.soft"));
    m_hardLabel->setText(t("quotas.sheet.hard"));
    m_graceLabel->setText(t("quotas.sheet.grace"));
    m_hint->setText(t("quotas.sheet.hint"));
    m_cancel->setText(t("action.cancel"));
    m_save->setText(t("action.save"));
    GroupedFormSection::alignLabelColumns(this);
    fitHeight();
}

void QuotaEditorSheet::updateSaveButton() {
    m_save->setEnabled(canSave());
}

void QuotaEditorSheet::setSaving(bool saving) {
    m_saving = saving;
    updateSaveButton();
}

void QuotaEditorSheet::setFailure(const std::optional<UiText>& failure) {
    m_frame->setErrorMessage(failure);
}

std::optional<UiText> QuotaEditorSheet::failure() const {
    return m_frame->errorMessage();
}

void QuotaEditorSheet::save() {
    if (!canSave() || !m_onSave)
        return;
    m_frame->setErrorMessage(std::nullopt);
    setSaving(true);
    m_onSave(m_kind, resolvedName(), m_soft->text(), m_hard->text(), m_grace->text());
}
