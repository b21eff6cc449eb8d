/*
 * Runs one blocking HTTP GET through the libcurl easy interface and turns the outcome into an
 * HttpResponse. Three callbacks share a State that lives on CurlGet's stack: the header one keeps
 * the status line, the body one enforces the size limit and forwards data to the hooks, and the
 * progress one watches the cancel flag and the stall timeout. After the transfer, the flags they
 * set pick the error before curl's own code is consulted. DirectCurlHttp::Get uses CurlGet on the
 * calling thread, with no worker thread.
 */
#include "platform/qt/QtHttpCurl.h"

#include <curl/curl.h>

#include <chrono>
#include <string>

namespace vz::qt {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Holds references to the caller's limits and hooks, so it must not outlive the CurlGet call that
// creates it.
struct State {
    const HttpLimits& limits;
    CurlHooks& hooks;
    CURL* curl = nullptr;
    std::string statusLine;  // of the answer being read (redirects replace it)
    size_t received = 0;
    bool began = false;
    bool tooBig = false;
    bool stalled = false;
    bool stoppedByHook = false;
    curl_off_t lastCount = -1;
    SteadyClock::time_point lastByte = SteadyClock::now();
};

int32_t StatusNow(CURL* curl) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return int32_t(status);
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<State*>(user);
    size_t n = size * count;
    // Each header line arrives in its own call, and only lines starting with "HTTP/" replace the
    // kept line, so after redirects the final answer's status line remains.
    if (n >= 5 && std::string(data, 5) == "HTTP/") s->statusLine.assign(data, n);
    s->lastByte = SteadyClock::now();
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<State*>(user);
    size_t n = size * count;
    s->lastByte = SteadyClock::now();
    // Checked before adding. With maxBody 100 and 90 already received, a 20-byte block gives 110
    // and aborts, while a body of exactly 100 bytes passes.
    if (s->received + n > s->limits.maxBody) {
        s->tooBig = true;
        return 0;  // aborts the transfer
    }
    s->received += n;
    // begin fires once, on the first body block, with the status known at that moment.
    if (!s->began) {
        s->began = true;
        if (s->hooks.begin) s->hooks.begin(StatusNow(s->curl));
    }
    if (s->hooks.data && !s->hooks.data(data, n)) {
        s->stoppedByHook = true;
        return 0;
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
    auto* s = static_cast<State*>(user);
    // A nonzero return makes curl abort the transfer, so both cancellation and a stall end it
    // here.
    if (s->hooks.cancel && s->hooks.cancel->load()) return 1;
    auto at = SteadyClock::now();
    // Only a change in the received count counts as activity; the header and body callbacks also
    // refresh lastByte.
    if (now != s->lastCount) {
        s->lastCount = now;
        if (now > 0) s->lastByte = at;
    }
    auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(at - s->lastByte).count();
    // A stallTimeoutMs of zero or less disables the check. With 30000, a silence of 30001 ms marks
    // the transfer stalled.
    if (s->limits.stallTimeoutMs > 0 && quiet > s->limits.stallTimeoutMs) {
        s->stalled = true;
        return 1;
    }
    return 0;
}

std::string Reason(const std::string& statusLine) {
    // "HTTP/1.1 200 OK\r\n" -> "OK"
    size_t first = statusLine.find(' ');
    // A status line without a reason text, such as "HTTP/2 200\r\n", has no second space and
    // yields an empty reason.
    if (first == std::string::npos) return {};
    size_t second = statusLine.find(' ', first + 1);
    if (second == std::string::npos) return {};
    std::string reason = statusLine.substr(second + 1);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.pop_back();
    return reason;
}

// Maps the curl codes that have a platform equivalent; every other failure is reported as aborted.
int32_t SocketCode(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            return kNetRefused;
        case CURLE_OPERATION_TIMEDOUT:
            return kNetTimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kNetHostNotFound;
        default:
            return kNetAborted;
    }
}

}  // namespace

void CurlGlobalInit() {
    // Never cleaned up: a transfer abandoned at exit may still be winding
    // down on its thread.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

HttpResponse CurlGet(const HttpRequest& request, const HttpLimits& limits, CurlHooks& hooks) {
    CurlGlobalInit();
    HttpResponse result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "cannot start a transfer";
        result.errorCode = kNetAborted;
        return result;
    }
    State s{limits, hooks};
    s.curl = curl;
    curl_slist* headers = nullptr;
    bool hasAccept = false;
    for (const auto& [name, value] : request.headers) {
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
        // The comparison ignores case, so "accept" also counts as the caller's own Accept header.
        if (name.size() == 6 && curl_strnequal(name.c_str(), "Accept", 6)) hasAccept = true;
    }
    if (!hasAccept) headers = curl_slist_append(headers, "Accept:");  // send only ours
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Any version other than "1.0", including an empty one, selects HTTP/1.1.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     request.version == "1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    // Stops libcurl from using signals, which matters because transfers run on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 64L * 1024);
    if (!limits.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
    std::string proxy;
    if (!request.proxyHost.empty())
        proxy = request.proxyHost + ":" + (request.proxyPort.empty() ? "80" : request.proxyPort);
    // An empty text means no proxy at all, whatever the environment says:
    // the scripts' proxy variables decide.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &s);
    // Without this, curl never calls OnProgress, and neither cancellation nor the stall check
    // would work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &s);
    CURLcode code = curl_easy_perform(curl);
    result.status = StatusNow(curl);
    result.reason = Reason(s.statusLine);
    // Ensures that a successful answer with an empty body still gets its begin call, exactly once.
    if (code == CURLE_OK && !s.began && hooks.begin) hooks.begin(result.status);
    // The flags are checked before curl's code because the callbacks' aborts also make curl fail,
    // and its message would hide the real cause.
    if (s.tooBig) {
        result.error = "the answer is larger than the player accepts";
        result.errorCode = kNetAborted;
    } else if (s.stalled) {
        result.error = "the server stopped sending";
        result.errorCode = kNetTimedOut;
    } else if (s.stoppedByHook) {
        result.error = "cancelled";
        result.errorCode = kNetAborted;
    } else if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
        result.errorCode = SocketCode(code);
    }
    // The header list may only be freed after the transfer, since curl reads it while the transfer
    // runs.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

HttpResponse DirectCurlHttp::Get(const HttpRequest& request, const HttpProgress& progress) {
    CurlHooks hooks;
    std::string body;
    bool began = false;
    hooks.begin = [&](int32_t) {
        began = true;
        if (progress.onBegin) progress.onBegin();
    };
    hooks.data = [&](const char* data, size_t size) {
        if (progress.onData)
            progress.onData(std::string(data, size));
        else
            body.append(data, size);
        return true;
    };
    // Blocks the calling thread, and the hooks above run on it. The body stays empty when onData
    // receives the data, and onEnd runs only when begin did.
    HttpResponse response = CurlGet(request, limits_, hooks);
    if (began && progress.onEnd) progress.onEnd();
    response.body = std::move(body);
    return response;
}

}  // namespace vz::qt
