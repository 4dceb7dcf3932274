/*
 * Drives a running BrimhallApp through its screens, sheets, menus and windows, and hands each stop
 * to a visitor callback. walk() is the entry point: it signs in first, since later steps need the
 * main ContentView, then runs the other walks in a fixed order. Most steps act on the store or
 * click a button, wait for the data to settle, then call visit(). What could not be reached
 * collects in m_missed, while audit findings go to m_keyboardProblems and m_sheetProblems under
 * the stop's name. All waiting goes through waitFor(), which keeps the event loop turning, so the
 * app goes on working while the walker waits.
 */
#include "ScreenWalker.h"

#include "FocusAudit.h"
#include "SheetAudit.h"

#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "Services/DNSService.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "TestSupport.h"
#include "Views/Components/BusySpinner.h"
#include "Views/Help/HelpWindow.h"
#include "Views/Login/LoginView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/MainToolbar.h"
#include "Views/Main/MainWindow.h"
#include "Views/Main/SidebarView.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/Wizards/CreateVolumeWizard.h"
#include "Views/Wizards/CreateVolumeWizardAffinityDropTarget.h"
#include "Views/Wizards/CreateVolumeWizardAvailableLUNRow.h"
#include "WidgetLookup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>

namespace {

// Both limits are in milliseconds. They are upper bounds, as waitFor() returns as soon as its
// condition holds.
constexpr int kSignInTimeout = 20000;
constexpr int kRefreshTimeout = 90000;

// Pairs a sidebar asset with the word used in stop names and in the missed list.
struct Section {
    SANAsset asset;
    const char* name;
};

// The order here is the order of the walk. The names need not match the enumerators: openDirectory
// gives "section-users" and fileManagement gives "section-files".
const Section kSections[] = {
    {SANAsset::overview, "overview"},
    {SANAsset::logs, "logs"},
    {SANAsset::volumes, "volumes"},
    {SANAsset::quotas, "quotas"},
    {SANAsset::luns, "luns"},
    {SANAsset::computers, "computers"},
    {SANAsset::openDirectory, "users"},
    {SANAsset::fileManagement, "files"},
    {SANAsset::dns, "dns"},
};

// Callers take this list before they open a sheet, so that newDialog() can tell the new dialog
// from those already on screen.
QList<QWidget*> visibleDialogs() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w))
            out.append(w);
    return out;
}

// The first item view of the screen that shows rows, largest first (the screen's main table or tree).
QAbstractItemView* mainItemView(QWidget* screen) {
    // The comparison below is strict, so of two views with equal area the first one found wins,
    // and a view with no area is never chosen. The result is null when no visible view has rows.
    QAbstractItemView* best = nullptr;
    int bestArea = 0;
    for (QAbstractItemView* view : screen->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0)
            continue;
        // The list inside a combo box popup is an item view too. Its class is private to Qt, so it
        // is matched by name.
        if (view->inherits("QComboBoxListView"))
            continue;
        const int area = view->width() * view->height();
        if (area > bestArea) {
            best = view;
            bestArea = area;
        }
    }
    return best;
}

// Takes the first visible match rather than the first match, so a hidden widget with the same
// object name does not stand in for the one on screen. Null when none is visible.
template <typename T> T* visibleChild(QWidget* root, const QString& name) {
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// A windowSize that is not valid, such as a default QSize, leaves the main window at its own size;
// signIn() applies a valid one after the sign-in.
ScreenWalker::ScreenWalker(BrimhallApp& app, QString adminPassword, QString directoryPassword, Visitor visitor,
                           QSize windowSize)
    : m_app(app), m_adminPassword(std::move(adminPassword)), m_directoryPassword(std::move(directoryPassword)),
      m_visitor(std::move(visitor)), m_windowSize(windowSize) {}

// Polls done() while it runs the event loop by hand. The condition is tested before the deadline,
// so one that already holds returns true without handling any event. False means that the time ran
// out.
bool ScreenWalker::waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // processEvents() called from a hand-made loop does not carry out deleteLater(). Without
        // this line, closed dialogs would stay alive and the QPointer guards would not turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A short sleep keeps the loop from using a full processor core while nothing happens.
        QThread::msleep(5);
    }
    return true;
}

// The condition never holds, so the full time passes, with events handled throughout. A plain
// sleep would freeze the layouts and timers it is meant to let finish.
void ScreenWalker::pause(int ms) {
    waitFor([] { return false; }, ms);
}

