#pragma once
// HTTP GET on libcurl. The transfer runs on a worker thread; the GUI thread
// runs its event loop nested meanwhile and receives the progress calls in
// order. Bodies are bounded so a server cannot exhaust memory, and a server
// that stops answering ends the transfer as a failure.
#include <cstddef>

#include "platform/EventLoop.h"
#include "platform/Http.h"
#include "platform/qt/QtHttpCurl.h"

namespace vz::qt {

// The most one hand-over passes to the GUI thread: a fast transfer's backlog
// goes over in pieces with other events (frame steps) between them, not as
// megabytes copied and written in one go.
constexpr size_t kMaxHandOverBytes = 256 * 1024;

class QtHttp : public IHttpTransport {
public:
    explicit QtHttp(IEventLoop& loop, HttpLimits limits = {});
    ~QtHttp() override;
    // The body goes to progress.onData when it is set, else to the answer.
    HttpResponse Get(const HttpRequest& request, const HttpProgress& progress) override;

    const HttpLimits& Limits() const { return limits_; }

private:
    IEventLoop& loop_;
    HttpLimits limits_;
};

}  // namespace vz::qt
