// The Create Volume wizard's last step: the settings, the labels each pool will carry and the SAN, in one grid.
#pragma once

#include <QScrollArea>

class CreateVolumeDraft;
class LanguageManager;
class QVBoxLayout;

class CreateVolumeSummaryPage : public QScrollArea {
    Q_OBJECT
public:
    CreateVolumeSummaryPage(const CreateVolumeDraft* draft, LanguageManager* lang, QWidget* parent = nullptr);

    // The summary of the draft as it stands.
    void refresh();

private:
    const CreateVolumeDraft* m_draft;
    LanguageManager* m_lang;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
