// Shared fixture of the volume and LUN screen tests: a laid-out root, a store with a scripted command layer,
// English texts, and small builders of volumes, pools and LUNs.
#pragma once

#include "../Store/StoreTestSupport.h"
#include "../Views/ViewTestSupport.h"
#include "Localization/LanguageManager.h"
#include "Services/SystemDiscovery.h"
#include "TryWait.h"
#include "Views/Wizards/CreateVolumeWizard.h"
#include "Views/Wizards/CreateVolumeWizardAffinityDropTarget.h"
#include "Views/Wizards/CreateVolumeWizardAvailableLUNRow.h"

#include <QAbstractItemModelTester>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    CreateVolumeDraft::Step step;
};
inline QList<RefusedCreate> refusedCreates() {
    return {
        {QString(80, QLatin1Char('V')), QStringLiteral("LUN"), CreateVolumeDraft::Step::nameAndOptions},
        {QStringLiteral("Media"), QStringLiteral("LUN"), CreateVolumeDraft::Step::nameAndOptions},
        {QStringLiteral("Vol1"), QStringLiteral(" "), CreateVolumeDraft::Step::labelLUNs},
        {QStringLiteral("Vol1"), QStringLiteral("My LUN"), CreateVolumeDraft::Step::labelLUNs},
    };
}

// The Create Volume wizard driven as the user drives it: through its widgets, found by object name.
namespace Wizard {

template <typename T = QWidget> T* named(const QWidget* wizard, const QString& name) {
    T* found = ViewTest::child<T>(wizard, name);
    if (!found)
        qFatal("no widget named %s", qPrintable(name));
    return found;
}
inline QPushButton* button(const QWidget* wizard, const char* name) {
    return named<QPushButton>(wizard, QString::fromLatin1(name));
}
inline QLabel* label(const QWidget* wizard, const char* name) {
    return named<QLabel>(wizard, QString::fromLatin1(name));
}
inline QLineEdit* field(const QWidget* wizard, const char* name) {
    return named<QLineEdit>(wizard, QString::fromLatin1(name));
}
inline void pressContinue(const QWidget* wizard) {
    QTest::mouseClick(button(wizard, "wizardContinue"), Qt::LeftButton);
}
inline void pressBack(const QWidget* wizard) {
    QTest::mouseClick(button(wizard, "wizardBack"), Qt::LeftButton);
}
// Busy while Create runs: Cancel is then held.
inline bool isWorking(const QWidget* wizard) {
    return !button(wizard, "wizardCancel")->isEnabled();
}
// The footer's message, when one shows.
inline std::optional<QString> shownError(const QWidget* wizard) {
    QLabel* line = label(wizard, "wizardError");
    return line->isVisibleTo(wizard) ? std::optional<QString>(line->text()) : std::nullopt;
}
inline AffinityDropTarget* pool(const QWidget* wizard, const QString& tag) {
    return named<AffinityDropTarget>(wizard, QStringLiteral("affinityDropTarget.") + tag);
}
// Drops the identifiers' drag texts onto a pool, as a drag from the available list does; false when the drop was
// refused.
inline bool drop(const QWidget* wizard, const QString& tag, const QList<QUuid>& ids) {
    QStringList texts;
    for (const QUuid& id : ids)
        texts.append(AvailableLUNRow::dragText(id));
    return pool(wizard, tag)->dropStrings(texts);
}
// Replaces a field's text as the user does: the old text selected and deleted, the new one typed. An input method
// commits it, so that characters no key types (a line break, an accent) arrive as well.
inline void retype(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    if (text.isEmpty())
        return;
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}
// Back or Continue until the wizard shows `step`; stops where a step holds.
inline void walkTo(const CreateVolumeWizard* wizard, CreateVolumeDraft::Step step) {
    for (int i = 0; i < CreateVolumeDraft::stepCount && wizard->draft().step() != step; ++i) {
        if (wizard->draft().step() < step)
            pressContinue(wizard);
        else
            pressBack(wizard);
    }
}
// Presses Create on the summary and waits for the answer.
inline void create(const CreateVolumeWizard* wizard) {
    walkTo(wizard, CreateVolumeDraft::Step::summary);
    pressContinue(wizard);
    TRY_VERIFY_WITH_TIMEOUT(!isWorking(wizard), 60000);
}

} // namespace Wizard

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

// A screen of the store shown `width` × 600, its model watched by QAbstractItemModelTester from the start.
template <typename View, int width> class ShownViewFixture : public Fixture {
protected:
    void showView() {
        view = std::make_unique<View>(store.get(), &lang());
        tester = std::make_unique<QAbstractItemModelTester>(view->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->resize(width, 600);
        view->show();
        ViewTest::settle();
    }
    void TearDown() override {
        tester.reset();
        view.reset();
        Fixture::TearDown();
    }

    std::unique_ptr<View> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace ScreensVolumes
