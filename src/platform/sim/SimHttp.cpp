#include "platform/sim/SimHttp.h"

#include "platform/sim/SimScheduler.h"

namespace vz::sim {

HttpResponse SimHttp::Get(const HttpRequest& request, const HttpProgress& progress) {
    requests_.push_back(request);
    if (trace_) {
        TraceFields headers = TraceFields::array();
        for (const auto& [name, value] : request.headers) headers.push_back({name, value});
        std::string proxy =
            request.proxyHost.empty()
                ? std::string()
                : request.proxyHost + ":" + (request.proxyPort.empty() ? "80" : request.proxyPort);
        trace_->Emit("http", {{"url", request.url},
                              {"version", request.version},
                              {"proxy", proxy},
                              {"headers", headers}});
    }
    SimHttpRoute route;
    if (auto it = routes_.find(request.url); it != routes_.end()) {
        route = it->second;
    } else {
        route.status = 404;
        route.reason = "Not Found";
    }

    HttpResponse response;
    bool done = false;
    std::vector<TimerToken> pending;
    int64_t at = loop_.NowMs() + route.delayMs;
    if (!route.error.empty()) {
        pending.push_back(loop_.Schedule(at, [&] {
            response.error = route.error;
            done = true;
        }));
    } else {
        pending.push_back(loop_.Schedule(at, [&] {
            response.status = route.status;
            response.reason = route.reason;
            if (progress.onBegin) progress.onBegin();
        }));
        for (const std::string& chunk : route.chunks) {
            at += route.delayMs;
            pending.push_back(loop_.Schedule(at, [&response, &progress, &chunk] {
                response.body += chunk;
                if (progress.onData) progress.onData(chunk);
            }));
        }
        pending.push_back(loop_.Schedule(at, [&] {
            if (progress.onEnd) progress.onEnd();
            done = true;
        }));
    }
    if (!loop_.RunUntil([&] { return done; })) {
        // The run ended (quit or the end of the simulated time) mid-transfer.
        for (TimerToken t : pending) loop_.Cancel(t);
        response = HttpResponse{};
        response.error = "interrupted";
    }
    if (trace_)
        trace_->Emit(
            "http_done",
            {{"url", request.url}, {"status", response.status}, {"error", response.error}});
    return response;
}

}  // namespace vz::sim
