// The real HTTP transport (libcurl on a worker thread, progress on the GUI
// thread) under the character's client, against servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "../../support/LoopbackHttpServer.h"
#include "platform/qt/QtHttp.h"
#include "platform/qt/QtLoop.h"
#include "script/HttpClient.h"

namespace vz::qt {
namespace {

using test::LoopbackHttpServer;

// 1 MiB, which is 1048576 bytes: above kBigBytes, which is 921677, and far below the billion bytes
// that /huge declares.
constexpr size_t kSmallCap = 1u << 20;

// Short limits keep the failure cases quick: the 800 ms stall time-out is longer than the 300 ms
// gaps of /slow but far shorter than the 60 s silences. /loop redirects to itself, so it goes past
// the 3 redirects allowed.
HttpLimits TestLimits() {
    HttpLimits l;
    l.connectTimeoutMs = 3000;
    l.stallTimeoutMs = 800;
    l.maxBody = kSmallCap;
    l.maxRedirects = 3;
    return l;
}

// Answers by path; every kind of server the player may meet.
// A body with every byte's place in it, so a piece out of order shows.
constexpr size_t kBigBytes = 900 * 1024 + 77;  // under the cap
std::string BigBody() {
    std::string body(kBigBytes, 0);
    // Each byte depends on its own index; for example, i = 251 gives 1757 + 1 = 1758, stored as
    // its low 8 bits, 222. A piece that is shifted, repeated or dropped therefore changes the
    // content.
    for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 7 + i / 251);
    return body;
}

// Each reply is HTTP/1.0 with a Content-Length, so the client knows where the body ends. The
// request head passed in is not used.
void Serve(LoopbackHttpServer& server, int fd, const std::string& path, const std::string&) {
    if (path == "/chunks" || path == "/final") {
        // 15 is the sum of the three five-byte parts "alpha", "-beta" and "-gamm".
        LoopbackHttpServer::SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Length: 15\r\n\r\n");
        for (const char* part : {"alpha", "-beta", "-gamm"}) {
            // The 60 ms gap before each part lets the client see separate reads; the first test
            // counts at least three data notifications.
            server.Pause(60);
            LoopbackHttpServer::SendAll(fd, part);
        }
    } else if (path == "/big") {
        LoopbackHttpServer::SendAll(
            fd, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kBigBytes) + "\r\n\r\n");
        LoopbackHttpServer::SendAll(fd, BigBody());
    } else if (path == "/missing") {
        LoopbackHttpServer::Answer(fd, 404, "Not Found", "no such page");
    } else if (path == "/moved") {
        // /final is answered exactly as /chunks, so a followed redirect yields the same body.
        LoopbackHttpServer::Answer(fd, 302, "Found", "", "Location: /final\r\n");
    } else if (path == "/loop") {
        LoopbackHttpServer::Answer(fd, 302, "Found", "", "Location: /loop\r\n");
    } else if (path == "/slow") {
        // Slower than the stall time-out in total, but never quiet that long.
        LoopbackHttpServer::SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n");
        // The four 300 ms gaps add up to 1.2 s, more than the 800 ms stall time-out, yet no single
        // gap reaches it.
        for (const char* part : {"s", "l", "o", "w"}) {
            server.Pause(300);
            LoopbackHttpServer::SendAll(fd, part);
        }
    } else if (path == "/stall") {
        server.Pause(60000);  // takes the request and never answers
    } else if (path == "/stall-body") {
        // This promises 100 bytes but sends only the 5 of "begun" and then goes silent. The client
        // keeps those bytes and then times out.
        LoopbackHttpServer::SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nbegun");
        server.Pause(60000);
    } else if (path == "/huge") {
        LoopbackHttpServer::SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Length: 1000000000\r\n\r\n");
        std::string block(64 * 1024, 'x');
        // This streams 64 KB blocks until a send fails, when the client has gone, or the server is
        // stopping. The client must give up at the 1 MiB cap.
        while (!server.Stopping() && LoopbackHttpServer::SendAll(fd, block)) {
        }
    } else if (path == "/garbage") {
        // There is no status line, so the reply cannot be parsed as HTTP.
        LoopbackHttpServer::SendAll(fd, "this is not an answer at all\r\n\r\nreally not\r\n");
    } else {
        // Any other path, /plain included, gets the body "plain".
        LoopbackHttpServer::Answer(fd, 200, "OK", "plain");
    }
}

