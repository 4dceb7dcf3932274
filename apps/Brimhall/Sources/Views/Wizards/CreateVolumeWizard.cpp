/*
 * Runs the wizard around one draft: page signals reach the private setters, which write to the
 * draft and then redraw the pages that show the changed value. The draft belongs to the wizard and
 * not to a page, so a language change can throw the pages away and build new ones without losing
 * entries or the current step. Moves between steps go through goTo(), which keeps the draft's step
 * and the visible page equal. Creating is a coroutine, and while it runs the frame's working state
 * blocks Back and Continue. The chrome has to exist before the pages, because building them fills
 * its texts and connects to the frame.
 */
#include "Views/Wizards/CreateVolumeWizard.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/Divider.h"
#include "Views/Components/FormStyle.h"
#include "Views/SheetKit/SheetFrame.h"
#include "Views/Wizards/CreateVolumeFailoverPage.h"
#include "Views/Wizards/CreateVolumeLabelPage.h"
#include "Views/Wizards/CreateVolumeNamePage.h"
#include "Views/Wizards/CreateVolumePoolsPage.h"
#include "Views/Wizards/CreateVolumeSummaryPage.h"
#include "Views/Wizards/CreateVolumeWizardStepPips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Indexed by the step's number, so the keys have to follow the order of the enum and of the pages
// added in buildPages(). Step 2, for example, reads the pool key and shows the pools page.
QString CreateVolumeWizard::stepTitle(Step step) const {
    static const char* const keys[] = {"wiz.vol.step.name", "wiz.vol.step.label", "wiz.vol.step.pool",
                                       "wiz.vol.step.controller", "wiz.vol.step.summary"};
    return m_lang->t(QLatin1String(keys[int(step)]));
}

// ---- Construction -------------------------------------------------------------------------------------------

CreateVolumeWizard::CreateVolumeWizard(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang), m_draft(store, lang) {
    setObjectName(QStringLiteral("createVolumeWizard"));
    setMinimumSize(860, 640);
    buildChrome();
    // A change in the working state redraws the buttons, which updateChrome() disables while work
    // is running.
    connect(m_frame, &SheetFrame::workingChanged, this, &CreateVolumeWizard::updateChrome);
    connect(m_back, &QPushButton::clicked, this, &CreateVolumeWizard::back);
    connect(m_continue, &QPushButton::clicked, this, &CreateVolumeWizard::continueAction);
    connect(m_store, &RadaVuvod::lunsChanged, this, &CreateVolumeWizard::refresh);
    connect(m_store, &RadaVuvod::computersChanged, this, &CreateVolumeWizard::refresh);
    connect(m_store, &RadaVuvod::sanChanged, this, &CreateVolumeWizard::refresh);
    // A change in the volumes re-evaluates only the refusals and the buttons; the pages' lists
    // stay as they are.
    connect(m_store, &RadaVuvod::volumesChanged, this, &CreateVolumeWizard::updateChrome);
    connect(m_lang, &LanguageManager::languageChanged, this, &CreateVolumeWizard::buildPages);
    buildPages();
}

void CreateVolumeWizard::buildChrome() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_frame = new SheetFrame(this);
    connect(m_frame, &SheetFrame::dismissed, this, &CreateVolumeWizard::dismissed);
    m_pips = new CreateVolumeWizardStepPips(CreateVolumeDraft::stepCount, int(m_draft.step()), this);
    // The title and subtitle go in empty: buildPages() sets the title and updateChrome() the step
    // text, so both follow the language.
    const SheetFrame::Header header = SheetFrame::header(
        this, QStringLiteral("externaldrive.badge.plus"), [] { return XsanTheme::accent(); }, QString(), QString(),
        m_pips);
    m_title = header.title;
    m_stepLabel = header.subtitle;
    m_stepLabel->setObjectName(QStringLiteral("wizardStepLabel"));
    m_stepLabel->show();
    column->addWidget(header.widget);
    column->addWidget(Divider::horizontal(this));

    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);
    column->addWidget(Divider::horizontal(this));

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(8);
    m_error = m_frame->makeErrorLine(this, QStringLiteral("wizardError"));
    footer->addWidget(m_error);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("wizardCancel"));
    // In a dialog, an auto-default button takes over Enter when it gets the focus. Switching this
    // off for Cancel and Back leaves Enter to Continue.
    m_cancel->setAutoDefault(false);
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("wizardBack"));
    m_back->setAutoDefault(false);
    m_continue = new QPushButton(this);
    m_continue->setObjectName(QStringLiteral("wizardContinue"));
    FormStyle::stylePrimary(m_continue);
    m_frame->setPrimary(m_continue);
    m_frame->setCancelButton(m_cancel);
    QHBoxLayout* buttons = m_frame->buttonBar({m_cancel}, {m_back, m_continue});
    buttons->setContentsMargins(0, 0, 0, 0);
    footer->addLayout(buttons);
    column->addLayout(footer);
}

