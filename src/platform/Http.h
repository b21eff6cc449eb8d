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

struct HttpResponse {
    int32_t status = 0;  // 0 when no answer came (see error)
    std::string reason;
    std::string body;
    std::string error;  // transport failure (name lookup, refused...), empty otherwise
};

class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    // Runs the event loop nested until the transfer ends; may be re-entered
    // from a script run by that loop.
    virtual HttpResponse Get(const HttpRequest& request, const HttpProgress& progress) = 0;
};

}  // namespace vz
