/*
 * Keeps the typed values of the Configure SAN wizard in one hash and moves through its steps in
 * order. The same values feed both modes, so switching the mode loses nothing, and each request
 * picks the fields it needs. Values are stored as typed and trimmed only when a request is built,
 * except passwords, which are passed on unchanged. The texts for display come from the language
 * manager, and the joined master is taken from joinRequest so that display and request agree.
 */
#include "Store/ConfigureSANDraft.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"

using Field = ConfigureSANDraft::Field;

// The language manager is kept as a plain pointer and not owned; it must outlive the draft, since
// t() uses it without a null test.
ConfigureSANDraft::ConfigureSANDraft(LanguageManager* lang) : m_lang(lang) {
    m_values.insert(Field::dirAdminFullName, QStringLiteral("Directory Administrator"));
    m_values.insert(Field::dirAdminAccount, QStringLiteral("diradmin"));
}

QString ConfigureSANDraft::t(const QString& key) const {
    return m_lang->t(key);
}

void ConfigureSANDraft::fillDefaults(const SANInfo& san, const QString& userName) {
    // Only a truly empty field is filled; one holding blanks counts as typed and is kept, though
    // filled() treats it as missing.
    const auto fill = [this](Field field, const QString& text) {
        if (value(field).isEmpty())
            setValue(field, text);
    };
    fill(Field::sanName, san.name);
    fill(Field::certAdminEmail, san.adminEmail);
    // Read back after the fill, so that a name already typed wins over the store's: "Media" gives
    // "Media_cert". With no name at all the result is "xsan_cert", and a later call keeps it
    // because the field is no longer empty.
    const QString sanName = value(Field::sanName);
    fill(Field::certAuthName, sanName.isEmpty() ? QStringLiteral("xsan_cert") : sanName + QStringLiteral("_cert"));
    fill(Field::controllerUser, userName);
}

bool ConfigureSANDraft::canContinue() const {
    if (m_step != Step::settings)
        return true;
    // Passwords are tested with isEmpty and not trimmed, since blanks may belong to them. The
    // confirmation is compared only for a new SAN; joining needs the controller's password
    // instead. The full name and, when joining, the directory master may stay blank.
    const QString password = value(Field::dirAdminPassword);
    if (m_mode == Mode::createNew)
        return filled(Field::sanName) && filled(Field::certAuthName) && filled(Field::certAdminEmail) &&
               filled(Field::dirAdminAccount) && !password.isEmpty() &&
               password == value(Field::dirAdminPasswordConfirm);
    return filled(Field::sanName) && filled(Field::controllerName) && filled(Field::controllerUser) &&
           filled(Field::dirAdminAccount) && !value(Field::controllerPassword).isEmpty() && !password.isEmpty();
}

// Checks the password confirmation only, so the caller must ask canContinue about the other
// fields. On the summary it returns nothing and stays there; an empty result therefore doesn't
// prove that the step changed.
std::optional<UiText> ConfigureSANDraft::advance() {
    if (m_step == Step::summary)
        return std::nullopt;
    if (m_step == Step::settings && m_mode == Mode::createNew &&
        value(Field::dirAdminPassword) != value(Field::dirAdminPasswordConfirm))
        return UiText("wiz.san.passwordMismatch");
    // Relies on the Step values being consecutive: settings (1) becomes prerequisites (2). The
    // test for the summary above keeps the result within the enum, as the test for the
    // introduction does in back(). A new step must keep the numbering free of gaps.
    m_step = static_cast<Step>(static_cast<int>(m_step) + 1);
    return std::nullopt;
}

bool ConfigureSANDraft::back() {
    if (m_step == Step::introduction)
        return false;
    m_step = static_cast<Step>(static_cast<int>(m_step) - 1);
    return true;
}

// Takes the values as they are, without checking them or the mode; canContinue is what ensures
// that the required ones are present.
CreateSanMasterSpec ConfigureSANDraft::createRequest() const {
    CreateSanMasterSpec spec;
    spec.sanName = trimmed(Field::sanName);
    spec.certAuthName = trimmed(Field::certAuthName);
    spec.certAdminEmail = trimmed(Field::certAdminEmail);
    spec.directoryAdminFullName = trimmed(Field::dirAdminFullName);
    spec.directoryAdminAccount = trimmed(Field::dirAdminAccount);
    spec.directoryAdminPassword = value(Field::dirAdminPassword);
    return spec;
}

JoinSanReplicaSpec ConfigureSANDraft::joinRequest() const {
    JoinSanReplicaSpec spec;
    spec.sanName = trimmed(Field::sanName);
    spec.controllerName = trimmed(Field::controllerName);
    spec.controllerUser = trimmed(Field::controllerUser);
    spec.controllerPassword = value(Field::controllerPassword);
    const QString odMaster = trimmed(Field::odMaster);
    // A blank master means the primary controller is also the directory master: with controller
    // "mdc1" and a master of blanks, the request carries "mdc1".
    spec.odMaster = odMaster.isEmpty() ? spec.controllerName : odMaster;
    spec.directoryAdminAccount = trimmed(Field::dirAdminAccount);
    spec.directoryAdminPassword = value(Field::dirAdminPassword);
    return spec;
}

QString ConfigureSANDraft::operationSummary() const {
    if (m_mode == Mode::createNew)
        return L10nFormat::format(t(QStringLiteral("wiz.san.summaryCreate")), value(Field::sanName),
                                  value(Field::dirAdminAccount));
    // The master the request will carry, not the field as typed: a blank field sends the primary host.
    return L10nFormat::format(t(QStringLiteral("wiz.san.summaryJoin")), value(Field::sanName),
                              value(Field::controllerName), joinRequest().odMaster, value(Field::dirAdminAccount));
}

// The rows follow the mode, so values typed for the other mode don't appear. In the join rows the
// master is the trimmed or substituted one from the request, while the other values are shown as
// typed.
QList<std::pair<QString, QString>> ConfigureSANDraft::summaryRows() const {
    if (m_mode == Mode::createNew)
        return {{t(QStringLiteral("wiz.san.label.mode")), t(QStringLiteral("wiz.san.mode.create"))},
                {t(QStringLiteral("wiz.san.section.san")), value(Field::sanName)},
                {t(QStringLiteral("wiz.san.label.cert")), value(Field::certAuthName)},
                {t(QStringLiteral("wiz.san.label.email")), value(Field::certAdminEmail)},
                {t(QStringLiteral("wiz.san.label.odAccount")), value(Field::dirAdminAccount)}};
    return {{t(QStringLiteral("wiz.san.label.mode")), t(QStringLiteral("wiz.san.mode.join"))},
            {t(QStringLiteral("wiz.san.section.san")), value(Field::sanName)},
            {t(QStringLiteral("wiz.san.label.controller")), value(Field::controllerName)},
            {QStringLiteral("OD Master"), joinRequest().odMaster},
            {t(QStringLiteral("wiz.san.label.odAccount")), value(Field::dirAdminAccount)}};
}
