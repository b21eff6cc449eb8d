#pragma once
// HTTP GET on libcurl. The transfer runs on a worker thread; the GUI thread
// runs its event loop nested meanwhile and receives the progress calls in
// order. Bodies are bounded so a server cannot exhaust memory.
#include "platform/EventLoop.h"
#include "platform/Http.h"

namespace vz::qt {

class QtHttp : public IHttpTransport {
public:
    explicit QtHttp(IEventLoop& loop);
    ~QtHttp() override;
    HttpResponse Get(const HttpRequest& request, const HttpProgress& progress) override;

    static constexpr size_t kMaxBody = 64u << 20;

private:
    IEventLoop& loop_;
};

}  // namespace vz::qt
