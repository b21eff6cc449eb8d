#pragma once
// HTTP on the simulated desktop: answers come from routes set up by the test
// or runner, spread over virtual time so the event loop (and with it the
// character) keeps running during a transfer, exactly as on the real desktop.
// Traced as http {url, proxy, headers} when the request goes out and
// http_done {url, status} when it ends.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Http.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimScheduler;

struct SimHttpRoute {
    int32_t status = 200;
    std::string reason = "OK";
    std::vector<std::string> chunks;  // the body as received, chunk by chunk
    uint32_t delayMs = 10;            // before the answer begins, and between chunks
    std::string error;                // not empty: the transfer fails without an answer
};

class SimHttp : public IHttpTransport {
public:
    explicit SimHttp(SimScheduler& loop) : loop_(loop) {}
    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    // Requests for url (exactly as given) get route; others get 404 Not Found.
    void AddRoute(const std::string& url, SimHttpRoute route) { routes_[url] = std::move(route); }

    HttpResponse Get(const HttpRequest& request, const HttpProgress& progress) override;
    const std::vector<HttpRequest>& Requests() const { return requests_; }

private:
    SimScheduler& loop_;
    TraceWriter* trace_ = nullptr;
    std::map<std::string, SimHttpRoute> routes_;
    std::vector<HttpRequest> requests_;
};

}  // namespace vz::sim
