// The store's actions that set up or look after this host's SAN: create or join it, export the client profile,
// back up the SAN and directory configurations, and rename this Mac.
#pragma once

#include "Store/RadaVuvod.h"

class RadaVuvodDeploymentActions {
public:
    RadaVuvodDeploymentActions(RadaVuvod& store, RadaVuvod::StatusLine status) : m_store(store), m_status(status) {}

    QCoro::Task<> createSan(CreateSanMasterSpec spec);
    QCoro::Task<> joinSan(JoinSanReplicaSpec spec);
    QCoro::Task<QString> exportClientProfile(std::optional<QString> outputDirectory);
    QCoro::Task<QString> backupSANConfig(QString zipPath);
    QCoro::Task<QString> backupODConfig(QString sparseImagePath, QString imagePassword);
    QCoro::Task<> setHostName(QString name);

private:
    // The backend for an action, or a refusal when no administrator is signed in.
    std::shared_ptr<XsanBackend> requireBackend() const;
    // Takes over a SAN just created or joined: its identity, the directory administrator, a refresh. Answers why
    // the SAN identity file could not be written, when it could not.
    QCoro::Task<std::optional<UiText>> adoptDeployedSan(std::shared_ptr<XsanBackend> backend, SANInfo info,
                                                        QString account, QString password,
                                                        const RadaVuvod::Operation& operation);
    // Writes the SAN identity file; why it could not be, or nothing.
    QCoro::Task<std::optional<UiText>> writeSanIdentity(std::shared_ptr<XsanBackend> backend);
    void setStatus(const UiText& text) { m_status.set(text); }

    RadaVuvod& m_store;
    RadaVuvod::StatusLine m_status;
};
