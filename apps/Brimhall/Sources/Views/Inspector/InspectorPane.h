// The inspector column: a header with a close button over a scrolling area that shows the inspector of the
// selected object, or the current section's empty state (the SAN summary in the Overview).
#pragma once

#include "Models/NavigationModel.h"
#include "Views/Components/CoalescedCall.h"

#include <QWidget>

class LanguageManager;
class QScrollArea;
class RadaVuvod;

class InspectorPane : public QWidget {
    Q_OBJECT
public:
    InspectorPane(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // The inspector or empty state shown now.
    QWidget* content() const { return m_content; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // The placeholder's symbol and message key of a section other than the Overview.
    static QString emptySymbol(SANAsset asset);
    static QString emptyMessageKey(SANAsset asset);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* makeInspector();
    QWidget* contextualEmptyInspector();
    QString identity() const;

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QString m_identity;
    CoalescedCall m_rebuildSoon{this, [this] { rebuild(); }};
};
