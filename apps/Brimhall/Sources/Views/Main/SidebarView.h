// The main window's left column: brand header, the nine sections with their badges, and the SAN status footer.
// Its only effect is the selection, which is the store's selected section.
#pragma once

#include "Models/NavigationModel.h"

#include <QAbstractButton>
#include <QMap>
#include <QWidget>

#include <optional>

class RadaVuvod;
class LanguageManager;
class QLabel;
class QLayout;
class ElidedLabel;

// One clickable section row: symbol, title and an optional badge; draws its own selection highlight.
class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Badge {
        enum class Style { plainCount, warningPill, offlinePill };
        QString text;
        Style style = Style::plainCount;
        bool operator==(const Badge&) const = default;
    };

    SidebarRow(SANAsset asset, const QString& symbol, const QString& title, QWidget* parent = nullptr);

    SANAsset asset() const { return m_asset; }
    void setSelectedRow(bool selected);
    std::optional<Badge> badge() const { return m_badge; }
    void setBadge(const std::optional<Badge>& badge);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    SANAsset m_asset;
    QString m_symbol;
    bool m_selected = false;
    std::optional<Badge> m_badge;
};

class SidebarView : public QWidget {
    Q_OBJECT
public:
    SidebarView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // The section's symbol image name.
    static QString symbolName(SANAsset asset);
    // The badge a section shows for the store's current data, or none.
    static std::optional<SidebarRow::Badge> badgeFor(SANAsset asset, const RadaVuvod& store);

    SidebarRow* row(SANAsset asset) const { return m_rows.value(asset); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLayout* makeHeader();
    QLayout* makeSectionList();
    QLayout* makeFooter();
    void refreshSelection();
    void refreshBadges();
    void refreshFooter();

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    QMap<SANAsset, SidebarRow*> m_rows;
    QLabel* m_sanName = nullptr;
    QLabel* m_mdsChip = nullptr;
    QLabel* m_odChip = nullptr;
    ElidedLabel* m_host = nullptr;
    ElidedLabel* m_metaNet = nullptr;
    class StatusDot* m_mdsDot = nullptr;
    class StatusDot* m_odDot = nullptr;
};
