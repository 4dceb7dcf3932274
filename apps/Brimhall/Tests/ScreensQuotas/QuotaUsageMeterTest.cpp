/*
 * Pins down how a quota entry becomes a bar: its colour, the width of its fill and the fact that
 * something gets painted. Each check calls QuotaUsageMeter directly with entries from one helper,
 * so neither a store nor a view is needed. Colour and width are compared with exact values, while
 * painting is only compared with an empty image.
 */
#include "Views/Quotas/QuotaUsageMeter.h"
#include "Localization/LanguageManager.h"
#include "Theme/XsanTheme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Sizes are passed as text, and a limit of "0" stands for no limit. The status is set on its own
// and is not derived from the sizes, so a case can pair 20M of 100M with overHard.
QuotaEntry entry(const char* used, const char* hard, const char* soft = "0",
                 QuotaLimitStatus status = QuotaLimitStatus::under) {
    QuotaEntry e;
    e.name = QStringLiteral("alice");
    e.currentSize = QString::fromLatin1(used);
    e.hardLimit = QString::fromLatin1(hard);
    e.softLimit = QString::fromLatin1(soft);
    e.status = status;
    return e;
}

// The pair 69M and 70M fixes the first colour change at exactly 70 percent. The last two cases
// hold the ratio at 20 percent, so only the status can raise their colour.
TEST(QuotaUsageMeter, ColourRisesWithTheRatioAndTheStatus) {
    struct Case {
        QuotaEntry entry;
        QColor color;
    } cases[] = {
        {entry("0", "100M"), XsanTheme::statusOnline()},
        {entry("69M", "100M"), XsanTheme::statusOnline()},
        {entry("70M", "100M"), XsanTheme::capacitySoft()},
        {entry("85M", "100M"), XsanTheme::statusWarning()},
        {entry("100M", "100M"), XsanTheme::statusOffline()},
        {entry("130M", "100M"), XsanTheme::statusOffline()},
        // Over the soft limit only: measured against the soft limit when there is no hard one.
        {entry("90M", "0", "100M"), XsanTheme::statusWarning()},
        {entry("20M", "100M", "0", QuotaLimitStatus::overSoft), XsanTheme::statusWarning()},
        {entry("20M", "100M", "0", QuotaLimitStatus::overHard), XsanTheme::statusOffline()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotaUsageMeter::barColor(c.entry), c.color)
            << c.entry.currentSize.toStdString() << "/" << c.entry.hardLimit.toStdString();
}

// The width is ratio times available width, held between 4 and the full width: 0.5 of 200 gives
// 100, while 1.3 would give 260 and is cut to 200.
TEST(QuotaUsageMeter, FillIsClampedAndNeverThinnerThanASliver) {
    EXPECT_DOUBLE_EQ(QuotaUsageMeter::fillWidth(0.0, 200), 4.0);
    EXPECT_DOUBLE_EQ(QuotaUsageMeter::fillWidth(0.5, 200), 100.0);
    EXPECT_DOUBLE_EQ(QuotaUsageMeter::fillWidth(1.0, 200), 200.0);
    EXPECT_DOUBLE_EQ(QuotaUsageMeter::fillWidth(1.3, 200), 200.0);
}

TEST(QuotaUsageMeter, DrawsWithAndWithoutARatio) {
    QImage blank(180, 20, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    for (const QuotaEntry& e : {entry("10M", "0", "0"), entry("130M", "100M")}) {
        // QImage shares its pixels until one copy is painted on, so blank stays empty for the
        // comparison.
        QImage image = blank;
        QPainter p(&image);
        QuotaUsageMeter::paint(&p, QRectF(image.rect()), e, LanguageManager::shared());
        p.end();
        EXPECT_NE(image, blank) << "the cell stays empty";
    }
}

} // namespace
