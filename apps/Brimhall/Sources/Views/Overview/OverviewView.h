// The Overview dashboard: the SAN banner with this Mac's state, the quick actions, four statistics tiles and one
// card per volume. It shows what the last refresh left; each control sets a store flag or changes the section.
#pragma once

#include "Views/Components/CoalescedCall.h"

#include <QWidget>

class LanguageManager;
class QScrollArea;
class RadaVuvod;

class OverviewView : public QWidget {
    Q_OBJECT
public:
    OverviewView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return m_scroll; }

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* heroBanner(QWidget* parent);
    QWidget* heroChip(const QString& icon, const QString& text, const QColor& tint, QWidget* parent);
    QWidget* statusBox(QWidget* parent);
    QWidget* quickActions(QWidget* parent);
    QWidget* statsRow(QWidget* parent);
    QWidget* volumeSection(QWidget* parent);

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    QScrollArea* m_scroll;
    CoalescedCall m_rebuildSoon{this, [this] { rebuild(); }};
};
