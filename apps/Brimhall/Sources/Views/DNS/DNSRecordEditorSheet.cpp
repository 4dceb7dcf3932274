/*
 * Builds the form for one DNS record and passes a trimmed copy to the callback on save. Typing in
 * the name or value and changing the type both lead to updateSaveEnabled, which validates the
 * input and sets the message and the save button together; setType refreshes the placeholders as
 * well. A record being edited is loaded into the finished form and lends its id to the saved one.
 * Texts that depend on the current type or input are redone when the language changes.
 */
#include "Views/DNS/DNSRecordEditorSheet.h"

#include "Localization/LanguageManager.h"
#include "Services/DNSServiceValidation.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/FormStyle.h"
#include "Views/Components/LiveText.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetFrame.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// Uses the DNS library's own idea of whitespace, on UTF-8. The result is copied into a string
// because the view points into the local byte array, which ends with this call.
std::string trimmed(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(dns::trimmedWhitespace(std::string_view(utf8.constData(), size_t(utf8.size()))));
}

} // namespace

DNSRecordEditorSheet::DNSRecordEditorSheet(std::optional<dns::DNSRecord> record, SaveAction onSave,
                                           LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_record(std::move(record)), m_onSave(std::move(onSave)), m_lang(lang),
      m_frame(new SheetFrame(this)) {
    setObjectName(QStringLiteral("dnsRecordEditorSheet"));
    // 420 with the frame's edge.
    setFixedWidth(420 - 2);
    // Every text follows the language, which the sheet's own switch may change while it is up.
    const SheetFrame::Header header = SheetFrame::header(this, QString(), {}, QString(), QString());
    LiveText::label(lang, header.title, m_record ? QStringLiteral("dns.editTitle") : QStringLiteral("dns.addTitle"));
    QVBoxLayout* column = m_frame->layOutForm(header.widget, 22, 16);

    // The sheets' one form: labelled rows in a group; the placeholders only hint at what a field takes.
    auto* form = new GroupedFormSection(QString(), this);
    column->addWidget(form);
    auto* segments = new QWidget;
    auto* pickerRow = new QHBoxLayout(segments);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->setExclusive(true);
    for (const dns::DNSRecordType type : dns::allDNSRecordTypes) {
        const QString raw = QString::fromUtf8(dns::title(type).data(), qsizetype(dns::title(type).size()));
        auto* segment = new QToolButton(segments);
        segment->setObjectName(QStringLiteral("dnsRecordType.") + raw);
        segment->setText(raw);
        segment->setCheckable(true);
        // m_type is still its default here, so a new record starts with that segment checked.
        segment->setChecked(type == m_type);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The enum value doubles as the button id: the click handler casts it back to a type, and
        // setType finds the segment by it.
        m_typeGroup->addButton(segment, int(type));
        pickerRow->addWidget(segment);
    }
    // idClicked comes from clicks only, so the setChecked in setType does not call back into it.
    connect(m_typeGroup, &QButtonGroup::idClicked, this, [this](int id) { setType(dns::DNSRecordType(id)); });

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("dnsRecordName"));
    m_value = new QLineEdit;
    m_value->setObjectName(QStringLiteral("dnsRecordValue"));
    m_note = new QLineEdit;
    m_note->setObjectName(QStringLiteral("dnsRecordNote"));
    LiveText::placeholder(lang, m_note, QStringLiteral("dns.notePlaceholder"));
    const struct {
        QWidget* value;
        const char* key;
    } rows[] = {
        {segments, "dns.col.type"}, {m_name, "dns.col.name"}, {m_value, "dns.col.value"}, {m_note, "dns.col.note"}};
    // The order of the table above is the order of the rows on screen.
    for (const auto& row : rows)
        LiveText::label(lang, form->addLabelledRow(QString(), row.value), QString::fromLatin1(row.key));
    // Another language gives labels of other widths, so the shared label column is aligned again.
    LiveText::follow(lang, this, [this] { GroupedFormSection::alignLabelColumns(this); });

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("dnsRecordProblem"));
    m_problem->setFont(TextStyles::font(TextStyles::Style::caption));
    m_problem->setStyleSheet(
        QStringLiteral("color: %1;").arg(SystemColors::readable(XsanTheme::statusOffline()).name(QColor::HexArgb)));
    m_problem->setWordWrap(true);
    m_problem->hide();
    column->addWidget(m_problem);

    auto* cancel = new QPushButton(this);
    LiveText::button(lang, cancel, QStringLiteral("action.cancel"));
    cancel->setObjectName(QStringLiteral("dnsRecordCancel"));
    // In a dialog Return can press an auto-default button; this keeps cancel from being one.
    cancel->setAutoDefault(false);
    m_frame->setCancelButton(cancel);
    m_save = new QPushButton(this);
    LiveText::button(lang, m_save, QStringLiteral("action.save"));
    m_save->setObjectName(QStringLiteral("dnsRecordSave"));
    FormStyle::stylePrimary(m_save);
    m_frame->setPrimary(m_save);
    m_frame->addButtonBar({}, {cancel, m_save});
    connect(m_save, &QPushButton::clicked, this, &DNSRecordEditorSheet::save);
    connect(m_name, &QLineEdit::textChanged, this, &DNSRecordEditorSheet::updateSaveEnabled);
    connect(m_value, &QLineEdit::textChanged, this, &DNSRecordEditorSheet::updateSaveEnabled);

    // Loaded after the signals are connected, so each change runs the check again and the save
    // button ends up matching the record. The type goes first, so that the stored name and value
    // are judged by their own type and not by the default one.
    if (m_record) {
        setType(m_record->type);
        m_name->setText(qText(m_record->name));
        m_value->setText(qText(m_record->value));
        m_note->setText(qText(m_record->note));
    }
    // These texts cannot be bound to one fixed key as the labels are: the placeholders vary with
    // the type and the message with the input.
    LiveText::follow(lang, this, [this] {
        updatePlaceholders();
        updateSaveEnabled();
    });
}

