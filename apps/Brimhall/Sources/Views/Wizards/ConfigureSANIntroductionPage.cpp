/*
 * Lays out a welcome text and one card per wizard mode, and reports a click on a card as
 * modeChosen. The page neither keeps nor changes the draft: it reads the current mode once, while
 * it is built, to mark the matching card.
 */
#include "Views/Wizards/ConfigureSANIntroductionPage.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Wizards/ConfigureSANModeCard.h"
#include "Views/Wizards/WizardPageParts.h"

#include <QVBoxLayout>

using Mode = ConfigureSANDraft::Mode;

ConfigureSANIntroductionPage::ConfigureSANIntroductionPage(const ConfigureSANDraft& draft, LanguageManager* lang,
                                                           QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* welcome = new ThemedLabel(
        L10nFormat::format(lang->t(QStringLiteral("wiz.san.welcome")), lang->t(QStringLiteral("brand.display"))),
        TextStyles::font(TextStyles::Style::title3, QFont::DemiBold), [] { return SystemColors::label(); }, this);
    welcome->setObjectName(QStringLiteral("wizardWelcome"));
    column->addWidget(welcome);
    column->addWidget(
        WizardPageParts::secondaryText(lang->t(QStringLiteral("wiz.san.welcomeHint")), TextStyles::Style::body, this));
    auto* cards = new QVBoxLayout;
    cards->setSpacing(10);
    // Each card gets its selected state here and offers no way to change it later, so a new choice
    // shows only when the page is built again from the updated draft.
    for (Mode mode : ConfigureSANDraft::allModes) {
        const bool create = mode == Mode::createNew;
        auto* card = new ConfigureSANModeCard(
            lang->t(create ? QStringLiteral("wiz.san.mode.create") : QStringLiteral("wiz.san.mode.join")),
            lang->t(create ? QStringLiteral("wiz.san.mode.createDetail") : QStringLiteral("wiz.san.mode.joinDetail")),
            mode == draft.mode(), this);
        card->setObjectName(create ? QStringLiteral("modeCard.createNew") : QStringLiteral("modeCard.joinBackup"));
        // The mode is captured by value because the loop variable is gone by the time of a click.
        // Clicking the card already selected emits the signal too.
        connect(card, &QAbstractButton::clicked, this, [this, mode] { emit modeChosen(mode); });
        cards->addWidget(card);
    }
    column->addLayout(cards);
    column->addStretch(1);
}
