// Walks the whole application on a laid-out demo SAN as a new user would look at it: the sign-in screen, every
// section after its data has loaded (and with a row selected), the context menus, every sheet and every wizard
// step, help and settings, the Quotas table with a quota set and the DNS screen with its service running. Each stop is
// handed to a visitor; the screenshot tool saves it, the walking test checks its texts.
#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class BrimhallApp;

class ScreenWalker {
public:
    struct Stop {
        QString name;             // e.g. "section-volumes", "sheet-createVolume-2", "menu-luns"
        QWidget* window;          // the window the stop shows
        QWidget* popup = nullptr; // an open context menu over the window, if any
    };
    using Visitor = std::function<void(const Stop&)>;

    // `adminPassword` and `directoryPassword` are the simulated host's. A valid `windowSize` frames the main window
    // to that size once signed in; otherwise it keeps the frame sign-in gives it.
    ScreenWalker(BrimhallApp& app, QString adminPassword, QString directoryPassword, Visitor visitor,
                 QSize windowSize = {});

    // The whole walk; returns the names of the stops that could not be reached.
    QStringList walk();
    // What the sheets showed a keyboard user and either appearance: focus on opening, Escape, contrast.
    QStringList sheetProblems() const { return m_sheetProblems; }
    // What Tab and Shift+Tab met going round the main window of each section: order, reach, tables, focus rings.
    QStringList keyboardProblems() const { return m_keyboardProblems; }

    // The values shown as they were given, in either language: people, groups and volumes as named, and the DNS
    // records' notes, which the administrator owns once written (seeded ones keep the language they were seeded
    // in).
    static QSet<QString> dataOf(const BrimhallApp& app);

    // Runs the event loop until `done` or `ms` have passed; true when done.
    static bool waitFor(const std::function<bool()>& done, int ms);
    static void pause(int ms);

private:
    void visit(const QString& name, QWidget* window, QWidget* popup = nullptr);
    bool signIn();
    void walkSections();
    void walkSection(int index);
    // Goes round the main window with Tab and back with Shift+Tab from the selected section's row.
    void auditMainWindowKeyboard(const QString& name);
    void walkContextMenu(const QString& name, class QAbstractItemView* view);
    void walkMainSheets();
    void labelFreeLUNs();
    void walkCreateVolumeWizard();
    void walkConfigureSANWizard();
    void walkDirectorySheets();
    void walkQuotaRows();
    void walkRunningDNS();
    void walkSectionSheet(const QString& name, const std::function<void()>& open);
    void walkWindows();
    // Waits until the store is idle and no busy indicator turns in `root`.
    void settleData(QWidget* root);
    QWidget* newDialog(const QList<QWidget*>& before, int ms = 3000) const;
    void closeDialog(QWidget* dialog);
    // Focus and contrast of an open sheet.
    void auditSheet(const QString& name, QWidget* dialog);
    // Presses Escape in the sheet; it must close it exactly when `closes`.
    void pressEscape(const QString& name, QWidget* dialog, bool closes);

    BrimhallApp& m_app;
    QString m_adminPassword;
    QString m_directoryPassword;
    Visitor m_visitor;
    QSize m_windowSize;
    QStringList m_missed;
    QStringList m_sheetProblems;
    QStringList m_keyboardProblems;
};
