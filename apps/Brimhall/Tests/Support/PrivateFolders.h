// Each test process gets its own home and temporary folder: tests read settings and count the staging folders
// left in the temporary folder, while other test processes write and stage at the same time.
#pragma once

#include <QStandardPaths>
#include <QTemporaryDir>

class PrivateFolders {
public:
    PrivateFolders() {
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toLocal8Bit());
        qputenv("TMPDIR", m_temp.path().toLocal8Bit()); // the tools the tests run inherit it
        QStandardPaths::setTestModeEnabled(true);
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_temp;
};
