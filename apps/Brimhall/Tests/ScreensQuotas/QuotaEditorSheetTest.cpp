/*
 * Drives the quota sheet through its widgets, looked up by object name, and checks what reaches
 * its save callback. Tests build the sheet with make(), either without an entry (a new quota) or
 * with one (an edit), type and click as a user would, then read the records the callback appended
 * to `saved`. Store and tool play no part, so a save here ends at the callback.
 */
#include "Views/Quotas/QuotaEditorSheet.h"
#include "Localization/LanguageManager.h"
#include "Views/ViewTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using ViewTest::child;

namespace {

// One call of the save callback. The fields stand in the order of the callback's parameters,
// because the record is filled by position: swapping two of the strings would still compile and
// mix up their values.
struct Saved {
    QuotaEntityKind kind;
    QString name, soft, hard, grace;
};

class QuotaEditorSheetTest : public ::testing::Test {
protected:
    // The language manager is shared by the whole test process, and the tests compare English
    // texts, so a language left by another test would fail them.
    void SetUp() override { LanguageManager::shared().setLanguage(AppLanguage::english); }

    // The callback captures the fixture, so the sheet must not outlive it. Tests hold the returned
    // pointer as a local, which goes before the fixture does.
    std::unique_ptr<QuotaEditorSheet> make(const std::optional<QuotaEntry>& entry, const QStringList& users = {},
                                           const QStringList& groups = {}) {
        auto sheet = std::make_unique<QuotaEditorSheet>(
            &LanguageManager::shared(), QStringLiteral("Media"), entry, users, groups,
            [this](QuotaEntityKind k, QString n, QString s, QString h, QString g) {
                saved.append({k, n, s, h, g});
            });
        // Shown here because tests later check that the sheet stays open after a save and is
        // hidden by Cancel.
        sheet->show();
        return sheet;
    }

