#pragma once
// Shell requests on the simulated desktop: recorded (and traced as
// open {target, params} and run {program, args}), never carried out. Login
// entries live in memory.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Shell.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimShell : public IShell {
public:
    struct Request {
        std::string target;
        std::string params;
    };
    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    void Open(const std::string& target, const std::string& params) override;
    void Run(const std::string& program, const std::vector<std::string>& args) override;
    struct Started {
        std::string program;
        std::vector<std::string> args;
    };
    const std::vector<Started>& Runs() const { return runs_; }
    std::optional<std::string> StartupEntry(const std::string& name) override;
    bool SetStartupEntry(const std::string& name, const std::string& program) override;
    // Recorded (traced as saver_settings {program}); the simulated desktop
    // has such settings unless told otherwise.
    bool OpenScreenSaverSettings(const std::string& program) override;
    const std::vector<std::string>& SaverSettingsOpened() const { return saverSettings_; }
    bool HasSaverSettings = true;
    // Recorded (traced as saver_mode {program}) when the simulated desktop
    // has a saver daemon; by default it has none.
    bool AddSaverDaemonMode(const std::string& program) override;
    const std::vector<std::string>& SaverDaemonModes() const { return saverModes_; }
    bool HasSaverDaemon = false;

    const std::vector<Request>& Requests() const { return requests_; }
    // Makes SetStartupEntry fail, as a store without write access would.
    void SetStartupWritable(bool writable) { writable_ = writable; }

private:
    TraceWriter* trace_ = nullptr;
    std::vector<Request> requests_;
    std::vector<Started> runs_;
    std::vector<std::string> saverSettings_;
    std::vector<std::string> saverModes_;
    std::map<std::string, std::string> startup_;
    bool writable_ = true;
};

}  // namespace vz::sim
