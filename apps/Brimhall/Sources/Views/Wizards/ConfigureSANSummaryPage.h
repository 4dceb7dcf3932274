// The Configure SAN wizard's last step: what will be created or joined, and a note on what follows.
#pragma once

#include <QWidget>

class ConfigureSANDraft;
class LanguageManager;

class ConfigureSANSummaryPage : public QWidget {
    Q_OBJECT
public:
    ConfigureSANSummaryPage(const ConfigureSANDraft& draft, LanguageManager* lang, QWidget* parent);
};
