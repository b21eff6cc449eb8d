#pragma once
// Everything the core may ask of the machine, one interface per concern. A
// backend (platform/qt or platform/sim) fills this in and owns the objects.
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/SettingsStore.h"

namespace vz {

struct Platform {
    IFolders* folders = nullptr;
    IDialogs* dialogs = nullptr;
    ISettingsStore* settings = nullptr;
};

}  // namespace vz
