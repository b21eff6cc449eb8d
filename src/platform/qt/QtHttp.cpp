#include "platform/qt/QtHttp.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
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
    // Blocks received but not yet handed over (from `taken` on). While a
    // hand-over is queued the worker adds to it instead of queueing another,
    // so a GUI thread that falls behind meets one queued hand-over rather
    // than a long queue.
    std::mutex mutex;
    std::string pending;
    size_t taken = 0;
    bool drainQueued = false;
};

// Hands over the next piece; true when nothing is left (the worker then
// queues a new hand-over for its next block).
bool DrainPiece(const std::shared_ptr<Transfer>& t) {
    std::string chunk;
    bool emptied = false;
    {
        std::lock_guard<std::mutex> lock(t->mutex);
        const size_t n = std::min(kMaxHandOverBytes, t->pending.size() - t->taken);
        chunk.assign(t->pending, t->taken, n);
        t->taken += n;
        if (t->taken == t->pending.size()) {
            t->pending.clear();
            t->taken = 0;
            t->drainQueued = false;
            emptied = true;
        }
    }
    if (!chunk.empty()) {
        if (t->progress.onData)
            t->progress.onData(chunk);
        else
            t->response.body += chunk;
    }
    return emptied;
}

void Drain(const std::shared_ptr<Transfer>& t) {
    if (!DrainPiece(t)) PostToGui([t] { Drain(t); });
}

// The transfer's end, once everything received has been handed over.
void Finish(const std::shared_ptr<Transfer>& t, HttpResponse result, bool began) {
    if (!DrainPiece(t)) {
        PostToGui([t, result = std::move(result), began]() mutable {
            Finish(t, std::move(result), began);
        });
        return;
    }
    result.body = std::move(t->response.body);
    t->response = std::move(result);
    if (began && t->progress.onEnd) t->progress.onEnd();
    t->finished = true;
}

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
        bool queue = false;
        {
            std::lock_guard<std::mutex> lock(t->mutex);
            t->pending.append(data, size);
            queue = !t->drainQueued;
            t->drainQueued = true;
        }
        if (queue) PostToGui([t] { Drain(t); });
        return !t->cancel.load();
    };
    HttpResponse result = CurlGet(t->request, t->limits, hooks);
    PostToGui(
        [t, result = std::move(result), began]() mutable { Finish(t, std::move(result), began); });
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