// ---- The user's acts ----------------------------------------------------------------------------------------

void CreateVolumeWizard::setVolumeName(const QString& name) {
    // The draft is written first because the page and the summary show what it holds.
    // updateChrome() comes last and asks the draft again whether Continue is allowed.
    m_draft.setVolumeName(name);
    m_namePage->syncFields();
    m_summaryPage->refresh();
    updateChrome();
}

// The two option switches skip updateChrome(), so an option that came to affect canContinue()
// would need that call added.
void CreateVolumeWizard::setAcls(bool on) {
    m_draft.setAcls(on);
    m_namePage->syncFields();
    m_summaryPage->refresh();
}

void CreateVolumeWizard::setCaseInsensitive(bool on) {
    m_draft.setCaseInsensitive(on);
    m_namePage->syncFields();
    m_summaryPage->refresh();
}

void CreateVolumeWizard::setAutoLabel(bool on) {
    m_draft.setAutoLabel(on);
    m_labelPage->syncFields();
    // Which LUNs may be placed and what they will be called both follow the switch.
    refreshPlacing();
    updateChrome();
}

void CreateVolumeWizard::setLabelPrefix(const QString& prefix) {
    m_draft.setLabelPrefix(prefix);
    m_labelPage->syncFields();
    refreshPlacing();
    updateChrome();
}

// Picking a row places nothing, so only the pools page is redrawn and the summary stays valid.
void CreateVolumeWizard::selectAvailableLUN(const QUuid& id) {
    m_draft.selectAvailableLUN(id);
    m_poolsPage->refresh();
}

void CreateVolumeWizard::assign(const QUuid& lunID, const QString& tag) {
    // When the draft turns the placement down, nothing has changed and no page is rebuilt. The
    // buttons are not updated either, since the pools step checks the placing when Continue is
    // pressed.
    if (m_draft.assign(lunID, tag))
        refreshPlacing();
}

void CreateVolumeWizard::removeFromPool(const QUuid& lunID, const QString& tag) {
    if (m_draft.removeFromPool(lunID, tag))
        refreshPlacing();
}

void CreateVolumeWizard::addSelectedTo(const QString& tag) {
    // Without a picked LUN the optional is empty and the button does nothing.
    if (const std::optional<QUuid> id = m_draft.takeSelectedAvailableLUN())
        assign(*id, tag);
}

QCoro::Task<> CreateVolumeWizard::finishCreate() {
    // The wizard can be destroyed while the coroutine is suspended. The guarded pointer turns null
    // then, so no member may be touched after the await before it has been checked.
    QPointer<CreateVolumeWizard> self(this);
    m_frame->beginWork();
    const CreateVolumeDraft::CreateOutcome outcome = co_await CreateVolumeDraft::create(m_draft, this);
    if (!self)
        co_return;
    // A refusal is answered by moving to the step it concerns, and endWork() gets no failure to
    // show.
    if (outcome.refusedOn) {
        goTo(*outcome.refusedOn);
        m_frame->endWork();
        co_return;
    }
    // Work ends on failure as well as on success, but only a created volume closes the wizard.
    // After a failure it stays open with the entries in place.
    m_frame->endWork(outcome.failure);
    if (outcome.created)
        m_frame->dismiss();
}

// ---- Navigation ---------------------------------------------------------------------------------------------

void CreateVolumeWizard::continueAction() {
    // These are the conditions that enable the button, tested again at the moment of the act, so a
    // further call during creation cannot start a second request.
    if (m_frame->isWorking() || !m_draft.canContinue())
        return;
    switch (m_draft.step()) {
    case Step::nameAndOptions:
    case Step::labelLUNs:
    case Step::failover:
        goTo(Step(int(m_draft.step()) + 1));
        break;
    case Step::affinities:
        // A placing problem does not disable Continue; it appears as the error text and the step
        // stays. Passing the check clears the message of an earlier try before moving on.
        if (const auto problem = m_draft.affinityValidationError()) {
            m_frame->setErrorMessage(problem);
        } else {
            m_frame->setErrorMessage(std::nullopt);
            goTo(Step::failover);
        }
        break;
    case Step::summary:
        // The returned task is dropped on purpose: a QCoro task starts at once and carries on
        // without its owner, so this call returns at the first suspension.
        finishCreate();
        break;
    }
}

void CreateVolumeWizard::back() {
    if (m_frame->isWorking() || !m_draft.canGoBack())
        return;
    goTo(Step(int(m_draft.step()) - 1));
}

void CreateVolumeWizard::goTo(Step step) {
    // The step is set first because updateChrome() reads it from the draft, and the page is
    // switched before the focus is moved so that the new page's fields are the ones on show.
    m_draft.setStep(step);
    m_pages->setCurrentIndex(int(step));
    updateChrome();
    m_frame->focusFirstField();
}

