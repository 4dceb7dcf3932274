/*
 * Builds a form of rounded groups and keeps it in step with the store in both directions. The
 * constructor lays out the sections top to bottom, connects the store's change signals to
 * refreshFromStore and runs that once to fill the widgets. Typing goes the other way: each field
 * calls edit, which hands a changed copy of the SAN record to the store's input. The fixed texts
 * are translated once, while the sections are built, so another language needs a new form.
 */
#include "Views/Settings/SettingsView.h"

#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/Divider.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using TextStyles::Style;

namespace {

// One rounded group of the grouped form; rows are separated by thin rules.
class FormGroup : public QWidget {
public:
    // The layout's spacing is 0 because the rows bring their own vertical margins; extra spacing
    // would open gaps around the dividers.
    explicit FormGroup(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
        m_layout->setContentsMargins(10, 2, 10, 2);
        m_layout->setSpacing(0);
    }
    // Dividers sit in the same layout as the rows, so a count above zero means a row is already
    // there. Three rows give five items: row, divider, row, divider, row. No divider comes before
    // the first row or after the last.
    void addRow(QWidget* row) {
        if (m_layout->count() > 0) {
            m_layout->addWidget(Divider::horizontal(this));
        }
        m_layout->addWidget(row);
    }

protected:
    // A parent paints before its children, so the box lies behind the rows.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Drawing::groupBox(p, rect());
    }

private:
    QVBoxLayout* m_layout;
};

// A section of the form: its header, then its group.
FormGroup* addSection(QWidget* owner, QVBoxLayout* form, const QString& header) {
    // The first section starts right at the form's top margin; later ones get 10 more than the
    // form's own spacing, which sets a header apart from the group above it.
    if (form->count() > 0)
        form->addSpacing(10);
    auto* h = new ThemedLabel(
        header, TextStyles::font(Style::subheadline, QFont::DemiBold), [] { return SystemColors::secondaryLabel(); },
        owner);
    h->setContentsMargins(4, 0, 0, 0);
    form->addWidget(h);
    auto* group = new FormGroup(owner);
    form->addWidget(group);
    return group;
}

// The row's layout takes over the value widget: whatever parent it was made with, its parent is
// now the row. alignFieldLabels relies on this to get from a field to its label.
QWidget* labelledRow(QWidget* parent, const QString& label, QWidget* value) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 5, 0, 5);
    l->setSpacing(12);
    l->addWidget(new ThemedLabel(
        label, TextStyles::font(Style::body), [] { return SystemColors::label(); }, row));
    // The stretch gives the value all the width the label leaves, so a right-aligned value ends at
    // the group's edge and a long one has room to wrap.
    l->addWidget(value, 1);
    return row;
}

// Word wrap makes the label's height depend on its width, and that carries up through the layouts
// to the whole form. It starts empty; the caller sets the text, or refreshFromStore does.
ThemedLabel* valueLabel(QWidget* parent) {
    auto* v = new ThemedLabel(
        QString(), TextStyles::font(Style::body), [] { return SystemColors::secondaryLabel(); }, parent);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return v;
}

// Meant to be a row of its own without a title, so it brings the vertical margins that labelledRow
// gives the other rows.
ThemedLabel* captionLabel(QWidget* parent) {
    auto* c = new ThemedLabel(
        QString(), TextStyles::font(Style::caption), [] { return SystemColors::secondaryLabel(); }, parent);
    c->setWordWrap(true);
    c->setContentsMargins(0, 3, 0, 3);
    c->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return c;
}

} // namespace

SettingsView::SettingsView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("settingsView"));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(20, 16, 20, 16);
    form->setSpacing(6);
    // The order matters: alignFieldLabels walks the fields that buildSANFields has registered, and
    // refreshFromStore writes to the labels that buildSourceSection creates.
    buildSANFields(form);
    alignFieldLabels();
    buildSourceSection(form);
    buildAboutSection(form);
    // Takes up the spare height when the form is given more than its rows need, so the sections
    // stay packed at the top.
    form->addStretch(1);

    // Any of the five signals refreshes the whole form, which costs little because unchanged
    // fields are skipped. The signals must share one signature, since their pointers sit in one
    // list.
    for (auto signal :
         {&RadaVuvod::sanChanged, &RadaVuvod::toolchainAvailableChanged, &RadaVuvod::toolchainDescriptionChanged,
          &RadaVuvod::directorySourceDescriptionChanged, &RadaVuvod::lastOperationMessageChanged})
        connect(store, signal, this, &SettingsView::refreshFromStore);
    // The signals report only later changes, so the first values have to be read here.
    refreshFromStore();
}

