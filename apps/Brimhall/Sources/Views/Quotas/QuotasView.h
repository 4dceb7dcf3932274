// The Quotas pane: the user, group and directory quotas of one volume, listed, set and cleared through the quota
// service with the signed-in session; it reports in a status line of its own.
#pragma once

#include "Localization/UiText.h"

#include "Models/QuotaModel.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>

class AuthSession;
class BusySpinner;
class LanguageManager;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QuotaEditorSheet;
class QuotaTableModel;
class RadaVuvod;
class SectionHeaderBar;

class QuotasView : public QWidget {
    Q_OBJECT
public:
    QuotasView(RadaVuvod* store, AuthSession* auth, LanguageManager* lang, QWidget* parent = nullptr);

    // Volume names sorted by code point; duplicates stay.
    QStringList volumeNames() const;
    QString preferredVolumeName() const;
    std::optional<QuotaEntry> selectedEntry() const;

    QString selectedVolumeName() const { return m_selectedVolumeName; }
    void setSelectedVolumeName(const QString& name);
    QList<QuotaEntry> entries() const;
    // The volume the shown rows were listed from; clear and edit act on it.
    QString listedVolumeName() const { return m_listedVolumeName; }
    bool isLoading() const { return m_loadingCount > 0; }
    std::optional<UiText> statusMessage() const { return m_statusMessage; }
    QTableView* table() const { return m_table; }
    QuotaEditorSheet* sheet() const; // the open editor sheet, if any

    QCoro::Task<> reload();
    QCoro::Task<> clear(QuotaEntry entry);
    void openEditor(const QSet<QUuid>& ids);
    // The row menu for the identifiers the click gives.
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> save(QString volume, QuotaEntityKind kind, QString name, QString soft, QString hard, QString grace);
    // Lists `volume` again after a change; the rows are kept only while that volume is still the chosen one and
    // the change `operation` is still the latest.
    QCoro::Task<std::optional<UiText>> relist(QString volume, bool clearSelection, int operation);
    void setEntries(const QList<QuotaEntry>& entries, const QString& volume);
    void setLoading(bool loading);
    void setStatus(const UiText& text);
    void openCreateSheet();
    void openEditSheet(const QuotaEntry& entry);
    void presentSheet();
    void closeSheet();
    void rebuildPicker();
    void updateContent();
    void retranslate();
    QSet<QUuid> idsForClick(const QModelIndex& index) const;

    RadaVuvod* m_store;
    QPointer<AuthSession> m_auth;
    LanguageManager* m_lang;

    QString m_selectedVolumeName;
    QString m_listedVolumeName;
    // Operations under way; several may overlap (a listing while a change runs).
    int m_loadingCount = 0;
    // Numbers each listing, set and clear as it starts; only the latest one writes the status line, and a listing
    // that a newer operation outdated writes nothing.
    int m_latestOperation = 0;
    bool m_saving = false;
    std::optional<UiText> m_statusMessage;
    std::optional<QuotaEntry> m_editingEntry;
    QPointer<QuotaEditorSheet> m_sheet;

    SectionHeaderBar* m_header = nullptr;
    QLabel* m_volumeLabel = nullptr;
    QComboBox* m_picker = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_set = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_clear = nullptr;
    BusySpinner* m_spinner = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_pane = nullptr;
    QLabel* m_paneTitle = nullptr;
    QLabel* m_paneDetail = nullptr;
    QTableView* m_table = nullptr;
    QuotaTableModel* m_model = nullptr;
    QLabel* m_status = nullptr;
    bool m_rebuildingPicker = false;
};
