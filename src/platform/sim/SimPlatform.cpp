/*
 * Builds every simulated backend from SimOptions, hooks the ones that report effects to one shared
 * trace, and fills the Platform struct with pointers to these members, so the core reaches the
 * whole simulated desktop through one object.
 */
#include "platform/sim/SimPlatform.h"

namespace vz::sim {

// Members initialise in declaration order, not the order written here: clock_ precedes trace_,
// whose time lambda reads it, and hub_ precedes instances_, which is handed it.
SimPlatform::SimPlatform(const SimOptions& options)
    : trace_([this] { return clock_.NowMs(); }),
      desktop_(clock_),
      folders_(options.root, options.executable),
      random_(options.seed),
      input_(desktop_),
      audio_(clock_),
      http_(clock_),
      instances_(hub_, clock_),
      system_(desktop_),
      application_(desktop_),
      forms_(desktop_),
      settings_(options.settingsFile.empty()
                    ? std::make_unique<SimSettingsStore>()
                    : std::make_unique<SimSettingsStore>(options.settingsFile)) {
    desktop_.SetTrace(&trace_);
    input_.SetTrace(&trace_);
    shell_.SetTrace(&trace_);
    menus_.SetTrace(&trace_);
    audio_.SetTrace(&trace_);
    http_.SetTrace(&trace_);
    instances_.SetTrace(&trace_);
    application_.SetTrace(&trace_);
    forms_.SetTrace(&trace_);
    // Each shown message, script question and about box becomes one trace event; any script answer
    // other than Stop is written as wait.
    dialogs_.onShown = [this](const SimDialogs::Shown& box) {
        trace_.Emit("message", {{"text", box.text}, {"caption", box.caption}});
    };
    dialogs_.onScriptQuestion = [this](const std::string& title, ScriptAnswer answer) {
        trace_.Emit("not_responding",
                    {{"title", title}, {"answer", answer == ScriptAnswer::Stop ? "stop" : "wait"}});
    };
    dialogs_.onAbout = [this](const AboutBox& box) {
        trace_.Emit("about", {{"title", box.title}, {"link", box.linkText}, {"info", box.info}});
    };

    // platform_ is declared last, so every member pointed to is already built; the desktop serves
    // as both windows and desktop, and the scheduler as clock, timers and loop.
    platform_.folders = &folders_;
    platform_.dialogs = &dialogs_;
    platform_.settings = settings_.get();
    platform_.application = &application_;
    platform_.windows = &desktop_;
    platform_.desktop = &desktop_;
    platform_.clock = &clock_;
    platform_.timers = &clock_;
    platform_.loop = &clock_;
    platform_.random = &random_;
    platform_.painter = &painter_;
    platform_.input = &input_;
    platform_.shell = &shell_;
    platform_.menus = &menus_;
    platform_.audio = &audio_;
    platform_.http = &http_;
    platform_.instances = &instances_;
    platform_.system = &system_;
    platform_.forms = &forms_;
}

SimPlatform::~SimPlatform() = default;

}  // namespace vz::sim
