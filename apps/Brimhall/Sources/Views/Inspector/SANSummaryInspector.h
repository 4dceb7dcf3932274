// The inspector of the Overview section with nothing selected: the SAN's identity, this Mac's controller and
// directory state, and how many volumes, LUNs and computers the last refresh found.
#pragma once

#include <QWidget>

class LanguageManager;
class RadaVuvod;

class SANSummaryInspector : public QWidget {
    Q_OBJECT
public:
    SANSummaryInspector(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);
};
