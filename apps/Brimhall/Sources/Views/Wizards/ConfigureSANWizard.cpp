/*
 * Drives a stepwise sheet around one draft, which holds the step, the mode and the typed values,
 * while the pages are thrown away and built again from it. Pages report through signals to setMode
 * and setField, which write to the draft and refresh the buttons. The primary button asks the
 * draft to advance and shows its refusal; on the summary step it starts the coroutine that sends
 * the request to the store. The frame keeps the working state, which updateControls reads to
 * enable the buttons. The host name arrives later on its own and is written into the page in
 * place.
 */
#include "Views/Wizards/ConfigureSANWizard.h"

#include "Localization/LanguageManager.h"
#include "Platform/UserAccount.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Views/Components/ActionFailure.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/Divider.h"
#include "Views/Components/FormStyle.h"
#include "Views/Components/TolvaneLogo.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetFrame.h"
#include "Views/SheetKit/SheetStyle.h"
#include "Views/Wizards/ConfigureSANIntroductionPage.h"
#include "Views/Wizards/ConfigureSANPrerequisitesPage.h"
#include "Views/Wizards/ConfigureSANSettingsPage.h"
#include "Views/Wizards/ConfigureSANSummaryPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

ConfigureSANWizard::ConfigureSANWizard(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang), m_draft(lang), m_outer(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("configureSANWizard"));
    setMinimumSize(720, 560);
    // Made before rebuildAll, since the button bar takes its error line from the frame and
    // registers its Cancel and primary buttons with it.
    m_frame = new SheetFrame(this);
    connect(m_frame, &SheetFrame::workingChanged, this, &ConfigureSANWizard::updateControls);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    rebuildAll();
    connect(lang, &LanguageManager::languageChanged, this, &ConfigureSANWizard::rebuildAll);
    // The prerequisites page shows the SAN's metadata network as it is now.
    connect(store, &RadaVuvod::sanChanged, this, &ConfigureSANWizard::showHostName);
}

QString ConfigureSANWizard::stepTitle(Step step, Mode mode) const {
    const LanguageManager& lang = *m_lang;
    switch (step) {
    case Step::introduction:
        return lang.t(QStringLiteral("wiz.san.step.intro"));
    case Step::settings:
        return lang.t(mode == Mode::createNew ? QStringLiteral("wiz.san.step.settingsCreate")
                                              : QStringLiteral("wiz.san.step.settingsJoin"));
    case Step::prerequisites:
        return lang.t(QStringLiteral("wiz.san.step.prereq"));
    case Step::summary:
        return lang.t(QStringLiteral("wiz.san.step.summary"));
    }
    return {};
}

// --- Opening ------------------------------------------------------------------------------------------------

void ConfigureSANWizard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored, and does not count as opening.
    if (event->spontaneous())
        return;
    // Runs on the first real show only, so hiding and showing the sheet again keeps what was
    // typed. The page built in the constructor was made before the draft had its defaults, hence
    // the rebuild.
    if (!m_opened) {
        m_opened = true;
        m_draft.fillDefaults(m_store ? m_store->san() : SANInfo{}, Platform::currentUserName());
        readHostName();
        rebuildPage();
        updateControls();
    }
}

void ConfigureSANWizard::readHostName() {
    // Applied only while the wizard is up: QCoro::connect drops the answer once this is gone.
    QCoro::connect(m_store->readHostNameSetting(), this, [this](const std::optional<QString>& name) {
        // No answer is kept as an empty name, and the flag tells it apart from one still awaited:
        // before the answer the hint is blank, after it an empty name reads as the "not set" text.
        m_hostName = name.value_or(QString());
        m_hostNameRead = true;
        showHostName();
    });
}

// Does nothing until the prerequisites page has been made, and again once that page is deleted,
// because the QPointer to its row is then null.
void ConfigureSANWizard::showHostName() {
    // In place: a rebuilt page would take the keyboard's place away.
    if (m_hostRow)
        m_hostRow->setText(hostNameHint());
}

QString ConfigureSANWizard::hostNameHint() const {
    if (!m_hostNameRead)
        return {};
    return m_hostName.isEmpty() ? m_lang->t(QStringLiteral("wiz.san.hostUnset")) : m_hostName;
}

// --- Actions --------------------------------------------------------------------------------------------------

