// A sheet bound to a store flag: up while the flag is raised and its owner on screen, framed as a sheet of the
// owner's window, titled and sized as asked, and the flag lowered however the sheet goes.
#include "Views/Sheets/SheetPresenter.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "ViewTestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>

namespace {

class SheetPresenterTest : public ::testing::Test {
protected:
    LanguageManager* lang = &LanguageManager::shared();
    RadaVuvod store;
    QMainWindow window;
    QWidget* owner = new QWidget;

    void SetUp() override {
        lang->setLanguage(AppLanguage::english);
        window.setCentralWidget(owner);
    }
    void TearDown() override { lang->setLanguage(AppLanguage::english); }

    SheetPresenter* bind(SheetPresenter::Spec spec) {
        auto* presenter = new SheetPresenter(owner, lang, std::move(spec));
        presenter->bind(&store, &RadaVuvod::showBackupSANSheet, &RadaVuvod::setShowBackupSANSheet,
                        &RadaVuvod::showBackupSANSheetChanged);
        return presenter;
    }
    static QWidget* content(const QString& title = {}) {
        auto* sheet = new QWidget;
        auto* label = new QLabel(title, sheet);
        label->setObjectName(QStringLiteral("sheetTitle"));
        return sheet;
    }
};

TEST_F(SheetPresenterTest, FollowsItsFlagOnceTheOwnerIsOnScreen) {
    SheetPresenter* presenter = bind({QStringLiteral("wiz.backupSAN.title"), SheetPresenter::fixedSize({420, 300}),
                                      [] { return content(); }, QStringLiteral("testSheet")});
    QSignalSpy finished(presenter, &SheetPresenter::finished);

    store.setShowBackupSANSheet(true);
    EXPECT_EQ(presenter->dialog(), nullptr) << "presented before its owner is on screen";
    window.show();
    presenter->update();
    QPointer<QDialog> dialog = presenter->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("testSheet"));
    EXPECT_EQ(dialog->size(), QSize(420, 300));
    EXPECT_EQ(dialog->windowTitle(), lang->t(QStringLiteral("wiz.backupSAN.title")));
    lang->setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(dialog->windowTitle(), lang->t(QStringLiteral("wiz.backupSAN.title")));

    // Going by itself, the sheet lowers its flag; a lowered flag closes it.
    dialog->reject();
    EXPECT_FALSE(store.showBackupSANSheet());
    EXPECT_EQ(presenter->dialog(), nullptr);
    EXPECT_EQ(finished.count(), 1);
    store.setShowBackupSANSheet(true);
    dialog = presenter->dialog();
    ASSERT_NE(dialog, nullptr);
    store.setShowBackupSANSheet(false);
    EXPECT_EQ(presenter->dialog(), nullptr);
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(SheetPresenterTest, TakesItsHeaderTitleAndLeavesTheFlagRaisedWhenItsOwnerGoes) {
    SheetPresenter* presenter =
        bind({{}, {{300, 200}, {}, false}, [] { return content(QStringLiteral("Header")); }, {}});
    window.show();
    store.setShowBackupSANSheet(true);
    QPointer<QDialog> dialog = presenter->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Header"));
    EXPECT_EQ(dialog->minimumSize(), QSize(300, 200));
    EXPECT_EQ(dialog->size(), QSize(300, 200));

    delete owner;
    EXPECT_TRUE(store.showBackupSANSheet()) << "the sheet comes back with its owner";
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

} // namespace
