/*
 * Declares the Qt side of the whole application, its standard folders and the machine state
 * scripts read. QtApplication keeps the window title and a minimized flag and stores one state
 * handler and one input watch, and it overrides Qt's event filter. QtFolders answers path queries,
 * and QtSystemInfo answers connectivity, proxy and held-mouse-button queries.
 */
#pragma once
// The application as a whole, its folders and the machine state scripts read.
#include <QObject>
#include <functional>
#include <memory>

#include "platform/Application.h"
#include "platform/Folders.h"
#include "platform/SystemInfo.h"

namespace vz::qt {

class QtApplication : public QObject, public IApplication {
public:
    QtApplication();
    ~QtApplication() override;
    void SetTitle(const std::string& title) override;
    std::string Title() const override { return title_; }
    void Minimize() override;
    void Restore() override;
    // Returns the cached flag and asks Qt nothing.
    bool IsMinimized() const override { return minimized_; }
    // Only one handler is kept; setting another replaces the earlier one, and it is moved in
    // rather than copied.
    void SetStateHandler(std::function<void(bool minimized)> handler) override {
        handler_ = std::move(handler);
    }
    void SetInputWatch(std::function<bool(AppInput)> watch) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Report(bool minimized);
    std::string title_;
    bool minimized_ = false;
    bool changing_ = false;
    std::function<void(bool)> handler_;
    std::function<bool(AppInput)> watch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class QtFolders : public IFolders {
public:
    std::string TempFolder() override;
    std::string DocumentsFolder() override;
    std::string ExecutablePath() override;
};

class QtSystemInfo : public ISystemInfo {
public:
    bool InternetConnected() override;
    ProxySetting Proxy() override;
    uint8_t MouseButtonsHeld() override;
};

// "host:port" from a proxy address such as http://user@host:port/.
ProxySetting ParseProxyAddress(const std::string& address);

}  // namespace vz::qt
