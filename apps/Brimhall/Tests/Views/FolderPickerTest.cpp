/*
 * Checks how FolderPicker builds a file name from a typed base, a date and an extension, and how
 * its directory chooser behaves when the answer is set in advance. The naming checks pass in a
 * fixed day, so their expected strings hold whenever they run. The chooser check queues an answer,
 * calls the chooser, then reads back the request it recorded.
 */
#include "Views/Components/FolderPicker.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class FolderPickerTest : public ::testing::Test {};

const QDate kToday(2026, 12, 15);

TEST_F(FolderPickerTest, ComposeFileNameFollowsTheRule) {
    struct Case {
        const char* base;
        bool appendDate;
        const char* ext;
        const char* expected;
    };
    // Spaces, tabs and newlines around the base go, as does the target extension in either case,
    // but another suffix stays: "report.tar" becomes "report.tar.zip". A base with nothing left
    // becomes "backup". A stamp of the same day is not doubled, while the day before's gets a
    // second one.
    const Case cases[] = {
        {"od-backup", true, "sparseimage", "od-backup_20261215.sparseimage"},
        {"  SAN-Config.ZIP  ", true, "zip", "SAN-Config_20261215.zip"},
        {"SAN-Config.zip", false, ".zip", "SAN-Config.zip"},
        {"", true, "zip", "backup_20261215.zip"},
        {".zip", false, "zip", "backup.zip"},
        {"nightly_20261215", true, "zip", "nightly_20261215.zip"},
        {"nightly_20261215.zip", true, "zip", "nightly_20261215.zip"},
        {"nightly_20261214", true, "zip", "nightly_20261214_20261215.zip"},
        {"report.tar", false, "zip", "report.tar.zip"},
        {"\tprofile\n", false, "mobileconfig", "profile.mobileconfig"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            FolderPicker::composeFileName(QString::fromUtf8(c.base), c.appendDate, QString::fromUtf8(c.ext), kToday),
            QString::fromUtf8(c.expected))
            << "base '" << c.base << "'";
}

TEST_F(FolderPickerTest, TodayStampIsEightAsciiDigits) {
    EXPECT_EQ(FolderPicker::dateStamp(kToday), QStringLiteral("20261215"));
    // Arabic (Egypt) formats numbers with non-ASCII digits, so a stamp that followed the default
    // locale would fail the digit check below.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString stamp = FolderPicker::dateStamp(QDate::currentDate());
    // Reset before the assertions, because a failing ASSERT returns at once and would leave the
    // Arabic default to later tests.
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(stamp.size(), 8);
    for (QChar c : stamp)
        EXPECT_TRUE(c >= QLatin1Char('0') && c <= QLatin1Char('9')) << stamp.toStdString();
}

TEST_F(FolderPickerTest, ChooserAnswersFromTheSeamAndStartsOnTheDesktop) {
    FolderPicker::answerNextChooseWith(QStringLiteral("/tmp/backups"));
    EXPECT_EQ(FolderPicker::chooseDirectory(QStringLiteral("Pick"), std::nullopt), QStringLiteral("/tmp/backups"));
    ASSERT_TRUE(FolderPicker::lastChooseRequest());
    EXPECT_EQ(FolderPicker::lastChooseRequest()->message, QStringLiteral("Pick"));
    EXPECT_EQ(FolderPicker::lastChooseRequest()->startingDirectory, QDir::homePath() + QStringLiteral("/Desktop"));

    // A cancel gives nothing; a starting folder that does not exist is handed on unchanged.
    FolderPicker::answerNextChooseWith(std::optional<QString>());
    EXPECT_EQ(FolderPicker::chooseDirectory(QStringLiteral("Pick"), QStringLiteral("/no/such/folder")), std::nullopt);
    EXPECT_EQ(FolderPicker::lastChooseRequest()->startingDirectory, QStringLiteral("/no/such/folder"));
}

} // namespace
