/*
 * Lists the draft's controllers, one row each with a status light, the name and the role, or a
 * placeholder when there are none. The constructor sets up only the hint and an empty content
 * area; refresh clears that area and fills it from the draft. The owner therefore has to call
 * refresh before the page is first seen and again when the controllers change.
 */
#include "Views/Wizards/CreateVolumeFailoverPage.h"

#include "Localization/LanguageManager.h"
#include "Store/CreateVolumeDraft.h"
#include "Theme/EmptyStateView.h"
#include "Theme/StatusLight.h"
#include "Views/Components/StatusLights.h"
#include "Views/Wizards/WizardPageParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using WizardPageParts::secondaryText;

CreateVolumeFailoverPage::CreateVolumeFailoverPage(const CreateVolumeDraft* draft, LanguageManager* lang,
                                                   QWidget* parent)
    : QWidget(parent), m_draft(draft), m_lang(lang) {
    setObjectName(QStringLiteral("wizardPage.failover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(secondaryText(lang->t(QStringLiteral("wiz.vol.failoverHint")), TextStyles::Style::body, this));
    // Kept apart from the hint, so that clearing its layout leaves the hint standing.
    m_content = new QWidget(this);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content, 1);
}

void CreateVolumeFailoverPage::refresh() {
    // Each pass adds a placeholder or a whole new frame to the same layout, so without this they
    // would pile up.
    WizardPageParts::clearLayout(m_layout);
    const QList<XsanComputer> list = m_draft->controllers();
    if (list.isEmpty()) {
        auto* empty =
            new EmptyStateView(QStringLiteral("desktopcomputer"), m_lang->t(QStringLiteral("wiz.vol.noController")),
                               m_lang->t(QStringLiteral("wiz.vol.noControllerDetail")), m_content);
        empty->setObjectName(QStringLiteral("wizardNoController"));
        m_layout->addWidget(empty, 1);
        return;
    }
    auto* frame = new QFrame(m_content);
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
        row->addWidget(secondaryText(title(c.role).render(m_lang->language()), TextStyles::Style::body, frame));
        rows->addLayout(row);
    }
    m_layout->addWidget(frame);
    // Takes the spare height and keeps the list at the top, whereas the placeholder is given that
    // height itself.
    m_layout->addStretch(1);
}
