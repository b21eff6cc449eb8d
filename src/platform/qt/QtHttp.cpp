#include "platform/qt/QtHttp.h"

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
    HttpLimits limits;
    HttpProgress progress;   // GUI side only
    std::atomic<bool> cancel{false};
    bool finished = false;   // GUI side: everything posted has run
    HttpResponse response;   // GUI side
};

void Run(std::shared_ptr<Transfer> t) {
    CurlHooks hooks;
    hooks.cancel = &t->cancel;
    bool began = false;
    hooks.begin = [&began, t](int32_t) {
        began = true;
        PostToGui([t] {
            if (t->progress.onBegin) t->progress.onBegin();
        });
    };
    hooks.data = [t](const char* data, size_t size) {
        PostToGui([t, chunk = std::string(data, size)] {
            if (t->progress.onData)
                t->progress.onData(chunk);
            else
                t->response.body += chunk;
        });
        return !t->cancel.load();
    };
    HttpResponse result = CurlGet(t->request, t->limits, hooks);
    PostToGui([t, result = std::move(result), began]() mutable {
        result.body = std::move(t->response.body);
        t->response = std::move(result);
        if (began && t->progress.onEnd) t->progress.onEnd();
        t->finished = true;
    });
}

}  // namespace

QtHttp::QtHttp(IEventLoop& loop, HttpLimits limits) : loop_(loop), limits_(limits) {
    CurlGlobalInit();
}

QtHttp::~QtHttp() = default;

HttpResponse QtHttp::Get(const HttpRequest& request, const HttpProgress& progress) {
    auto t = std::make_shared<Transfer>();
    t->request = request;
    t->limits = limits_;
    t->progress = progress;
    std::thread(Run, t).detach();
    if (!loop_.RunUntil([&] { return t->finished; })) {
        t->cancel = true;
        t->progress = {};  // the caller's callbacks may be gone when late posts run
        HttpResponse cancelled;
        cancelled.error = "cancelled";
        cancelled.errorCode = kNetAborted;
        return cancelled;
    }
    return t->response;
}

}  // namespace vz::qt
