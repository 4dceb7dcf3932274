// The one masking step of error texts, and the script form in which dscl is handed its passwords.
#include "Runner/SecretMask.h"
#include "Runner/DsclScript.h"

#include <gtest/gtest.h>

namespace {

TEST(SecretMask, EveryOccurrenceOfEverySecretIsMaskedHoweverShort) {
    struct Case {
        const char* text;
        QStringList secrets;
        const char* masked;
    };
    const Case cases[] = {
        {"bad password 'pw1' for diradmin", {QStringLiteral("pw1")}, "bad password '********' for diradmin"},
        {"got x and x", {QStringLiteral("x")}, "got ******** and ********"},
        {"a long-secret b", {QStringLiteral("long"), QStringLiteral("long-secret")}, "a ******** b"},
        // Overlapping and adjacent occurrences of two secrets leave no piece of either readable.
        {"abcd", {QStringLiteral("abc"), QStringLiteral("bcd")}, "********"},
        {"[Hunter2xSekr1t]", {QStringLiteral("Hunter2x"), QStringLiteral("Sekr1t")}, "[********]"},
        {"nothing to hide", {QString()}, "nothing to hide"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecretMask(c.secrets).apply(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
}

TEST(SecretMask, KeepsCopiesOfItsOwn) {
    QString secret = QStringLiteral("pw").repeated(2);
    SecretMask mask;
    mask.add(secret);
    mask.addUtf8(QByteArray("Sekr1t"));
    secret.fill(QLatin1Char('z')); // the caller's buffer changes; the mask still knows the secret
    EXPECT_EQ(mask.apply(QStringLiteral("pwpw Sekr1t")), QStringLiteral("******** ********"));
    SecretMask moved(std::move(mask));
    EXPECT_EQ(moved.apply(QStringLiteral("pwpw")), QStringLiteral("********"));
}

TEST(DsclScript, OneLinePerCommandWithQuotedWordsAndNoLineBreaks) {
    EXPECT_EQ(DsclScript::script({{QStringLiteral("auth"), QStringLiteral("diradmin"), QStringLiteral("pa ss\"\\")},
                                  {QStringLiteral("-create"), QStringLiteral("/Users/zoe"), QStringLiteral("RealName"),
                                   QStringLiteral("Zoe 'Z' Park")},
                                  {QStringLiteral("-create"), QStringLiteral("/Users/zoe"), QString()}}),
              QByteArray("auth diradmin \"pa ss\\\"\\\\\"\n"
                         "create /Users/zoe RealName \"Zoe 'Z' Park\"\n"
                         "create /Users/zoe \"\"\n"));
    // A line break would end the command early and start one of the text's own making.
    for (const QString& breaking : {QStringLiteral("x\ndelete /Users/diradmin"), QStringLiteral("x\u2028y")})
        EXPECT_EQ(DsclScript::script({{QStringLiteral("create"), QStringLiteral("/Users/zoe"), breaking}}),
                  std::nullopt);
    EXPECT_EQ(DsclScript::secretForms(QStringLiteral("plain")), QStringList{QStringLiteral("plain")});
    EXPECT_EQ(DsclScript::secretForms(QStringLiteral("a\"b")),
              (QStringList{QStringLiteral("a\"b"), QStringLiteral("a\\\"b")}));
}

} // namespace
