#pragma once
// The whole simulated desktop in one object: owns every sim backend object
// and hands out a Platform that points at them. Effects go to one trace.
//
//   SimOptions options;
//   options.root = dir;
//   options.seed = 42;
//   SimPlatform sim(options);
//
// Events the simulated desktop itself writes to the trace (the core adds its
// own): window effects with "win" (see SimWindow.h), open {target, params},
// run {program, args}, startup_entry {name, program}, wave_play {bytes, ms,
// loop}, wave_stop, wave_refused {bytes}, http {address, proxy, status,
// bytes}, download {address, path, ok}, post {title, code, param, delivered},
// popup {x, y, items, chosen}, tray {visible, hint}, message {text, caption},
// input {kind, ...}, keys {codes}, click {button, count, double}, pointer {x,
// y}, app_title {text}, app_minimize, app_restore, window_activate {title},
// window_restore {title}, desktop_redraw, and the custom forms' events (see
// SimForm.h).
//   Platform& p = sim.Get();            // give this to the core
//   sim.Desktop().Press({10, 10}, MouseButton::Left);
//   sim.Clock().AdvanceTo(1000);
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/sim/SimAudio.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDialogs.h"
#include "platform/sim/SimFolders.h"
#include "platform/sim/SimForm.h"
#include "platform/sim/SimHttp.h"
#include "platform/sim/SimInput.h"
#include "platform/sim/SimInstances.h"
#include "platform/sim/SimMenus.h"
#include "platform/sim/SimPainter.h"
#include "platform/sim/SimScheduler.h"
#include "platform/sim/SimSettingsStore.h"
#include "platform/sim/SimShell.h"
#include "platform/sim/SimSystem.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

struct SimOptions {
    std::string root;          // holds "tmp" and "documents"
    std::string executable;    // what IFolders::ExecutablePath answers
    uint64_t seed = 0;         // the random generator's seed
    std::string settingsFile;  // empty: settings kept in memory
};

class SimPlatform {
public:
    // Throws ESettingsError when options.settingsFile exists but is unreadable.
    explicit SimPlatform(const SimOptions& options = {});
    ~SimPlatform();
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    Platform& Get() { return platform_; }

    SimScheduler& Clock() { return clock_; }
    SimDesktop& Desktop() { return desktop_; }
    TraceWriter& Trace() { return trace_; }
    SimFolders& Folders() { return folders_; }
    SimDialogs& Dialogs() { return dialogs_; }
    SplitMixRandom& Random() { return random_; }
    SimPainter& Painter() { return painter_; }
    SimInput& Input() { return input_; }
    SimShell& Shell() { return shell_; }
    SimMenus& Menus() { return menus_; }
    SimAudio& Audio() { return audio_; }
    SimHttp& Http() { return http_; }
    SimInstanceHub& Hub() { return hub_; }
    SimInstanceChannel& Instances() { return instances_; }
    SimSystemInfo& System() { return system_; }
    SimApplication& Application() { return application_; }
    SimFormFactory& Forms() { return forms_; }

    SimSettingsStore& Settings() { return *settings_; }
    // Puts another settings store into the Platform (not owned here).
    void SetSettings(ISettingsStore* store) { platform_.settings = store; }

private:
    SimScheduler clock_;
    TraceWriter trace_;
    SimDesktop desktop_;
    SimFolders folders_;
    SimDialogs dialogs_;
    SplitMixRandom random_;
    SimPainter painter_;
    SimInput input_;
    SimShell shell_;
    SimMenus menus_;
    SimAudio audio_;
    SimHttp http_;
    SimInstanceHub hub_;
    SimInstanceChannel instances_;
    SimSystemInfo system_;
    SimApplication application_;
    SimFormFactory forms_;
    std::unique_ptr<SimSettingsStore> settings_;
    Platform platform_;
};

}  // namespace vz::sim
