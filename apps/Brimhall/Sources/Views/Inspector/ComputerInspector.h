// The inspector of one metadata controller or client: role, network, software and note; read-only. Texts that
// discovery stored in the language of the probe are shown in the current language where they are known.
#pragma once

#include "Models/ComputerModel.h"

#include <QWidget>

class LanguageManager;

class ComputerInspector : public QWidget {
    Q_OBJECT
public:
    ComputerInspector(LanguageManager* lang, const XsanComputer& computer, QWidget* parent = nullptr);

    // A stored storage-fabric detail: the Chinese texts of discovery in the current language, others unchanged.
    static QString localizedFabricDetail(const QString& detail, const LanguageManager& lang);
    // The installed / not-installed words of either language in the current one; version strings unchanged.
    static QString displayedXsanVersion(const QString& stored, const LanguageManager& lang);
    // The system's version string, its Chinese word for version replaced when the language is English.
    static QString displayedOSVersion(const QString& stored, const LanguageManager& lang);
};
