// The keyboard every sheet shares: where focus starts, which keys cancel or confirm, and that a working sheet
// stays open.
#include "Views/SheetKit/SheetFrame.h"
#include "ChineseText.h"
#include "Localization/LanguageManager.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "ViewTestSupport.h"
#include "Views/Components/BorderedButton.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/FormStyle.h"
#include "Views/Sheets/DirAdminAuthSheet.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A sheet inside a dialog, as the screens present it: a toggle, a field, Cancel and a confirming button.
struct Sheet {
    QPointer<QDialog> dialog = new QDialog;
    QWidget* sheet = new QWidget;
    QCheckBox* toggle = new QCheckBox(QStringLiteral("Option"), sheet);
    QLineEdit* field = new QLineEdit(sheet);
    QPushButton* confirm = new QPushButton(QStringLiteral("Apply"), sheet);
    SheetFrame* frame;
    int cancelled = 0;
    int confirmed = 0;

    explicit Sheet(bool withField = true, const QString& text = {}) {
        auto* column = new QVBoxLayout(sheet);
        column->addWidget(toggle);
        column->addWidget(field);
        column->addWidget(confirm);
        field->setVisible(withField);
        field->setText(text);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(sheet);
        frame = new SheetFrame(sheet, [this] { ++cancelled; });
        frame->setPrimary(confirm);
        QObject::connect(confirm, &QPushButton::clicked, [this] { ++confirmed; });
        dialog->show();
        ViewTest::settle();
    }
    ~Sheet() { delete dialog.data(); }
};

TEST(SheetFrame, FocusStartsInTheFirstFieldElseOnTheFirstControl) {
    Sheet withField;
    EXPECT_EQ(withField.dialog->focusWidget(), withField.field);
    Sheet withoutField(false);
    EXPECT_EQ(withoutField.dialog->focusWidget(), withoutField.toggle);
}

// Typing into a field that opens filled replaces its text instead of adding to it; an account filled in advance
// leaves the password after it to type.
TEST(SheetFrame, AFilledFirstFieldOpensSelectedAndAPrefilledAccountFocusesItsPassword) {
    Sheet named(true, QStringLiteral("NewVolume"));
    ASSERT_EQ(named.dialog->focusWidget(), named.field);
    QTest::keyClicks(named.field, QStringLiteral("Proj"));
    EXPECT_EQ(named.field->text(), QStringLiteral("Proj"));

    const struct {
        const char* name;
        const char* account;
        bool secure;
        const char* focused;
    } cases[] = {
        {"prefilled account", "diradmin", true, "password"},
        {"empty account", "", true, "account"},
        {"filled field before a plain one", "diradmin", false, "account"},
    };
    for (const auto& c : cases) {
        QDialog dialog;
        auto* column = new QVBoxLayout(&dialog);
        auto* account = FormStyle::textField(&dialog, QStringLiteral("account"), QString::fromLatin1(c.account));
        auto* password = FormStyle::textField(&dialog, QStringLiteral("password"), {}, {},
                                              c.secure ? FormStyle::Echo::secure : FormStyle::Echo::normal);
        column->addWidget(account);
        column->addWidget(password);
        new SheetFrame(&dialog);
        dialog.show();
        ViewTest::settle();
        ASSERT_NE(dialog.focusWidget(), nullptr) << c.name;
        EXPECT_EQ(dialog.focusWidget()->objectName(), QString::fromLatin1(c.focused)) << c.name;
        if (dialog.focusWidget() == account && !account->text().isEmpty()) {
            EXPECT_EQ(account->selectedText(), account->text()) << c.name;
        }
    }
}

TEST(SheetFrame, FramedDialogsHaveNoTitleBarToMinimiseOrMaximiseThemBy) {
    QWidget owner;
    std::unique_ptr<QDialog> dialog(SheetFrame::makeDialog(&owner));
    // A window manager may give any titled window minimise and maximise buttons, whatever its hints ask for.
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->windowType(), Qt::Dialog);
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    // An alert's title, which no title bar shows, leads the alert, over its message.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Replace records?"),
                    QStringLiteral("4 records are replaced."), QMessageBox::NoButton, &owner);
    SheetFrame::frameDialog(&box);
    EXPECT_EQ(box.text(), QStringLiteral("Replace records?"));
    EXPECT_EQ(box.informativeText(), QStringLiteral("4 records are replaced."));
}