// The one place where the visitor is called. The popup is null except for menus; when given, the
// link check looks at it instead of the window.
void ScreenWalker::visit(const QString& name, QWidget* window, QWidget* popup) {
    // Layouts and deferred work settle before anything is looked at.
    pause(150);
    for (const QString& line : FocusAudit::linkProblems(popup ? popup : window))
        m_keyboardProblems << name + QStringLiteral(": ") + line;
    m_visitor(Stop{name, window, popup});
}

// Waits until the store is idle and no spinner is visible under root. Both are needed, since a
// view can show a spinner for work that the store does not count as its own. A timeout is not
// reported: the walk goes on with what is on screen.
void ScreenWalker::settleData(QWidget* root) {
    RadaVuvod* store = m_app.store();
    waitFor(
        [&] {
            if (store->isBusy())
                return false;
            for (BusySpinner* s : root->findChildren<BusySpinner*>())
                if (s->isVisible())
                    return false;
            return true;
        },
        kRefreshTimeout);
    // Leaves time for the views to take up the data after the last spinner has gone.
    pause(250);
}

// Returns the names of the stops that were not reached; an empty list means that none was recorded
// as missed. The lists are cleared first, so a second walk does not carry over the results of the
// one before.
QStringList ScreenWalker::walk() {
    m_missed.clear();
    m_sheetProblems.clear();
    m_keyboardProblems.clear();
    MainWindow* window = m_app.mainWindow();
    waitFor([window] { return window->isVisible(); }, 5000);
    pause(500);
    // Without a signed-in session there is no ContentView to walk, so the result then holds just
    // the sign-in failure.
    if (!signIn())
        return m_missed;
    walkSections();
    walkMainSheets();
    walkCreateVolumeWizard();
    walkConfigureSANWizard();
    walkDirectorySheets();
    walkQuotaRows();
    walkRunningDNS();
    walkWindows();
    return m_missed;
}

// Makes two attempts: one with a wrong password, to show the error state, then the real one. True
// means that the main view is up, sized and loaded.
bool ScreenWalker::signIn() {
    MainWindow* window = m_app.mainWindow();
    visit(QStringLiteral("signin"), window);
    LoginView* login = qobject_cast<LoginView*>(window->centralWidget());
    auto* submit = login ? login->findChild<QAbstractButton*>(QStringLiteral("loginSubmit")) : nullptr;
    if (!submit) {
        m_missed << QStringLiteral("signin");
        return false;
    }
    login->findChild<QLineEdit*>("loginPassword")->setText(QStringLiteral("wrong"));
    submit->click();
    // Waits for the form to be idle as well as for the error, because the second attempt uses the
    // same button and must not start while the first is still running.
    waitFor([&] { return m_app.auth()->lastError().has_value() && !login->isBusy(); }, kSignInTimeout);
    visit(QStringLiteral("signin-error"), window);

    login->findChild<QLineEdit*>("loginPassword")->setText(m_adminPassword);
    submit->click();
    // Authentication alone is not enough: the window must also have replaced the login view with a
    // ContentView, which the later walks cast the central widget to.
    if (!waitFor([&] { return m_app.auth()->isAuthenticated(); }, kSignInTimeout) ||
        !qobject_cast<ContentView*>(window->centralWidget())) {
        m_missed << QStringLiteral("main");
        return false;
    }
    pause(300);
    if (m_windowSize.isValid())
        window->resize(m_windowSize);
    // The first load starts after the sign-in, and the walks select first rows, so the data has to
    // be there before they begin.
    settleData(window);
    return true;
}

void ScreenWalker::walkSections() {
    for (int i = 0; i < int(std::size(kSections)); ++i)
        walkSection(i);
}

