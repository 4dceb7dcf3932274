/*
 * Gives the directory sheets their shared parts and behaviour. A subclass builds its form from the
 * helpers here, which record each translated widget with its key in m_keyed; a language change
 * walks that list and then calls retranslate() for composed texts. Errors, the primary and cancel
 * buttons and closing are delegated to the SheetFrame. submit() runs the sheet's work and ends in
 * either an error line or a dismissal.
 */
#include "Views/OpenDirectory/DirectorySheet.h"

#include "Localization/LanguageManager.h"
#include "Localization/LocalizedError.h"
#include "Store/RadaVuvod.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Components/ActionFailure.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/Divider.h"
#include "Views/Components/FormStyle.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetFrame.h"
#include "Views/SheetKit/SheetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using TextStyles::Style;

DirectorySheet::DirectorySheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    m_frame = new SheetFrame(this);
    connect(m_frame, &SheetFrame::dismissed, this, &DirectorySheet::dismissed);
    connect(lang, &LanguageManager::languageChanged, this, &DirectorySheet::applyLanguage);
    // The lambda makes a virtual call when the signal arrives, so a finished subclass gets its own
    // updateConfirm() although the connection is made in the base constructor.
    connect(store, &RadaVuvod::isBusyChanged, this, [this] { updateConfirm(); });
}

void DirectorySheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done on showing and not in the constructor, because subclasses add their sections and rows
    // after this base is constructed.
    GroupedFormSection::alignLabelColumns(this);
}

QString DirectorySheet::t(const QString& key) const {
    return m_lang->t(key);
}

QLabel* DirectorySheet::keyedLabel(const QString& key, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(t(key), parent);
    label->setFont(font);
    // The list holds guarded pointers, so a label deleted before the sheet becomes null and
    // applyLanguage() passes over it.
    m_keyed.append({label, key});
    return label;
}

void DirectorySheet::keyedButton(QAbstractButton* button, const QString& key) {
    button->setText(t(key));
    m_keyed.append({button, key});
}

void DirectorySheet::applyLanguage() {
    for (const auto& [object, key] : m_keyed) {
        if (auto* label = qobject_cast<QLabel*>(object.data()))
            label->setText(t(key));
        else if (auto* button = qobject_cast<QAbstractButton*>(object.data()))
            button->setText(t(key));
    }
    // Comes after the keyed texts, so a subclass can replace one of them with a composed text and
    // have it stay.
    retranslate();
}

QWidget* DirectorySheet::divider() {
    return Divider::horizontal(this);
}

QWidget* DirectorySheet::titleRow(const QString& titleKey, const std::optional<QString>& trailing) {
    QLabel* tail = nullptr;
    if (trailing) {
        tail = new ThemedLabel(
            *trailing, TextStyles::font(Style::callout, std::nullopt, TextStyles::Design::monospaced),
            [] { return SystemColors::secondaryLabel(); }, nullptr);
        tail->setObjectName(QStringLiteral("sheetTrailing"));
    }
    const SheetFrame::Header header = SheetFrame::header(this, QString(), {}, t(titleKey), QString(), tail);
    m_keyed.append({header.title, titleKey});
    return header.widget;
}

GroupedFormSection* DirectorySheet::addSection(QVBoxLayout* form, const std::optional<QString>& headerKey) {
    // The gap goes between items: the first section of an empty form gets none.
    if (form->count() > 0)
        form->addSpacing(10);
    auto* section = new GroupedFormSection(headerKey ? t(*headerKey) : QString(), this);
    // The header label is found by its object name, so renaming it in the section would leave the
    // header in the old language. A missing label is stored as null and skipped later.
    if (headerKey)
        m_keyed.append({section->findChild<QLabel*>(QStringLiteral("sectionHeader")), *headerKey});
    form->addWidget(section);
    return section;
}

void DirectorySheet::addRow(GroupedFormSection* section, const QString& labelKey, QWidget* field) {
    m_keyed.append({section->addLabelledRow(t(labelKey), field), labelKey});
}

void DirectorySheet::addFixedRow(GroupedFormSection* section, const QString& label, QWidget* field) {
    section->addLabelledRow(label, field);
}

QLabel* DirectorySheet::addFooter(GroupedFormSection* section, const std::optional<QString>& key) {
    QLabel* footer = section->footer();
    footer->setFont(TextStyles::font(Style::caption));
    if (key) {
        // Without a key the footer is not recorded, so its text does not follow the language by
        // itself; the subclass can set it in retranslate().
        footer->setText(t(*key));
        m_keyed.append({footer, *key});
    }
    return footer;
}

QWidget* DirectorySheet::makeErrorLabel(int sideMargin) {
    QWidget* line = m_frame->makeErrorLine(this, QStringLiteral("sheetError"));
    line->setContentsMargins(sideMargin, 4, sideMargin, 4);
    return line;
}

QLabel* DirectorySheet::makePrimaryGroupNote() {
    QLabel* note = keyedLabel(QStringLiteral("od.primaryGroupInvalid"), TextStyles::font(Style::caption), this);
    note->setObjectName(QStringLiteral("odPrimaryGroupInvalid"));
    note->setWordWrap(true);
    note->setContentsMargins(16, 4, 16, 4);
    SystemColors::setTextColor(note, SheetStyle::systemRed());
    note->hide();
    return note;
}

std::optional<UiText> DirectorySheet::errorMessage() const {
    return m_frame->errorMessage();
}

void DirectorySheet::setErrorMessage(const std::optional<UiText>& message) {
    m_frame->setErrorMessage(message);
}

// `work` is taken by value so that it lives in the coroutine's frame across the suspension; a
// reference could dangle once the caller returns.
QCoro::Task<> DirectorySheet::submit(std::function<QCoro::Task<>()> work) {
    if (!work)
        co_return;
    QPointer<DirectorySheet> self(this);
    setErrorMessage(std::nullopt);
    const std::optional<UiText> failure = co_await ActionFailure::of(work);
    // The sheet may have been destroyed while the work was awaited. From here on members are
    // touched, so the guard has to come first.
    if (!self)
        co_return;
    if (failure)
        setErrorMessage(failure);
    else
        dismiss();
}

// confirmButton() and cancelButton() are null until this has run, so an updateConfirm() that can
// be called earlier must check for that.
QWidget* DirectorySheet::buttonRow(const QString& cancelKey, const QString& confirmKey, QWidget* leading) {
    auto* row = new QWidget(this);
    m_cancel = new QPushButton(row);
    m_cancel->setObjectName(QStringLiteral("sheetCancel"));
    // In a dialog, an auto-default button takes Enter when it has the focus; Cancel must not do
    // so.
    m_cancel->setAutoDefault(false);
    keyedButton(m_cancel, cancelKey);
    m_confirm = new QPushButton(row);
    m_confirm->setObjectName(QStringLiteral("sheetConfirm"));
    FormStyle::stylePrimary(m_confirm);
    keyedButton(m_confirm, confirmKey);
    m_frame->setPrimary(m_confirm);
    // Leading content (a count) moves Cancel beside the confirming button.
    if (leading)
        row->setLayout(m_frame->buttonBar({leading}, {m_cancel, m_confirm}));
    else
        row->setLayout(m_frame->buttonBar({m_cancel}, {m_confirm}));
    m_frame->setCancelButton(m_cancel);
    return row;
}

// Closing goes through the frame, whose dismissed signal the constructor passes on as this sheet's
// own.
void DirectorySheet::dismiss() {
    m_frame->dismiss();
}
