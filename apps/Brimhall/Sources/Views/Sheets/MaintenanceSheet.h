// The frame shared by the maintenance sheets of the main view: a header, a grouped form, and a button row with
// Cancel and one confirming button that becomes Done once a run has written a file. Cancel and Escape close the
// sheet except while a run is under way; the sheet keeps its own state and redraws it in the current language.
#pragma once

#include "Localization/UiText.h"

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class LanguageManager;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class GroupedFormSection;
class QVBoxLayout;
class RadaVuvod;
class SheetFrame;

class MaintenanceSheet : public QWidget {
    Q_OBJECT
public:
    bool isWorking() const;
    std::optional<UiText> errorMessage() const;
    // The file the last successful run wrote, as the store returned it.
    std::optional<QString> resultPath() const { return m_resultPath; }

    // What the sheets take from the desktop around them: today's date, which stamps the names of the files they
    // write, and the file manager that shows a written file. The system's own unless another is set.
    struct Desktop {
        std::function<QDate()> today = [] { return QDate::currentDate(); };
        std::function<void(const QString&)> reveal = openContainingFolder;
    };
    static const Desktop& desktop();
    static void setDesktop(Desktop desktop);

    // Shows the file through the desktop's file manager.
    static void revealInFileManager(const QString& path);
    // The desktop has no "select this file"; its folder is the nearest thing.
    static void openContainingFolder(const QString& path);

protected:
    struct Header {
        QString symbol;
        std::function<QColor()> tint;
        QString titleKey;
        QString subtitleKey;
    };

    // `size` is the sheet's width, and its height until it is fitted to its content on screen.
    MaintenanceSheet(RadaVuvod* store, LanguageManager* lang, Header header, QSize size, QWidget* parent);

    // The sections of the form, in order, built from the current state.
    virtual void buildForm(QVBoxLayout* form) = 0;
    virtual QString confirmText() const = 0;
    virtual bool confirmEnabled() const = 0;
    // Starts the sheet's run (the confirming button before any result).
    virtual void confirm() = 0;
    // Texts that follow typing, such as a file-name preview.
    virtual void updateDynamic() {}
    // Called each time the sheet comes on screen, before it is drawn again.
    virtual void willAppear() {}
    // A run ended, its outcome shown and the form built afresh; the sheet may yet close.
    virtual void workEnded(bool failed) { Q_UNUSED(failed); }

    QString t(const QString& key) const;
    // Builds the whole content again from the state, in the current language.
    void rebuild();
    // Enables the buttons and refreshes the texts that follow the state.
    void updateControls();
    // Closes the presented sheet.
    void dismiss();

    // Form pieces bound to state fields of the sheet.
    QLineEdit* makeTextField(const QString& objectName, QString* value, bool secure = false);
    QCheckBox* makeToggle(const QString& title, const QString& objectName, bool* value, bool rebuildOnChange = false);
    // A row of `section` titled `labelKey`: the folder field and the chooser button, which asks with
    // `pickMessageKey`.
    void addFolderRow(GroupedFormSection* section, const QString& labelKey, const QString& pickMessageKey,
                      QString* directory, const QString& fieldName);
    // A red caption under a section that says why the confirming button is disabled; shown by showInlineNote.
    QLabel* makeInlineNote(const QString& objectName, const QString& key);
    static void showInlineNote(QLabel* note, bool shown);
    void addErrorSection(QVBoxLayout* form);
    void addResultSection(QVBoxLayout* form);

    // Runs `work`, the sheet's one store call, as its run: working, no message and no result while it runs;
    // then the path it wrote or its error's description. A sheet whose work writes no file passes
    // `closeOnSuccess` and closes once it succeeds.
    QCoro::Task<> runWork(std::function<QCoro::Task<std::optional<QString>>()> work, bool closeOnSuccess = false);
    void setErrorMessage(const std::optional<UiText>& message);

    void showEvent(QShowEvent* event) override;
    // As tall as the form with its error's lines when they are open, within the room the window leaves under its
    // toolbar; the form scrolls in a sheet that has less.
    void fitToContent();
    // `wanted` high, or as high as the window has room for under its toolbar; the presenting dialog follows.
    void setHeightWithinWindow(int wanted);

    QPointer<RadaVuvod> m_store;
    LanguageManager* m_lang;

private:
    Header m_header;
    QVBoxLayout* m_outer;
    QWidget* m_body = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
    SheetFrame* m_frame;
    std::optional<QString> m_resultPath;
    bool m_detailsShown = false;
};