// Yields up to four stops for one section. For logs they are "section-logs",
// "section-logs-selected", "menu-logs" and "section-logs-detail". A section without rows ends
// after the first.
void ScreenWalker::walkSection(int index) {
    const Section& section = kSections[index];
    MainWindow* window = m_app.mainWindow();
    m_app.store()->input().setSelectedAsset(section.asset);
    pause(100);
    ContentView* content = qobject_cast<ContentView*>(window->centralWidget());
    if (!content || !ViewTest::sectionScreen(content)) {
        m_missed << QString::fromLatin1(section.name);
        return;
    }
    settleData(window);
    const QString name = QStringLiteral("section-") + QLatin1String(section.name);
    visit(name, window);
    // Runs before a row is selected, so the keyboard audit sees the section as it first appears.
    auditMainWindowKeyboard(name);

    QAbstractItemView* view = mainItemView(ViewTest::sectionScreen(content));
    if (!view)
        return;
    const QModelIndex first = view->model()->index(0, 0);
    // The current index and the selection are separate in Qt. walkContextMenu() reads the current
    // index to place the menu, while the selection marks the whole row.
    view->setCurrentIndex(first);
    view->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    settleData(window);
    visit(name + QStringLiteral("-selected"), window);
    walkContextMenu(QStringLiteral("menu-") + QLatin1String(section.name), view);

    // A table that shows the selected row's parts (a folder's ACL entries) opens its editor when a row is chosen.
    bool detail = false;
    // Looks for further tables that have rows but no selection, now that the main view's first row
    // is selected. Each gets its first row selected, and one shared stop follows for all of them.
    for (QAbstractItemView* other : ViewTest::sectionScreen(content)->findChildren<QAbstractItemView*>()) {
        if (other == view || !other->isVisible() || !other->model() || other->model()->rowCount() == 0 ||
            other->inherits("QComboBoxListView") || other->selectionModel()->hasSelection())
            continue;
        const QModelIndex row = other->model()->index(0, 0);
        other->setCurrentIndex(row);
        other->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        detail = true;
    }
    if (detail) {
        settleData(window);
        visit(name + QStringLiteral("-detail"), window);
    }
}

// Checks a full round of Tab through the main window: focus marks, controls left out, reading
// order, and whether Shift+Tab takes the same way back. Findings gather in a local list and get
// the stop's name at the end.
void ScreenWalker::auditMainWindowKeyboard(const QString& name) {
    MainWindow* window = m_app.mainWindow();
    ContentView* content = qobject_cast<ContentView*>(window->centralWidget());
    QWidget* row = content->sidebar()->row(m_app.store()->selectedAsset());
    if (!row)
        return;
    window->activateWindow();
    // The round starts from the sidebar row of the selected section, so it has a known starting
    // point. The focus reason is Tab, as it would be for a keyboard user.
    row->setFocus(Qt::TabFocusReason);
    pause(50);
    QStringList problems;
    QSet<QWidget*> looked;
    const QList<QWidget*> forward = FocusAudit::tabRound(window, false, problems, [&](QWidget* stop) {
        // The callback can see a stop more than once; the set keeps its focus mark from being
        // reported twice.
        if (looked.contains(stop))
            return;
        looked << stop;
        problems << FocusAudit::indicatorProblems(window, stop);
    });
    // An empty round gives nothing to compare. Without this test, every control would be listed as
    // never reached.
    if (!forward.isEmpty()) {
        for (QWidget* control : FocusAudit::tabStops(content))
            if (!forward.contains(control))
                problems << QStringLiteral("Tab never reaches ") + FocusAudit::nameOf(control);
        // Reading order: toolbar, sidebar, the section's screen, the inspector.
        const QList<QWidget*> parts = {
            static_cast<QWidget*>(content->findChild<MainToolbar*>(QStringLiteral("mainToolbar"))),
            static_cast<QWidget*>(content->sidebar()), ViewTest::sectionScreen(content),
            ViewTest::inspectorColumn(content)};
        // Gives the index of the part that holds the widget, from 0 for the toolbar to 3 for the
        // inspector. Parts that are null are passed over. A widget in none of them gets 4, and so
        // ranks after the inspector.
        const auto partOf = [&](QWidget* w) {
            qsizetype i = 0;
            while (i < parts.size() && !(parts.at(i) && (parts.at(i) == w || parts.at(i)->isAncestorOf(w))))
                ++i;
            return i;
        };
        // The round begins in the sidebar, so it is turned to start at the first toolbar stop.
        // Parts 1, 1, 2, 3, 0, 0 give begin = 4 and are read as 0, 0, 1, 1, 2, 3, which never
        // falls. With no toolbar stop, begin equals the size and the modulo below brings it back
        // to 0.
        qsizetype begin = 0;
        while (begin < forward.size() && partOf(forward.at(begin)) != 0)
            ++begin;
        qsizetype last = 0;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            QWidget* stop = forward.at((begin + i) % forward.size());
            const qsizetype part = partOf(stop);
            if (part < last) {
                problems << QStringLiteral("Tab goes back up the reading order to ") + FocusAudit::nameOf(stop);
                // One step back is enough to report; the stops after it would mostly repeat the
                // same finding.
                break;
            }
            last = part;
        }
        const QList<QWidget*> backward = FocusAudit::tabRound(window, true, problems);
        if (!backward.isEmpty()) {
            // A round ends on the stop it started from. From A, forward gives B, C, D, A and
            // backward gives D, C, B, A. Reversing the latter without its last entry gives B, C,
            // D, and adding A at the end makes it match the forward round.
            QList<QWidget*> reversed(backward.rbegin() + 1, backward.rend());
            reversed << backward.last();
            if (reversed != forward)
                problems << QStringLiteral("Shift+Tab does not retrace Tab");
        }
    }
    for (const QString& line : std::as_const(problems))
        m_keyboardProblems << name + QStringLiteral(": ") + line;
}

