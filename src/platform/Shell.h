#pragma once
// The desktop shell: opening documents and addresses, starting programs, and
// the entry that starts the character when the user logs in.
#include <optional>
#include <string>
#include <vector>

namespace vz {

class IShell {
public:
    virtual ~IShell() = default;
    // Opens target (an address, a document or a program) the way the desktop
    // opens it, handing it params as its arguments when it is a program. The
    // result is deliberately not reported: callers never act on it.
    virtual void Open(const std::string& target, const std::string& params) = 0;
    // Starts program directly with these arguments (no command interpreter
    // reads them). Like Open, the outcome is not reported.
    virtual void Run(const std::string& program, const std::vector<std::string>& args) = 0;
    // The program registered to start at login under name; none when absent.
    virtual std::optional<std::string> StartupEntry(const std::string& name) = 0;
    // Registers (program given) or removes (program empty) the login entry
    // called name. False when the store could not be written.
    virtual bool SetStartupEntry(const std::string& name, const std::string& program) = 0;
    // Opens the desktop's own screen-saver settings, where the user can pick
    // program as the saver. False when this desktop has no such settings.
    virtual bool OpenScreenSaverSettings(const std::string& program) = 0;
    // Makes program the display mode of the desktop's saver daemon
    // (XScreenSaver) for this user. False when no such daemon is installed
    // or its settings could not be written.
    virtual bool AddSaverDaemonMode(const std::string& program) = 0;
};

}  // namespace vz
