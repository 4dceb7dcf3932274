// The sheet that adds one DNS record or edits one; it hands the finished record to its callback and closes. Save
// stays disabled, with the reason under the fields, until the name and value suit the record type.
#pragma once

#include <DNSServiceConfig.h>

#include <QWidget>

#include <functional>
#include <optional>

class LanguageManager;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class SheetFrame;

class DNSRecordEditorSheet : public QWidget {
public:
    using SaveAction = std::function<void(const dns::DNSRecord&)>;

    DNSRecordEditorSheet(std::optional<dns::DNSRecord> record, SaveAction onSave, LanguageManager* lang,
                         QWidget* parent = nullptr);

private:
    void setType(dns::DNSRecordType type);
    void updatePlaceholders();
    void updateSaveEnabled();
    void save();

    std::optional<dns::DNSRecord> m_record;
    SaveAction m_onSave;
    LanguageManager* m_lang;
    SheetFrame* m_frame;
    dns::DNSRecordType m_type = dns::DNSRecordType::a;
    QButtonGroup* m_typeGroup;
    QLineEdit* m_name;
    QLineEdit* m_value;
    QLineEdit* m_note;
    QLabel* m_problem = nullptr;
    QPushButton* m_save = nullptr;
};
