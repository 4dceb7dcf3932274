// Which sheet is up and what it was opened on: one flag per sheet, raised to present it and lowered when it goes.
#pragma once

#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

class RadaVuvodSheets : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showCreateVolumeWizard READ showCreateVolumeWizard WRITE setShowCreateVolumeWizard NOTIFY
                   showCreateVolumeWizardChanged)
    Q_PROPERTY(bool showConfigureSANWizard READ showConfigureSANWizard WRITE setShowConfigureSANWizard NOTIFY
                   showConfigureSANWizardChanged)
    Q_PROPERTY(bool showLabelLUNSheet READ showLabelLUNSheet WRITE setShowLabelLUNSheet NOTIFY showLabelLUNSheetChanged)
    Q_PROPERTY(
        QSet<QUuid> labelLUNFocusIDs READ labelLUNFocusIDs WRITE setLabelLUNFocusIDs NOTIFY labelLUNFocusIDsChanged)
    Q_PROPERTY(bool showCreateDirectoryUserSheet READ showCreateDirectoryUserSheet WRITE setShowCreateDirectoryUserSheet
                   NOTIFY showCreateDirectoryUserSheetChanged)
    Q_PROPERTY(bool showCreateDirectoryGroupSheet READ showCreateDirectoryGroupSheet WRITE
                   setShowCreateDirectoryGroupSheet NOTIFY showCreateDirectoryGroupSheetChanged)
    Q_PROPERTY(bool showEditDirectoryUserSheet READ showEditDirectoryUserSheet WRITE setShowEditDirectoryUserSheet
                   NOTIFY showEditDirectoryUserSheetChanged)
    Q_PROPERTY(std::optional<QUuid> editingDirectoryUserID READ editingDirectoryUserID WRITE setEditingDirectoryUserID
                   NOTIFY editingDirectoryUserIDChanged)
    Q_PROPERTY(bool showEditGroupMembersSheet READ showEditGroupMembersSheet WRITE setShowEditGroupMembersSheet NOTIFY
                   showEditGroupMembersSheetChanged)
    Q_PROPERTY(std::optional<QUuid> editingDirectoryGroupID READ editingDirectoryGroupID WRITE
                   setEditingDirectoryGroupID NOTIFY editingDirectoryGroupIDChanged)
    Q_PROPERTY(bool showSetHostNameSheet READ showSetHostNameSheet WRITE setShowSetHostNameSheet NOTIFY
                   showSetHostNameSheetChanged)
    Q_PROPERTY(
        bool showBackupSANSheet READ showBackupSANSheet WRITE setShowBackupSANSheet NOTIFY showBackupSANSheetChanged)
    Q_PROPERTY(bool showBackupODSheet READ showBackupODSheet WRITE setShowBackupODSheet NOTIFY showBackupODSheetChanged)
    Q_PROPERTY(bool showExportClientProfileSheet READ showExportClientProfileSheet WRITE setShowExportClientProfileSheet
                   NOTIFY showExportClientProfileSheetChanged)
    Q_PROPERTY(bool showDirAdminAuthSheet READ showDirAdminAuthSheet WRITE setShowDirAdminAuthSheet NOTIFY
                   showDirAdminAuthSheetChanged)

public:
    explicit RadaVuvodSheets(QObject* parent = nullptr) : QObject(parent) {}

    bool showCreateVolumeWizard() const { return m_showCreateVolumeWizard; }
    bool showConfigureSANWizard() const { return m_showConfigureSANWizard; }
    bool showLabelLUNSheet() const { return m_showLabelLUNSheet; }
    QSet<QUuid> labelLUNFocusIDs() const { return m_labelLUNFocusIDs; }
    bool showCreateDirectoryUserSheet() const { return m_showCreateDirectoryUserSheet; }
    bool showCreateDirectoryGroupSheet() const { return m_showCreateDirectoryGroupSheet; }
    bool showEditDirectoryUserSheet() const { return m_showEditDirectoryUserSheet; }
    std::optional<QUuid> editingDirectoryUserID() const { return m_editingDirectoryUserID; }
    bool showEditGroupMembersSheet() const { return m_showEditGroupMembersSheet; }
    std::optional<QUuid> editingDirectoryGroupID() const { return m_editingDirectoryGroupID; }
    bool showSetHostNameSheet() const { return m_showSetHostNameSheet; }
    bool showBackupSANSheet() const { return m_showBackupSANSheet; }
    bool showBackupODSheet() const { return m_showBackupODSheet; }
    bool showExportClientProfileSheet() const { return m_showExportClientProfileSheet; }
    bool showDirAdminAuthSheet() const { return m_showDirAdminAuthSheet; }

    // Each notifies only on a real change.
    void setShowCreateVolumeWizard(bool value);
    void setShowConfigureSANWizard(bool value);
    void setShowLabelLUNSheet(bool value);
    void setLabelLUNFocusIDs(const QSet<QUuid>& value);
    void setShowCreateDirectoryUserSheet(bool value);
    void setShowCreateDirectoryGroupSheet(bool value);
    void setShowEditDirectoryUserSheet(bool value);
    void setEditingDirectoryUserID(const std::optional<QUuid>& value);
    void setShowEditGroupMembersSheet(bool value);
    void setEditingDirectoryGroupID(const std::optional<QUuid>& value);
    void setShowSetHostNameSheet(bool value);
    void setShowBackupSANSheet(bool value);
    void setShowBackupODSheet(bool value);
    void setShowExportClientProfileSheet(bool value);
    void setShowDirAdminAuthSheet(bool value);

signals:
    void showCreateVolumeWizardChanged();
    void showConfigureSANWizardChanged();
    void showLabelLUNSheetChanged();
    void labelLUNFocusIDsChanged();
    void showCreateDirectoryUserSheetChanged();
    void showCreateDirectoryGroupSheetChanged();
    void showEditDirectoryUserSheetChanged();
    void editingDirectoryUserIDChanged();
    void showEditGroupMembersSheetChanged();
    void editingDirectoryGroupIDChanged();
    void showSetHostNameSheetChanged();
    void showBackupSANSheetChanged();
    void showBackupODSheetChanged();
    void showExportClientProfileSheetChanged();
    void showDirAdminAuthSheetChanged();

private:
    bool m_showCreateVolumeWizard = false;
    bool m_showConfigureSANWizard = false;
    bool m_showLabelLUNSheet = false;
    QSet<QUuid> m_labelLUNFocusIDs;
    bool m_showCreateDirectoryUserSheet = false;
    bool m_showCreateDirectoryGroupSheet = false;
    bool m_showEditDirectoryUserSheet = false;
    std::optional<QUuid> m_editingDirectoryUserID;
    bool m_showEditGroupMembersSheet = false;
    std::optional<QUuid> m_editingDirectoryGroupID;
    bool m_showSetHostNameSheet = false;
    bool m_showBackupSANSheet = false;
    bool m_showBackupODSheet = false;
    bool m_showExportClientProfileSheet = false;
    bool m_showDirAdminAuthSheet = false;
};
