// The deployment the Configure SAN wizard is putting together: a new SAN with this Mac as primary controller and
// directory master, or an existing one joined as standby and replica; the values typed for it, the rule that lets
// the wizard go on, the request it sends and the summary it shows.
#pragma once

#include "Localization/UiText.h"
#include "Models/Models.h"
#include "Services/CreateSanMasterSpec.h"
#include "Services/JoinSanReplicaSpec.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

class LanguageManager;

class ConfigureSANDraft {
public:
    enum class Mode { createNew = 0, joinBackup = 1 };
    static constexpr std::array<Mode, 2> allModes{Mode::createNew, Mode::joinBackup};
    enum class Step { introduction = 0, settings = 1, prerequisites = 2, summary = 3 };
    // The values typed on the settings step; each mode asks for some of them.
    enum class Field {
        sanName,
        certAuthName,
        certAdminEmail,
        dirAdminFullName,
        dirAdminAccount,
        dirAdminPassword,
        dirAdminPasswordConfirm,
        controllerName,
        controllerUser,
        controllerPassword,
        odMaster,
    };

    explicit ConfigureSANDraft(LanguageManager* lang);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    Step step() const { return m_step; }
    // As typed, untrimmed.
    QString value(Field field) const { return m_values.value(field); }
    void setValue(Field field, const QString& text) { m_values.insert(field, text); }
    // Fills what is still blank from the SAN as the store knows it and the signed-in user. The certificate's name
    // is derived once, so renaming the SAN later leaves it alone.
    void fillDefaults(const SANInfo& san, const QString& userName);

    // Only the settings step holds Continue back: until the fields its mode needs are filled.
    bool canContinue() const;
    // Goes on one step short of the summary, or says why not.
    std::optional<UiText> advance();
    // Goes back one step; false on the first.
    bool back();

    CreateSanMasterSpec createRequest() const;
    JoinSanReplicaSpec joinRequest() const;
    // What the prerequisites step says will happen, naming the master the request will carry.
    QString operationSummary() const;
    // The summary step's rows as (label, value) pairs: values as typed, no password and no full name.
    QList<std::pair<QString, QString>> summaryRows() const;

private:
    QString t(const QString& key) const;
    bool filled(Field field) const { return !value(field).trimmed().isEmpty(); }
    QString trimmed(Field field) const { return value(field).trimmed(); }

    LanguageManager* m_lang;
    Mode m_mode = Mode::createNew;
    Step m_step = Step::introduction;
    QHash<Field, QString> m_values;
};
