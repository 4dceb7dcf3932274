/*
 * Maps the state of volumes, LUNs, computers and log entries to one shared set of light kinds, by
 * overloads that each switch over one enum; the LUN overload checks the label first and then hands
 * its status to the LUNStatus one.
 */
#include "Views/Components/StatusLights.h"

namespace StatusLights {

StatusLight::Kind of(VolumeState state) {
    switch (state) {
    case VolumeState::online:
    case VolumeState::started:
        return StatusLight::Kind::online;
    case VolumeState::mounting:
        return StatusLight::Kind::warning;
    // Leaves the switch for the return below it, which also catches a value outside the
    // enumerators.
    case VolumeState::stopped:
        break;
    }
    return StatusLight::Kind::offline;
}

StatusLight::Kind of(LUNStatus status) {
    switch (status) {
    case LUNStatus::online:
        return StatusLight::Kind::online;
    case LUNStatus::warning:
        return StatusLight::Kind::warning;
    case LUNStatus::offline:
        break;
    }
    return StatusLight::Kind::offline;
}

StatusLight::Kind of(const XsanLUN& lun) {
    return lun.isLabeled ? of(lun.status) : StatusLight::Kind::idle;
}

StatusLight::Kind of(ComputerStatus status) {
    switch (status) {
    case ComputerStatus::online:
        return StatusLight::Kind::online;
    case ComputerStatus::warning:
        return StatusLight::Kind::warning;
    case ComputerStatus::offline:
        break;
    }
    return StatusLight::Kind::offline;
}

// An info entry shares the light of an online object, and an error that of an offline one.
StatusLight::Kind of(SANLogSeverity severity) {
    switch (severity) {
    case SANLogSeverity::info:
        return StatusLight::Kind::online;
    case SANLogSeverity::warning:
        return StatusLight::Kind::warning;
    case SANLogSeverity::error:
        break;
    }
    return StatusLight::Kind::offline;
}

} // namespace StatusLights
