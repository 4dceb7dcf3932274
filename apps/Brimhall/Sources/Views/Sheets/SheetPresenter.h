// Presents one sheet: builds its dialog through the sheet frame (frameless, hung from the window's toolbar), titles
// and sizes it, and lets it go again. Bound to a store flag, the sheet is up while the flag is raised and the owner is
// on screen, and the flag drops however the sheet goes away.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class LanguageManager;
class QDialog;
class QWidget;
class RadaVuvod;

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
        // The window title's key; without one, the title shown in the sheet's own header.
        QString titleKey;
        // No size: the content's own.
        Size size;
        // Builds the content.
        std::function<QWidget*()> make;
        QString objectName;
    };
    using Flag = bool (RadaVuvod::*)() const;
    using SetFlag = void (RadaVuvod::*)(bool);
    using FlagChanged = void (RadaVuvod::*)();

    static Size fixedSize(QSize size) { return {size, size, true}; }

    SheetPresenter(QWidget* owner, LanguageManager* lang, Spec spec);
    // The sheet goes without a word: a flag stays raised, so the sheet comes back with its owner.
    ~SheetPresenter() override;

    // Presents the sheet while `flag` is raised, closes it when it drops, and lowers it when the sheet goes.
    void bind(RadaVuvod* store, Flag flag, SetFlag setFlag, FlagChanged changed);
    // Brings the sheet in line with its flag; a sheet waits for its owner to be on screen.
    void update();

    // Presents the sheet unless it is up.
    void present();
    QDialog* dialog() const { return m_dialog.data(); }

signals:
    // The sheet went away, however it went.
    void finished();

private:
    void retitle();

    QWidget* m_owner;
    LanguageManager* m_lang;
    Spec m_spec;
    QPointer<RadaVuvod> m_store;
    Flag m_flag = nullptr;
    SetFlag m_setFlag = nullptr;
    QPointer<QDialog> m_dialog;
};
