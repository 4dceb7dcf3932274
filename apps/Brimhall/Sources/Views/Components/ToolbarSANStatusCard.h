// The toolbar's compact SAN card: icon, SAN name, host name and a status chip coloured by the connection state.
#pragma once

#include "Localization/UiText.h"
#include "Theme/StatusLight.h"

#include <QWidget>

#include <optional>

class QLabel;

class ToolbarSANStatusCard : public QWidget {
    Q_OBJECT
public:
    ToolbarSANStatusCard(const QString& sanName, const std::optional<QString>& hostName, StatusLight::Kind connection,
                         const std::optional<QString>& backendLabel, QWidget* parent = nullptr);

    void setValues(const QString& sanName, const std::optional<QString>& hostName, StatusLight::Kind connection,
                   const std::optional<QString>& backendLabel);

    // The chip's word: the backend label when given (even empty), else the fixed word of the state.
    static UiText statusWord(StatusLight::Kind connection, const std::optional<QString>& backendLabel);
    // "Storage network" when the host name is absent or empty.
    static UiText hostLine(const std::optional<QString>& hostName);

    QString sanNameText() const;
    QString hostText() const;
    QString chipText() const;
    StatusLight::Kind connection() const { return m_connection; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_san;
    QLabel* m_host;
    class StatusChip* m_chip;
    StatusLight::Kind m_connection;
};
