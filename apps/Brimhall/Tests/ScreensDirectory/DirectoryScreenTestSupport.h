// The Users & Groups tests' fixture and the directory records they show.
#pragma once

#include "Localization/LocalizedError.h"
#include "ScreenFixture.h"
#include "Services/SystemDiscovery.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace DirectoryScreenTest {

using ScreenTest::waitUntil;

// The id comes from the short name alone, so two records with the same name count as one user,
// whatever their uid. Shell and home are fixed here.
inline DirectoryUser user(const QString& name, const QString& fullName = {}, qint64 uid = 1025,
                          const QString& primaryGroup = QStringLiteral("20"), const QString& email = {},
                          DirectoryAccountState state = DirectoryAccountState::active) {
    DirectoryUser u;
    u.id = SystemDiscovery::stableID(QStringLiteral("user:") + name);
    u.shortName = name;
    u.fullName = fullName;
    u.uid = uid;
    u.primaryGroup = primaryGroup;
    u.shell = QStringLiteral("/bin/zsh");
    u.home = QStringLiteral("/Users/") + name;
    u.email = email;
    u.state = state;
    return u;
}

inline DirectoryGroup group(const QString& name, qint64 gid, const QStringList& members = {},
                            const QString& fullName = {}) {
    DirectoryGroup g;
    g.id = SystemDiscovery::stableID(QStringLiteral("group:") + name);
    g.shortName = name;
    // A group without a full name shows its short name; user() leaves an empty full name empty.
    g.fullName = fullName.isEmpty() ? name : fullName;
    g.gid = gid;
    // Members are given by short name and turned into ids with the same "user:" prefix as in
    // user(), so they match listed users. A name with no user record still yields an id.
    for (const QString& m : members)
        g.memberUserIDs.append(SystemDiscovery::stableID(QStringLiteral("user:") + m));
    return g;
}

// A fresh root and a store on it, in English, with no directory administrator stored.
class Fixture : public ScreenFixture {
protected:
    LanguageManager* lang = &LanguageManager::shared();

    // Yields an empty string if the state file cannot be opened, is no JSON object or has no such
    // text, so callers must check before using it.
    QString dirAdminPassword() const {
        QFile f(root->file(QStringLiteral("/.simhost/state/diradmin.json")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("password")).toString();
    }
};

} // namespace DirectoryScreenTest
