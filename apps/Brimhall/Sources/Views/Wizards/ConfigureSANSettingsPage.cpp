/*
 * Builds one of two scrollable forms, chosen by the draft's mode when the page is constructed.
 * Both go through addSection and addRow, so each field starts with the draft's value and reports
 * its edits as fieldEdited. This code does not write to the draft; storing an edit is left to
 * whoever receives the signal.
 */
#include "Views/Wizards/ConfigureSANSettingsPage.h"

#include "Localization/LanguageManager.h"
#include "Views/Components/FormStyle.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/Wizards/WizardPageParts.h"

#include <QLineEdit>
#include <QVBoxLayout>

ConfigureSANSettingsPage::ConfigureSANSettingsPage(const ConfigureSANDraft& draft, LanguageManager* lang,
                                                   QWidget* parent)
    : QScrollArea(parent), m_draft(draft), m_lang(lang) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The form widget and its column must exist before either build method runs, since addSection
    // uses both.
    m_form = new QWidget(this);
    m_column = WizardPageParts::formColumn(m_form);
    if (draft.mode() == ConfigureSANDraft::Mode::createNew)
        buildCreateForm();
    else
        buildJoinForm();
    m_column->addStretch(1);
    // Handed over once its layout is in place, as QScrollArea requires; the scroll area then owns
    // the form.
    setWidget(m_form);
}

GroupedFormSection* ConfigureSANSettingsPage::addSection(const QString& headerKey) {
    auto* section = new GroupedFormSection(m_lang->t(headerKey), m_form);
    m_column->addWidget(section);
    return section;
}

// Ties one line edit to one draft field. The object name must be unique within the form, as it
// serves to find the edit again.
void ConfigureSANSettingsPage::addRow(GroupedFormSection* section, const QString& labelKey, const QString& objectName,
                                      Field field, bool secure) {
    QLineEdit* edit = FormStyle::textField(nullptr, objectName, m_draft.value(field), {},
                                           secure ? FormStyle::Echo::secure : FormStyle::Echo::normal);
    // Connected after the initial value was passed in, so filling the form reports no edit.
    // textChanged, unlike textEdited, also fires when code sets the text.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) { emit fieldEdited(field, text); });
    section->addLabelledRow(m_lang->t(labelKey), edit);
}

void ConfigureSANSettingsPage::buildCreateForm() {
    GroupedFormSection* san = addSection(QStringLiteral("wiz.san.section.san"));
    addRow(san, QStringLiteral("wiz.san.field.sanName"), QStringLiteral("field.sanName"), Field::sanName);
    addRow(san, QStringLiteral("wiz.san.field.certName"), QStringLiteral("field.certAuthName"), Field::certAuthName);
    addRow(san, QStringLiteral("wiz.san.field.adminEmail"), QStringLiteral("field.certAdminEmail"),
           Field::certAdminEmail);
    // Found by the object name given to addRow just above; if only one of the two strings is
    // changed, the hint is silently dropped. It advises input methods and does not validate the
    // address.
    if (auto* email = m_form->findChild<QLineEdit*>(QStringLiteral("field.certAdminEmail")))
        email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    GroupedFormSection* od = addSection(QStringLiteral("wiz.san.section.odMaster"));
    addRow(od, QStringLiteral("wiz.san.field.dirFullName"), QStringLiteral("field.dirAdminFullName"),
           Field::dirAdminFullName);
    addRow(od, QStringLiteral("wiz.san.field.dirShort"), QStringLiteral("field.dirAdminAccount"),
           Field::dirAdminAccount);
    addRow(od, QStringLiteral("wiz.san.field.dirPassword"), QStringLiteral("field.dirAdminPassword"),
           Field::dirAdminPassword, true);
    // The confirmation is a field of its own and is not compared with the password here.
    addRow(od, QStringLiteral("wiz.san.field.confirmPassword"), QStringLiteral("field.dirAdminPasswordConfirm"),
           Field::dirAdminPasswordConfirm, true);
}

// The SAN name, directory account and directory password use the same fields as the create form,
// so the draft's values for them appear in either mode. The directory password is asked for once,
// without a confirmation.
void ConfigureSANSettingsPage::buildJoinForm() {
    GroupedFormSection* join = addSection(QStringLiteral("wiz.san.section.join"));
    addRow(join, QStringLiteral("wiz.san.field.sanName"), QStringLiteral("field.sanName"), Field::sanName);
    addRow(join, QStringLiteral("wiz.san.field.primaryHost"), QStringLiteral("field.controllerName"),
           Field::controllerName);
    addRow(join, QStringLiteral("wiz.san.field.primaryUser"), QStringLiteral("field.controllerUser"),
           Field::controllerUser);
    addRow(join, QStringLiteral("wiz.san.field.primaryPassword"), QStringLiteral("field.controllerPassword"),
           Field::controllerPassword, true);
    GroupedFormSection* replica = addSection(QStringLiteral("wiz.san.section.odReplica"));
    addRow(replica, QStringLiteral("wiz.san.field.odMasterHost"), QStringLiteral("field.odMaster"), Field::odMaster);
    addRow(replica, QStringLiteral("wiz.san.field.dirShort"), QStringLiteral("field.dirAdminAccount"),
           Field::dirAdminAccount);
    addRow(replica, QStringLiteral("wiz.san.field.dirPassword"), QStringLiteral("field.dirAdminPassword"),
           Field::dirAdminPassword, true);
}
