/*
 * Shows one log entry as a summary header, its basic facts and its full detail text, adding a jump
 * button when the entry relates to a section. Everything is read from the entry during
 * construction. The button changes the selected section through the store's input and does no
 * navigation itself.
 */
#include "Views/Inspector/LogInspector.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Theme/StatusLight.h"
#include "Theme/TextStyles.h"
#include "Views/Components/LogEntryText.h"
#include "Views/Components/StatusLights.h"
#include "Views/Inspector/AccentButton.h"
#include "Views/Inspector/InspectorHeader.h"
#include "Views/Inspector/InspectorSection.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// Converts to the machine's time zone before formatting: an entry stamped 23:30:00 UTC reads
// 00:30:00 on the next day at UTC+1. The numeric pattern is the same in every interface language.
QString LogInspector::timeText(const QDateTime& timestamp) {
    return timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

LogInspector::LogInspector(RadaVuvod* store, LanguageManager* lang, const SANLogEntry& entry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("logInspector"));
    auto t = [lang](const char* key) { return lang->t(QString::fromUtf8(key)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new InspectorHeader(new StatusLight(StatusLights::of(entry.severity), 9),
                                          LogEntryText::summary(entry), 0, this));

    auto* log = new InspectorSection(t("insp.section.log"), this);
    log->addRow(t("insp.level"), lang->t(titleKey(entry.severity)));
    log->addRow(t("insp.time"), timeText(entry.timestamp));
    log->addRow(t("insp.source"), entry.localizedSource());
    column->addWidget(log);

    auto* detailSection = new InspectorSection(t("insp.section.detail"), this);
    auto* detail = new QLabel(entry.localizedDetail(), detailSection);
    detail->setObjectName(QStringLiteral("logInspectorDetail"));
    // Log text can contain angle brackets, which would vanish if the label took them for markup.
    detail->setTextFormat(Qt::PlainText);
    detail->setFont(TextStyles::font(TextStyles::Style::callout));
    detail->setWordWrap(true);
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    detailSection->addWidget(detail);
    column->addWidget(detailSection);

    // An entry without a related section gets no button, and no empty box with its top margin
    // either.
    if (entry.relatedAsset) {
        // Copied out of the entry, because the click handler may run after the entry reference has
        // ceased to be valid.
        const SANAsset target = *entry.relatedAsset;
        auto* box = new QWidget(this);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 8, 0, 0);
        auto* go = new AccentButton(L10nFormat::format(t("insp.gotoAsset"), title(target).render(lang->language())),
                                    QString(), false, box);
        go->setObjectName(QStringLiteral("logInspectorGoto"));
        QPointer<RadaVuvod> weakStore(store);
        connect(go, &QPushButton::clicked, this, [weakStore, target] {
            if (weakStore)
                weakStore->input().setSelectedAsset(target);
        });
        boxLayout->addWidget(go, 0, Qt::AlignLeft);
        column->addWidget(box);
    }
}
