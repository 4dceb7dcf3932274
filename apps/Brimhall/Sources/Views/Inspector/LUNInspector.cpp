/*
 * Builds the panel for one LUN from a snapshot of its record, with the actions first and the facts
 * below. What appears depends on whether the LUN is labeled, assigned to a volume, relabelable, or
 * carries a note. Whether the store is busy is read once here, so the buttons are right only for
 * that moment and the panel must be rebuilt when it changes. Clicks pass the LUN's id to the
 * store's volume actions, and nothing is written from here.
 */
#include "Views/Inspector/LUNInspector.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "Theme/StatusLight.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ByteCountText.h"
#include "Views/Components/Dash.h"
#include "Views/Components/StatusLights.h"
#include "Views/Inspector/AccentButton.h"
#include "Views/Inspector/InspectorHeader.h"
#include "Views/Inspector/InspectorSection.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// A small wrapped text line for notes and hints. The colour is passed as a function, not a value,
// so the label can ask for it again. Plain text keeps names and notes from being read as markup.
ThemedLabel* caption(const QString& text, TextStyles::Style style, std::function<QColor()> color, QWidget* parent) {
    auto* label = new ThemedLabel(text, TextStyles::font(style), std::move(color), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

LUNInspector::LUNInspector(RadaVuvod* store, LanguageManager* lang, const XsanLUN& lun, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("lunInspector"));
    auto t = [lang](const char* key) { return lang->t(QString::fromUtf8(key)); };
    const bool assigned = lun.isAssignedToVolume();
    // An empty string stands in for a missing volume name; it is used only in the texts for an
    // assigned LUN.
    const QString volumeName = lun.volumeName.value_or(QString());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const StatusLight::Kind light = StatusLights::of(lun);
    column->addWidget(new InspectorHeader(new StatusLight(light, 9),
                                          lun.label.isEmpty() ? t("insp.unlabeledLUN") : lun.label, 0, this));

    // Actions.
    auto* actions = new QWidget(this);
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 14);
    actionColumn->setSpacing(8);
    // The same button serves first labeling and relabeling; only its title and its tooltip depend
    // on whether a label exists.
    auto* labelButton =
        new AccentButton(lun.isLabeled ? t("insp.relabel") : t("insp.labelThis"), QStringLiteral("tag"), true, actions);
    labelButton->setObjectName(QStringLiteral("lunInspectorLabel"));
    // Both conditions must hold: the LUN itself allows a new label, and no other store action is
    // running. The button stays visible when disabled, so its tooltip can give the reason for an
    // assigned LUN.
    labelButton->setEnabled(lun.canRelabel() && !store->isBusy());
    if (assigned)
        labelButton->setToolTip(L10nFormat::format(t("insp.help.assigned"), volumeName));
    else
        labelButton->setToolTip(lun.isLabeled ? t("insp.help.relabel") : t("insp.help.label"));
    QPointer<RadaVuvod> weakStore(store);
    const QUuid id = lun.id;
    // The sheet takes a set of LUNs, so this one is passed as a set with a single id. The id is
    // copied because the record may be gone by the time of the click.
    connect(labelButton, &QPushButton::clicked, this, [weakStore, id] {
        if (weakStore)
            weakStore->volumeActions()->openLabelLUNSheet(QSet<QUuid>{id});
    });
    actionColumn->addWidget(labelButton, 0, Qt::AlignLeft);
    if (assigned) {
        // The separator belongs to the suffix, so a LUN without a pool leaves no stray dot: a pool
        // named "Data" gives " · Data", no pool gives nothing.
        const QString poolSuffix = lun.poolName ? QStringLiteral(" · ") + *lun.poolName : QString();
        auto* note = caption(
            L10nFormat::format(t("insp.assignedNote"), volumeName, poolSuffix), TextStyles::Style::caption,
            [] { return SystemColors::secondaryLabel(); }, actions);
        note->setObjectName(QStringLiteral("lunInspectorAssignedNote"));
        actionColumn->addWidget(note);
    }
    // Offered only when the LUN has a note and may be relabeled. Unlike the label button, it is
    // left out entirely when not allowed, and disabled only while the store is busy.
    if (lun.note && lun.canRelabel()) {
        auto* restore =
            new AccentButton(t("insp.restoreExpected"), QStringLiteral("arrow.uturn.backward"), false, actions);
        restore->setObjectName(QStringLiteral("lunInspectorRestore"));
        restore->setToolTip(t("insp.restoreHelp"));
        // A second label write never starts while another action runs.
        restore->setEnabled(!store->isBusy());
        connect(restore, &QPushButton::clicked, this, [weakStore, id] {
            if (weakStore)
                weakStore->volumeActions()->restoreExpectedLabelReportingFailure(id);
        });
        actionColumn->addWidget(restore, 0, Qt::AlignLeft);
    }
    column->addWidget(actions);

    auto* identity = new InspectorSection(t("insp.section.identity"), this);
    // An unlabeled LUN reads as unlabeled whatever its status, so an offline one shows that state
    // in the line further down instead.
    identity->addRow(t("inspector.status"), lun.isLabeled ? lang->t(titleKey(lun.status)) : t("insp.unlabeled"));
    identity->addRow(t("insp.label"), lun.label.isEmpty() ? kDash : lun.label);
    identity->addRow(t("insp.size"), ByteCountText::format(lun.size));
    identity->addRow(t("insp.device"), lun.devicePath);
    identity->addRow(QStringLiteral("WWN"), lun.wwn);
    // The note takes precedence over the offline line: an offline LUN with a note shows the note
    // and its hint, and the offline text appears only when there is no note.
    if (lun.note) {
        auto* note = caption(
            lun.note->render(), TextStyles::Style::caption, [] { return XsanTheme::statusWarning(); },
            identity);
        note->setObjectName(QStringLiteral("lunInspectorNote"));
        identity->addWidget(note);
        auto* hint = caption(
            t("insp.mismatchHint"), TextStyles::Style::caption2, [] { return SystemColors::secondaryLabel(); },
            identity);
        hint->setObjectName(QStringLiteral("lunInspectorMismatchHint"));
        identity->addWidget(hint);
    } else if (lun.status == LUNStatus::offline) {
        auto* offline = caption(
            t("insp.offlineLUN"), TextStyles::Style::caption, [] { return XsanTheme::statusOffline(); }, identity);
        offline->setObjectName(QStringLiteral("lunInspectorOffline"));
        identity->addWidget(offline);
    }
    column->addWidget(identity);

    auto* hardware = new InspectorSection(t("insp.section.hardware"), this);
    hardware->addRow(t("insp.vendor"), lun.vendor);
    hardware->addRow(t("insp.product"), lun.product);
    column->addWidget(hardware);

    auto* assignment = new InspectorSection(t("insp.section.assignment"), this);
    // A missing volume name means the LUN is free, so it gets that word, while a missing pool gets
    // only a dash.
    assignment->addRow(t("luns.col.volume"), lun.volumeName.value_or(t("insp.free")));
    assignment->addRow(t("luns.col.pool"), lun.poolName.value_or(kDash));
    assignment->addRow(t("insp.labeled"), lun.isLabeled ? t("insp.yes") : t("insp.no"));
    column->addWidget(assignment);
}
