/*
 * Shows the volume name and two options in fields that start from the draft. Edits leave as
 * signals, since the draft is const here; once the owner has applied them, syncFields and
 * showRefusal bring the widgets back in line with it.
 */
#include "Views/Wizards/CreateVolumeNamePage.h"

#include "Localization/LanguageManager.h"
#include "Store/CreateVolumeDraft.h"
#include "Views/Wizards/WizardPageParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using WizardPageParts::secondaryText;

CreateVolumeNamePage::CreateVolumeNamePage(const CreateVolumeDraft* draft, LanguageManager* lang, QWidget* parent)
    : QScrollArea(parent), m_draft(draft) {
    setObjectName(QStringLiteral("wizardPage.nameAndOptions"));
    // Lets the content widen with the page; otherwise it would stay at its own preferred size.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);

    auto* nameBox = new QGroupBox(content);
    auto* nameForm = new QFormLayout(nameBox);
    m_nameField = new QLineEdit(draft->volumeName(), nameBox);
    m_nameField->setObjectName(QStringLiteral("wizardVolumeName"));
    nameForm->addRow(lang->t(QStringLiteral("wiz.vol.field.name")), m_nameField);
    // The command layer's own refusal, shown while the name is typed.
    m_nameError = WizardPageParts::refusalLabel(QStringLiteral("wizardNameError"), nameBox);
    // Added without a label, so the message spans both columns of the form.
    nameForm->addRow(m_nameError);
    column->addWidget(nameBox);
    column->addWidget(secondaryText(lang->t(QStringLiteral("wiz.vol.nameHint")), TextStyles::Style::caption, content));
    column->addSpacing(12);

    auto* optionsBox = new QGroupBox(content);
    auto* options = new QVBoxLayout(optionsBox);
    m_aclToggle = new QCheckBox(lang->t(QStringLiteral("wiz.vol.toggle.acl")), optionsBox);
    m_aclToggle->setObjectName(QStringLiteral("wizardAcl"));
    m_aclToggle->setChecked(draft->acls());
    m_caseToggle = new QCheckBox(lang->t(QStringLiteral("wiz.vol.toggle.case")), optionsBox);
    m_caseToggle->setObjectName(QStringLiteral("wizardCase"));
    m_caseToggle->setChecked(draft->caseInsensitive());
    options->addWidget(m_aclToggle);
    options->addWidget(m_caseToggle);
    column->addWidget(optionsBox);
    column->addWidget(
        secondaryText(lang->t(QStringLiteral("wiz.vol.optionsHint")), TextStyles::Style::caption, content));
    column->addStretch(1);
    // Called once the content has its layout, as QScrollArea requires, and makes the scroll area
    // its owner.
    setWidget(content);

    // Fires for typing only, so syncFields can set the text without sending it back as an edit.
    connect(m_nameField, &QLineEdit::textEdited, this, &CreateVolumeNamePage::nameEdited);
    connect(m_aclToggle, &QCheckBox::toggled, this, &CreateVolumeNamePage::aclsToggled);
    connect(m_caseToggle, &QCheckBox::toggled, this, &CreateVolumeNamePage::caseInsensitiveToggled);
}

void CreateVolumeNamePage::syncFields() {
    // The comparison spares the cursor: setting an equal text would still move it to the end while
    // someone types.
    if (m_nameField->text() != m_draft->volumeName())
        m_nameField->setText(m_draft->volumeName());
    // A box that differs from the draft emits its toggled signal here, carrying the value the
    // draft already has.
    m_aclToggle->setChecked(m_draft->acls());
    m_caseToggle->setChecked(m_draft->caseInsensitive());
}

void CreateVolumeNamePage::showRefusal() {
    const std::optional<UiText> refusal = m_draft->shownNameRefusal();
    m_nameError->setText(refusal ? refusal->render() : QString());
    // Hidden when there is no refusal, so an empty message takes up no row in the form.
    m_nameError->setVisible(refusal.has_value());
}
