#include "Views/Wizards/CreateVolumeWizard.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/LocalizedError.h"
#include "Localization/UiText.h"
#include "Store/RadaVuvod.h"
#include "Theme/EmptyStateView.h"
#include "Theme/StatusLight.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/Dash.h"
#include "Views/Components/Divider.h"
#include "Views/Components/StatusLights.h"
#include "Views/Sheets/SheetFrame.h"
#include "Views/Sheets/SheetStyle.h"
#include "Views/Volumes/ByteCountText.h"
#include "Views/Wizards/CreateVolumeWizardAffinityDropTarget.h"
#include "Views/Wizards/CreateVolumeWizardAvailableLUNRow.h"
#include "Views/Wizards/CreateVolumeWizardStepPips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kJournal = QStringLiteral("Journal");

ThemedLabel* secondaryLabel(const QString& text, TextStyles::Style style, QWidget* parent) {
    auto* label = new ThemedLabel(
        text, TextStyles::font(style), [] { return SystemColors::secondaryLabel(); }, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* headline(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(TextStyles::font(TextStyles::Style::headline));
    return label;
}

// A caption in red under a field, hidden until a value is refused.
QLabel* refusalLabel(const QString& objectName, QWidget* parent) {
    QLabel* label = SheetStyle::makeErrorText(QString(), false, parent);
    label->setObjectName(objectName);
    label->hide();
    return label;
}

void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

// ---- Steps and pools ----------------------------------------------------------------------------------------

QString CreateVolumeWizard::stepTitle(Step step) {
    static const char* const keys[] = {"wiz.vol.step.name", "wiz.vol.step.label", "wiz.vol.step.pool",
                                       "wiz.vol.step.controller", "wiz.vol.step.summary"};
    return LanguageManager::shared().t(QLatin1String(keys[int(step)]));
}

QList<CreateVolumeWizard::AffinityTag> CreateVolumeWizard::affinityTags() {
    return {{QStringLiteral("Metadata"), QStringLiteral("wiz.vol.pool.metadata"), VolumePoolRole::metadata},
            {kJournal, QStringLiteral("wiz.vol.pool.journal"), VolumePoolRole::journal},
            {QStringLiteral("Data"), QStringLiteral("wiz.vol.pool.data"), VolumePoolRole::data}};
}

// ---- Construction -------------------------------------------------------------------------------------------

CreateVolumeWizard::CreateVolumeWizard(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("createVolumeWizard"));
    setMinimumSize(860, 640);
    for (const AffinityTag& tag : affinityTags())
        m_assignments.insert(tag.title, {});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_frame = new SheetFrame(this);
    connect(m_frame, &SheetFrame::dismissed, this, &CreateVolumeWizard::dismissed);
    m_pips = new CreateVolumeWizardStepPips(stepCount, int(m_step), this);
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
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    footer->addWidget(m_error);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("wizardCancel"));
    m_cancel->setAutoDefault(false);
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("wizardBack"));
    m_back->setAutoDefault(false);
    m_continue = new QPushButton(this);
    m_continue->setObjectName(QStringLiteral("wizardContinue"));
    SheetFrame::stylePrimary(m_continue);
    m_frame->setPrimary(m_continue);
    m_frame->setCancelButton(m_cancel);
    QHBoxLayout* buttons = m_frame->buttonBar({m_cancel}, {m_back, m_continue});
    buttons->setContentsMargins(0, 0, 0, 0);
    footer->addLayout(buttons);
    column->addLayout(footer);

    connect(m_frame, &SheetFrame::workingChanged, this, &CreateVolumeWizard::updateChrome);
    connect(m_back, &QPushButton::clicked, this, &CreateVolumeWizard::back);
    connect(m_continue, &QPushButton::clicked, this, &CreateVolumeWizard::continueAction);
    connect(m_store, &RadaVuvod::lunsChanged, this, &CreateVolumeWizard::refresh);
    connect(m_store, &RadaVuvod::computersChanged, this, &CreateVolumeWizard::refresh);
    connect(m_store, &RadaVuvod::sanChanged, this, &CreateVolumeWizard::refresh);
    connect(m_store, &RadaVuvod::volumesChanged, this, &CreateVolumeWizard::updateChrome);
    connect(m_lang, &LanguageManager::languageChanged, this, &CreateVolumeWizard::buildPages);

    buildPages();
}

// ---- State --------------------------------------------------------------------------------------------------

void CreateVolumeWizard::setVolumeName(const QString& name) {
    m_volumeName = name;
    if (m_nameField && m_nameField->text() != name)
        m_nameField->setText(name);
    refreshSummary();
    updateChrome();
}

void CreateVolumeWizard::setAcls(bool on) {
    m_acls = on;
    if (m_aclToggle)
        m_aclToggle->setChecked(on);
    refreshSummary();
}

