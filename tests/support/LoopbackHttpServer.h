/*
 * Serves HTTP on the loopback address for tests. The constructor binds a free port and starts an
 * accept thread, and each accepted socket gets its own thread. That thread reads up to the blank
 * line ending the head, records the head, and passes the socket and request target to the handler;
 * it then shuts the socket down and closes it. Handlers answer with SendAll or Answer and can use
 * Pause and Stopping to wait without holding up teardown. The destructor sets the stop flag, joins
 * the acceptor and then every connection thread, and closes the listening socket last.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for tests and benchmarks of the real
// transport: it accepts connections on a port of its own, reads each
// request's head and hands the socket to a handler that writes whatever
// answer the test wants (well-formed or not). It stops, and joins every
// connection, when it goes away.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vz::test {

class LoopbackHttpServer {
public:
    // path: from the request line; request: the whole head as received.
    using Handler = std::function<void(LoopbackHttpServer& server, int fd, const std::string& path,
                                       const std::string& request)>;

    // Binding to port 0 asks the kernel for a free port, read back below with getsockname;
    // SO_REUSEADDR lets a new server bind soon after an earlier one.
    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listen_ < 0) throw std::runtime_error("socket");
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        // On a failed bind or listen the socket is closed before throwing, because the destructor
        // does not run for a constructor that threw.
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 16) != 0) {
            ::close(listen_);
            throw std::runtime_error("bind/listen on 127.0.0.1");
        }
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The thread starts last, after port_ is set, so the acceptor never sees a half-built
        // server.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackHttpServer() {
        // Joining the acceptor first means no new connection thread can be added while the list is
        // swapped out below.
        stop_ = true;
        acceptor_.join();
        std::vector<std::thread> all;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            all.swap(connections_);
        }
        // The joins run outside the lock, because a connection thread still takes it to record its
        // request.
        for (std::thread& t : all) t.join();
        ::close(listen_);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Handlers can poll this to give up early while the server is going away.
    bool Stopping() const { return stop_; }

    // Waits ms, or less when the server is stopping.
    void Pause(int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Sleeps in 5 ms steps and checks stop_ between them, so a pausing handler holds up the
        // destructor by roughly one step at most.
        while (!stop_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    static bool SendAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. send may write only part of
            // the data, so the loop advances by n until everything is sent; an error or a zero
            // return ends it with false.
            ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    static bool SendAll(int fd, const std::string& s) { return SendAll(fd, s.data(), s.size()); }

    // A whole answer with a length, in one write.
    static void Answer(int fd, int status, const std::string& reason, const std::string& body,
                       const std::string& extraHeaders = "") {
        // extraHeaders goes between the length line and the blank line, so each of its headers
        // must end with CR LF. A failed send is ignored.
        SendAll(fd, "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
    }

private:
    // A request whose head has no blank line within 64 KiB, give or take the last read, is
    // dropped.
    static constexpr size_t kMaxHead = 64 * 1024;

    void AcceptLoop() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // Polling with a 20 ms timeout makes the loop recheck stop_ regularly; a timeout or
            // error just loops.
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            // The thread is created under the lock, so the destructor's swap sees every thread
            // that was started.
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        std::string head;
        char buf[4096];
        // Reads until the head is complete, the bound is passed, stop is set, or the peer closes
        // or fails; a poll timeout only loops.
        while (!stop_ && head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, size_t(n));
        }
        // Only complete heads reach the handler; a partial one is closed without being recorded.
        if (!stop_ && head.find("\r\n\r\n") != std::string::npos) {
            // The target lies between the first two spaces, so "GET /a?b HTTP/1.1" gives "/a?b".
            size_t sp1 = head.find(' ');
            size_t sp2 = head.find(' ', sp1 + 1);
            std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
            // Through a proxy the target is the whole address.
            if (size_t scheme = target.find("://"); scheme != std::string::npos) {
                size_t slash = target.find('/', scheme + 3);
                target = slash == std::string::npos ? "/" : target.substr(slash);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(head);
            }
            // The handler runs on this connection's thread. fd is shut down and closed after it
            // returns, so closing is left to Serve.
            handler_(*this, fd, target, head);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it while the acceptor, the connection threads and the
    // handlers read it.
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    // Guards connections_ and requests_, the two members that several threads touch.
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<std::string> requests_;
};

}  // namespace vz::test
