// The inspector of one LUN: status and name, the label and restore-expected-label actions (refused for a LUN on a
// volume), then its identity, hardware and assignment.
#pragma once

#include "Models/StorageModel.h"

#include <QWidget>

class LanguageManager;
class RadaVuvod;

class LUNInspector : public QWidget {
    Q_OBJECT
public:
    LUNInspector(RadaVuvod* store, LanguageManager* lang, const XsanLUN& lun, QWidget* parent = nullptr);
};
