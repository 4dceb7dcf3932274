// The status dot each kind of SAN object shows, the same in every table, card and inspector.
#pragma once

#include "Models/ComputerModel.h"
#include "Models/NavigationModel.h"
#include "Models/StorageModel.h"
#include "Theme/StatusLight.h"

namespace StatusLights {

StatusLight::Kind of(VolumeState state);
StatusLight::Kind of(LUNStatus status);
// A LUN without a label is idle whatever its status.
StatusLight::Kind of(const XsanLUN& lun);
StatusLight::Kind of(ComputerStatus status);
StatusLight::Kind of(SANLogSeverity severity);

} // namespace StatusLights