void DNSRecordEditorSheet::setType(dns::DNSRecordType type) {
    m_type = type;
    // After a click the segment is already checked; this matters when the constructor sets the
    // type of a loaded record.
    if (QAbstractButton* segment = m_typeGroup->button(int(type)))
        segment->setChecked(true);
    updatePlaceholders();
    updateSaveEnabled();
}

void DNSRecordEditorSheet::updatePlaceholders() {
    const dns::DNSRecordTypeInfo& type = dns::info(m_type);
    m_name->setPlaceholderText(m_lang->t(type.owner == dns::DNSOwnerKind::reverseAddress
                                             ? QStringLiteral("dns.ptrPlaceholder")
                                             : QStringLiteral("dns.namePlaceholder")));
    // Any value kind other than a host name gets the address hint.
    const bool address = type.value != dns::DNSValueKind::hostName;
    m_value->setPlaceholderText(
        m_lang->t(address ? QStringLiteral("dns.ipPlaceholder") : QStringLiteral("dns.targetPlaceholder")));
}

void DNSRecordEditorSheet::updateSaveEnabled() {
    if (!m_save)
        return; // still being built
    // Checked as the record will be stored, trimmed; nothing is said before both fields hold something.
    const QString name = QString::fromStdString(trimmed(m_name->text()));
    const QString value = QString::fromStdString(trimmed(m_value->text()));
    // Looks at the untrimmed text, so a field holding only spaces counts as typed and reaches the
    // validator as an empty string.
    const bool typed = !m_name->text().isEmpty() && !m_value->text().isEmpty();
    // The problem is a translation key, and no value means the record is acceptable.
    const std::optional<QString> problem =
        typed ? DNSServiceValidation::recordProblem(m_type, name, value) : std::nullopt;
    m_problem->setVisible(problem.has_value());
    m_problem->setText(problem ? m_lang->t(*problem) : QString());
    m_save->setEnabled(typed && !problem);
}

void DNSRecordEditorSheet::save() {
    // Keeps a record that has not passed the check from the callback, however this is reached.
    if (!m_save->isEnabled())
        return;
    dns::DNSRecord built;
    // Editing keeps the id, by which the receiver can find the record to replace; a new record
    // gets a random one.
    built.id = m_record ? m_record->id : dns::Uuid::random();
    built.type = m_type;
    built.name = trimmed(m_name->text());
    built.value = trimmed(m_value->text());
    built.note = trimmed(m_note->text());
    // The callback may be empty. It runs before the sheet is dismissed, while the fields and the
    // sheet still exist.
    if (m_onSave)
        m_onSave(built);
    m_frame->dismiss();
}
