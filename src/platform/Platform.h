#pragma once
// Everything the core may ask of the machine, one interface per concern. A
// backend (platform/qt or platform/sim) fills this in and owns the objects.
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/FormControls.h"
#include "platform/Http.h"
#include "platform/Input.h"
#include "platform/Instances.h"
#include "platform/Menus.h"
#include "platform/Painter.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "platform/Timers.h"
#include "platform/Window.h"

namespace vz {

struct Platform {
    IFolders* folders = nullptr;
    IDialogs* dialogs = nullptr;
    ISettingsStore* settings = nullptr;
    IApplication* application = nullptr;
    IWindowFactory* windows = nullptr;
    IDesktop* desktop = nullptr;
    IClock* clock = nullptr;
    ITimers* timers = nullptr;
    IEventLoop* loop = nullptr;
    IRandom* random = nullptr;
    IPainter* painter = nullptr;
    ISyntheticInput* input = nullptr;
    IShell* shell = nullptr;
    IMenus* menus = nullptr;
    IAudioOutput* audio = nullptr;
    IHttpTransport* http = nullptr;
    IInstanceChannel* instances = nullptr;
    ISystemInfo* system = nullptr;
    IFormFactory* forms = nullptr;
};

}  // namespace vz