void CreateVolumeWizard::setCaseInsensitive(bool on) {
    m_caseInsensitive = on;
    if (m_caseToggle)
        m_caseToggle->setChecked(on);
    refreshSummary();
}

void CreateVolumeWizard::setAutoLabel(bool on) {
    m_autoLabel = on;
    if (m_autoLabelToggle)
        m_autoLabelToggle->setChecked(on);
    if (m_prefixField)
        m_prefixField->setEnabled(on);
    // Which LUNs may be placed and what they will be called both follow the switch.
    refreshLabelTable();
    refreshPools();
    refreshSummary();
    updateChrome();
}

void CreateVolumeWizard::setLabelPrefix(const QString& prefix) {
    m_labelPrefix = prefix;
    if (m_prefixField && m_prefixField->text() != prefix)
        m_prefixField->setText(prefix);
    refreshLabelTable();
    refreshPools();
    refreshSummary();
    updateChrome();
}

void CreateVolumeWizard::selectAvailableLUN(const QUuid& id) {
    m_selectedAvailableLUNID = id;
    refreshPools();
}

QSet<QUuid> CreateVolumeWizard::assignedLUNIDs() const {
    QSet<QUuid> ids;
    for (const QList<QUuid>& list : m_assignments)
        for (const QUuid& id : list)
            ids.insert(id);
    return ids;
}

QHash<QUuid, QString> CreateVolumeWizard::proposedLabels() const {
    QHash<QUuid, QString> out;
    // A prefix the labelling refuses offers no label at all.
    if (!m_autoLabel || prefixRefusal())
        return out;
    for (const RadaVuvod::ProposedLabel& proposal : m_store->proposedLabels(m_labelPrefix, true))
        if (!proposal.label.isEmpty())
            out.insert(proposal.lunID, proposal.label);
    return out;
}

bool CreateVolumeWizard::isPlaceable(const XsanLUN& lun, const QHash<QUuid, QString>& proposals) const {
    // On a volume, or expected by a volume's configuration under another label: never part of a new volume.
    if (lun.isExpectedByVolume())
        return false;
    return lun.isLabeled || proposals.contains(lun.id);
}

QString CreateVolumeWizard::futureLabel(const QString& label) const {
    return L10nFormat::format(m_lang->t(QStringLiteral("wiz.vol.newLabel")), label);
}

std::optional<QString> CreateVolumeWizard::labelToSend(const XsanLUN& lun,
                                                       const QHash<QUuid, QString>& proposals) const {
    if (lun.isExpectedByVolume())
        return std::nullopt;
    if (lun.isLabeled)
        return lun.label.isEmpty() ? std::nullopt : std::optional<QString>(lun.label);
    if (const auto it = proposals.constFind(lun.id); it != proposals.constEnd())
        return *it;
    return std::nullopt;
}

XsanLUN CreateVolumeWizard::shownAs(XsanLUN lun, const QHash<QUuid, QString>& proposals) const {
    if (const auto it = proposals.constFind(lun.id); !lun.isLabeled && it != proposals.constEnd())
        lun.label = futureLabel(*it);
    return lun;
}

QList<XsanLUN> CreateVolumeWizard::availableLUNs() const {
    const QSet<QUuid> assigned = assignedLUNIDs();
    const QHash<QUuid, QString> proposals = proposedLabels();
    QList<XsanLUN> out;
    for (const XsanLUN& lun : m_store->luns())
        if (isPlaceable(lun, proposals) && !assigned.contains(lun.id))
            out.append(shownAs(lun, proposals));
    return out;
}

void CreateVolumeWizard::assign(const QUuid& lunID, const QString& tag) {
    // Dropped text can name any disk; only a LUN that may go into this volume is taken.
    const std::optional<XsanLUN> lun = m_store->lun(lunID);
    if (!lun || !isPlaceable(*lun, proposedLabels()))
        return;
    m_placedNames.insert(lunID, lun->label.isEmpty() ? lun->devicePath : lun->label);
    for (QList<QUuid>& list : m_assignments)
        list.removeAll(lunID);
    if (tag == kJournal) {
        // The journal pool holds one LUN; a new one sends the old one back to the available list.
        m_assignments.insert(kJournal, {lunID});
    } else {
        QList<QUuid> list = m_assignments.value(tag);
        if (!list.contains(lunID))
            list.append(lunID);
        m_assignments.insert(tag, list);
    }
    refreshLabelTable();
    refreshPools();
    refreshSummary();
}

void CreateVolumeWizard::removeFromPool(const QUuid& lunID, const QString& tag) {
    const auto it = m_assignments.find(tag);
    if (it == m_assignments.end())
        return;
    it->removeAll(lunID);
    refreshLabelTable();
    refreshPools();
    refreshSummary();
}

