#pragma once
// HTTP on the simulated desktop: answers come from routes set up by the test
// or runner, spread over virtual time so the event loop (and with it the
// character) keeps running during a transfer, exactly as on the real desktop.
// Traced as http {address, proxy, status, bytes} when the transfer ends and
// download {address, path, ok} when a file download that used it ends.
#include <cstdint>
#include <string>
#include <utility>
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
    int32_t errorCode = kNetRefused;  // with error
};

// Splits body into chunks of the given sizes, the last size repeating until
// the body is used up; sizes of 0 count as 1. No sizes: one chunk. Throws
// std::invalid_argument past 65536 chunks.
std::vector<std::string> SplitBody(const std::string& body, const std::vector<size_t>& sizes);

// Address patterns: "*" stands for any run of characters, everything else
// matches itself exactly.
bool AddressMatches(const std::string& pattern, const std::string& address);

class SimHttp : public IHttpTransport {
public:
    explicit SimHttp(SimScheduler& loop) : loop_(loop) {}
    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    // Requests whose address matches pattern get route; a later route wins
    // over an earlier one. Addresses no route matches get 404 Not Found.
    void AddRoute(const std::string& pattern, SimHttpRoute route) {
        routes_.emplace_back(pattern, std::move(route));
    }
    // Reads routes from JSON lines, one object each:
    //   {"address": "http://host/*", "status": 200, "reason": "OK",
    //    "body": "text" | "body_file": "path", "chunks": [sizes], "delay": ms,
    //    "error": "text", "error_code": n}
    // body_file is relative to the file's folder. Throws std::runtime_error
    // naming the line for anything it cannot use.
    void LoadRoutesFile(const std::string& path);

    HttpResponse Get(const HttpRequest& request, const HttpProgress& progress) override;
    void NoteDownload(const std::string& address, const std::string& path, bool ok) override;
    const std::vector<HttpRequest>& Requests() const { return requests_; }

private:
    SimScheduler& loop_;
    TraceWriter* trace_ = nullptr;
    std::vector<std::pair<std::string, SimHttpRoute>> routes_;
    std::vector<HttpRequest> requests_;
};

}  // namespace vz::sim