// This takes a port the system hands out and closes it again on return, so the number is very
// likely unused. It is used for the refused address and for the proxy and TLS ports.
int FreePort() {
    LoopbackHttpServer probe(
        [](LoopbackHttpServer&, int, const std::string&, const std::string&) {});
    return probe.Port();  // closed again when probe goes
}

// Members are built in declaration order: the loop, then the transport on it, then the client on
// the transport. gui records the constructing thread.
struct ClientRig {
    QtEventLoop loop;
    QtHttp transport{loop, TestLimits()};
    HttpClient client{transport};
    std::vector<std::string> log;
    int32_t lastError = 0;
    bool offThread = false;
    std::thread::id gui = std::this_thread::get_id();

    ClientRig() {
        auto note = [this](const std::string& s) {
            // Any callback run on another thread sets offThread, which the first test checks.
            if (std::this_thread::get_id() != gui) offThread = true;
            log.push_back(s);
        };
        client.OnBegin = [note](int32_t) { note("begin"); };
        client.OnData = [note](int32_t, const std::string& chunk) { note("data:" + chunk); };
        client.OnEnd = [note](int32_t) { note("end"); };
        client.OnFailure = [note](int32_t) { note("fail"); };
        // The last error is kept apart from the log so that failure cases can compare it with the
        // returned status.
        client.OnLastError = [this](int32_t code) { lastError = code; };
    }
};