void CreateVolumeWizard::addSelectedTo(const QString& tag) {
    if (!m_selectedAvailableLUNID)
        return;
    const QUuid id = *m_selectedAvailableLUNID;
    m_selectedAvailableLUNID.reset();
    assign(id, tag);
}

std::optional<UiText> CreateVolumeWizard::affinityValidationError() const {
    if (m_assignments.value(QStringLiteral("Metadata")).isEmpty())
        return UiText("wiz.vol.err.metadata");
    if (m_assignments.value(kJournal).isEmpty())
        return UiText("wiz.vol.err.journal");
    if (m_assignments.value(QStringLiteral("Data")).isEmpty())
        return UiText("wiz.vol.err.data");
    return std::nullopt;
}

VolumeCreateSpec CreateVolumeWizard::makeVolumeCreateSpec() const {
    return volumeCreateSpec({});
}

VolumeCreateSpec CreateVolumeWizard::plannedVolumeCreateSpec() const {
    return volumeCreateSpec(proposedLabels());
}

VolumeCreateSpec CreateVolumeWizard::volumeCreateSpec(const QHash<QUuid, QString>& proposals) const {
    VolumeCreateSpec spec;
    spec.name = m_volumeName.trimmed();
    spec.aclsEnabled = m_acls;
    spec.caseInsensitive = m_caseInsensitive;
    for (const AffinityTag& tag : affinityTags()) {
        QStringList labels;
        // A LUN that belongs to a volume never goes into a new one.
        for (const QUuid& id : m_assignments.value(tag.title))
            if (const auto lun = m_store->lun(id))
                if (const auto label = labelToSend(*lun, proposals))
                    labels.append(*label);
        if (!labels.isEmpty())
            spec.pools.append(VolumePoolSpec{tag.title, tag.role, labels});
    }
    return spec;
}

std::optional<UiText> CreateVolumeWizard::placedLUNProblem(const QHash<QUuid, QString>& proposals) const {
    for (const AffinityTag& tag : affinityTags()) {
        for (const QUuid& id : m_assignments.value(tag.title)) {
            const std::optional<XsanLUN> lun = m_store->lun(id);
            if (lun && labelToSend(*lun, proposals))
                continue;
            const QString name = lun ? (lun->label.isEmpty() ? lun->devicePath : lun->label) : m_placedNames.value(id);
            return UiText("wiz.vol.err.lunGone", name);
        }
    }
    return std::nullopt;
}

QCoro::Task<> CreateVolumeWizard::finishCreate() {
    QPointer<CreateVolumeWizard> self(this);
    QPointer<RadaVuvod> store(m_store);
    m_frame->beginWork();
    if (const auto problem = affinityValidationError()) {
        m_frame->endWork(problem);
        co_return;
    }

    // Everything the store and the command layer will check is checked before the first label is written; a
    // value entered on an earlier step is shown refused there.
    if (nameRefusal()) {
        goTo(Step::nameAndOptions);
        m_frame->endWork();
        co_return;
    }
    QSet<QUuid> toLabel;
    for (const QUuid& id : assignedLUNIDs())
        if (const auto lun = m_store->lun(id); lun && !lun->isLabeled && !lun->isExpectedByVolume())
            toLabel.insert(id);
    if (!toLabel.isEmpty() && prefixRefusal()) {
        goTo(Step::labelLUNs);
        m_frame->endWork();
        co_return;
    }
    const QHash<QUuid, QString> proposals = proposedLabels();
    std::optional<UiText> refusal = placedLUNProblem(proposals);
    if (!refusal)
        refusal = m_store->volumeCreateRefusal(volumeCreateSpec(proposals));
    if (refusal) {
        m_frame->endWork(refusal);
        co_return;
    }

    std::optional<UiText> failure;
    // Only the unlabelled LUNs placed in this volume's pools are labelled; no other disk is touched.
    if (!toLabel.isEmpty()) {
        const QString prefix = m_labelPrefix;
        const std::optional<QSet<QUuid>> only = toLabel;
        try {
            co_await store->labelLUNs(prefix, true, only);
        } catch (...) {
            failure = describeError(std::current_exception());
        }
        if (!self)
            co_return;
        if (failure) {
            m_frame->endWork(failure);
            co_return;
        }
    }

    // Checked against the LUNs the labelling's refresh left: every placed LUN goes into the request, or nothing
    // is created.
    if (const auto problem = placedLUNProblem({})) {
        m_frame->endWork(problem);
        co_return;
    }
    const VolumeCreateSpec spec = makeVolumeCreateSpec();
    try {
        co_await store->createVolume(spec);
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        m_frame->endWork(failure);
        co_return;
    }
    m_frame->endWork();
    m_frame->dismiss();
}