// Creates the field for one SAN property and registers it under that key, through which
// refreshFromStore finds it again. The name is the object name, not a visible label.
QLineEdit* SettingsView::makeField(Field f, const QString& name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    // Framed like every field, so an empty one reads as a field and not as a blank row; its text starts at
    // the left like any text being edited.
    e->setFont(TextStyles::font(Style::body));
    // textEdited fires for the user's changes but not for setText, so values that refreshFromStore
    // writes never come back through edit as if they had been typed.
    connect(e, &QLineEdit::textEdited, this, [this, f](const QString& text) { edit(f, text); });
    m_fields.insert(f, e);
    return e;
}

// The SAN's identity, its network and its directory: the six fields the form edits.
void SettingsView::buildSANFields(QVBoxLayout* form) {
    LanguageManager* lang = m_lang;
    FormGroup* identity = addSection(this, form, lang->t(QStringLiteral("settings.sanId")));
    identity->addRow(
        labelledRow(identity, QStringLiteral("SAN"), makeField(Field::name, QStringLiteral("settings.san.name"))));
    identity->addRow(labelledRow(identity, lang->t(QStringLiteral("inspector.admin")),
                                 makeField(Field::adminName, QStringLiteral("settings.san.adminName"))));
    identity->addRow(labelledRow(identity, lang->t(QStringLiteral("settings.email")),
                                 makeField(Field::adminEmail, QStringLiteral("settings.san.adminEmail"))));

    FormGroup* network = addSection(this, form, lang->t(QStringLiteral("settings.network")));
    network->addRow(labelledRow(network, lang->t(QStringLiteral("inspector.metaNet")),
                                makeField(Field::metadataNetwork, QStringLiteral("settings.san.metadataNetwork"))));

    FormGroup* directory = addSection(this, form, QStringLiteral("Open Directory"));
    directory->addRow(labelledRow(directory, lang->t(QStringLiteral("inspector.home")),
                                  makeField(Field::odMaster, QStringLiteral("settings.san.odMaster"))));
    directory->addRow(labelledRow(directory, lang->t(QStringLiteral("inspector.searchPath")),
                                  makeField(Field::odSearchPath, QStringLiteral("settings.san.odSearchPath"))));
}

