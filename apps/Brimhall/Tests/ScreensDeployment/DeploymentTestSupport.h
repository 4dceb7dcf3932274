// Fixture of the deployment screens' tests: a demo host, a store on a scripted command layer whose maintenance
// operations can be held open, and a window-modal dialog presenting one sheet as the main view does.
#pragma once

#include "ScreenFixture.h"
#include "Services/LiveXsanBackend.h"
#include "TryWait.h"
#include "Views/Components/FolderPicker.h"
#include "Views/Sheets/MaintenanceSheet.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <chrono>
#include <memory>
#include <qcoro/qcorotimer.h>

namespace DeploymentTest {

constexpr int kTimeout = 20000;

// The scripted command layer, with a gate that holds the SAN and maintenance operations while `hold` is set,
// and a note of the image password it was handed.
class GatedBackend : public FakeXsanBackend {
public:
    bool hold = false;
    QString lastImagePassword;

    QCoro::Task<void> createSan(CreateSanMasterSpec spec) override {
        co_await gate();
        co_await FakeXsanBackend::createSan(spec);
    }
    QCoro::Task<void> joinSan(JoinSanReplicaSpec spec) override {
        co_await gate();
        co_await FakeXsanBackend::joinSan(spec);
    }
    QCoro::Task<QString> backupODConfig(QString path, QString password) override {
        lastImagePassword = password;
        co_await gate();
        co_return co_await FakeXsanBackend::backupODConfig(path, password);
    }
    QCoro::Task<QString> backupSANConfig(QString path) override {
        co_await gate();
        co_return co_await FakeXsanBackend::backupSANConfig(path);
    }
    QCoro::Task<QString> exportClientProfile(std::optional<QString> folder) override {
        co_await gate();
        co_return co_await FakeXsanBackend::exportClientProfile(folder);
    }
    QCoro::Task<void> setHostName(QString name) override {
        co_await gate();
        co_await FakeXsanBackend::setHostName(name);
    }

private:
    QCoro::Task<void> gate() {
        while (hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
};

class DeploymentFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        store = std::make_unique<RadaVuvod>(
            RadaVuvod::Options{.snapshotTimeoutSeconds = 10, .backendFactory = &LiveXsanBackend::create});
        fake = ScreenTest::nothingDeployed<GatedBackend>();
        FolderPicker::setTodayForTesting(QDate(2025, 3, 5));
        MaintenanceSheet::setRevealHandlerForTesting([this](const QString& path) { revealed << path; });
    }

    void TearDown() override {
        if (dialog) {
            TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), kTimeout);
        }
        delete dialog.data();
        FolderPicker::setTodayForTesting(std::nullopt);
        MaintenanceSheet::setRevealHandlerForTesting({});
        ScreenFixture::TearDown();
    }

    // Binds the store to the gated command layer, no one signed in.
    void activate() { store->activate(nullptr, fake); }

    // Presents `sheet` in a window-modal dialog, as the main view does, and waits until it is on screen.
    template <typename Sheet> Sheet* present(Sheet* sheet) {
        host = std::make_unique<QWidget>();
        host->resize(900, 700);
        host->show();
        dialog = new QDialog(host.get());
        dialog->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sheet);
        finished = std::make_unique<QSignalSpy>(dialog.data(), &QDialog::finished);
        dialog->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        ViewTest::settle();
        return sheet;
    }

    bool closed() const { return finished && finished->count() > 0; }

    template <typename T = QWidget> T* find(const QString& name) const {
        T* w = ViewTest::child<T>(dialog.data(), name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QLineEdit* field(const QString& name) const { return find<QLineEdit>(name); }
    QString text(const QString& name) const {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    // A visible widget of that name (rebuilt content leaves hidden ones behind until they are deleted).
    bool shown(const QString& name) const {
        for (QWidget* w : dialog->findChildren<QWidget*>(name))
            if (w->isVisibleTo(dialog))
                return true;
        return false;
    }
    void click(const QString& name) const {
        QPushButton* b = button(name);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        ViewTest::settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(dialog.data(), k, modifiers);
        ViewTest::settle();
    }

    std::shared_ptr<GatedBackend> fake;
    std::unique_ptr<QWidget> host;
    QPointer<QDialog> dialog;
    std::unique_ptr<QSignalSpy> finished;
    QStringList revealed;
};

} // namespace DeploymentTest