// Opens the view's context menu at the centre of the current row, or near the corner when there is
// none. Views whose policy rules out a menu are skipped. A menu that does not appear is not
// recorded as missed.
void ScreenWalker::walkContextMenu(const QString& name, QAbstractItemView* view) {
    if (view->contextMenuPolicy() == Qt::NoContextMenu || view->contextMenuPolicy() == Qt::PreventContextMenu)
        return;
    const QModelIndex current = view->currentIndex();
    const QPoint at = current.isValid() ? view->visualRect(current).center() : QPoint(10, 10);
    bool captured = false;
    // Menus opened with exec() block the call below; the timer looks at the menu from inside its loop.
    QTimer::singleShot(400, view, [&] {
        // Closing the menu is what lets a blocking exec() return; without it the sendEvent() below
        // would not come back.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            visit(name, m_app.mainWindow(), menu);
            menu->close();
        }
        // Set even when no menu is open, so the wait below ends early. The lambda holds references
        // to locals, so this function has to stay until the timer has run.
        captured = true;
    });
    // Sent to the viewport because visualRect() gives viewport coordinates, and that is where a
    // real right click on a row arrives.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    waitFor([&] { return captured; }, 3000);
    pause(100);
}

// Waits for a visible dialog that is not in the earlier list. Null when none shows up within ms.
QWidget* ScreenWalker::newDialog(const QList<QWidget*>& before, int ms) const {
    QWidget* found = nullptr;
    waitFor(
        [&] {
            for (QWidget* w : visibleDialogs())
                if (!before.contains(w)) {
                    found = w;
                    return true;
                }
            return false;
        },
        ms);
    return found;
}

// Accepts null, so callers can pass a dialog that never opened or a guard whose dialog is already
// gone.
void ScreenWalker::closeDialog(QWidget* dialog) {
    if (!dialog)
        return;
    // Rejecting can destroy the dialog while the wait below handles events, so visibility is read
    // through a guarded pointer. Destroyed and hidden both count as closed.
    QPointer<QWidget> guard(dialog);
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
    else
        dialog->close();
    waitFor([&] { return !guard || !guard->isVisible(); }, 3000);
    pause(100);
}

// Joins the findings of three audits: focus, tab order and contrast. The sheet must be open and
// settled when this is called.
void ScreenWalker::auditSheet(const QString& name, QWidget* dialog) {
    for (const QString& line :
         SheetAudit::focusProblems(dialog) + SheetAudit::tabProblems(dialog) + SheetAudit::contrastProblems(dialog))
        m_sheetProblems << name + QStringLiteral(": ") + line;
}

// Sends Escape to the widget with the focus, as the keyboard would, and records a problem when the
// outcome differs from closes.
void ScreenWalker::pressEscape(const QString& name, QWidget* dialog, bool closes) {
    QPointer<QWidget> guard(dialog);
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // The press may already have hidden or destroyed the dialog, so the release goes out only
    // while it is still visible, and to whatever has the focus by then.
    if (guard && guard->isVisible())
        QCoreApplication::sendEvent(guard->focusWidget() ? guard->focusWidget() : guard.data(), &release);
    waitFor([&] { return (!guard || !guard->isVisible()) == closes; }, 2000);
    const bool closed = !guard || !guard->isVisible();
    if (closed != closes)
        m_sheetProblems << name + (closes ? QStringLiteral(": Escape does not close the sheet")
                                          : QStringLiteral(": Escape closes a sheet whose Escape does nothing"));
    pause(100);
}

