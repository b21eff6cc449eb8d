#include "script/HttpClient.h"

#include <utility>

namespace vz {

HttpRequest HttpClient::MakeRequest(const std::string& address, const HttpProxy& proxy) {
    HttpRequest request;
    request.url = address;
    request.version = "1.0";
    request.headers = {{"Accept", kHttpAccept}, {"User-Agent", kHttpUserAgent}};
    request.proxyHost = proxy.host;
    request.proxyPort = proxy.host.empty() ? std::string() : proxy.port;
    return request;
}

HttpGetResult HttpClient::Fail(int32_t failureScript, int32_t status, int32_t code,
                               std::string reason) {
    if (OnFailure) OnFailure(failureScript);
    if (OnLastError) OnLastError(code);
    return {status, std::move(reason)};
}

HttpGetResult HttpClient::HttpGet(const std::string& address, const HttpProxy& proxy,
                                  const HttpScripts& scripts, std::string& buffer) {
    // A GET refused as busy keeps the running transfer's progress scripts:
    // taking the new ids would run the wrong scripts for its later chunks.
    if (busy_) return Fail(scripts.failure, kHttpBusy, kHttpBusy, "HTTP component is busy");
    scripts_ = scripts;

    HttpProgress progress;
    // The hooks read the stored ids, as a later GET's ids replace them.
    progress.onBegin = [this] {
        if (OnBegin) OnBegin(scripts_.begin);
    };
    progress.onData = [this, &buffer](const std::string& chunk) {
        buffer += chunk;
        if (OnData) OnData(scripts_.data, chunk);
    };
    progress.onEnd = [this] {
        if (OnEnd) OnEnd(scripts_.end);
    };
    busy_ = true;
    HttpResponse response;
    try {
        response = transport_.Get(MakeRequest(address, proxy), progress);
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    if (response.status > 0) status_ = response.status;

    if (!response.error.empty()) {
        // No usable answer: a failure like an error status, with the socket
        // error number in its place.
        int32_t code = response.errorCode != 0 ? response.errorCode : kNetAborted;
        return Fail(scripts.failure, code, code, response.error);
    }
    if (response.status >= kHttpFirstErrorStatus)
        return Fail(scripts.failure, response.status, response.status, response.reason);
    if (response.status <= 0) return Fail(scripts.failure, kNetAborted, kNetAborted, "no answer");
    return {0, response.reason};
}

}  // namespace vz
