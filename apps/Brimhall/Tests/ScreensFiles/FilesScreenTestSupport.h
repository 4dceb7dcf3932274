// The File Management tests' fixture (the demo root holds /Volumes/Media) and readers of the files' ACLs.
#pragma once

#include "ACLOnDisk.h"
#include "ScreenFixture.h"
#include "Services/SystemDiscovery.h"

namespace FilesScreenTest {

using ScreenTest::waitUntil;

inline QUuid fileID(const QString& path) {
    return SystemDiscovery::stableID(QStringLiteral("file:") + path);
}

inline QStringList principalsOnDisk(const QString& path) {
    return ACLOnDisk::principals(path);
}

// Signed in, the store on a scripted command layer and idle.
class Fixture : public ScreenFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(activate());
        ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }, 30000));
    }

    LanguageManager* lang = &LanguageManager::shared();
};

} // namespace FilesScreenTest
