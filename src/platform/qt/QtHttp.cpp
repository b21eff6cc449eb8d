#include "platform/qt/QtHttp.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/qt/QtLoop.h"

namespace vz::qt {

namespace {

// Shared by the worker and the GUI thread; the worker may outlive the wait
// when the program quits in the middle of a transfer.
struct Transfer {
    HttpRequest request;
    HttpProgress progress;
    std::atomic<bool> cancel{false};
    bool began = false;      // worker side: begin was posted
    bool finished = false;   // GUI side: everything posted has run
    size_t received = 0;
    bool tooBig = false;
    HttpResponse response;   // written by the worker, read after finished
    std::string statusLine;  // the last status line seen (redirects are not followed)
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) t->statusLine = line;
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* raw = static_cast<std::shared_ptr<Transfer>*>(user);
    std::shared_ptr<Transfer> t = *raw;
    size_t n = size * count;
    if (t->received + n > QtHttp::kMaxBody) {
        t->tooBig = true;
        return 0;  // aborts the transfer
    }
    t->received += n;
    if (!t->began) {
        t->began = true;
        PostToGui([t] {
            if (t->progress.onBegin) t->progress.onBegin();
        });
    }
    std::string chunk(data, n);
    PostToGui([t, chunk = std::move(chunk)] {
        t->response.body += chunk;
        if (t->progress.onData) t->progress.onData(chunk);
    });
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel ? 1 : 0;
}

std::string Reason(const std::string& statusLine) {
    // "HTTP/1.1 200 OK\r\n" -> "OK"
    size_t first = statusLine.find(' ');
    if (first == std::string::npos) return {};
    size_t second = statusLine.find(' ', first + 1);
    if (second == std::string::npos) return {};
    std::string reason = statusLine.substr(second + 1);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.pop_back();
    return reason;
}

void Run(std::shared_ptr<Transfer> t) {
    CURL* curl = curl_easy_init();
    HttpResponse result;
    if (!curl) {
        result.error = "cannot start a transfer";
    } else {
        curl_slist* headers = nullptr;
        bool hasAccept = false;
        for (const auto& [name, value] : t->request.headers) {
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
            if (curl_strnequal(name.c_str(), "Accept", 7) && name.size() == 6) hasAccept = true;
        }
        if (!hasAccept) headers = curl_slist_append(headers, "Accept:");  // send only ours
        curl_easy_setopt(curl, CURLOPT_URL, t->request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, t->request.version == "1.0"
                                                         ? CURL_HTTP_VERSION_1_0
                                                         : CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
        std::string proxy;
        if (!t->request.proxyHost.empty())
            proxy = t->request.proxyHost + ":" +
                    (t->request.proxyPort.empty() ? "80" : t->request.proxyPort);
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());  // "" means no proxy at all
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, t.get());
        CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.status = int32_t(status);
        result.reason = Reason(t->statusLine);
        if (t->tooBig)
            result.error = "the answer is larger than the player accepts";
        else if (code != CURLE_OK)
            result.error = curl_easy_strerror(code);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    bool answered = result.status > 0;
    bool began = t->began;
    PostToGui([t, result, answered, began] {
        std::string body = std::move(t->response.body);
        t->response = result;
        t->response.body = std::move(body);
        if (answered) {
            if (!began && t->progress.onBegin) t->progress.onBegin();
            if (t->progress.onEnd) t->progress.onEnd();
        }
        t->finished = true;
    });
}

}  // namespace

QtHttp::QtHttp(IEventLoop& loop) : loop_(loop) {
    // Once per process, and never cleaned up: a transfer abandoned at exit
    // may still be winding down on its thread.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

QtHttp::~QtHttp() = default;

HttpResponse QtHttp::Get(const HttpRequest& request, const HttpProgress& progress) {
    auto t = std::make_shared<Transfer>();
    t->request = request;
    t->progress = progress;
    std::thread(Run, t).detach();
    if (!loop_.RunUntil([&] { return t->finished; })) {
        t->cancel = true;
        t->progress = {};  // the caller's callbacks may be gone when late posts run
        HttpResponse cancelled;
        cancelled.error = "cancelled";
        return cancelled;
    }
    return t->response;
}

}  // namespace vz::qt
