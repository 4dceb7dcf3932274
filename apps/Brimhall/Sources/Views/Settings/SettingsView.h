// The settings form: edits the SAN identity the store holds, shows where the data comes from, offers the two
// refreshes and names the application. It saves nothing itself.
#pragma once

#include <QMap>
#include <QWidget>

class LanguageManager;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class RadaVuvod;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    // The six SAN identity fields the form edits.
    enum class Field { name, adminName, adminEmail, metadataNetwork, odMaster, odSearchPath };

    SettingsView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

private:
    QLineEdit* makeField(Field f, const QString& name);
    void buildSANFields(QVBoxLayout* form);
    void alignFieldLabels();
    void buildSourceSection(QVBoxLayout* form);
    void buildAboutSection(QVBoxLayout* form);
    void refreshFromStore();
    void edit(Field f, const QString& text);

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    QMap<Field, QLineEdit*> m_fields;
    QLabel* m_toolchain = nullptr;
    QLabel* m_toolchainCaption = nullptr;
    QLabel* m_directory = nullptr;
    QLabel* m_lastOperation = nullptr;
};
