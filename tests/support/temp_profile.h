#pragma once
// The GUI tests' name for the shared temporary folder with its own profile.

#include "support/temp_folder.h"

using CTempProfile = CTempFolder;