    // Starts empty in each test, as gtest builds a new fixture object for each one; two sheets
    // made in the same test would share it.
    QList<Saved> saved;
};

// A group entry named editors, with its limits left unset and its grace period empty. The editing
// test relies on those blanks to see which fields get a default text.
QuotaEntry bob() {
    QuotaEntry e;
    e.id = QUuid::createUuid();
    e.kind = QuotaEntityKind::group;
    e.name = QStringLiteral("editors");
    e.gracePeriod = QString();
    return e;
}

TEST_F(QuotaEditorSheetTest, CreatingHandsOverTheTrimmedNameAndLimitsAsTyped) {
    auto sheet = make(std::nullopt);
    EXPECT_EQ(child<QLabel>(sheet.get(), QStringLiteral("sheetTitle"))->text(), QStringLiteral("Set Quota"));
    EXPECT_EQ(child<QLabel>(sheet.get(), QStringLiteral("quotaSheetVolume"))->text(), QStringLiteral("Volume: Media"));
    auto* save = child<QPushButton>(sheet.get(), QStringLiteral("quotaSheetSave"));
    auto* name = child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetName"));
    EXPECT_EQ(child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetSoft"))->text(), QStringLiteral("500M"));
    EXPECT_EQ(child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetGrace"))->text(), QStringLiteral("24h"));
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Name"));
    EXPECT_FALSE(child<QWidget>(sheet.get(), QStringLiteral("quotaSheetPicker"))->isVisibleTo(sheet.get()));

    // A name of nothing but white space counts as empty. Return is tried as well as the button,
    // since it is a second way to submit.
    name->setText(QStringLiteral("  \n "));
    EXPECT_FALSE(save->isEnabled());
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(saved.isEmpty());

    name->setText(QStringLiteral("  carol "));
    auto* soft = child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetSoft"));
    // Only the name is trimmed: "  carol " arrives as "carol", but " 1G " keeps its spaces, so
    // whoever receives the callback has to cope with them.
    soft->setText(QStringLiteral(" 1G "));
    child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetHard"))->clear();
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].kind, QuotaEntityKind::user);
    EXPECT_EQ(saved[0].name, QStringLiteral("carol"));
    EXPECT_EQ(saved[0].soft, QStringLiteral(" 1G "));
    // A cleared limit is handed over empty, not replaced by a default. The comparison holds for a
    // null and for an empty string alike.
    EXPECT_EQ(saved[0].hard, QString());
    EXPECT_EQ(saved[0].grace, QStringLiteral("24h"));
    EXPECT_TRUE(sheet->isVisible()); // the caller closes it
}

// The sheet's form is the sheets' one style: each field on a labelled row; the picker's row shows only with names
// to pick from.
TEST_F(QuotaEditorSheetTest, EveryFieldSitsOnALabelledRow) {
    auto sheet = make(std::nullopt, {QStringLiteral("alice")});
    ViewTest::settle();
    // The kind buttons share a row, so the user button stands for the Type row.
    const struct {
        const char* field;
        const char* label;
    } rows[] = {{"quotaKind.user", "Type"},       {"quotaSheetPicker", "Pick OD user"},
                {"quotaSheetName", "Name"},       {"quotaSheetSoft", "Soft Limit"},
                {"quotaSheetHard", "Hard Limit"}, {"quotaSheetGrace", "Grace Period"}};
    for (const auto& row : rows)
        EXPECT_EQ(ViewTest::rowLabelOf(child<QWidget>(sheet.get(), QString::fromLatin1(row.field))),
                  QString::fromUtf8(row.label))
            << row.field;
    auto plain = make(std::nullopt);
    ViewTest::settle();
    EXPECT_EQ(ViewTest::rowLabelOf(child<QWidget>(plain.get(), QStringLiteral("quotaSheetName"))),
              QStringLiteral("Name"));
    const QStringList shown = [&] {
        QStringList out;
        // The search also returns labels of hidden rows, so visibility has to be checked before a
        // label counts as shown.
        for (const QLabel* label : plain->findChildren<QLabel*>(QStringLiteral("rowLabel")))
            if (label->isVisibleTo(plain.get()))
                out << label->text();
        return out;
    }();
    EXPECT_FALSE(shown.contains(QStringLiteral("Pick OD user")));
    // The hidden row leaves no blank band: the form is shorter by about a row.
    EXPECT_LT(plain->height(), sheet->height() - 20);
}

TEST_F(QuotaEditorSheetTest, PickerFollowsTheKindAndAKindChangeClearsTheName) {
    auto sheet = make(std::nullopt, {QStringLiteral("alice"), QStringLiteral("bob")}, {});
    auto* picker = child<QComboBox>(sheet.get(), QStringLiteral("quotaSheetPicker"));
    auto* name = child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetName"));
    ASSERT_TRUE(picker->isVisibleTo(sheet.get()));
    // Manual entry takes item 0, so two users make three items: alice is 1 and bob is 2.
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Type manually…"));

    picker->setCurrentIndex(2);
    EXPECT_EQ(name->text(), QStringLiteral("bob"));
    picker->setCurrentIndex(0); // manual keeps the name
    EXPECT_EQ(name->text(), QStringLiteral("bob"));

    // Moves the picker off item 0, so that finding it at 0 after the kind has changed and come
    // back proves a reset.
    picker->setCurrentIndex(1);
    child<QToolButton>(sheet.get(), QStringLiteral("quotaKind.group"))->click();
    EXPECT_TRUE(child<QToolButton>(sheet.get(), QStringLiteral("quotaKind.group"))->isChecked());
    EXPECT_EQ(name->text(), QString());
    EXPECT_FALSE(picker->isVisibleTo(sheet.get())); // no groups listed

    child<QToolButton>(sheet.get(), QStringLiteral("quotaKind.directory"))->click();
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Directory path (relative or absolute on volume)"));
    child<QToolButton>(sheet.get(), QStringLiteral("quotaKind.user"))->click();
    EXPECT_TRUE(picker->isVisibleTo(sheet.get()));
    EXPECT_EQ(picker->currentIndex(), 0);

    // The kind is chosen before the name is typed, because changing the kind clears the name, as
    // the switch to group showed above.
    child<QToolButton>(sheet.get(), QStringLiteral("quotaKind.directory"))->click();
    name->setText(QStringLiteral(" /Projects/A \n"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].kind, QuotaEntityKind::directory);
    EXPECT_EQ(saved[0].name, QStringLiteral("/Projects/A"));
}

// With an entry, kind and name are fixed: the kind buttons are disabled and a label replaces the
// name field, which is not built at all.
TEST_F(QuotaEditorSheetTest, EditingFixesKindAndNameAndFillsEmptyLimits) {
    auto sheet = make(bob(), {QStringLiteral("alice")}, {QStringLiteral("editors")});
    EXPECT_EQ(child<QLabel>(sheet.get(), QStringLiteral("sheetTitle"))->text(), QStringLiteral("Edit Quota"));
    EXPECT_EQ(child<QLabel>(sheet.get(), QStringLiteral("quotaSheetFixedName"))->text(), QStringLiteral("editors"));
    EXPECT_EQ(child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetName")), nullptr);
    auto* group = child<QToolButton>(sheet.get(), QStringLiteral("quotaKind.group"));
    EXPECT_TRUE(group->isChecked());
    EXPECT_FALSE(group->isEnabled());
    EXPECT_EQ(child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetSoft"))->text(), QStringLiteral("500M"));
    EXPECT_EQ(child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetHard"))->text(), QStringLiteral("500M"));
    // Grace is treated differently from the limits: an entry's empty soft and hard limits show
    // 500M, while its empty grace stays blank rather than taking the 24h of a new quota.
    EXPECT_EQ(child<QLineEdit>(sheet.get(), QStringLiteral("quotaSheetGrace"))->text(), QString());

    // Emptying both limits must not block saving; the defaults shown at opening are not put back.
    for (const char* f : {"quotaSheetSoft", "quotaSheetHard"})
        child<QLineEdit>(sheet.get(), QString::fromLatin1(f))->clear();
    auto* save = child<QPushButton>(sheet.get(), QStringLiteral("quotaSheetSave"));
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].kind, QuotaEntityKind::group);
    EXPECT_EQ(saved[0].name, QStringLiteral("editors"));
    EXPECT_EQ(saved[0].soft, QString());

    // The save left the sheet open, so the same sheet can be cancelled. The count staying at 1
    // shows that Cancel does not call back.
    QTest::mouseClick(child<QPushButton>(sheet.get(), QStringLiteral("quotaSheetCancel")), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(saved.size(), 1);
}

} // namespace
