#pragma once
// The desktop shell on Linux: addresses and documents open with the user's
// preferred application (QDesktopServices, i.e. xdg-open), programs start as
// detached processes, and the login entry is an XDG autostart file.
#include "platform/Shell.h"

namespace vz::qt {

class QtShell : public IShell {
public:
    QtShell();  // autostart entries in $XDG_CONFIG_HOME/autostart
    explicit QtShell(const std::string& autostartFolder);

    void Open(const std::string& target, const std::string& params) override;
    void Run(const std::string& program, const std::vector<std::string>& args) override;
    std::optional<std::string> StartupEntry(const std::string& name) override;
    bool SetStartupEntry(const std::string& name, const std::string& program) override;
    // The first screen-saver settings program of the known desktops found
    // on the PATH (XScreenSaver, Xfce, MATE, Cinnamon, KDE's screen locker).
    bool OpenScreenSaverSettings(const std::string& program) override;
    // Edits ~/.xscreensaver when XScreenSaver is on the PATH.
    bool AddSaverDaemonMode(const std::string& program) override;

    // The entry's file for name; the name is reduced to safe characters so a
    // title never reaches outside the autostart folder.
    std::string EntryPath(const std::string& name) const;

private:
    std::string folder_;
};

// The Exec line of a desktop entry that runs program with no arguments.
std::string DesktopExecLine(const std::string& utf8Program);

}  // namespace vz::qt
