// The sheet that collects one new ACL entry (kind, short name, effect, common rights) for a file or folder and
// hands it to the screen. It offers the directory's names once a directory administrator is signed in, and can
// open that sign-in over itself.
#pragma once

#include "Models/Models.h"
#include "Store/ACLEntryDraft.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <qcoro/qcorotask.h>

class LanguageManager;
class QCheckBox;
class QComboBox;
class GroupedFormSection;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class BusySpinner;
class RadaVuvod;
class SheetFrame;
class SheetPresenter;

class AddACLEntrySheet : public QWidget {
    Q_OBJECT
public:
    AddACLEntrySheet(RadaVuvod* store, LanguageManager* lang, FileNode node, std::function<void(ACLEntry)> onAdd,
                     QWidget* parent = nullptr);
    ~AddACLEntrySheet() override;

    // Loads the directory's names when a directory administrator is signed in, then re-picks the principal.
    QCoro::Task<> reloadPrincipals();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void buildNotice(QVBoxLayout* column);
    void buildForm(QVBoxLayout* column);
    void buildPrincipalRows(QWidget* formFrame);
    void buildEffectRow(QWidget* formFrame);
    void buildPermissionRows(QWidget* formFrame);
    void buildButtons();
    void updateControls();
    // The names offered for the drafted kind from the store's lists, computed at each call.
    QStringList suggestedPrincipals() const;
    void syncPrincipalSelection();
    void setShowDirAdminAuth(bool show);
    void addAndWrite();
    QString t(const QString& key) const;

    QPointer<RadaVuvod> m_store;
    LanguageManager* m_lang;
    const FileNode m_node;
    std::function<void(ACLEntry)> m_onAdd;

    ACLEntryDraft m_draft;
    bool m_appeared = false;

    SheetFrame* m_frame = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_target = nullptr;
    BusySpinner* m_spinner = nullptr;
    QWidget* m_notice = nullptr;
    QLabel* m_noticeText = nullptr;
    QPushButton* m_authButton = nullptr;
    QLabel* m_stats = nullptr;
    GroupedFormSection* m_form = nullptr;
    QLabel* m_kindLabel = nullptr;
    QComboBox* m_kindPicker = nullptr;
    QLabel* m_pickerLabel = nullptr;
    QComboBox* m_picker = nullptr;
    QLabel* m_fieldLabel = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_effectLabel = nullptr;
    QPushButton* m_allowButton = nullptr;
    QPushButton* m_denyButton = nullptr;
    QLabel* m_permsTitle = nullptr;
    QList<QCheckBox*> m_permBoxes;
    QPushButton* m_reload = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_add = nullptr;
    SheetPresenter* m_authSheet = nullptr;
};