// These sheets are opened through the store rather than through buttons. The overview is selected
// first so that they all appear over the same screen.
void ScreenWalker::walkMainSheets() {
    RadaVuvod* store = m_app.store();
    m_app.store()->input().setSelectedAsset(SANAsset::overview);
    settleData(m_app.mainWindow());
    const QList<std::pair<QString, std::function<void()>>> sheets = {
        {QStringLiteral("labelLUN"), [store] { store->volumeActions()->openLabelLUNSheet({}); }},
        {QStringLiteral("setHostName"), [store] { store->sheets()->present(Sheet::setHostName); }},
        {QStringLiteral("backupSAN"), [store] { store->sheets()->present(Sheet::backupSAN); }},
        {QStringLiteral("backupOD"), [store] { store->sheets()->present(Sheet::backupOD); }},
        {QStringLiteral("exportClientProfile"), [store] { store->sheets()->present(Sheet::exportClientProfile); }},
        {QStringLiteral("dirAdminAuth"), [store] { store->sheets()->present(Sheet::dirAdminAuth); }},
    };
    for (const auto& [name, open] : sheets)
        walkSectionSheet(QStringLiteral("sheet-") + name, open);
}

// The full round for one sheet: open, settle, visit, audit, Escape, close. An opener that brings
// up no dialog puts the name in the missed list.
void ScreenWalker::walkSectionSheet(const QString& name, const std::function<void()>& open) {
    // Has to be taken before open(), or the new sheet would count as one that was already there.
    const QList<QWidget*> before = visibleDialogs();
    open();
    QWidget* dialog = newDialog(before);
    if (!dialog) {
        m_missed << name;
        return;
    }
    settleData(dialog);
    visit(name, dialog);
    auditSheet(name, dialog);
    QPointer<QWidget> guard(dialog);
    pressEscape(name, dialog, true);
    // Closes the sheet when Escape did not, so that it does not stay over the stops that follow.
    // The guard passes null if Escape destroyed it.
    closeDialog(guard);
}

// Prepares the LUNs for walkCreateVolumeWizard(). It makes no stop and records nothing as missed
// when it cannot finish.
void ScreenWalker::labelFreeLUNs() {
    // The demo SAN has fewer labelled free LUNs than a volume has pools: label the rest as a user would first.
    const QList<QWidget*> before = visibleDialogs();
    m_app.store()->volumeActions()->openLabelLUNSheet({});
    QWidget* dialog = newDialog(before);
    if (!dialog)
        return;
    settleData(dialog);
    if (auto* fill = visibleChild<QAbstractButton>(dialog, QStringLiteral("labelSheetFill")))
        fill->click();
    auto* submit = visibleChild<QAbstractButton>(dialog, QStringLiteral("labelSheetSubmit"));
    // A disabled submit button means that there is nothing to label; the sheet is dismissed and
    // the LUNs stay as they are.
    if (!submit || !submit->isEnabled()) {
        closeDialog(dialog);
        return;
    }
    QPointer<QWidget> guard(dialog);
    submit->click();
    waitFor([&] { return !guard || !guard->isVisible(); }, kRefreshTimeout);
    if (guard && guard->isVisible())
        closeDialog(dialog);
    // The wizard opened next reads the free LUNs, so the refreshed list has to arrive first.
    settleData(m_app.mainWindow());
}

