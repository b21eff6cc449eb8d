#pragma once
// Messages between running copies: each copy listens on a per-user local
// socket named after its application title; a peer finds it by connecting
// to that name and writes its message (code and parameter, 32-bit
// little-endian each). A socket left behind by a crashed copy answers no
// connection and is replaced by the next copy that takes the title.
#include <QObject>
#include <memory>

#include "platform/Instances.h"

class QLocalServer;

namespace vz::qt {

class QtInstanceChannel : public IInstanceChannel {
public:
    QtInstanceChannel();
    ~QtInstanceChannel() override;

    void Listen(const std::string& title) override;
    void SetHandler(std::function<void(int32_t code, int32_t param)> handler) override {
        handler_ = std::move(handler);
    }
    bool Exists(const std::string& title) override;
    bool Post(const std::string& title, int32_t code, int32_t param) override;

    // The socket path a title maps to (per user, any title length).
    static std::string SocketPath(const std::string& title);

private:
    std::unique_ptr<QLocalServer> server_;
    std::function<void(int32_t, int32_t)> handler_;
};

// The single screen-saver copy: an exclusive flock on a file in the user's
// runtime folder, released by the kernel when the process ends, even after a
// crash. Acquire fails when another copy holds it.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const std::string& name);
    ~SingleInstanceLock();
    bool Acquire();
    bool Held() const { return fd_ >= 0; }

private:
    std::string path_;
    int fd_ = -1;
};

// The per-user folder for sockets and locks ($XDG_RUNTIME_DIR, else a
// private folder under the temporary folder).
std::string RuntimeFolder();

}  // namespace vz::qt
