// The Create Volume wizard's first step: the volume's name, with the command layer's refusal shown while it is
// typed, and the ACL and letter-case options.
#pragma once

#include <QScrollArea>

class CreateVolumeDraft;
class LanguageManager;
class QCheckBox;
class QLabel;
class QLineEdit;

class CreateVolumeNamePage : public QScrollArea {
    Q_OBJECT
public:
    CreateVolumeNamePage(const CreateVolumeDraft* draft, LanguageManager* lang, QWidget* parent = nullptr);

    // The fields as the draft holds them.
    void syncFields();
    // The name's refusal under its field, or nothing.
    void showRefusal();

signals:
    void nameEdited(const QString& name);
    void aclsToggled(bool on);
    void caseInsensitiveToggled(bool on);

private:
    const CreateVolumeDraft* m_draft;
    QLineEdit* m_nameField = nullptr;
    QLabel* m_nameError = nullptr;
    QCheckBox* m_aclToggle = nullptr;
    QCheckBox* m_caseToggle = nullptr;
};
