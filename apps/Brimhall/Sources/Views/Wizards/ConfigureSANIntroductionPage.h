// The Configure SAN wizard's first step: a welcome and the choice between creating a SAN and joining one.
#pragma once

#include "Store/ConfigureSANDraft.h"

#include <QWidget>

class LanguageManager;

class ConfigureSANIntroductionPage : public QWidget {
    Q_OBJECT
public:
    ConfigureSANIntroductionPage(const ConfigureSANDraft& draft, LanguageManager* lang, QWidget* parent);

signals:
    void modeChosen(ConfigureSANDraft::Mode mode);
};
