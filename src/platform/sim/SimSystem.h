#pragma once
// The application and machine state of the simulated desktop.
#include <functional>
#include <string>

#include "platform/Application.h"
#include "platform/SystemInfo.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimDesktop;

// Connected by default, no proxy; the buttons held are the virtual desktop's.
class SimSystemInfo : public ISystemInfo {
public:
    explicit SimSystemInfo(SimDesktop& desktop) : desktop_(desktop) {}
    void SetConnected(bool on) { connected_ = on; }
    void SetProxy(ProxySetting p) { proxy_ = std::move(p); }

    bool InternetConnected() override { return connected_; }
    ProxySetting Proxy() override { return proxy_; }
    uint8_t MouseButtonsHeld() override;

private:
    SimDesktop& desktop_;
    bool connected_ = true;
    ProxySetting proxy_;
};

// Minimising the application minimises every visible window of the player
// and restoring brings them back. Traced as app_title {text}, app_minimize,
// app_restore.
class SimApplication : public IApplication {
public:
    explicit SimApplication(SimDesktop& desktop) : desktop_(desktop) {}
    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    void SetTitle(const std::string& title) override;
    std::string Title() const override { return title_; }
    void Minimize() override;
    void Restore() override;
    bool IsMinimized() const override { return minimized_; }
    void SetStateHandler(std::function<void(bool)> handler) override {
        handler_ = std::move(handler);
    }
    // The desktop asks it for every input that reaches one of our windows.
    void SetInputWatch(std::function<bool(AppInput)> watch) override;

private:
    SimDesktop& desktop_;
    TraceWriter* trace_ = nullptr;
    std::string title_;
    bool minimized_ = false;
    std::function<void(bool)> handler_;
};

}  // namespace vz::sim