// A window with a toolbar under a strip of other content, as the main window's menu bar and toolbar sit.
TEST(SheetFrame, SheetsHangCentredFromTheToolbarAndFollowTheWindow) {
    QMainWindow owner;
    owner.setMenuWidget(new QLabel(QStringLiteral("Menu")));
    auto* toolbar = owner.addToolBar(QStringLiteral("Tools"));
    toolbar->addAction(QStringLiteral("Refresh"));
    owner.setCentralWidget(new QLabel(QStringLiteral("Content")));
    owner.setGeometry(50, 60, 600, 500);
    owner.show();
    ViewTest::settle();
    const auto toolbarBottom = [&] { return toolbar->mapToGlobal(QPoint(0, toolbar->height())).y(); };
    ASSERT_GT(toolbarBottom(), owner.geometry().top());

    QPointer<QDialog> dialog = SheetFrame::makeDialog(&owner);
    dialog->resize(300, 200);
    dialog->show();
    ViewTest::settle();
    EXPECT_EQ(dialog->frameGeometry().top(), toolbarBottom());
    EXPECT_LE(qAbs(dialog->frameGeometry().center().x() - owner.geometry().center().x()), 1);

    owner.move(owner.pos() + QPoint(40, 30));
    ViewTest::settle();
    EXPECT_EQ(dialog->frameGeometry().top(), toolbarBottom());
    EXPECT_LE(qAbs(dialog->frameGeometry().center().x() - owner.geometry().center().x()), 1);

    dialog->close();
}

TEST(SheetFrame, CancelKeysCloseAnIdleSheetOnly) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool working;
        bool cancels;
    } cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false, true},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, false, true},
        {"Escape while working", Qt::Key_Escape, Qt::NoModifier, true, false},
        {"Ctrl+W while working", Qt::Key_W, Qt::ControlModifier, true, false},
    };
    for (const auto& c : cases) {
        Sheet s;
        s.frame->setWorking(c.working);
        QTest::keyClick(s.field, c.key, c.modifiers);
        EXPECT_EQ(s.cancelled, c.cancels ? 1 : 0) << c.name;
        // The dialog's own Escape handling never runs behind the frame's back.
        EXPECT_TRUE(s.dialog->isVisible()) << c.name;
    }
}