// Walks the wizard a step at a time and leaves it with Escape, so the volume is not created by a
// click past the last step.
void ScreenWalker::walkCreateVolumeWizard() {
    labelFreeLUNs();
    const QList<QWidget*> before = visibleDialogs();
    m_app.store()->sheets()->present(Sheet::createVolume);
    QWidget* dialog = newDialog(before);
    auto* wizard = dialog ? dialog->findChild<CreateVolumeWizard*>() : nullptr;
    if (!wizard) {
        m_missed << QStringLiteral("sheet-createVolume");
        closeDialog(dialog);
        return;
    }
    settleData(dialog);
    visit(QStringLiteral("sheet-createVolume-1"), dialog);
    auditSheet(QStringLiteral("sheet-createVolume-1"), dialog);
    // A name the demo SAN has no volume of: an existing name holds the wizard on its first step.
    if (auto* name = wizard->findChild<QLineEdit*>(QStringLiteral("wizardVolumeName"))) {
        // Typed over the selection, as an edit by the user (a text merely set is not).
        name->selectAll();
        name->insert(QStringLiteral("Projects"));
    }
    auto* next = wizard->findChild<QPushButton*>(QStringLiteral("wizardContinue"));
    // step is the number of the step about to be reached, so the page on screen is step - 1 until
    // the click.
    for (int step = 2; step <= CreateVolumeDraft::stepCount; ++step) {
        if (wizard->draft().step() == CreateVolumeDraft::Step::affinities) {
            // One LUN for each pool, the rest to the last (data) pool, dropped as a drag from the list drops them.
            const QList<CreateVolumeDraft::AffinityTag> tags = CreateVolumeDraft::affinityTags();
            const QList<XsanLUN> luns = wizard->draft().availableLUNs();
            for (int i = 0; i < luns.size() && !tags.isEmpty(); ++i) {
                // With three tags and five LUNs, LUNs 0 and 1 go to tags 0 and 1, and LUNs 2, 3
                // and 4 all go to tag 2, because qMin holds the index at the last tag.
                const QString tag = tags.at(qMin(i, int(tags.size()) - 1)).title;
                if (auto* pool = wizard->findChild<AffinityDropTarget*>(QStringLiteral("affinityDropTarget.") + tag))
                    pool->dropStrings({AvailableLUNRow::dragText(luns.at(i).id)});
            }
            pause(100);
            visit(QStringLiteral("sheet-createVolume-3-assigned"), dialog);
        }
        const auto was = wizard->draft().step();
        if (next)
            next->click();
        // Success is judged by the draft's step, not by the click. If step 4 is not reached, the
        // stop is "sheet-createVolume-3-blocked", the missed name is "sheet-createVolume-4", and
        // later steps are not tried. A missing button ends here as well.
        if (!waitFor([&] { return wizard->draft().step() != was; }, 2000)) {
            visit(QStringLiteral("sheet-createVolume-%1-blocked").arg(step - 1), dialog);
            m_missed << QStringLiteral("sheet-createVolume-%1").arg(step);
            break;
        }
        visit(QStringLiteral("sheet-createVolume-%1").arg(step), dialog);
    }
    QPointer<QWidget> guard(dialog);
    pressEscape(QStringLiteral("sheet-createVolume"), dialog, true);
    closeDialog(guard);
}

// Opens the sheet anew for each mode, because the mode is chosen on its first page.
void ScreenWalker::walkConfigureSANWizard() {
    for (const char* modeName : {"createNew", "joinBackup"}) {
        const QString mode = QString::fromLatin1(modeName);
        const QString base = QStringLiteral("sheet-configureSAN-") + mode + QLatin1Char('-');
        const QList<QWidget*> before = visibleDialogs();
        m_app.store()->sheets()->present(Sheet::configureSAN);
        QWidget* dialog = newDialog(before);
        if (!dialog) {
            m_missed << base;
            continue;
        }
        settleData(dialog);
        if (auto* card = visibleChild<QAbstractButton>(dialog, QStringLiteral("modeCard.") + mode))
            card->click();
        visit(base + QStringLiteral("1"), dialog);
        auditSheet(base + QStringLiteral("1"), dialog);
        // Clicks at most three times, to go from page 1 to page 4. The primary button is not
        // pressed again on the page reached last.
        for (int step = 2; step <= 4; ++step) {
            // Fields left empty get plausible values, so each step can be continued.
            for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
                if (!field->isVisible() || !field->text().isEmpty())
                    continue;
                // The object name is put in lower case so that the match ignores case. The mail
                // test comes first; a field whose echo mode hides its text counts as a password
                // whatever its name.
                const QString n = field->objectName().toLower();
                field->setText(n.contains(QLatin1String("mail")) ? QStringLiteral("admin@example.com")
                               : n.contains(QLatin1String("password")) || field->echoMode() != QLineEdit::Normal
                                   ? QStringLiteral("Secret-123")
                                   : QStringLiteral("demo"));
            }
            auto* primary = visibleChild<QAbstractButton>(dialog, QStringLiteral("wizardPrimary"));
            // A page that cannot be continued is shown once as blocked, and the next one is
            // recorded as missed. The sheet is still closed after the loop.
            if (!primary || !primary->isEnabled()) {
                visit(base + QString::number(step - 1) + QStringLiteral("-blocked"), dialog);
                m_missed << base + QString::number(step);
                break;
            }
            primary->click();
            settleData(dialog);
            visit(base + QString::number(step), dialog);
            if (step == 2)
                auditSheet(base + QStringLiteral("2"), dialog);
        }
        QPointer<QWidget> guard(dialog);
        pressEscape(base, dialog, true);
        closeDialog(guard);
    }
}