// ---- Navigation ---------------------------------------------------------------------------------------------

void CreateVolumeWizard::continueAction() {
    if (m_frame->isWorking() || nameRefusal() || (m_step == Step::labelLUNs && prefixRefusal()))
        return;
    switch (m_step) {
    case Step::nameAndOptions:
    case Step::labelLUNs:
    case Step::failover:
        goTo(Step(int(m_step) + 1));
        break;
    case Step::affinities:
        if (const auto problem = affinityValidationError()) {
            m_frame->setErrorMessage(problem);
        } else {
            m_frame->setErrorMessage(std::nullopt);
            goTo(Step::failover);
        }
        break;
    case Step::summary:
        finishCreate();
        break;
    }
}

void CreateVolumeWizard::back() {
    if (m_frame->isWorking() || m_step == Step::nameAndOptions)
        return;
    goTo(Step(int(m_step) - 1));
}

void CreateVolumeWizard::cancel() {
    m_frame->cancel();
}

void CreateVolumeWizard::goTo(Step step) {
    m_step = step;
    m_pages->setCurrentIndex(int(step));
    updateChrome();
    m_frame->focusFirstField();
}

bool CreateVolumeWizard::isWorking() const {
    return m_frame->isWorking();
}

std::optional<UiText> CreateVolumeWizard::errorMessage() const {
    return m_frame->errorMessage();
}

// ---- Lists the steps show -----------------------------------------------------------------------------------

QList<XsanLUN> CreateVolumeWizard::labelStepLUNs() const {
    QList<XsanLUN> out;
    for (const XsanLUN& lun : m_store->luns())
        if (!(lun.isLabeled && lun.isAssignedToVolume()))
            out.append(lun);
    return out;
}

QString CreateVolumeWizard::labelStepLabel(const XsanLUN& lun) const {
    return labelStepLabel(lun, proposedLabels());
}

QString CreateVolumeWizard::labelStepLabel(const XsanLUN& lun, const QHash<QUuid, QString>& proposals) const {
    if (!lun.label.isEmpty())
        return lun.label;
    // The label Create writes should the LUN be placed in a pool.
    if (const auto it = proposals.constFind(lun.id); it != proposals.constEnd())
        return futureLabel(*it);
    return kDash;
}

std::optional<UiText> CreateVolumeWizard::nameRefusal() const {
    return m_store->newVolumeNameRefusal(m_volumeName);
}

std::optional<UiText> CreateVolumeWizard::prefixRefusal() const {
    if (!m_autoLabel)
        return std::nullopt;
    return RadaVuvod::labelPrefixRefusal(m_labelPrefix);
}

QList<XsanComputer> CreateVolumeWizard::controllers() const {
    QList<XsanComputer> out;
    for (const XsanComputer& c : m_store->computers())
        if (c.role == RoleKind::primaryMDC || c.role == RoleKind::standbyMDC)
            out.append(c);
    return out;
}

QList<QList<std::pair<QString, QString>>> CreateVolumeWizard::summaryRows() const {
    QList<std::pair<QString, QString>> settings{
        {m_lang->t(QStringLiteral("wiz.vol.label.name")), m_volumeName},
        {m_lang->t(QStringLiteral("wiz.vol.label.acl")),
         m_lang->t(m_acls ? QStringLiteral("wiz.vol.on") : QStringLiteral("wiz.vol.off"))},
        {m_lang->t(QStringLiteral("wiz.vol.label.case")),
         m_lang->t(m_caseInsensitive ? QStringLiteral("wiz.vol.caseInsensitive")
                                     : QStringLiteral("wiz.vol.caseSensitive"))},
    };
    QList<std::pair<QString, QString>> pools;
    const QHash<QUuid, QString> proposals = proposedLabels();
    for (const AffinityTag& tag : affinityTags()) {
        // Only what the request will carry.
        QStringList labels;
        for (const QUuid& id : m_assignments.value(tag.title))
            if (const auto lun = m_store->lun(id))
                if (const auto label = labelToSend(*lun, proposals))
                    labels.append(lun->isLabeled ? *label : futureLabel(*label));
        // The pool's role in the interface language; the pool keeps its name in the configuration.
        pools.append({m_lang->t(QStringLiteral("pool.use.") + rawValue(tag.role)),
                      labels.isEmpty() ? kDash : labels.join(QStringLiteral(", "))});
    }
    QString primary = kDash;
    for (const XsanComputer& c : m_store->computers())
        if (c.role == RoleKind::primaryMDC) {
            primary = c.name;
            break;
        }
    QList<std::pair<QString, QString>> san{
        {m_lang->t(QStringLiteral("wiz.vol.section.san")), m_store->san().name},
        {m_lang->t(QStringLiteral("wiz.vol.primaryMDC")), primary},
    };
    return {settings, pools, san};
}

