// The Quotas pane: the user, group and directory quotas of one volume and a status line of its own. Listing,
// setting and clearing are the work of the quota actions it is handed; the pane shows their state and forwards to
// them.
#pragma once

#include "Localization/UiText.h"

#include "Models/QuotaModel.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>

class DetailsMessage;
class BusySpinner;
class LanguageManager;
class QComboBox;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QuotaActions;
class QuotaEditorSheet;
class QuotaTableModel;
class RadaVuvod;
class SectionHeaderBar;
class SheetPresenter;

class QuotasView : public QWidget {
    Q_OBJECT
public:
    QuotasView(QuotaActions* actions, RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // Volume names sorted by code point; duplicates stay.
    QStringList volumeNames() const;
    QString preferredVolumeName() const;
    std::optional<QuotaEntry> selectedEntry() const;

    QString selectedVolumeName() const;
    void setSelectedVolumeName(const QString& name);
    QList<QuotaEntry> entries() const;
    // The volume the shown rows were listed from; clear and edit act on it.
    QString listedVolumeName() const;
    bool isLoading() const;
    std::optional<UiText> statusMessage() const;
    QuotaActions* actions() const { return m_actions; }
    QuotaEditorSheet* sheet() const; // the open editor sheet, if any

    QCoro::Task<> reload();
    QCoro::Task<> clear(QuotaEntry entry);
    void openEditor(const QSet<QUuid>& ids);
    // The row menu for the identifiers the click gives.
    QMenu* makeContextMenu(const QSet<QUuid>& ids, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildPane();
    QWidget* buildTable();
    QWidget* buildStatusLine();
    void connectControls();
    void openCreateSheet();
    void openEditSheet(const QuotaEntry& entry);
    // The editor of `m_editingEntry`, or of a new quota when there is none.
    QDialog* makeEditor();
    void closeSheet();
    void rebuildPicker();
    void updateContent();
    void retranslate();
    QSet<QUuid> idsForClick(const QModelIndex& index) const;

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    QuotaActions* m_actions;

    std::optional<QuotaEntry> m_editingEntry;
    SheetPresenter* m_editor = nullptr;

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
    DetailsMessage* m_status = nullptr;
    bool m_rebuildingPicker = false;
};
