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

class DetailsMessage;
class BusySpinner;
class LanguageManager;
class QComboBox;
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
    std::optional<QuotaEntry> selectedEntry() const;
    void openEditor(const QSet<QUuid>& ids);
    void openCreateSheet();
    void openEditSheet(const QuotaEntry& entry);
    // The editor of `m_editingEntry`, or of a new quota when there is none.
    QWidget* makeEditor();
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
    QPointer<QuotaEditorSheet> m_openEditor;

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
