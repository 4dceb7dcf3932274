// The Configure SAN wizard's settings step: the SAN and directory administrator of a new SAN, or the primary
// controller and the directory master of the SAN to join.
#pragma once

#include "Store/ConfigureSANDraft.h"

#include <QScrollArea>

class GroupedFormSection;
class LanguageManager;
class QVBoxLayout;

class ConfigureSANSettingsPage : public QScrollArea {
    Q_OBJECT
public:
    ConfigureSANSettingsPage(const ConfigureSANDraft& draft, LanguageManager* lang, QWidget* parent);

signals:
    void fieldEdited(ConfigureSANDraft::Field field, const QString& text);

private:
    using Field = ConfigureSANDraft::Field;
    GroupedFormSection* addSection(const QString& headerKey);
    void addRow(GroupedFormSection* section, const QString& labelKey, const QString& objectName, Field field,
                bool secure = false);
    void buildCreateForm();
    void buildJoinForm();

    const ConfigureSANDraft& m_draft;
    LanguageManager* m_lang;
    QWidget* m_form = nullptr;
    QVBoxLayout* m_column = nullptr;
};
