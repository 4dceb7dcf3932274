// What the inspector shows for a selected file: a pointer to the File Management pane, which shows file details.
#pragma once

#include <QWidget>

class LanguageManager;

class FileInspectorPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit FileInspectorPlaceholder(LanguageManager* lang, QWidget* parent = nullptr);
};