TEST(SheetFrame, ReturnConfirmsOnlyWhileTheButtonIsEnabledAndWorkRefusesToClose) {
    Sheet s;
    s.confirm->setEnabled(false);
    QTest::keyClick(s.field, Qt::Key_Return);
    EXPECT_EQ(s.confirmed, 0);
    s.confirm->setEnabled(true);
    QTest::keyClick(s.field, Qt::Key_Return);
    QTest::keyClick(s.field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(s.confirmed, 2);

    s.frame->setWorking(true);
    s.dialog->close();
    EXPECT_TRUE(s.dialog->isVisible());
    s.frame->setWorking(false);
    s.dialog->close();
    EXPECT_FALSE(s.dialog->isVisible());
}

TEST(SheetFrame, AWorkingSheetKeepsCancelOffAndShowsItsErrorWhenTheRunEnds) {
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* frame = new SheetFrame(&dialog);
    DetailsMessage* line = frame->makeErrorLine(&dialog, QStringLiteral("error"));
    QLabel* error = line->label();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    frame->setCancelButton(cancel);
    column->addWidget(new QLineEdit(&dialog));
    column->addWidget(line);
    column->addLayout(frame->buttonBar({cancel}, {}));
    QSignalSpy dismissed(frame, &SheetFrame::dismissed);
    dialog.show();
    ViewTest::settle();

    frame->setErrorMessage(UiText::raw(QStringLiteral("the last run failed")));
    EXPECT_TRUE(error->isVisible());
    frame->beginWork();
    EXPECT_FALSE(frame->errorMessage().has_value());
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(cancel->isEnabled());
    frame->cancel();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dismissed.count(), 0);

    frame->endWork(UiText::raw(QStringLiteral("it failed again")));
    EXPECT_FALSE(frame->isWorking());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("it failed again"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The Directory Admin Auth sheet, with its error set as a failed run sets it.
class FailedDirAdminAuthSheet : public DirAdminAuthSheet {
public:
    using DirAdminAuthSheet::DirAdminAuthSheet;
    using MaintenanceSheet::setErrorMessage;
};

// The room a sheet leaves empty under its form, over its button bar.
int emptyUnderTheForm(const QWidget* sheet) {
    const auto* form = ViewTest::child<QWidget>(sheet, QStringLiteral("sheetForm"));
    const auto* viewport = form->parentWidget();
    int bottom = 0;
    for (const QWidget* part : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (part->isVisible())
            bottom = qMax(bottom, part->geometry().bottom());
    return viewport->height() - form->geometry().top() - bottom;
}

// A maintenance sheet is as tall as its form, with no empty room under it, until a failure's tool lines open from the
// keyboard (Return or Space on the link, never the sheet's confirming button): then it grows to hold them, within the
// room its window has under the toolbar, and the lines scroll in their own area. In a window too small for it the
// sheet stops at the window's edge and its form scrolls inside it.
TEST(SheetFrame, DetailsOpenFromTheKeyboardAndScrollInsideASheetThatKeepsItsSize) {
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    ASSERT_TRUE(root.ok());
    RadaVuvod store;
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("dscl: DS Error: -14090 (eDSAuthFailed) line %1").arg(i);
    const UiText failure("volume.error.mountFailed", UiText::toolOutput(lines.join(QLatin1Char('\n'))));
    const struct {
        int windowHeight;
        bool roomForAll;
    } cases[] = {{1080, true}, {760, true}, {420, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowHeight);
        QMainWindow window;
        window.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Refresh"));
        window.setCentralWidget(new QWidget);
        window.resize(1180, c.windowHeight);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QPointer<QDialog> dialog = SheetFrame::makeDialog(&window);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* sheet = new FailedDirAdminAuthSheet(&store, &LanguageManager::shared());
        layout->addWidget(sheet);
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        ViewTest::settle();
        const auto insideTheWindow = [&] {
            return dialog->geometry().bottom() <= window.geometry().bottom() &&
                   dialog->geometry().top() >= window.geometry().top();
        };
        EXPECT_TRUE(insideTheWindow());
        if (c.roomForAll)
            EXPECT_LE(emptyUnderTheForm(sheet), 12 + 14 + 4);

        sheet->setErrorMessage(failure);
        ViewTest::settle();
        const int closedHeight = sheet->height();
        auto* line = ViewTest::child<DetailsMessage>(sheet, QStringLiteral("sheetErrorBox"));
        ASSERT_NE(line, nullptr);
        QPushButton* link = line->findChild<QPushButton*>();
        ASSERT_TRUE(link->isVisible());
        EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Return);
        ViewTest::settle();
        QPlainTextEdit* area = line->findChild<QPlainTextEdit*>();
        ASSERT_TRUE(area->isVisible());
        EXPECT_FALSE(sheet->errorMessage() == std::nullopt);
        EXPECT_FALSE(sheet->isWorking());
        EXPECT_TRUE(insideTheWindow());
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(area->toPlainText().contains(QStringLiteral("line 39")));
        if (c.roomForAll) {
            // Grown to hold the lines, whole inside the sheet under the form.
            EXPECT_GT(sheet->height(), closedHeight);
            EXPECT_LE(emptyUnderTheForm(sheet), 12 + 14 + 4);
            EXPECT_LE(area->mapTo(sheet, QPoint(0, area->height())).y(), sheet->height());
        } else {
            auto* form = ViewTest::child<QScrollArea>(sheet, QString());
            ASSERT_NE(form, nullptr);
            EXPECT_GT(form->verticalScrollBar()->maximum(), 0);
        }
        QTest::keyClick(link, Qt::Key_Space);
        ViewTest::settle();
        EXPECT_FALSE(area->isVisible());
        EXPECT_EQ(sheet->height(), closedHeight);
        EXPECT_TRUE(insideTheWindow());
        delete dialog.data();
    }
}

// The sheet's language switch is a stop of the keyboard like its other controls, clear of the sheet's edge.
TEST(SheetFrame, TheLanguageSwitchIsAKeyboardStopClearOfTheEdge) {
    QMainWindow window;
    window.resize(900, 700);
    window.show();
    ViewTest::settle();
    QPointer<QDialog> dialog = SheetFrame::makeDialog(&window);
    dialog->resize(480, 300);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new QLineEdit(dialog));
    dialog->show();
    ViewTest::settle();
    auto* language = ViewTest::child<QToolButton>(dialog, QStringLiteral("sheetLanguage"));
    ASSERT_NE(language, nullptr);
    EXPECT_TRUE(language->focusPolicy() & Qt::TabFocus);
    EXPECT_GE(language->y(), 6);
    EXPECT_LE(language->geometry().right(), dialog->width() - 6);
    delete dialog.data();
}

TEST(SheetFrame, TabReadsTheFormBeforeTheButtonBarBuiltAheadOfIt) {
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* frame = new SheetFrame(&dialog);
    // One field, then the bar, then the rest of the form: the way a sheet that adds rows once it is shown, or a
    // wizard that builds its pages after its bar, makes them.
    auto make = [&](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto* name = make(new QLineEdit(&dialog), "name");
    QPushButton* cancel = make(new QPushButton(QStringLiteral("Cancel"), &dialog), "cancel");
    QPushButton* back = make(new QPushButton(QStringLiteral("Back"), &dialog), "back");
    QPushButton* next = make(new QPushButton(QStringLiteral("Next"), &dialog), "next");
    QHBoxLayout* bar = frame->buttonBar({cancel}, {back, next});
    auto* option = make(new QCheckBox(QStringLiteral("Option"), &dialog), "option");
    auto* note = make(new QLineEdit(&dialog), "note");
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(option), static_cast<QWidget*>(note)})
        column->addWidget(w);
    column->addLayout(bar);
    dialog.show();
    ViewTest::settle();

    ASSERT_EQ(dialog.focusWidget(), name);
    EXPECT_EQ(ViewTest::tabWalk(6), "option note cancel back next name");
    EXPECT_EQ(ViewTest::tabWalk(6, true), "next back cancel note option name");
}

TEST(ControlText, DrawnButtonsShowALiteralAmpersandOnce) {
    BorderedButton button(QStringLiteral("Add & Write"), QFont(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(ControlText::shown(button.text()), QStringLiteral("Add & Write"));
    EXPECT_FALSE(ControlText::hasShortcutMarker(button.text()));
    EXPECT_EQ(button.sizeHint().width(),
              QFontMetrics(button.font()).horizontalAdvance(QStringLiteral("Add & Write")) + 8);
}

} // namespace
