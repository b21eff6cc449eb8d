#pragma once
// The character's HTTP client: one synchronous GET at a time with the
// player's fixed request headers, the proxy the scripts chose, progress hooks
// and failures turned into a failure script and an error code. It knows
// nothing of the character: its owner installs the hooks that run scripts
// and set LAST_ERROR.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Http.h"

namespace vz {

// Script ids for one GET; -1 runs nothing.
struct HttpScripts {
    int32_t begin = -1;
    int32_t data = -1;
    int32_t end = -1;
    int32_t failure = -1;
};

struct HttpProxy {
    std::string host;  // empty: no proxy
    std::string port;  // empty: the default port
    bool operator==(const HttpProxy&) const = default;
};

// Whether the host of address is one the desktop's no_proxy list names: "*"
// names every host; an entry names its host and, unless it is an IP address,
// every host below it (a leading dot changes nothing); an IPv4 entry with
// "/BITS" names that network. An entry with ":PORT" names only that port.
// Names compare ignoring case.
bool BypassesProxy(const std::string& address, const std::string& noProxy);

// The answer to a GET asked while another one is still under way.
constexpr int32_t kHttpBusy = 1;
// Answers from this status on are failures.
constexpr int32_t kHttpFirstErrorStatus = 400;

constexpr const char* kHttpAccept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
constexpr const char* kHttpUserAgent = "Mozilla/3.0 (compatible)";

struct HttpGetResult {
    // 0 when the transfer succeeded; otherwise the status of the failed
    // answer, kHttpBusy, or the socket error number of a transfer that got no
    // answer. Never 0 for a failure.
    int32_t status = 0;
    std::string reason;  // the answer's reason phrase, or what went wrong
    bool ok() const { return status == 0; }
};

class HttpClient {
public:
    explicit HttpClient(IHttpTransport& transport) : transport_(transport) {}

    // Each runs the script of the given id (the owner decides what -1 does).
    std::function<void(int32_t scriptId)> OnBegin;
    std::function<void(int32_t scriptId, const std::string& chunk)> OnData;
    std::function<void(int32_t scriptId)> OnEnd;
    std::function<void(int32_t scriptId)> OnFailure;
    // The error code of a failed GET, for LAST_ERROR.
    std::function<void(int32_t code)> OnLastError;

    // Fetches address into buffer (appended as chunks arrive). The progress
    // ids stay stored after the call. The event loop runs meanwhile, so the
    // hooks and anything else may run scripts that call HttpGet again: such a
    // call fails at once as busy.
    HttpGetResult HttpGet(const std::string& address, const HttpProxy& proxy,
                          const HttpScripts& scripts, std::string& buffer);
    // The same, handing each chunk to sink as it arrives instead of keeping
    // the body (an error answer's body too).
    using BodySink = std::function<void(const std::string& chunk)>;
    HttpGetResult HttpGet(const std::string& address, const HttpProxy& proxy,
                          const HttpScripts& scripts, const BodySink& sink);

    // The proxy the desktop gave at start and the hosts it is not used for:
    // a GET through that same proxy to such a host goes direct. A proxy a
    // script chose is always used.
    void SetDesktopProxy(HttpProxy proxy, std::string noProxy) {
        desktopProxy_ = std::move(proxy);
        noProxy_ = std::move(noProxy);
    }

    bool Busy() const { return busy_; }
    // The status of the last answer received; 0 before any.
    int32_t StatusCode() const { return status_; }
    const HttpScripts& ProgressScripts() const { return scripts_; }
    IHttpTransport& Transport() { return transport_; }

    // The request as it goes to the transport.
    static HttpRequest MakeRequest(const std::string& address, const HttpProxy& proxy);

private:
    HttpGetResult Fail(int32_t failureScript, int32_t status, int32_t code, std::string reason);

    IHttpTransport& transport_;
    HttpScripts scripts_;
    HttpProxy desktopProxy_;
    std::string noProxy_;
    bool busy_ = false;
    int32_t status_ = 0;
};

}  // namespace vz
