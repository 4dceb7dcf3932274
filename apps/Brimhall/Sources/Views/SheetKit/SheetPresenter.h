// Presents one sheet: builds its content into a dialog framed by the sheet frame (frameless, hung from the window's
// toolbar), titles and sizes it, and lets it go again. Every sheet and editor of the application goes through it.
//
// Lifetime, the one rule: a sheet's dialog lives while it is up and its owner lives. It is deleted when it closes,
// however it closes; the owner's going closes it without a word. A bound sheet follows the store's sheet state: it is
// up while its sheet is shown there and its owner is on screen, and its closing dismisses the sheet; a sheet whose
// owner went stays shown in the store, so it comes back with its owner. An unbound sheet (an editor whose subject is
// its screen's own) is up from `present()` until it closes.
#pragma once

#include "Store/RadaVuvodSheets.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class LanguageManager;
class QWidget;

class SheetPresenter : public QObject {
    Q_OBJECT
public:
    struct Size {
        QSize minimum;
        // The first size of a sheet that may grow; the minimum when invalid.
        QSize ideal;
        bool fixed = false;
    };
    struct Spec {
        // The window title's key; without one, the title shown in the sheet's own header, in the language of the
        // moment.
        QString titleKey;
        // No size: the content's own, followed as it changes.
        Size size;
        // Builds the content.
        std::function<QWidget*()> make;
        QString objectName;
    };

    static Size fixedSize(QSize size) { return {size, size, true}; }

    SheetPresenter(QWidget* owner, LanguageManager* lang, Spec spec);
    ~SheetPresenter() override;

    // Presents the sheet while `sheet` is shown in `sheets`, closes it when it is dismissed, and dismisses it when
    // the dialog goes.
    void bind(RadaVuvodSheets* sheets, Sheet sheet);
    // Brings a bound sheet in line with the store; a sheet waits for its owner to be on screen.
    void update();

    // Presents the sheet unless it is up.
    void present();
    // Ends the sheet if it is up, as a completed act does: it goes even while it reads as working.
    void finish();
    QDialog* dialog() const { return m_dialog.data(); }

signals:
    // The sheet went away, however it went.
    void finished();

private:
    void retitle();

    QWidget* m_owner;
    LanguageManager* m_lang;
    Spec m_spec;
    QPointer<RadaVuvodSheets> m_sheets;
    Sheet m_sheet = Sheet::createVolume;
    QPointer<QDialog> m_dialog;
    // Follows the language with the title in the content's header while the dialog is up.
    QMetaObject::Connection m_headerTitle;
};

// The store's sheets one owner presents, one presenter per row; each owner lists its rows, and nothing else.
class SheetTable : public QObject {
    Q_OBJECT
public:
    struct Row {
        Sheet sheet;
        SheetPresenter::Spec spec;
    };
    SheetTable(QWidget* owner, LanguageManager* lang, RadaVuvodSheets* sheets, std::initializer_list<Row> rows);

    // Brings every sheet in line with the store: the owner has just come on screen.
    void update() const;
    // The object name of a sheet's dialog, as a user finds it by its title.
    static QString dialogName(Sheet sheet);

private:
    std::vector<std::pair<Sheet, SheetPresenter*>> m_presenters;
};