AffinityDropTarget* CreateVolumeWizard::dropTarget(const QString& tag) const {
    for (AffinityDropTarget* target : m_dropTargets)
        if (target->title() == tag)
            return target;
    return nullptr;
}

QWidget* CreateVolumeWizard::stepPage(Step step) const {
    return m_pages->widget(int(step));
}

// ---- Pages --------------------------------------------------------------------------------------------------

void CreateVolumeWizard::buildPages() {
    while (m_pages->count() > 0) {
        QWidget* page = m_pages->widget(0);
        m_pages->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    m_dropTargets.clear();
    m_pages->addWidget(buildNamePage());
    m_pages->addWidget(buildLabelPage());
    m_pages->addWidget(buildPoolsPage());
    m_pages->addWidget(buildFailoverPage());
    m_pages->addWidget(buildSummaryPage());
    m_pages->setCurrentIndex(int(m_step));
    m_title->setText(m_lang->t(QStringLiteral("wiz.vol.title")));
    m_cancel->setText(m_lang->t(QStringLiteral("wiz.cancel")));
    m_back->setText(m_lang->t(QStringLiteral("wiz.back")));
    refresh();
}

QWidget* CreateVolumeWizard::buildNamePage() {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("wizardPage.nameAndOptions"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);

    auto* nameBox = new QGroupBox(content);
    auto* nameForm = new QFormLayout(nameBox);
    m_nameField = new QLineEdit(m_volumeName, nameBox);
    m_nameField->setObjectName(QStringLiteral("wizardVolumeName"));
    nameForm->addRow(m_lang->t(QStringLiteral("wiz.vol.field.name")), m_nameField);
    // The command layer's own refusal, shown while the name is typed.
    m_nameError = refusalLabel(QStringLiteral("wizardNameError"), nameBox);
    nameForm->addRow(m_nameError);
    column->addWidget(nameBox);
    column->addWidget(
        secondaryLabel(m_lang->t(QStringLiteral("wiz.vol.nameHint")), TextStyles::Style::caption, content));
    column->addSpacing(12);

    auto* optionsBox = new QGroupBox(content);
    auto* options = new QVBoxLayout(optionsBox);
    m_aclToggle = new QCheckBox(m_lang->t(QStringLiteral("wiz.vol.toggle.acl")), optionsBox);
    m_aclToggle->setObjectName(QStringLiteral("wizardAcl"));
    m_aclToggle->setChecked(m_acls);
    m_caseToggle = new QCheckBox(m_lang->t(QStringLiteral("wiz.vol.toggle.case")), optionsBox);
    m_caseToggle->setObjectName(QStringLiteral("wizardCase"));
    m_caseToggle->setChecked(m_caseInsensitive);
    options->addWidget(m_aclToggle);
    options->addWidget(m_caseToggle);
    column->addWidget(optionsBox);
    column->addWidget(
        secondaryLabel(m_lang->t(QStringLiteral("wiz.vol.optionsHint")), TextStyles::Style::caption, content));
    column->addStretch(1);
    scroll->setWidget(content);

    connect(m_nameField, &QLineEdit::textEdited, this, &CreateVolumeWizard::setVolumeName);
    connect(m_aclToggle, &QCheckBox::toggled, this, &CreateVolumeWizard::setAcls);
    connect(m_caseToggle, &QCheckBox::toggled, this, &CreateVolumeWizard::setCaseInsensitive);
    return scroll;
}

QWidget* CreateVolumeWizard::buildLabelPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("wizardPage.labelLUNs"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    m_autoLabelToggle = new QCheckBox(m_lang->t(QStringLiteral("wiz.vol.autoLabel")), page);
    m_autoLabelToggle->setObjectName(QStringLiteral("wizardAutoLabel"));
    m_autoLabelToggle->setChecked(m_autoLabel);
    column->addWidget(m_autoLabelToggle);
    m_prefixField = new QLineEdit(m_labelPrefix, page);
    m_prefixField->setObjectName(QStringLiteral("wizardLabelPrefix"));
    m_prefixField->setPlaceholderText(m_lang->t(QStringLiteral("wiz.prefix")));
    m_prefixField->setMaximumWidth(240);
    m_prefixField->setEnabled(m_autoLabel);
    column->addWidget(m_prefixField);
    // The labelling's own refusal of the labels this prefix gives, shown while it is typed.
    m_prefixError = refusalLabel(QStringLiteral("wizardPrefixError"), page);
    column->addWidget(m_prefixError);
    column->addWidget(
        secondaryLabel(m_lang->t(QStringLiteral("wiz.vol.autoLabelHint")), TextStyles::Style::caption, page));

    m_labelModel = new QStandardItemModel(0, 4, page);
    m_labelModel->setHorizontalHeaderLabels(
        {m_lang->t(QStringLiteral("wiz.vol.col.label")), m_lang->t(QStringLiteral("wiz.vol.col.size")),
         m_lang->t(QStringLiteral("wiz.vol.col.device")), m_lang->t(QStringLiteral("wiz.vol.col.wwn"))});
    m_labelTable = new QTableView(page);
    m_labelTable->setObjectName(QStringLiteral("wizardLabelTable"));
    m_labelTable->setModel(m_labelModel);
    m_labelTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_labelTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A preview to read, not to edit: Tab goes on to the buttons instead of walking its cells.
    m_labelTable->setTabKeyNavigation(false);
    m_labelTable->setShowGrid(false);
    m_labelTable->setAlternatingRowColors(true);
    m_labelTable->verticalHeader()->hide();
    m_labelTable->horizontalHeader()->setStretchLastSection(true);
    m_labelTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_labelTable, 1);

    connect(m_autoLabelToggle, &QCheckBox::toggled, this, &CreateVolumeWizard::setAutoLabel);
    connect(m_prefixField, &QLineEdit::textEdited, this, &CreateVolumeWizard::setLabelPrefix);
    return page;
}