// Every field starts at one x: the labels before them share the widest one's width.
void SettingsView::alignFieldLabels() {
    // Two passes: the first finds the widest size hint, the second fixes every label to it. Hints
    // of 40, 95 and 70 make all three labels 95 wide. Only direct children of the row are
    // searched, so the label found is the row's own. The width is measured once, from the texts
    // present at that moment.
    int labelWidth = 0;
    for (QLineEdit* e : std::as_const(m_fields))
        if (auto* label = e->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            labelWidth = qMax(labelWidth, label->sizeHint().width());
    for (QLineEdit* e : std::as_const(m_fields))
        if (auto* label = e->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            label->setFixedWidth(labelWidth);
}

// Where the data comes from: the toolchain, the directory, the last operation, and the two refreshes.
void SettingsView::buildSourceSection(QVBoxLayout* form) {
    LanguageManager* lang = m_lang;
    FormGroup* source = addSection(this, form, lang->t(QStringLiteral("settings.localSource")));
    // The value and caption labels are created empty and kept as members, because refreshFromStore
    // fills them each time the store reports a change.
    m_toolchain = valueLabel(source);
    m_toolchain->setObjectName(QStringLiteral("settingsToolchain"));
    source->addRow(labelledRow(source, lang->t(QStringLiteral("settings.toolchain")), m_toolchain));
    m_toolchainCaption = captionLabel(source);
    m_toolchainCaption->setObjectName(QStringLiteral("settingsToolchainCaption"));
    source->addRow(m_toolchainCaption);
    m_directory = valueLabel(source);
    m_directory->setObjectName(QStringLiteral("settingsDirectory"));
    source->addRow(labelledRow(source, lang->t(QStringLiteral("settings.directorySource")), m_directory));
    m_lastOperation = captionLabel(source);
    m_lastOperation->setObjectName(QStringLiteral("settingsLastOperation"));
    source->addRow(m_lastOperation);
    // The click handlers hold a guarded pointer, which becomes null when the store is destroyed; a
    // click after that does nothing.
    QPointer<RadaVuvod> storeRef(m_store);
    auto* refreshSAN = new QPushButton(lang->t(QStringLiteral("settings.refreshSAN")), source);
    refreshSAN->setObjectName(QStringLiteral("settingsRefreshSAN"));
    connect(refreshSAN, &QPushButton::clicked, this, [storeRef] {
        if (storeRef)
            storeRef->refresh();
    });
    auto* refreshDir =
        new QPushButton(ControlText::literal(lang->t(QStringLiteral("settings.refreshDirectory"))), source);
    refreshDir->setObjectName(QStringLiteral("settingsRefreshDirectory"));
    connect(refreshDir, &QPushButton::clicked, this, [storeRef] {
        if (storeRef)
            storeRef->directoryActions()->refreshDirectory();
    });
    // Each button gets a host row whose trailing stretch keeps it at its natural width on the
    // left; added straight to the group, it could be stretched across it.
    for (QPushButton* b : {refreshSAN, refreshDir}) {
        auto* host = new QWidget(source);
        auto* l = new QHBoxLayout(host);
        l->setContentsMargins(0, 4, 0, 4);
        l->addWidget(b);
        l->addStretch(1);
        source->addRow(host);
    }
}

// These values do not depend on the store, so the labels are filled here and not kept as members.
void SettingsView::buildAboutSection(QVBoxLayout* form) {
    LanguageManager* lang = m_lang;
    FormGroup* about = addSection(this, form, lang->t(QStringLiteral("settings.about")));
    auto* app = valueLabel(about);
    app->setText(lang->t(QStringLiteral("brand.display")));
    about->addRow(labelledRow(about, lang->t(QStringLiteral("settings.app")), app));
    auto* mode = valueLabel(about);
    mode->setText(lang->t(QStringLiteral("settings.realData")));
    about->addRow(labelledRow(about, lang->t(QStringLiteral("settings.mode")), mode));
}

// Runs on each edit the user makes, not when the field is left, so the store also receives
// half-typed values.
void SettingsView::edit(Field f, const QString& text) {
    // The record is read fresh, changed in one member and handed over whole, so the other five
    // properties keep what the store holds now and not what the form last showed. A new Field
    // needs a case here, an entry in the map of refreshFromStore and a makeField call.
    SANInfo san = m_store->san();
    switch (f) {
    case Field::name:
        san.name = text;
        break;
    case Field::adminName:
        san.adminName = text;
        break;
    case Field::adminEmail:
        san.adminEmail = text;
        break;
    case Field::metadataNetwork:
        san.metadataNetwork = text;
        break;
    case Field::odMaster:
        san.odMaster = text;
        break;
    case Field::odSearchPath:
        san.odSearchPath = text;
        break;
    }
    m_store->input().setSan(san);
}

void SettingsView::refreshFromStore() {
    const SANInfo san = m_store->san();
    // Each key here must have a field made by makeField: the lookup below gives null for an
    // unregistered key, and the result is used without a check.
    const QMap<Field, QString> values{
        {Field::name, san.name},
        {Field::adminName, san.adminName},
        {Field::adminEmail, san.adminEmail},
        {Field::metadataNetwork, san.metadataNetwork},
        {Field::odMaster, san.odMaster},
        {Field::odSearchPath, san.odSearchPath},
    };
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QLineEdit* e = m_fields.value(it.key());
        // Only a change from elsewhere is written back, so typing keeps its cursor.
        if (e->text() != it.value())
            e->setText(it.value());
    }
    m_toolchain->setText(m_lang->t(m_store->toolchainAvailable() ? QStringLiteral("settings.toolchainAvailable")
                                                                 : QStringLiteral("settings.toolchainMissing")));
    m_toolchainCaption->setText(m_store->toolchainDescription().render());
    m_directory->setText(m_store->directorySourceDescription().render());
    // The message is optional. Without one, an empty UiText stands in for the text and the caption
    // is hidden, so no blank line is left for it.
    const auto message = m_store->lastOperationMessage();
    m_lastOperation->setText(message.value_or(UiText()).summary().render());
    m_lastOperation->setVisible(message.has_value());
    // The row rule above a hidden caption goes with it.
}
