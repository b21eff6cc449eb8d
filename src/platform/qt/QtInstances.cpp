#include "platform/qt/QtInstances.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace vz::qt {

namespace {

constexpr int kConnectMs = 300;

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

void PutInt32(char* out, int32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}

int32_t GetInt32(const char* in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[i])) << (8 * i);
    return int32_t(v);
}

}  // namespace

std::string RuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg && QDir(xdg).exists()) return xdg;
    std::string folder = QDir::tempPath().toStdString() + "/vezozadore-" + std::to_string(getuid());
    QDir().mkpath(QString::fromStdString(folder));
    QFile::setPermissions(QString::fromStdString(folder),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

std::string QtInstanceChannel::SocketPath(const std::string& title) {
    // Titles are any 8-bit text of any length; socket paths are short and
    // plain. A hash with the length names the title well enough.
    char name[64];
    std::snprintf(name, sizeof name, "/vezozadore-%u-%016llx-%zu.sock", unsigned(getuid()),
                  static_cast<unsigned long long>(Fnv1a(title)), title.size());
    return RuntimeFolder() + name;
}

QtInstanceChannel::QtInstanceChannel() = default;
QtInstanceChannel::~QtInstanceChannel() = default;

void QtInstanceChannel::Listen(const std::string& title) {
    server_.reset();
    QString path = QString::fromStdString(SocketPath(title));
    // Another live copy already answers to this title: leave it the name.
    if (Exists(title)) return;
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        server_.reset();
        return;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QPointer<QLocalSocket> guard(socket);
            auto read = [this, guard] {
                if (!guard) return;
                while (guard->bytesAvailable() >= 8) {
                    char msg[8];
                    if (guard->read(msg, 8) != 8) break;
                    if (handler_) handler_(GetInt32(msg), GetInt32(msg + 4));
                    if (!guard) return;  // the handler may end everything
                }
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, read);
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            read();
        }
    });
}

bool QtInstanceChannel::Exists(const std::string& title) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(SocketPath(title)));
    bool found = socket.waitForConnected(kConnectMs);
    socket.abort();
    return found;
}

bool QtInstanceChannel::Post(const std::string& title, int32_t code, int32_t param) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(SocketPath(title)));
    if (!socket.waitForConnected(kConnectMs)) return false;
    char msg[8];
    PutInt32(msg, code);
    PutInt32(msg + 4, param);
    socket.write(msg, 8);
    bool sent = socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return sent;
}

SingleInstanceLock::SingleInstanceLock(const std::string& name)
    : path_(RuntimeFolder() + "/" + name + ".lock") {}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
}

bool SingleInstanceLock::Acquire() {
    if (fd_ >= 0) return true;
    int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace vz::qt