QWidget* CreateVolumeWizard::buildPoolsPage() {
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("wizardPage.affinities"));
    split->setChildrenCollapsible(false);

    auto* left = new QWidget(split);
    left->setMinimumWidth(240);
    auto* leftColumn = new QVBoxLayout(left);
    // The same 20-point page margin as the other steps, half of it on each side of the split.
    leftColumn->setContentsMargins(20, 20, 10, 20);
    leftColumn->setSpacing(8);
    leftColumn->addWidget(headline(m_lang->t(QStringLiteral("wiz.vol.availableLUNs")), left));
    m_availableStack = new QStackedWidget(left);
    m_availableEmpty =
        new EmptyStateView(QStringLiteral("internaldrive"), m_lang->t(QStringLiteral("wiz.vol.noAssignable")),
                           m_lang->t(QStringLiteral("wiz.vol.noAssignableDetail")), m_availableStack);
    m_availableEmpty->setObjectName(QStringLiteral("wizardNoAssignable"));
    auto* scroll = new QScrollArea(m_availableStack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_availableList = new QWidget(scroll);
    m_availableList->setObjectName(QStringLiteral("wizardAvailableList"));
    auto* listColumn = new QVBoxLayout(m_availableList);
    listColumn->setContentsMargins(0, 4, 0, 4);
    listColumn->setSpacing(6);
    m_availableLayout = new QVBoxLayout;
    m_availableLayout->setSpacing(6);
    listColumn->addLayout(m_availableLayout);
    listColumn->addStretch(1);
    scroll->setWidget(m_availableList);
    m_availableStack->addWidget(m_availableEmpty);
    m_availableStack->addWidget(scroll);
    leftColumn->addWidget(m_availableStack, 1);

    m_addButtons = new QWidget(left);
    m_addButtons->setObjectName(QStringLiteral("wizardAddButtons"));
    auto* addRow = new QHBoxLayout(m_addButtons);
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->setSpacing(8);
    for (const AffinityTag& tag : affinityTags()) {
        auto* add =
            new QPushButton(L10nFormat::format(m_lang->t(QStringLiteral("wiz.vol.joinTag")), tag.title), m_addButtons);
        add->setObjectName(QStringLiteral("wizardAddTo.") + tag.title);
        add->setAutoDefault(false);
        const QString title = tag.title;
        connect(add, &QPushButton::clicked, this, [this, title] {
            addSelectedTo(title);
            // The Add buttons hide with the choice; the focus goes back to the list, not on to Cancel, once the
            // rows built afresh are shown.
            if (QLayoutItem* first = m_availableLayout->itemAt(0); first && first->widget())
                QTimer::singleShot(0, first->widget(),
                                   [row = first->widget()] { row->setFocus(Qt::OtherFocusReason); });
        });
        addRow->addWidget(add);
    }
    addRow->addStretch(1);
    leftColumn->addWidget(m_addButtons);
    leftColumn->addWidget(
        secondaryLabel(m_lang->t(QStringLiteral("wiz.vol.dragHint")), TextStyles::Style::caption, left));

    auto* right = new QWidget(split);
    right->setMinimumWidth(320);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(10, 20, 20, 20);
    rightColumn->setSpacing(8);
    rightColumn->addWidget(headline(m_lang->t(QStringLiteral("wiz.vol.pools")), right));
    auto* poolScroll = new QScrollArea(right);
    poolScroll->setWidgetResizable(true);
    poolScroll->setFrameShape(QFrame::NoFrame);
    auto* pools = new QWidget(poolScroll);
    auto* poolColumn = new QVBoxLayout(pools);
    poolColumn->setContentsMargins(0, 0, 0, 0);
    poolColumn->setSpacing(14);
    for (const AffinityTag& tag : affinityTags()) {
        const QString title = tag.title;
        auto* target = new AffinityDropTarget(
            title, m_lang->t(tag.subtitle), m_lang->t(QStringLiteral("wiz.vol.dropHere")),
            m_lang->t(QStringLiteral("wiz.vol.removeHelp")),
            [this, title](const QList<QUuid>& ids) {
                for (const QUuid& id : ids)
                    assign(id, title);
            },
            [this, title](const QUuid& id) { removeFromPool(id, title); }, pools);
        m_dropTargets.append(target);
        poolColumn->addWidget(target);
    }
    poolColumn->addStretch(1);
    poolScroll->setWidget(pools);
    rightColumn->addWidget(poolScroll, 1);
    rightColumn->addWidget(
        secondaryLabel(m_lang->t(QStringLiteral("wiz.vol.dropHint")), TextStyles::Style::caption, right));

    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    return split;
}

