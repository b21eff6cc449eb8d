/*
 * Records each shell request, in order, in a list tests can read, and emits a matching trace event
 * when a trace is set; nothing is launched. Startup entries live only in a map keyed by name,
 * guarded by the writable flag.
 */
#include "platform/sim/SimShell.h"

namespace vz::sim {

void SimShell::Open(const std::string& target, const std::string& params) {
    requests_.push_back({target, params});
    if (trace_) trace_->Emit("open", {{"target", target}, {"params", params}});
}

void SimShell::Run(const std::string& program, const std::vector<std::string>& args) {
    runs_.push_back({program, args});
    if (trace_) trace_->Emit("run", {{"program", program}, {"args", args}});
}

bool SimShell::OpenScreenSaverSettings(const std::string& program) {
    // With HasSaverSettings off, the call returns false without recording or tracing.
    if (!HasSaverSettings) return false;
    saverSettings_.push_back(program);
    if (trace_) trace_->Emit("saver_settings", {{"program", program}});
    return true;
}

bool SimShell::AddSaverDaemonMode(const std::string& program) {
    if (!HasSaverDaemon) return false;
    saverModes_.push_back(program);
    if (trace_) trace_->Emit("saver_mode", {{"program", program}});
    return true;
}

std::optional<std::string> SimShell::StartupEntry(const std::string& name) {
    auto it = startup_.find(name);
    if (it == startup_.end()) return std::nullopt;
    return it->second;
}

bool SimShell::SetStartupEntry(const std::string& name, const std::string& program) {
    // A store made read-only changes nothing and emits no trace.
    if (!writable_) return false;
    // An empty program removes the entry rather than storing it; the trace still shows program "".
    if (program.empty())
        startup_.erase(name);
    else
        startup_[name] = program;
    if (trace_) trace_->Emit("startup_entry", {{"name", name}, {"program", program}});
    return true;
}

}  // namespace vz::sim
