// The Create Volume wizard's controller step: the metadata controllers that will host the volume, with their
// state and role.
#pragma once

#include <QWidget>

class CreateVolumeDraft;
class LanguageManager;
class QVBoxLayout;

class CreateVolumeFailoverPage : public QWidget {
    Q_OBJECT
public:
    CreateVolumeFailoverPage(const CreateVolumeDraft* draft, LanguageManager* lang, QWidget* parent = nullptr);

    // The controllers as the store knows them now.
    void refresh();

private:
    const CreateVolumeDraft* m_draft;
    LanguageManager* m_lang;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
