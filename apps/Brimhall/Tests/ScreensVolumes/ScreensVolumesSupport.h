// Shared fixture of the volume and LUN screen tests: a laid-out root, a store with a scripted command layer,
// English texts, and small builders of volumes, pools and LUNs.
#pragma once

#include "../Store/StoreTestSupport.h"
#include "../Views/ViewTestSupport.h"
#include "Localization/LanguageManager.h"
#include "Services/SystemDiscovery.h"
#include "TryWait.h"
#include "Views/Wizards/CreateVolumeWizard.h"

#include <QAbstractItemModelTester>

namespace ScreensVolumes {

inline QUuid lunID(const QString& devicePath) {
    return SystemDiscovery::stableID(QStringLiteral("lun:") + devicePath);
}

inline XsanLUN lun(const QString& devicePath, const QString& label, std::optional<QString> volumeName = {},
                   std::optional<UiText> note = {}, LUNStatus status = LUNStatus::online) {
    XsanLUN l = StoreTestSupport::makeLUN(devicePath, label, volumeName, note);
    l.status = status;
    l.size = 2ull << 40;
    l.vendor = QStringLiteral("Promise");
    l.product = QStringLiteral("VTrak");
    l.wwn = QStringLiteral("wwn-") + devicePath.right(1);
    return l;
}

inline StoragePool pool(const QString& volume, const QString& name, const QString& useFor, const QList<QUuid>& lunIDs) {
    StoragePool p;
    p.id = SystemDiscovery::stableID(QStringLiteral("pool:") + volume + QLatin1Char(':') + name);
    p.name = name;
    p.affinityTag = name;
    p.useFor = useFor;
    p.lunIDs = lunIDs;
    p.capacity = 4ull << 40;
    p.used = 1ull << 40;
    return p;
}

// Names and prefixes that Create refuses before it writes any label (with Media an existing volume), and the step
// where each refusal shows.
struct RefusedCreate {
    QString name;
    QString prefix;
    CreateVolumeWizard::Step step;
};
inline QList<RefusedCreate> refusedCreates() {
    return {
        {QString(80, QLatin1Char('V')), QStringLiteral("LUN"), CreateVolumeWizard::Step::nameAndOptions},
        {QStringLiteral("Media"), QStringLiteral("LUN"), CreateVolumeWizard::Step::nameAndOptions},
        {QStringLiteral("Vol1"), QStringLiteral(" "), CreateVolumeWizard::Step::labelLUNs},
        {QStringLiteral("Vol1"), QStringLiteral("My LUN"), CreateVolumeWizard::Step::labelLUNs},
    };
}

class Fixture : public StoreTestSupport::StoreFixture {
protected:
    void SetUp() override {
        StoreTestSupport::StoreFixture::SetUp();
        LanguageManager::shared().setLanguage(AppLanguage::english);
    }
    void TearDown() override {
        // Actions still running would outlive the store.
        if (store) {
            TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 20000);
        }
        ViewTest::settle();
        LanguageManager::shared().setLanguage(AppLanguage::english);
        StoreTestSupport::StoreFixture::TearDown();
    }
    LanguageManager& lang() { return LanguageManager::shared(); }
};

} // namespace ScreensVolumes
