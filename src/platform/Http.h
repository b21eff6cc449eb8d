#pragma once
// A synchronous HTTP GET that keeps the event loop running while it waits.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vz {

struct HttpRequest {
    std::string url;
    std::string version = "1.0";
    std::vector<std::pair<std::string, std::string>> headers;  // sent in order, after Host
    std::string proxyHost;                                     // empty: no proxy
    std::string proxyPort;                                     // empty: 80
};

// Progress notifications, on the GUI thread, in this order: begin once, data
// once per received chunk, end once (only for transfers that got an answer).
struct HttpProgress {
    std::function<void()> onBegin;
    std::function<void(const std::string& chunk)> onData;
    std::function<void()> onEnd;
};

// Socket error numbers for transfers that got no answer. Scripts read them
// from LAST_ERROR, and packages written for the old socket layer compare
// against exactly these values.
constexpr int32_t kNetTimedOut = 10060;
constexpr int32_t kNetRefused = 10061;
constexpr int32_t kNetHostNotFound = 11001;
constexpr int32_t kNetAborted = 10053;  // any other failure: the connection was given up

struct HttpResponse {
    int32_t status = 0;  // 0 when no answer came (see error)
    std::string reason;
    std::string body;
    std::string error;      // transport failure (name lookup, refused...), empty otherwise
    int32_t errorCode = 0;  // one of the kNet codes when error is set
};

class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    // Runs the event loop nested until the transfer ends; may be re-entered
    // from a script run by that loop.
    virtual HttpResponse Get(const HttpRequest& request, const HttpProgress& progress) = 0;
    // Told how a file download that used this transport ended, so a desktop
    // that records what the player does can show it as one step.
    virtual void NoteDownload(const std::string& address, const std::string& path, bool ok) {
        (void)address, (void)path, (void)ok;
    }
};

}  // namespace vz
