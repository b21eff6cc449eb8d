#pragma once
// One HTTP GET on libcurl, on the calling thread, with the player's limits:
// redirects followed a bounded number of times, a connect time-out, a stall
// time-out (a server that stops sending ends the transfer), and a cap on the
// body. Free of Qt so the workbench can use it too.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Http.h"

namespace vz::qt {

struct HttpLimits {
    int64_t connectTimeoutMs = 30000;
    int64_t stallTimeoutMs = 60000;  // no byte received for this long: failure
    size_t maxBody = size_t(64) << 20;
    long maxRedirects = 10;
    // Certificates trusted besides the system's (a private server's own); empty: none.
    std::string caFile;
};

struct CurlHooks {
    // The first byte of the final answer's body (or its end, for an empty body).
    std::function<void(int32_t status)> begin;
    // Each block as it arrives; false stops the transfer.
    std::function<bool(const char* data, size_t size)> data;
    // Checked while the transfer runs; set to give up.
    const std::atomic<bool>* cancel = nullptr;
};

// Fills status, reason, error and errorCode; the body goes only to hooks.data.
HttpResponse CurlGet(const HttpRequest& request, const HttpLimits& limits, CurlHooks& hooks);

// Once per process before the first transfer (safe to call again).
void CurlGlobalInit();

// The same transfer for a program without a GUI loop to keep running (the
// workbench): the caller's thread waits, and the notifications come on it.
class DirectCurlHttp : public IHttpTransport {
public:
    explicit DirectCurlHttp(HttpLimits limits = {}) : limits_(limits) { CurlGlobalInit(); }
    HttpResponse Get(const HttpRequest& request, const HttpProgress& progress) override;

private:
    HttpLimits limits_;
};

}  // namespace vz::qt
