#pragma once
// The whole simulated desktop in one object: owns every sim backend object
// and hands out a Platform that points at them. Effects go to one trace.
//
//   SimPlatform sim({.root = dir, .seed = 42});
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
#include "platform/sim/SimHttp.h"
#include "platform/sim/SimInput.h"
#include "platform/sim/SimInstances.h"
#include "platform/sim/SimMenus.h"
#include "platform/sim/SimPainter.h"
#include "platform/sim/SimScheduler.h"
#include "platform/sim/SimShell.h"
#include "platform/sim/SimSystem.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

struct SimOptions {
    std::string root;        // holds "tmp" and "documents"
    std::string executable;  // what IFolders::ExecutablePath answers
    uint64_t seed = 0;       // the random generator's seed
};

class SimPlatform {
public:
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

    // Puts the settings store into the Platform (it is not owned here).
    void SetSettings(class ISettingsStore* store) { platform_.settings = store; }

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
    Platform platform_;
};

}  // namespace vz::sim
