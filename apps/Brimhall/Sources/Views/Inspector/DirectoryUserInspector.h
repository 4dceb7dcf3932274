// The inspector of one network user: identity, home and shell, its groups, and the edit and enable/disable actions
// (never offered for the directory administrator).
#pragma once

#include "Models/DirectoryModel.h"

#include <QWidget>

class LanguageManager;
class RadaVuvod;

class DirectoryUserInspector : public QWidget {
    Q_OBJECT
public:
    DirectoryUserInspector(RadaVuvod* store, LanguageManager* lang, const DirectoryUser& user,
                           QWidget* parent = nullptr);

    // Active or Disabled in the current language.
    static QString stateText(const LanguageManager& lang, DirectoryAccountState state);
    // The short names of the records the ids name, in order, joined by ", "; `emptyText` when none is found.
    static QString joinedNames(const QStringList& names, const QString& emptyText);
};
