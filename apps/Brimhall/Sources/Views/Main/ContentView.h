// The main view after sign-in: the sidebar of the nine sections, the selected section's screen with the inspector
// column beside it, the toolbar, and the sheets the store raises. It binds the store to the session and
// starts the first refresh when it comes up.
#pragma once

#include "Models/NavigationModel.h"
#include "Store/RadaVuvodSheets.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class ActionOutcomeBar;
class AuthSession;
class LanguageManager;
class MainToolbar;
class QDialog;
class QHBoxLayout;
class QSplitter;
class RadaVuvod;
class SheetTable;
class SidebarView;

class ContentView : public QMainWindow {
    Q_OBJECT
public:
    // `actions` are handed on to the DNS and Quotas screens.
    ContentView(RadaVuvod* store, AuthSession* auth, LanguageManager* lang, QWidget* parent = nullptr);
    ~ContentView() override;

    static QSize contentMinimumSize() { return {1180, 760}; }

    SidebarView* sidebar() const { return m_sidebar; }

    // The window title: the selected section's title.
    QString title() const;

signals:
    void titleChanged(const QString& title);

protected:
    // Tab and Shift+Tab go round the window in reading order: toolbar, sidebar, section screen, inspector, however
    // late each part built its controls.
    bool focusNextPrevChild(bool next) override;
    // The keyboard to the first control of the screen shown, else of the sidebar.
    void focusScreen();

private:
    QWidget* nearestStop(QWidget* from, const QList<QWidget*>& stops, bool next) const;
    QCoro::Task<> startUp();
    void showSection();
    void updateInspectorColumn();
    QWidget* makeAssetDetail(SANAsset asset);
    QWidget* makeInspectorPane();
    void buildSheetSpecs();

    RadaVuvod* m_store;
    QPointer<AuthSession> m_auth;
    LanguageManager* m_lang;
    SidebarView* m_sidebar = nullptr;
    MainToolbar* m_toolbar = nullptr;
    QSplitter* m_split = nullptr;
    QWidget* m_detail = nullptr;
    QHBoxLayout* m_detailRow = nullptr;
    ActionOutcomeBar* m_outcome = nullptr;
    QWidget* m_screen = nullptr;
    QWidget* m_inspector = nullptr;
    SheetTable* m_sheets = nullptr;
};
