/*
 * Keeps the service's observable state: each setter drops an equal value, so no signal fires
 * without a change, and stores a new one before emitting, so a slot reading the property back sees
 * it.
 */
#include "Services/DNSService.h"

void DNSService::setConfig(const dns::DNSServiceConfig& config) {
    if (config == m_config)
        return;
    m_config = config;
    emit configChanged();
}

void DNSService::setIsRunning(bool value) {
    if (value == m_isRunning)
        return;
    m_isRunning = value;
    emit isRunningChanged(value);
}

void DNSService::setLastMessage(const std::optional<UiText>& value) {
    if (value == m_lastMessage)
        return;
    m_lastMessage = value;
    emit lastMessageChanged();
}

void DNSService::setIsBusy(bool value) {
    if (value == m_isBusy)
        return;
    m_isBusy = value;
    emit isBusyChanged(value);
}