void ConfigureSANWizard::advanceOrFinish() {
    // Cleared first, so that an earlier refusal does not stand over a step that now succeeds.
    m_frame->setErrorMessage(std::nullopt);
    if (m_draft.step() == Step::summary) {
        submit();
        return;
    }
    // The draft moves itself on or returns the reason it will not. After a refusal the page is not
    // rebuilt, so its fields keep their text and focus.
    if (const std::optional<UiText> refusal = m_draft.advance()) {
        m_frame->setErrorMessage(refusal);
        return;
    }
    rebuildPage();
    updateControls();
    // Comes last, so that it finds the fields of the new page and not those of the one just
    // dropped.
    m_frame->focusFirstField();
}

// Sends the draft's request and waits for the answer, then either hands the error to the frame or
// dismisses the sheet. The mode alone decides between creating and joining.
QCoro::Task<> ConfigureSANWizard::submit() {
    if (!m_store)
        co_return;
    // Set before the first suspension, so the disabled button keeps a second submission out.
    m_frame->beginWork();
    // The wizard may be deleted while the request is under way. This guard lives in the
    // coroutine's own state, so it can still be asked after the wait, before a member is touched.
    QPointer<ConfigureSANWizard> self(this);
    QPointer<RadaVuvod> store = m_store;
    const std::optional<UiText> error = co_await ActionFailure::of([&] {
        return m_draft.mode() == Mode::createNew ? store->deploymentActions()->createSan(m_draft.createRequest())
                                                 : store->deploymentActions()->joinSan(m_draft.joinRequest());
    });
    if (!self)
        co_return;
    // Ends the work on success and failure alike. A failure leaves the sheet open with the draft
    // unchanged for another try; only a result without an error closes it.
    self->m_frame->endWork(error);
    if (!error)
        self->m_frame->dismiss();
}

void ConfigureSANWizard::goBack() {
    // The order of the two tests matters: back() changes the draft's step, so it must not be
    // called while a request made from that draft is under way.
    if (m_frame->isWorking() || !m_draft.back())
        return;
    m_frame->setErrorMessage(std::nullopt);
    rebuildPage();
    updateControls();
    m_frame->focusFirstField();
}

// Runs from inside the introduction page's modeChosen signal and replaces that very page, so it
// depends on rebuildPage putting off the deletion.
void ConfigureSANWizard::setMode(Mode mode) {
    m_draft.setMode(mode);
    rebuildPage();
    updateControls();
}

// Refreshes the controls only. Rebuilding the page at each keystroke would take away the field
// being typed in, with its focus and cursor.
void ConfigureSANWizard::setField(ConfigureSANDraft::Field field, const QString& text) {
    m_draft.setValue(field, text);
    updateControls();
}

// --- Frame ----------------------------------------------------------------------------------------------------

void ConfigureSANWizard::rebuildAll() {
    // The body holds the translated texts, so a new language replaces it whole. The draft, the
    // frame and the outer layout stay, and with them the current step and the typed answers.
    if (m_body) {
        m_outer->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
        // The old page is a child of the old body and goes with it. Cleared here, the pointer
        // keeps rebuildPage from looking for that page in the new host layout, where it never was.
        m_page = nullptr;
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const SheetFrame::Header header =
        SheetFrame::header(m_body, QString(), {}, m_lang->t(QStringLiteral("wiz.san.title")), QString());
    header.title->setObjectName(QStringLiteral("wizardTitle"));
    // Needs the header's layout to be a horizontal box; index 0 puts the logo ahead of the texts.
    qobject_cast<QHBoxLayout*>(header.widget->layout())
        ->insertWidget(0, new TolvaneLogo(40, header.widget), 0, Qt::AlignVCenter);
    m_stepTitle = header.subtitle;
    m_stepTitle->setObjectName(QStringLiteral("wizardStepTitle"));
    // Shown explicitly, as its text comes only later, from updateControls.
    m_stepTitle->show();
    column->addWidget(header.widget);
    column->addWidget(Divider::horizontal(m_body));

    // Holds one page at a time between the two dividers, so that rebuildPage can swap it without
    // touching the header or the buttons. The stretch of 1 gives it the spare height.
    m_pageHost = new QVBoxLayout;
    m_pageHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pageHost, 1);
    column->addWidget(Divider::horizontal(m_body));
    column->addWidget(buildButtonBar(m_body));

    m_outer->addWidget(m_body);
    // Must follow the building above: these two calls use the page host, the step title and the
    // buttons of the new body.
    rebuildPage();
    updateControls();
}

