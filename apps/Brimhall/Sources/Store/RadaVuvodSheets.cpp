#include "Store/RadaVuvodSheets.h"

namespace {

template <typename T, typename Signal> void assign(RadaVuvodSheets* sheets, T& field, const T& value, Signal signal) {
    if (field == value)
        return;
    field = value;
    emit(sheets->*signal)();
}

} // namespace

void RadaVuvodSheets::setShowCreateVolumeWizard(bool value) {
    assign(this, m_showCreateVolumeWizard, value, &RadaVuvodSheets::showCreateVolumeWizardChanged);
}
void RadaVuvodSheets::setShowConfigureSANWizard(bool value) {
    assign(this, m_showConfigureSANWizard, value, &RadaVuvodSheets::showConfigureSANWizardChanged);
}
void RadaVuvodSheets::setShowLabelLUNSheet(bool value) {
    assign(this, m_showLabelLUNSheet, value, &RadaVuvodSheets::showLabelLUNSheetChanged);
}
void RadaVuvodSheets::setLabelLUNFocusIDs(const QSet<QUuid>& value) {
    assign(this, m_labelLUNFocusIDs, value, &RadaVuvodSheets::labelLUNFocusIDsChanged);
}
void RadaVuvodSheets::setShowCreateDirectoryUserSheet(bool value) {
    assign(this, m_showCreateDirectoryUserSheet, value, &RadaVuvodSheets::showCreateDirectoryUserSheetChanged);
}
void RadaVuvodSheets::setShowCreateDirectoryGroupSheet(bool value) {
    assign(this, m_showCreateDirectoryGroupSheet, value, &RadaVuvodSheets::showCreateDirectoryGroupSheetChanged);
}
void RadaVuvodSheets::setShowEditDirectoryUserSheet(bool value) {
    assign(this, m_showEditDirectoryUserSheet, value, &RadaVuvodSheets::showEditDirectoryUserSheetChanged);
}
void RadaVuvodSheets::setEditingDirectoryUserID(const std::optional<QUuid>& value) {
    assign(this, m_editingDirectoryUserID, value, &RadaVuvodSheets::editingDirectoryUserIDChanged);
}
void RadaVuvodSheets::setShowEditGroupMembersSheet(bool value) {
    assign(this, m_showEditGroupMembersSheet, value, &RadaVuvodSheets::showEditGroupMembersSheetChanged);
}
void RadaVuvodSheets::setEditingDirectoryGroupID(const std::optional<QUuid>& value) {
    assign(this, m_editingDirectoryGroupID, value, &RadaVuvodSheets::editingDirectoryGroupIDChanged);
}
void RadaVuvodSheets::setShowSetHostNameSheet(bool value) {
    assign(this, m_showSetHostNameSheet, value, &RadaVuvodSheets::showSetHostNameSheetChanged);
}
void RadaVuvodSheets::setShowBackupSANSheet(bool value) {
    assign(this, m_showBackupSANSheet, value, &RadaVuvodSheets::showBackupSANSheetChanged);
}
void RadaVuvodSheets::setShowBackupODSheet(bool value) {
    assign(this, m_showBackupODSheet, value, &RadaVuvodSheets::showBackupODSheetChanged);
}
void RadaVuvodSheets::setShowExportClientProfileSheet(bool value) {
    assign(this, m_showExportClientProfileSheet, value, &RadaVuvodSheets::showExportClientProfileSheetChanged);
}
void RadaVuvodSheets::setShowDirAdminAuthSheet(bool value) {
    assign(this, m_showDirAdminAuthSheet, value, &RadaVuvodSheets::showDirAdminAuthSheetChanged);
}
