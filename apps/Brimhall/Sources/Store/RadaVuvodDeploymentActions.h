// The store's part that sets up or looks after this host's SAN: create or join it, export the client profile,
// back up the SAN and directory configurations, and rename this Mac. The store owns it and hands it to the views.
#pragma once

#include "Store/RadaVuvod.h"

class RadaVuvodDirectoryActions;

class RadaVuvodDeploymentActions : public QObject {
    Q_OBJECT
public:
    // A SAN created or joined hands its directory administrator to `directory`.
    RadaVuvodDeploymentActions(const RadaVuvod& store, OperationRunner& runner, RadaVuvodDirectoryActions& directory,
                               RadaVuvod::DeploymentState state, QObject* parent)
        : QObject(parent), m_store(store), m_runner(runner), m_directory(directory), m_state(state) {}

    QCoro::Task<> createSan(CreateSanMasterSpec spec);
    QCoro::Task<> joinSan(JoinSanReplicaSpec spec);
    QCoro::Task<QString> exportClientProfile(std::optional<QString> outputDirectory);
    QCoro::Task<QString> backupSANConfig(QString zipPath);
    QCoro::Task<QString> backupODConfig(QString sparseImagePath, QString imagePassword);
    QCoro::Task<> setHostName(QString name);

private:
    // A refusal when no administrator is signed in.
    void refuseWithoutBackend() const;
    // Takes over a SAN just created or joined: its identity, the directory administrator, a refresh. Answers why
    // the SAN identity file could not be written, when it could not.
    QCoro::Task<std::optional<UiText>> adoptDeployedSan(SANInfo info, QString account, QString password,
                                                        const OperationRunner::Operation& operation);
    // Writes the SAN identity file, inside the operation that changed it; why it could not be, or nothing.
    QCoro::Task<std::optional<UiText>> writeSanIdentity(const OperationRunner::Operation& operation);
    void setStatus(const UiText& text) { m_state.status().set(text); }

    const RadaVuvod& m_store;
    OperationRunner& m_runner;
    RadaVuvodDirectoryActions& m_directory;
    RadaVuvod::DeploymentState m_state;
};
