// All model values of the application in one include.
#pragma once

#include "Models/ComputerModel.h"
#include "Models/DirectoryModel.h"
#include "Models/NavigationModel.h"
#include "Models/StorageModel.h"