// Signs in as directory administrator first; without that, only "users-signedin" is recorded and
// the sheets below are skipped.
void ScreenWalker::walkDirectorySheets() {
    RadaVuvod* store = m_app.store();
    MainWindow* window = m_app.mainWindow();
    store->input().setSelectedAsset(SANAsset::openDirectory);
    settleData(window);
    // Signs in as the directory administrator through its sheet.
    const QList<QWidget*> before = visibleDialogs();
    store->sheets()->present(Sheet::dirAdminAuth);
    if (QWidget* dialog = newDialog(before)) {
        QList<QLineEdit*> fields;
        for (QLineEdit* f : dialog->findChildren<QLineEdit*>())
            if (f->isVisible())
                fields.append(f);
        // The fields are taken by position among the visible ones: the name first, then the
        // password. A change to the sheet's field order would break this.
        if (fields.size() >= 2) {
            fields.at(0)->setText(QStringLiteral("diradmin"));
            fields.at(1)->setText(m_directoryPassword);
        }
        if (auto* confirm = visibleChild<QAbstractButton>(dialog, QStringLiteral("sheetConfirm")))
            confirm->click();
        // Waits on the store's state rather than on the sheet closing, as that state decides
        // whether the rest can go on.
        waitFor([&] { return store->dirAdminAuthenticated(); }, kSignInTimeout);
        if (dialog->isVisible())
            closeDialog(dialog);
    }
    if (!store->dirAdminAuthenticated()) {
        m_missed << QStringLiteral("users-signedin");
        return;
    }
    settleData(window);
    visit(QStringLiteral("section-users-signedin"), window);

    walkSectionSheet(QStringLiteral("sheet-createUser"), [store] { store->sheets()->present(Sheet::createUser); });
    walkSectionSheet(QStringLiteral("sheet-createGroup"), [store] { store->sheets()->present(Sheet::createGroup); });
    // constFirst() needs a list that is not empty. With no users or no groups, the sheet is
    // skipped and not counted as missed.
    if (!store->directoryUsers().isEmpty())
        walkSectionSheet(QStringLiteral("sheet-editUser"), [store] {
            store->sheets()->present(Sheet::editUser, {store->directoryUsers().constFirst().id});
        });
    if (!store->directoryGroups().isEmpty())
        walkSectionSheet(QStringLiteral("sheet-groupMembers"), [store] {
            store->sheets()->present(Sheet::editGroupMembers, {store->directoryGroups().constFirst().id});
        });

    // The sheets the section screens open themselves.
    const auto click = [this](SANAsset asset, const QString& button) {
        // Builds an opener for walkSectionSheet(). Asset and button name are captured by value
        // because the opener runs after this call has returned. If the button is not visible
        // nothing opens, and walkSectionSheet() records the sheet as missed.
        return [this, asset, button] {
            m_app.store()->input().setSelectedAsset(asset);
            settleData(m_app.mainWindow());
            ContentView* content = qobject_cast<ContentView*>(m_app.mainWindow()->centralWidget());
            // Selects the first row before the click, so a button that acts on the selection has
            // something to work on.
            if (QAbstractItemView* view = content ? mainItemView(ViewTest::sectionScreen(content)) : nullptr) {
                const QModelIndex first = view->model()->index(0, 0);
                view->setCurrentIndex(first);
                view->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                settleData(m_app.mainWindow());
            }
            if (auto* b = content ? visibleChild<QAbstractButton>(content, button) : nullptr)
                b->click();
        };
    };
    walkSectionSheet(QStringLiteral("sheet-quota"), click(SANAsset::quotas, QStringLiteral("quotasSet")));
    walkSectionSheet(QStringLiteral("sheet-dnsRecord"), click(SANAsset::dns, QStringLiteral("dnsAddRecord")));
    walkSectionSheet(QStringLiteral("sheet-aclEntry"),
                     click(SANAsset::fileManagement, QStringLiteral("files.addEntry")));
}