QWidget* ConfigureSANWizard::buildButtonBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(16, 16, 16, 16);
    barColumn->setSpacing(8);
    m_error = m_frame->makeErrorLine(bar, QStringLiteral("wizardError"));
    barColumn->addWidget(m_error);
    m_cancel = SheetStyle::makePushButton(m_lang->t(QStringLiteral("wiz.cancel")), QStringLiteral("wizardCancel"), bar);
    m_frame->setCancelButton(m_cancel);
    m_back = SheetStyle::makePushButton(m_lang->t(QStringLiteral("wiz.back")), QStringLiteral("wizardBack"), bar);
    connect(m_back, &QPushButton::clicked, this, &ConfigureSANWizard::goBack);
    m_primary = new QPushButton(bar);
    m_primary->setObjectName(QStringLiteral("wizardPrimary"));
    FormStyle::stylePrimary(m_primary);
    m_frame->setPrimary(m_primary);
    connect(m_primary, &QPushButton::clicked, this, [this] {
        // The condition that enables the button is tested again at the click, so a click arriving
        // before the controls are refreshed starts nothing.
        if (!m_frame->isWorking() && m_draft.canContinue())
            advanceOrFinish();
    });
    QHBoxLayout* buttons = m_frame->buttonBar({m_cancel}, {m_back, m_primary});
    buttons->setContentsMargins(0, 0, 0, 0);
    barColumn->addLayout(buttons);
    return bar;
}

void ConfigureSANWizard::rebuildPage() {
    if (m_page) {
        m_pageHost->removeWidget(m_page);
        m_page->hide();
        // Later: the rebuild may run from inside a signal of one of the page's widgets.
        m_page->deleteLater();
    }
    m_page = makePage();
    m_page->setObjectName(QStringLiteral("wizardPage"));
    GroupedFormSection::alignLabelColumns(m_page);
    m_pageHost->addWidget(m_page);
    // New widgets join the end of the window's focus chain, behind the buttons, so the order is
    // set again after each swap.
    m_frame->orderTabs();
}

QWidget* ConfigureSANWizard::makePage() {
    switch (m_draft.step()) {
    case Step::introduction: {
        auto* page = new ConfigureSANIntroductionPage(m_draft, m_lang, m_body);
        connect(page, &ConfigureSANIntroductionPage::modeChosen, this, &ConfigureSANWizard::setMode);
        return page;
    }
    case Step::settings: {
        auto* page = new ConfigureSANSettingsPage(m_draft, m_lang, m_body);
        connect(page, &ConfigureSANSettingsPage::fieldEdited, this, &ConfigureSANWizard::setField);
        return page;
    }
    case Step::prerequisites: {
        // The hint is blank if the host name has not been read yet. Keeping the row lets
        // showHostName fill it in when the answer comes.
        auto* page = new ConfigureSANPrerequisitesPage(m_draft, m_lang, hostNameHint(),
                                                       m_store ? m_store->san().metadataNetwork : QString(), m_body);
        m_hostRow = page->hostRow();
        return page;
    }
    // Leaves the switch for the shared return below, so each path gives rebuildPage a page to use.
    case Step::summary:
        break;
    }
    return new ConfigureSANSummaryPage(m_draft, m_lang, m_body);
}

// Works out the title and the buttons from the draft and the frame alone, so it can be repeated
// after any change. In join mode on the summary step, with a request under way, the primary button
// reads as joining and both it and Back are disabled.
void ConfigureSANWizard::updateControls() {
    const Step step = m_draft.step();
    m_stepTitle->setText(stepTitle(step, m_draft.mode()));
    const bool working = m_frame->isWorking();
    m_back->setEnabled(step != Step::introduction && !working);
    if (step == Step::summary)
        m_primary->setText(m_lang->t(m_draft.mode() == Mode::createNew ? QStringLiteral("wiz.san.createSAN")
                                                                       : QStringLiteral("wiz.san.joinSAN")));
    else
        m_primary->setText(m_lang->t(QStringLiteral("wiz.continue")));
    m_primary->setEnabled(!working && m_draft.canContinue());
}
