#pragma once
// The application as a whole: its title (the name other copies find it by and
// the desktop shows), and minimising or restoring all its windows at once.
#include <cstdint>
#include <functional>
#include <string>

namespace vz {

// User input that reached one of the program's windows, whichever it was.
enum class AppInput : uint8_t { KeyDown, MouseMove, MiddleButtonDown };

class IApplication {
public:
    virtual ~IApplication() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string Title() const = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual bool IsMinimized() const = 0;
    // Called after the application was minimised or restored, by the user or
    // by Minimize/Restore.
    virtual void SetStateHandler(std::function<void(bool minimized)> handler) = 0;
    // Sees key-down, mouse-move and middle-button input of every window of
    // the program before the window does; when it answers true the window
    // never gets that input. An empty function removes the watch.
    virtual void SetInputWatch(std::function<bool(AppInput)> watch) = 0;
};

}  // namespace vz
