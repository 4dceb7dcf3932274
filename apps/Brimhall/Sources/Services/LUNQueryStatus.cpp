#include "Services/LUNQueryStatus.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"

QString LUNQueryStatus::emptyTitle() const {
    const LanguageManager& lm = LanguageManager::shared();
    switch (m_kind) {
    case Kind::failed:
        return lm.t(QStringLiteral("luns.empty.failedTitle"));
    case Kind::ok:
        return lm.t(m_count > 0 ? QStringLiteral("luns.empty.idleTitle") : QStringLiteral("luns.empty.noneTitle"));
    case Kind::idle:
        return lm.t(QStringLiteral("luns.empty.idleTitle"));
    case Kind::toolMissing:
        return lm.t(QStringLiteral("luns.empty.toolTitle"));
    case Kind::sudoRequired:
        return lm.t(QStringLiteral("luns.empty.sudoTitle"));
    }
    return {};
}

QString LUNQueryStatus::emptyMessage() const {
    const LanguageManager& lm = LanguageManager::shared();
    switch (m_kind) {
    case Kind::failed:
        return emptyFailure().summary().render(lm.language());
    case Kind::ok:
        if (m_count > 0)
            return L10nFormat::format(lm.t(QStringLiteral("luns.empty.okMsg")), m_count);
        return lm.t(QStringLiteral("luns.empty.noneMsg"));
    case Kind::idle:
        return lm.t(QStringLiteral("luns.empty.idleMsg"));
    case Kind::toolMissing:
        return lm.t(QStringLiteral("luns.empty.toolMsg"));
    case Kind::sudoRequired:
        return lm.t(QStringLiteral("luns.empty.sudoMsg"));
    }
    return {};
}