QWidget* CreateVolumeWizard::buildFailoverPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("wizardPage.failover"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(secondaryLabel(m_lang->t(QStringLiteral("wiz.vol.failoverHint")), TextStyles::Style::body, page));
    m_failoverContent = new QWidget(page);
    m_failoverLayout = new QVBoxLayout(m_failoverContent);
    m_failoverLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_failoverContent, 1);
    return page;
}

QWidget* CreateVolumeWizard::buildSummaryPage() {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("wizardPage.summary"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_summaryContent = new QWidget(scroll);
    m_summaryLayout = new QVBoxLayout(m_summaryContent);
    m_summaryLayout->setContentsMargins(20, 16, 20, 16);
    m_summaryLayout->setSpacing(12);
    scroll->setWidget(m_summaryContent);
    return scroll;
}

// ---- Redraw -------------------------------------------------------------------------------------------------

void CreateVolumeWizard::refresh() {
    refreshLabelTable();
    refreshPools();
    refreshFailover();
    refreshSummary();
    updateChrome();
    m_frame->orderTabs();
}

void CreateVolumeWizard::refreshLabelTable() {
    if (!m_labelModel)
        return;
    const QList<XsanLUN> luns = labelStepLUNs();
    const QHash<QUuid, QString> proposals = proposedLabels();
    m_labelModel->setRowCount(int(luns.size()));
    const QFont mono = TextStyles::font(TextStyles::Style::caption, std::nullopt, TextStyles::Design::monospaced);
    for (int row = 0; row < luns.size(); ++row) {
        const XsanLUN& lun = luns.at(row);
        const QStringList cells{labelStepLabel(lun, proposals), ByteCountText::format(lun.size), lun.devicePath,
                                lun.wwn};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QStandardItem(cells.at(c));
            if (c >= 2)
                item->setFont(mono);
            m_labelModel->setItem(row, c, item);
        }
    }
}

void CreateVolumeWizard::refreshPools() {
    if (!m_availableLayout)
        return;
    const QList<XsanLUN> available = availableLUNs();
    // A row being dragged stays until its drag ends; the list follows right after.
    m_availablePending = AvailableLUNRow::dragInProgress();
    if (!m_availablePending) {
        // A row chosen with the keyboard keeps the focus through the rebuild.
        std::optional<QUuid> focused;
        if (auto* row = qobject_cast<AvailableLUNRow*>(QApplication::focusWidget());
            row && m_availableList->isAncestorOf(row))
            focused = row->lun().id;
        clearLayout(m_availableLayout);
        // Rows built afresh stand at the end of the Tab chain; they belong before the Add buttons, after the last
        // control ahead of them that can take the focus at all (the Tab order skips the others).
        QWidget* previous = m_addButtons->findChild<QPushButton*>()->previousInFocusChain();
        while (previous->focusPolicy() == Qt::NoFocus && previous != this)
            previous = previous->previousInFocusChain();
        for (const XsanLUN& lun : available) {
            auto* row = new AvailableLUNRow(lun, m_selectedAvailableLUNID == lun.id, m_availableList);
            QWidget::setTabOrder(previous, row);
            previous = row;
            if (focused == lun.id)
                row->setFocus(Qt::OtherFocusReason);
            const QUuid id = lun.id;
            connect(row, &AvailableLUNRow::clicked, this, [this, id] { selectAvailableLUN(id); });
            connect(row, &AvailableLUNRow::dragEnded, this, [this] {
                if (m_availablePending)
                    refreshPools();
            });
            m_availableLayout->addWidget(row);
        }
        m_availableStack->setCurrentIndex(available.isEmpty() ? 0 : 1);
    }
    m_addButtons->setVisible(m_selectedAvailableLUNID.has_value());
    const QHash<QUuid, QString> proposals = proposedLabels();
    for (AffinityDropTarget* target : std::as_const(m_dropTargets)) {
        QList<XsanLUN> luns;
        for (const QUuid& id : m_assignments.value(target->title()))
            if (const auto lun = m_store->lun(id))
                luns.append(shownAs(*lun, proposals));
        target->setLUNs(luns);
    }
    m_frame->orderTabs();
}