TEST(QtHttpTest, ChunksArriveInOrderOnTheGuiThreadWhileItsLoopRuns) {
    LoopbackHttpServer server(Serve);
    ClientRig rig;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // The timer ticks only if the GUI loop keeps turning while HttpGet waits for the transfer.
    timer.start(20);

    std::string buffer;
    HttpGetResult r = rig.client.HttpGet(server.Url("/chunks"), {}, {}, buffer);
    timer.stop();
    EXPECT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(buffer, "alpha-beta-gamm");
    EXPECT_FALSE(rig.offThread);
    EXPECT_GT(ticks, 0);  // the GUI kept running during the transfer
    // At least 5 entries: begin, one data entry per part, and end.
    ASSERT_GE(rig.log.size(), 5u);
    EXPECT_EQ(rig.log.front(), "begin");
    EXPECT_EQ(rig.log.back(), "end");
    std::string joined;
    // Every entry between the first and the last must be data, and together they must rebuild the
    // body.
    for (size_t i = 1; i + 1 < rig.log.size(); ++i) {
        ASSERT_EQ(rig.log[i].rfind("data:", 0), 0u) << rig.log[i];
        joined += rig.log[i].substr(5);
    }
    EXPECT_EQ(joined, "alpha-beta-gamm");
    EXPECT_GE(rig.log.size() - 2, 3u);  // one notification per part the server sent

    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string head = server.Requests()[0];
    EXPECT_EQ(head.rfind("GET /chunks HTTP/1.0\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
              std::string::npos);
    EXPECT_NE(head.find("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"),
              std::string::npos);
    EXPECT_NE(head.find("\r\nUser-Agent: Mozilla/3.0 (compatible)\r\n"), std::string::npos);
}

TEST(QtHttpTest, ABacklogGoesToTheGuiThreadInBoundedPiecesInOrder) {
    LoopbackHttpServer server(Serve);
    ClientRig rig;
    // The GUI thread is busy while the whole body arrives: the backlog must
    // still come over piece by piece.
    rig.client.OnBegin = [](int32_t) {
        // Holding the GUI thread for 300 ms lets the whole 921677-byte body pile up before any
        // data is handed over.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    size_t largest = 0;
    size_t pieces = 0;
    rig.client.OnData = [&](int32_t, const std::string& chunk) {
        largest = std::max(largest, chunk.size());
        ++pieces;
    };
    std::string buffer;
    HttpGetResult r = rig.client.HttpGet(server.Url("/big"), {}, {}, buffer);
    EXPECT_TRUE(r.ok()) << r.reason;
    // EXPECT_TRUE on the comparison prints only the size on failure, not about 900 KB of bytes.
    EXPECT_TRUE(buffer == BigBody()) << buffer.size();
    EXPECT_LE(largest, kMaxHandOverBytes);
    // Integer division means a last, partial piece is not required.
    EXPECT_GE(pieces, kBigBytes / kMaxHandOverBytes);
}

TEST(QtHttpTest, EveryKindOfServerEndsInAnAnswerOrAFailure) {
    LoopbackHttpServer server(Serve);
    // Nothing listens on this port, so connecting is refused.
    const std::string refused = "http://127.0.0.1:" + std::to_string(FreePort()) + "/";
    struct Case {
        std::string address;
        int32_t status;  // what HttpGet returns (0: success)
        std::string body;
    };
    const std::vector<Case> cases = {
        {server.Url("/missing"), 404, "no such page"},
        {server.Url("/moved"), 0, "alpha-beta-gamm"},
        {server.Url("/loop"), kNetAborted, ""},
        {server.Url("/slow"), 0, "slow"},
        {server.Url("/stall"), kNetTimedOut, ""},
        {server.Url("/stall-body"), kNetTimedOut, "begun"},
        {server.Url("/garbage"), kNetAborted, ""},
        {refused, kNetRefused, ""},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case means log and lastError start empty.
        ClientRig rig;
        std::string buffer;
        HttpGetResult r = rig.client.HttpGet(c.address, {}, {}, buffer);
        EXPECT_EQ(r.status, c.status) << c.address << ": " << r.reason;
        EXPECT_EQ(buffer, c.body) << c.address;
        // Only failures are checked for the last error code and a final "fail" entry.
        if (c.status != 0) {
            EXPECT_EQ(rig.lastError, c.status) << c.address;
            EXPECT_EQ(rig.log.back(), "fail") << c.address;
        }
    }
}

TEST(QtHttpTest, AnAnswerLargerThanTheCapIsCutOffAsAFailure) {
    LoopbackHttpServer server(Serve);
    ClientRig rig;
    std::string buffer;
    HttpGetResult r = rig.client.HttpGet(server.Url("/huge"), {}, {}, buffer);
    EXPECT_EQ(r.status, kNetAborted);
    // The body kept must not exceed the 1 MiB cap.
    EXPECT_LE(buffer.size(), kSmallCap);
    EXPECT_EQ(rig.log.back(), "fail");
}

// tinyproxy on a port of our own, in the foreground, ended when the test ends.
class Tinyproxy {
public:
    Tinyproxy() {
        const char* binaries[] = {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"};
        std::string binary;
        // If both paths exist, the later one wins. With neither, pid_ stays -1, Started() is false
        // and the test skips.
        for (const char* b : binaries)
            if (std::filesystem::exists(b)) binary = b;
        if (binary.empty()) return;
        port_ = FreePort();
        dir_ = std::filesystem::temp_directory_path() / ("vz_tinyproxy_" + std::to_string(port_));
        std::filesystem::create_directories(dir_);
        std::string conf = (dir_ / "tinyproxy.conf").string();
        // The proxy listens on loopback and accepts only loopback clients.
        std::ofstream(conf) << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\n"
                            << "Timeout 10\nMaxClients 4\nLogLevel Error\n";
        pid_ = fork();
        if (pid_ == 0) {
            // With -d the child process is tinyproxy itself, so SIGTERM to pid_ reaches it
            // directly.
            execl(binary.c_str(), binary.c_str(), "-d", "-c", conf.c_str(), nullptr);
            // _exit leaves without running the forked test process's exit handlers or static
            // destructors.
            _exit(127);
        }
    }
    ~Tinyproxy() {
        // The child is reaped before its folder is removed.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool Started() const { return pid_ > 0; }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path dir_;
};

TEST(QtHttpTest, TheProxyValuesSendTheRequestThroughTheProxy) {
    Tinyproxy proxy;
    if (!proxy.Started()) GTEST_SKIP() << "tinyproxy is not installed";
    LoopbackHttpServer server(Serve);
    ClientRig rig;
    // The proxy may take a moment to listen: ask until it answers.
    std::string buffer;
    // Starting as kNetRefused enters the loop. It retries every 100 ms, up to 50 times (about 5
    // s), while the connection is refused.
    HttpGetResult r{kNetRefused, ""};
    for (int attempt = 0; attempt < 50 && r.status == kNetRefused; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        buffer.clear();
        // The second argument carries the proxy host and port. The empty braces used elsewhere
        // mean a direct connection.
        r = rig.client.HttpGet(server.Url("/plain"), {"127.0.0.1", std::to_string(proxy.Port())},
                               {}, buffer);
    }
    EXPECT_TRUE(r.ok()) << r.status << " " << r.reason;
    EXPECT_EQ(buffer, "plain");
    ASSERT_EQ(server.Requests().size(), 1u);
    // The proxy marks what it forwards.
    EXPECT_NE(server.Requests()[0].find("tinyproxy"), std::string::npos) << server.Requests()[0];

    // Without the proxy values the same address goes straight to the server.
    buffer.clear();
    // The same rig is reused to show that the proxy values do not stick to the client.
    EXPECT_TRUE(rig.client.HttpGet(server.Url("/plain"), {}, {}, buffer).ok());
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].find("tinyproxy"), std::string::npos);
}

// A TLS server on 127.0.0.1 (openssl s_server serving files from a folder)
// with a certificate made for the test.
class TlsServer {
public:
    TlsServer() {
        if (!std::filesystem::exists("/usr/bin/openssl")) return;
        port_ = FreePort();
        dir_ = std::filesystem::temp_directory_path() / ("vz_tls_" + std::to_string(port_));
        std::filesystem::create_directories(dir_);
        cert_ = (dir_ / "cert.pem").string();
        std::string key = (dir_ / "key.pem").string();
        std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key + "' -out '" + cert_ + "' >/dev/null 2>&1";
        // If the certificate cannot be made, pid_ stays -1 and the test skips.
        if (std::system(make.c_str()) != 0) return;
        std::ofstream(dir_ / "doc.txt") << "over TLS";
        std::string accept = "127.0.0.1:" + std::to_string(port_);
        pid_ = fork();
        if (pid_ == 0) {
            // -WWW serves files relative to the working directory, so /doc.txt maps to the file
            // written above.
            if (chdir(dir_.c_str()) != 0) _exit(127);
            execl("/usr/bin/openssl", "openssl", "s_server", "-quiet", "-WWW", "-accept",
                  accept.c_str(), "-cert", cert_.c_str(), "-key", key.c_str(), nullptr);
            _exit(127);
        }
    }
    ~TlsServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool Started() const { return pid_ > 0; }
    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    const std::string& Certificate() const { return cert_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path dir_;
    std::string cert_;
};

TEST(QtHttpTest, HttpsWorksWithATrustedCertificateAndRefusesAnUntrustedOne) {
    TlsServer tls;
    if (!tls.Started()) GTEST_SKIP() << "openssl is not installed";
    QtEventLoop loop;
    HttpLimits trusting = TestLimits();
    // The test certificate is given as the CA file, so the transport trusts this server alone
    // beyond the defaults.
    trusting.caFile = tls.Certificate();
    QtHttp trustingTransport(loop, trusting);
    HttpClient client(trustingTransport);
    std::string buffer;
    HttpGetResult r{kNetRefused, ""};
    for (int attempt = 0; attempt < 50 && r.status == kNetRefused; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        buffer.clear();
        r = client.HttpGet(tls.Url("/doc.txt"), {}, {}, buffer);
    }
    EXPECT_TRUE(r.ok()) << r.status << " " << r.reason;
    EXPECT_EQ(buffer, "over TLS");

    // The system's trust alone does not know the test's certificate.
    QtHttp plainTransport(loop, TestLimits());
    HttpClient plain(plainTransport);
    buffer.clear();
    HttpGetResult refused = plain.HttpGet(tls.Url("/doc.txt"), {}, {}, buffer);
    // An untrusted certificate fails with kNetAborted, the same code as the cap and the redirect
    // loop, and no body bytes arrive.
    EXPECT_EQ(refused.status, kNetAborted) << refused.reason;
    EXPECT_EQ(buffer, "");
}

}  // namespace
}  // namespace vz::qt