// ---- Pages --------------------------------------------------------------------------------------------------

void CreateVolumeWizard::buildPages() {
    while (m_pages->count() > 0) {
        // Removing a page from the stack neither deletes nor hides it for good, so both are done
        // here. Deletion waits for the event loop, because the old page may itself still be due to
        // handle the same language change.
        QWidget* page = m_pages->widget(0);
        m_pages->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    m_namePage = new CreateVolumeNamePage(&m_draft, m_lang);
    m_pages->addWidget(m_namePage);
    m_labelPage = new CreateVolumeLabelPage(&m_draft, m_lang);
    m_pages->addWidget(m_labelPage);
    m_poolsPage = new CreateVolumePoolsPage(&m_draft, m_lang);
    m_pages->addWidget(m_poolsPage);
    m_failoverPage = new CreateVolumeFailoverPage(&m_draft, m_lang);
    m_pages->addWidget(m_failoverPage);
    m_summaryPage = new CreateVolumeSummaryPage(&m_draft, m_lang);
    m_pages->addWidget(m_summaryPage);
    // The pages are new objects, so their signals are connected on each build; the old connections
    // go away with the old pages.
    connectPages();
    // Returns to the step the draft was on, so a language change in the middle of the wizard does
    // not send the user back to the start.
    m_pages->setCurrentIndex(int(m_draft.step()));
    m_title->setText(m_lang->t(QStringLiteral("wiz.vol.title")));
    m_cancel->setText(m_lang->t(QStringLiteral("wiz.cancel")));
    m_back->setText(m_lang->t(QStringLiteral("wiz.back")));
    refresh();
}

void CreateVolumeWizard::connectPages() {
    connect(m_namePage, &CreateVolumeNamePage::nameEdited, this, &CreateVolumeWizard::setVolumeName);
    connect(m_namePage, &CreateVolumeNamePage::aclsToggled, this, &CreateVolumeWizard::setAcls);
    connect(m_namePage, &CreateVolumeNamePage::caseInsensitiveToggled, this, &CreateVolumeWizard::setCaseInsensitive);
    connect(m_labelPage, &CreateVolumeLabelPage::autoLabelToggled, this, &CreateVolumeWizard::setAutoLabel);
    connect(m_labelPage, &CreateVolumeLabelPage::prefixEdited, this, &CreateVolumeWizard::setLabelPrefix);
    connect(m_poolsPage, &CreateVolumePoolsPage::lunPicked, this, &CreateVolumeWizard::selectAvailableLUN);
    connect(m_poolsPage, &CreateVolumePoolsPage::assignRequested, this, &CreateVolumeWizard::assign);
    connect(m_poolsPage, &CreateVolumePoolsPage::removeRequested, this, &CreateVolumeWizard::removeFromPool);
    connect(m_poolsPage, &CreateVolumePoolsPage::addSelectedRequested, this, &CreateVolumeWizard::addSelectedTo);
    // Placing or picking a LUN can replace rows without a full refresh(), so the Tab order is
    // restored from this signal too.
    connect(m_poolsPage, &CreateVolumePoolsPage::refreshed, m_frame, &SheetFrame::orderTabs);
}

// ---- Redraw -------------------------------------------------------------------------------------------------

void CreateVolumeWizard::refresh() {
    // The name page is not among these; its refusal is redrawn by updateChrome(). Tabs are ordered
    // last, after the pages have replaced their widgets.
    m_labelPage->refresh();
    m_poolsPage->refresh();
    m_failoverPage->refresh();
    m_summaryPage->refresh();
    updateChrome();
    m_frame->orderTabs();
}

void CreateVolumeWizard::refreshPlacing() {
    m_labelPage->refresh();
    m_poolsPage->refresh();
    m_summaryPage->refresh();
}

void CreateVolumeWizard::updateChrome() {
    const Step step = m_draft.step();
    // Steps count from 0 in the code and from 1 on screen, so step 2 is shown as 3.
    m_stepLabel->setText(L10nFormat::format(m_lang->t(QStringLiteral("wiz.vol.stepFormat")), int(step) + 1,
                                            CreateVolumeDraft::stepCount, stepTitle(step)));
    m_pips->setCurrent(int(step));
    const bool working = m_frame->isWorking();
    m_back->setEnabled(m_draft.canGoBack() && !working);
    // Both refusals are redrawn on whichever step is current, so the pages have to exist before
    // the first call.
    m_namePage->showRefusal();
    m_labelPage->showRefusal();
    m_continue->setEnabled(!working && m_draft.canContinue());
    m_continue->setText(
        m_lang->t(step == Step::summary ? QStringLiteral("wiz.create") : QStringLiteral("wiz.continue")));
}
