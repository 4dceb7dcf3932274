// The Create Volume wizard's label step: whether the unlabelled LUNs placed in the pools are labelled, the prefix
// of their numbered labels, and a preview of the label each LUN will carry.
#pragma once

#include <QWidget>

class CreateVolumeDraft;
class LanguageManager;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;

class CreateVolumeLabelPage : public QWidget {
    Q_OBJECT
public:
    CreateVolumeLabelPage(const CreateVolumeDraft* draft, LanguageManager* lang, QWidget* parent = nullptr);

    // The switch and the prefix as the draft holds them.
    void syncFields();
    // The prefix's refusal under its field, or nothing.
    void showRefusal();
    // The preview table, from the store's LUNs and the draft's labelling.
    void refresh();

signals:
    void autoLabelToggled(bool on);
    void prefixEdited(const QString& prefix);

private:
    const CreateVolumeDraft* m_draft;
    QCheckBox* m_autoLabelToggle = nullptr;
    QLineEdit* m_prefixField = nullptr;
    QLabel* m_prefixError = nullptr;
    QStandardItemModel* m_labelModel = nullptr;
};
