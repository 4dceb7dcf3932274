// Helpers of the model tests: a scoped language and readable failure output for texts.
#pragma once

#include "LanguageScope.h"
#include "QtText.h"
