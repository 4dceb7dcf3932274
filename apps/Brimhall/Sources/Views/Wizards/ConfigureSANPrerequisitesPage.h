// The Configure SAN wizard's prerequisites step: the host name and metadata network to check, and what the
// operation will do.
#pragma once

#include <QPointer>
#include <QWidget>

class ConfigureSANDraft;
class LanguageManager;
class QLabel;

class ConfigureSANPrerequisitesPage : public QWidget {
    Q_OBJECT
public:
    // `hostName` is empty until it has been read; `metadataNetwork` is the SAN's as stored.
    ConfigureSANPrerequisitesPage(const ConfigureSANDraft& draft, LanguageManager* lang, const QString& hostName,
                                  const QString& metadataNetwork, QWidget* parent);

    QLabel* hostRow() const { return m_hostRow; }

private:
    QLabel* m_hostRow = nullptr;
};