void ScreenWalker::walkQuotaRows() {
    // A quota set through the editor, as a user would, so the table shows a row.
    RadaVuvod* store = m_app.store();
    MainWindow* window = m_app.mainWindow();
    store->input().setSelectedAsset(SANAsset::quotas);
    settleData(window);
    ContentView* content = qobject_cast<ContentView*>(window->centralWidget());
    // The demo SAN's mounted volume; quotas of a volume that is not mounted cannot be read.
    if (auto* picker = content ? visibleChild<QComboBox>(content, QStringLiteral("quotasVolumePicker")) : nullptr;
        picker && picker->findText(QStringLiteral("Media")) >= 0) {
        picker->setCurrentIndex(picker->findText(QStringLiteral("Media")));
        settleData(window);
    }
    auto* set = content ? visibleChild<QAbstractButton>(content, QStringLiteral("quotasSet")) : nullptr;
    const QList<QWidget*> before = visibleDialogs();
    if (set)
        set->click();
    QWidget* dialog = set ? newDialog(before) : nullptr;
    auto* name = dialog ? visibleChild<QLineEdit>(dialog, QStringLiteral("quotaSheetName")) : nullptr;
    auto* save = dialog ? visibleChild<QAbstractButton>(dialog, QStringLiteral("quotaSheetSave")) : nullptr;
    // Covers a missing button, dialog or field in one test, since each null leads to the next.
    // closeDialog() accepts the null.
    if (!name || !save) {
        closeDialog(dialog);
        m_missed << QStringLiteral("section-quotas-rows");
        return;
    }
    name->setText(store->directoryUsers().isEmpty() ? QStringLiteral("demo")
                                                    : store->directoryUsers().constFirst().shortName);
    QPointer<QWidget> guard(dialog);
    save->click();
    // Waits for the save to close the sheet. One that stays open is dismissed, and the row test
    // below then decides the outcome.
    waitFor([&] { return !guard || !guard->isVisible(); }, kRefreshTimeout);
    if (guard && guard->isVisible())
        closeDialog(dialog);
    // content cannot be null here: name was found in a dialog that opens only when the button
    // inside content was found.
    auto* table = content->findChild<QAbstractItemView*>(QStringLiteral("quotasTable"));
    if (!table || !waitFor([&] { return table->isVisible() && table->model()->rowCount() > 0; }, kRefreshTimeout)) {
        m_missed << QStringLiteral("section-quotas-rows");
        return;
    }
    settleData(window);
    visit(QStringLiteral("section-quotas-rows"), window);
}

// Yields one stop with the DNS service running. The service must be present and its start button
// visible.
void ScreenWalker::walkRunningDNS() {
    // Started from its own button, looked at, and stopped again.
    DNSService* dns = m_app.dns();
    MainWindow* window = m_app.mainWindow();
    m_app.store()->input().setSelectedAsset(SANAsset::dns);
    settleData(window);
    ContentView* content = qobject_cast<ContentView*>(window->centralWidget());
    auto* start = content ? visibleChild<QAbstractButton>(content, QStringLiteral("dnsStart")) : nullptr;
    if (!dns || !start) {
        m_missed << QStringLiteral("section-dns-running");
        return;
    }
    // On a port of its own: another walk, or a test beside it, may serve DNS on this machine at the same time.
    dns::DNSServiceConfig config = dns->config();
    config.listenAddress = "127.0.0.1";
    config.listenPort = dnstest::freeUdpPort();
    dns->setConfig(config);
    settleData(window);
    start->click();
    // Running and no longer busy, so the stop shows the finished start rather than a passing
    // state.
    if (!waitFor([&] { return dns->isRunning() && !dns->isBusy(); }, kRefreshTimeout)) {
        m_missed << QStringLiteral("section-dns-running");
        return;
    }
    settleData(window);
    visit(QStringLiteral("section-dns-running"), window);
    if (auto* stop = visibleChild<QAbstractButton>(content, QStringLiteral("dnsStop")))
        stop->click();
    // Waits for the shutdown to finish, so the walk does not move on while the service is still
    // stopping.
    waitFor([&] { return !dns->isRunning() && !dns->isBusy(); }, kRefreshTimeout);
}

// These are top-level windows of their own, not sheets, so they are visited without the sheet
// audit or the Escape test.
void ScreenWalker::walkWindows() {
    m_app.openHelpWindow();
    pause(300);
    if (HelpWindow* help = m_app.helpWindow())
        visit(QStringLiteral("help"), help);
    m_app.openSettingsWindow();
    pause(300);
    if (SettingsWindow* settings = m_app.settingsWindow())
        visit(QStringLiteral("settings"), settings);
}

// Collects texts that come from the loaded data: user and group names, volume names and DNS record
// notes. The set keeps a text once even when several records share it. The DNS part is skipped
// when the app has no service.
QSet<QString> ScreenWalker::dataOf(const BrimhallApp& app) {
    QSet<QString> out;
    const RadaVuvod& store = *app.store();
    for (const DirectoryUser& user : store.directoryUsers())
        out << user.shortName << user.fullName;
    for (const DirectoryGroup& group : store.directoryGroups())
        out << group.shortName << group.fullName;
    for (const XsanVolume& volume : store.volumes())
        out << volume.name;
    if (const DNSService* dns = app.dns())
        for (const dns::DNSRecord& record : dns->config().records)
            out << QString::fromStdString(record.note);
    return out;
}
