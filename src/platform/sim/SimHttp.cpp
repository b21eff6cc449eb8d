#include "platform/sim/SimHttp.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/sim/SimScheduler.h"

namespace vz::sim {

namespace {

// A canned body read from a file is bounded like a real answer would be.
constexpr uintmax_t kMaxBodyFile = uintmax_t(256) << 20;
// Each chunk is an event on the virtual clock: a body cut into bytes must not
// become hundreds of millions of them.
constexpr size_t kMaxChunks = size_t(1) << 16;

std::string ReadBodyFile(const std::filesystem::path& path) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw std::runtime_error("cannot read body file " + path.string());
    if (size > kMaxBodyFile) throw std::runtime_error("body file too large: " + path.string());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    if (!in && !in.eof()) throw std::runtime_error("cannot read body file " + path.string());
    return out.str();
}

SimHttpRoute RouteFromJson(const nlohmann::json& j, const std::filesystem::path& folder) {
    SimHttpRoute route;
    route.status = j.value("status", 200);
    route.reason = j.value("reason", route.status == 200 ? "OK" : "");
    int64_t delay = j.value("delay", int64_t(10));
    if (delay < 0) throw std::invalid_argument("negative delay");
    route.delayMs = uint32_t(delay);
    std::string body;
    if (j.contains("body") && j.contains("body_file"))
        throw std::invalid_argument("both body and body_file");
    if (j.contains("body")) body = j.at("body").get<std::string>();
    if (j.contains("body_file")) body = ReadBodyFile(folder / j.at("body_file").get<std::string>());
    std::vector<size_t> sizes;
    if (j.contains("chunks"))
        for (const auto& n : j.at("chunks")) {
            int64_t v = n.get<int64_t>();
            if (v < 0) throw std::invalid_argument("negative chunk size");
            sizes.push_back(size_t(v));
        }
    route.chunks = SplitBody(body, sizes);
    if (j.contains("error")) {
        route.error = j.at("error").get<std::string>();
        route.errorCode = j.value("error_code", kNetRefused);
        if (route.error.empty()) throw std::invalid_argument("empty error");
    }
    return route;
}

}  // namespace

std::vector<std::string> SplitBody(const std::string& body, const std::vector<size_t>& sizes) {
    std::vector<std::string> chunks;
    if (sizes.empty()) {
        if (!body.empty()) chunks.push_back(body);
        return chunks;
    }
    size_t at = 0, i = 0;
    while (at < body.size()) {
        size_t n = std::max<size_t>(1, sizes[std::min(i, sizes.size() - 1)]);
        if (chunks.size() == kMaxChunks)
            throw std::invalid_argument("more than " + std::to_string(kMaxChunks) + " chunks");
        chunks.push_back(body.substr(at, n));
        at += n;
        ++i;
    }
    return chunks;
}

bool AddressMatches(const std::string& pattern, const std::string& address) {
    // Greedy matching with one remembered star: linear in practice, and no
    // recursion a long pattern could exhaust.
    size_t p = 0, a = 0, star = std::string::npos, resume = 0;
    while (a < address.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = a;
        } else if (p < pattern.size() && pattern[p] == address[a]) {
            ++p, ++a;
        } else if (star != std::string::npos) {
            p = star + 1;
            a = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void SimHttp::LoadRoutesFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read HTTP routes file " + path);
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        try {
            nlohmann::json j = nlohmann::json::parse(line);
            if (!j.is_object()) throw std::invalid_argument("not an object");
            if (!j.contains("address") || !j["address"].is_string())
                throw std::invalid_argument("wants an \"address\" pattern");
            AddRoute(j["address"].get<std::string>(), RouteFromJson(j, folder));
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
}

HttpResponse SimHttp::Get(const HttpRequest& request, const HttpProgress& progress) {
    requests_.push_back(request);
    SimHttpRoute route;
    route.status = 404;
    route.reason = "Not Found";
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
        if (AddressMatches(it->first, request.url)) {
            route = it->second;
            break;
        }

    HttpResponse response;
    bool done = false;
    std::vector<TimerToken> pending;
    int64_t at = loop_.NowMs() + route.delayMs;
    if (!route.error.empty()) {
        pending.push_back(loop_.Schedule(at, [&] {
            response.error = route.error;
            response.errorCode = route.errorCode;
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
        response.errorCode = kNetAborted;
    }
    if (trace_) {
        std::string proxy =
            request.proxyHost.empty()
                ? std::string()
                : request.proxyHost + ":" + (request.proxyPort.empty() ? "80" : request.proxyPort);
        TraceFields fields = {{"address", request.url},
                              {"proxy", proxy},
                              {"status", response.status},
                              {"bytes", response.body.size()}};
        if (!response.error.empty()) fields["error"] = response.error;
        trace_->Emit("http", fields);
    }
    return response;
}

void SimHttp::NoteDownload(const std::string& address, const std::string& path, bool ok) {
    if (trace_) trace_->Emit("download", {{"address", address}, {"path", path}, {"ok", ok}});
}

}  // namespace vz::sim
