// A sheet bound to the store's sheet state: up while its sheet is shown and its owner on screen, framed as a sheet of
// the owner's window, titled and sized as asked, and dismissed however the sheet goes. An unbound editor goes through
// the same presenter and the same lifetime.
#include "Views/SheetKit/SheetPresenter.h"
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
        presenter->bind(store.sheets(), Sheet::backupSAN);
        return presenter;
    }
    static QWidget* content(const QString& title = {}) {
        auto* sheet = new QWidget;
        auto* label = new QLabel(title, sheet);
        label->setObjectName(QStringLiteral("sheetTitle"));
        return sheet;
    }
};

TEST_F(SheetPresenterTest, FollowsItsSheetStateOnceTheOwnerIsOnScreen) {
    SheetPresenter* presenter = bind({QStringLiteral("wiz.backupSAN.title"), SheetPresenter::fixedSize({420, 300}),
                                      [] { return content(); }, QStringLiteral("testSheet")});
    QSignalSpy finished(presenter, &SheetPresenter::finished);

    store.sheets()->present(Sheet::backupSAN);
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

    // Going by itself, the sheet is dismissed; dismissing it closes it.
    dialog->reject();
    EXPECT_FALSE(store.sheets()->isShown(Sheet::backupSAN));
    EXPECT_EQ(presenter->dialog(), nullptr);
    EXPECT_EQ(finished.count(), 1);
    store.sheets()->present(Sheet::backupSAN);
    dialog = presenter->dialog();
    ASSERT_NE(dialog, nullptr);
    store.sheets()->dismiss(Sheet::backupSAN);
    EXPECT_EQ(presenter->dialog(), nullptr);
    EXPECT_EQ(finished.count(), 2);
    // Another sheet's state is not this one's.
    store.sheets()->present(Sheet::backupOD);
    EXPECT_EQ(presenter->dialog(), nullptr);
}

TEST_F(SheetPresenterTest, TakesItsHeaderTitleAndStaysShownInTheStoreWhenItsOwnerGoes) {
    SheetPresenter* presenter =
        bind({{}, {{300, 200}, {}, false}, [] { return content(QStringLiteral("Header")); }, {}});
    window.show();
    store.sheets()->present(Sheet::backupSAN);
    QPointer<QDialog> dialog = presenter->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Header"));
    EXPECT_EQ(dialog->minimumSize(), QSize(300, 200));
    EXPECT_EQ(dialog->size(), QSize(300, 200));

    delete owner;
    EXPECT_TRUE(store.sheets()->isShown(Sheet::backupSAN)) << "the sheet comes back with its owner";
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

// An editor whose subject is its screen's own is presented unbound: one at a time, framed like any sheet, titled by
// its header in the language of the moment, as tall as its content, deleted when it ends, and gone with its owner.
TEST_F(SheetPresenterTest, PresentsAnUnboundEditorUnderTheSameLifetime) {
    window.show();
    int made = 0;
    QPointer<QWidget> editor;
    auto* presenter = new SheetPresenter(owner, lang,
                                         {{},
                                          {},
                                          [&]() -> QWidget* {
                                              ++made;
                                              editor = content();
                                              auto* title = editor->findChild<QLabel*>(QStringLiteral("sheetTitle"));
                                              const auto retitle = [this, title] {
                                                  title->setText(lang->t(QStringLiteral("quotas.sheet.create")));
                                              };
                                              retitle();
                                              QObject::connect(lang, &LanguageManager::languageChanged, title, retitle);
                                              editor->setFixedSize(300, 200);
                                              return editor;
                                          },
                                          QStringLiteral("editorDialog")});
    QSignalSpy finished(presenter, &SheetPresenter::finished);
    presenter->present();
    presenter->present();
    EXPECT_EQ(made, 1);
    QPointer<QDialog> dialog = presenter->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("editorDialog"));
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog->isAncestorOf(editor));
    EXPECT_EQ(dialog->windowTitle(), lang->t(QStringLiteral("quotas.sheet.create")));
    lang->setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(dialog->windowTitle(), lang->t(QStringLiteral("quotas.sheet.create")));
    // The dialog follows its content's height both ways, inside the frame's edge.
    const QMargins edge = dialog->contentsMargins();
    const auto settled = [&] {
        ViewTest::settle();
        return dialog->size().shrunkBy(edge);
    };
    EXPECT_EQ(settled(), QSize(300, 200));
    editor->setFixedHeight(260);
    EXPECT_EQ(settled(), QSize(300, 260));
    editor->setFixedHeight(180);
    EXPECT_EQ(settled(), QSize(300, 180));

    presenter->finish();
    EXPECT_EQ(presenter->dialog(), nullptr);
    EXPECT_EQ(finished.count(), 1);
    ViewTest::settle();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(editor.isNull());

    presenter->present();
    dialog = presenter->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(made, 2);
    delete owner;
    ViewTest::settle();
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
