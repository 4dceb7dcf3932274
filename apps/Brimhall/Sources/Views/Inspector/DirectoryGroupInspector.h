// The inspector of one network group: identity, member users, nested groups, and the edit-members action.
#pragma once

#include "Models/DirectoryModel.h"

#include <QWidget>

class LanguageManager;
class RadaVuvod;

class DirectoryGroupInspector : public QWidget {
    Q_OBJECT
public:
    DirectoryGroupInspector(RadaVuvod* store, LanguageManager* lang, const DirectoryGroup& group,
                            QWidget* parent = nullptr);
};
