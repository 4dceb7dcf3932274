// One LUN of the Label LUN sheet: an include switch, the device and its size, the product line and the label field.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

class LabelLUNSheetRow : public QWidget {
    Q_OBJECT
public:
    LabelLUNSheetRow(const QString& devicePath, const QString& product, quint64 size, QWidget* parent = nullptr);

    // Shows the row's values without echoing them back as edits.
    void setValues(bool included, const QString& label);
    void retranslate(const QString& includeHelp, const QString& fieldTitle);

signals:
    void includedEdited(bool included);
    void labelEdited(const QString& label);

private:
    QCheckBox* m_include;
    QLineEdit* m_label;
};
