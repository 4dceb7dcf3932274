// The sheet that collects the soft limit, hard limit and grace period of one user, group or directory quota,
// for a new quota or for an existing row; the quota itself is a `QuotaEditDraft`, and saving is left to the caller,
// which closes the sheet once the save is done.
#pragma once

#include "Localization/UiText.h"
#include "Models/QuotaModel.h"
#include "Store/QuotaEditDraft.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class GroupedFormSection;
class LanguageManager;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class SheetFrame;

class QuotaEditorSheet : public QWidget {
    Q_OBJECT
public:
    // kind, name, soft, hard, grace
    using SaveAction = std::function<void(QuotaEntityKind, QString, QString, QString, QString)>;

    QuotaEditorSheet(LanguageManager* lang, const QString& volumeName, const std::optional<QuotaEntry>& entry,
                     const QStringList& directoryUsers, const QStringList& directoryGroups, SaveAction onSave,
                     QWidget* parent = nullptr);

    // While the caller runs a save the Save button stays disabled, so one sheet starts one save at a time.
    void setSaving(bool saving);
    // Why the save did not happen, shown in the sheet; nothing hides it.
    void setFailure(const std::optional<UiText>& failure);

private:
    void buildKindRow();
    void buildNameRows();
    void buildLimitRows();
    void buildButtons();
    void setKind(QuotaEntityKind kind);
    void rebuildPicker();
    void retranslate();
    // Takes the height the content needs at the fixed width.
    void fitHeight();
    void updateSaveButton();
    void save();
    QString t(const char* key) const;

    LanguageManager* m_lang;
    QString m_volumeName;
    QuotaEditDraft m_draft;
    SaveAction m_onSave;

    SheetFrame* m_frame = nullptr;
    GroupedFormSection* m_form = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_volumeLine = nullptr;
    QLabel* m_kindLabel = nullptr;
    QButtonGroup* m_kindGroup = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_pickerLabel = nullptr;
    QComboBox* m_picker = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_softLabel = nullptr;
    QLabel* m_hardLabel = nullptr;
    QLabel* m_graceLabel = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    bool m_rebuildingPicker = false;
};