void CreateVolumeWizard::refreshFailover() {
    if (!m_failoverLayout)
        return;
    clearLayout(m_failoverLayout);
    const QList<XsanComputer> list = controllers();
    if (list.isEmpty()) {
        auto* empty =
            new EmptyStateView(QStringLiteral("desktopcomputer"), m_lang->t(QStringLiteral("wiz.vol.noController")),
                               m_lang->t(QStringLiteral("wiz.vol.noControllerDetail")), m_failoverContent);
        empty->setObjectName(QStringLiteral("wizardNoController"));
        m_failoverLayout->addWidget(empty, 1);
        return;
    }
    auto* frame = new QFrame(m_failoverContent);
    frame->setObjectName(QStringLiteral("wizardControllers"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QVBoxLayout(frame);
    for (const XsanComputer& c : list) {
        auto* row = new QHBoxLayout;
        row->addWidget(new StatusLight(StatusLights::of(c.status), 9, frame));
        auto* name = new QLabel(c.name, frame);
        name->setObjectName(QStringLiteral("wizardControllerName"));
        row->addWidget(name);
        row->addStretch(1);
        row->addWidget(secondaryLabel(localizedTitle(c.role), TextStyles::Style::body, frame));
        rows->addLayout(row);
    }
    m_failoverLayout->addWidget(frame);
    m_failoverLayout->addStretch(1);
}

void CreateVolumeWizard::refreshSummary() {
    if (!m_summaryLayout)
        return;
    clearLayout(m_summaryLayout);
    const QStringList sections{m_lang->t(QStringLiteral("wiz.vol.section.settings")),
                               m_lang->t(QStringLiteral("wiz.vol.section.pools")),
                               m_lang->t(QStringLiteral("wiz.vol.section.san"))};
    const auto rows = summaryRows();
    // One grid for all sections, so every value starts at one x.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    int line = 0;
    for (int s = 0; s < sections.size(); ++s) {
        if (s > 0)
            grid->setRowMinimumHeight(line++, 8);
        grid->addWidget(headline(sections.at(s), m_summaryContent), line++, 0, 1, 2);
        for (const auto& [label, value] : rows.at(s)) {
            grid->addWidget(secondaryLabel(label, TextStyles::Style::body, m_summaryContent), line, 0,
                            Qt::AlignLeft | Qt::AlignTop);
            auto* valueLabel = new QLabel(value, m_summaryContent);
            valueLabel->setObjectName(QStringLiteral("wizardSummaryValue"));
            valueLabel->setWordWrap(true);
            grid->addWidget(valueLabel, line++, 1);
        }
    }
    auto* box = new QWidget(m_summaryContent);
    box->setObjectName(QStringLiteral("wizardSummaryGrid"));
    box->setLayout(grid);
    m_summaryLayout->addWidget(box);
    m_summaryLayout->addStretch(1);
}

void CreateVolumeWizard::updateChrome() {
    m_stepLabel->setText(L10nFormat::format(m_lang->t(QStringLiteral("wiz.vol.stepFormat")), int(m_step) + 1, stepCount,
                                            stepTitle(m_step)));
    m_pips->setCurrent(int(m_step));
    const bool working = m_frame->isWorking();
    m_back->setEnabled(m_step != Step::nameAndOptions && !working);
    const std::optional<UiText> refusal = nameRefusal();
    if (m_nameError) {
        // A blank name only holds Continue back; a name typed wrong says why.
        const bool show = refusal && !m_volumeName.trimmed().isEmpty();
        m_nameError->setText(show ? refusal->render() : QString());
        m_nameError->setVisible(show);
    }
    const std::optional<UiText> prefix = prefixRefusal();
    if (m_prefixError) {
        m_prefixError->setText(prefix.value_or(UiText()).render());
        m_prefixError->setVisible(prefix.has_value());
    }
    m_continue->setEnabled(!working && !refusal && !(m_step == Step::labelLUNs && prefix));
    m_continue->setText(
        m_lang->t(m_step == Step::summary ? QStringLiteral("wiz.create") : QStringLiteral("wiz.continue")));
}
