// The inspector of one metadata controller or client: role, network, software and note; read-only.
#pragma once

#include "Models/ComputerModel.h"

#include <QWidget>

class LanguageManager;

class ComputerInspector : public QWidget {
    Q_OBJECT
public:
    ComputerInspector(LanguageManager* lang, const XsanComputer& computer, QWidget* parent = nullptr);
};
