/*
 * Lays out one LUN's include switch, device, size, product and label field, and passes the user's
 * changes on as signals. The row keeps no values beyond what its widgets show. The owner pushes
 * state in through setValues and hears edits through includedEdited and labelEdited.
 */
#include "Views/Sheets/LabelLUNSheetRow.h"

#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Components/ByteCountText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

LabelLUNSheetRow::LabelLUNSheetRow(const QString& devicePath, const QString& product, quint64 size, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    m_include = new QCheckBox(this);
    m_include->setObjectName(QStringLiteral("labelRowInclude"));
    top->addWidget(m_include);
    auto* device = new QLabel(devicePath, this);
    device->setObjectName(QStringLiteral("labelRowDevice"));
    device->setFont(TextStyles::font(TextStyles::Style::caption, std::nullopt, TextStyles::Design::monospaced));
    top->addWidget(device);
    top->addStretch(1);
    top->addWidget(new ThemedLabel(
        ByteCountText::format(size), TextStyles::font(TextStyles::Style::body),
        [] { return SystemColors::secondaryLabel(); }, this));
    column->addLayout(top);

    column->addWidget(new ThemedLabel(
        product, TextStyles::font(TextStyles::Style::caption), [] { return SystemColors::secondaryLabel(); }, this));

    m_label = new QLineEdit(this);
    m_label->setObjectName(QStringLiteral("labelRowField"));
    column->addWidget(m_label);

    connect(m_include, &QCheckBox::toggled, this, [this](bool on) {
        m_label->setEnabled(on);
        emit includedEdited(on);
    });
    connect(m_label, &QLineEdit::textEdited, this, &LabelLUNSheetRow::labelEdited);
}

void LabelLUNSheetRow::setValues(bool included, const QString& label) {
    // The block keeps toggled from coming back as includedEdited. It also silences the handler
    // that enables the field, so that is done by hand below.
    const QSignalBlocker blockInclude(m_include);
    m_include->setChecked(included);
    m_label->setEnabled(included);
    // Setting text moves the cursor to the end, so an unchanged label is left alone while the user
    // types. setText does not emit textEdited, so labelEdited stays quiet.
    if (m_label->text() != label)
        m_label->setText(label);
}

void LabelLUNSheetRow::retranslate(const QString& includeHelp, const QString& fieldTitle) {
    m_include->setToolTip(includeHelp);
    m_label->setPlaceholderText(fieldTitle);
    m_label->setAccessibleName(fieldTitle);
}
