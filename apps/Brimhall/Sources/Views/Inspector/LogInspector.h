// The inspector of one log entry: severity, title, time, source, the full detail, and a way to the section the
// entry refers to.
#pragma once

#include "Models/NavigationModel.h"

#include <QWidget>

class LanguageManager;
class RadaVuvod;

class LogInspector : public QWidget {
    Q_OBJECT
public:
    LogInspector(RadaVuvod* store, LanguageManager* lang, const SANLogEntry& entry, QWidget* parent = nullptr);

    // "yyyy-MM-dd HH:mm:ss" in this computer's time zone.
    static QString timeText(const QDateTime& timestamp);
};
