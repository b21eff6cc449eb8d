// What the character's HTTP client costs over a bare libcurl transfer: the
// same 10 MB answer from a loopback server, fetched by curl alone on this
// thread, and by HttpGet (curl on a worker, each block handed to the GUI
// thread's event loop and through the progress hooks into the buffer).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>
#include <memory>
#include <string>

#include "LoopbackHttpServer.h"
#include "platform/qt/QtHttp.h"
#include "platform/qt/QtLoop.h"
#include "script/HttpClient.h"

namespace {

// Ten mebibytes, 10,485,760 bytes; both benchmarks check every answer against this size.
constexpr size_t kBodySize = size_t(10) << 20;

// Started on first use and shared by both benchmarks. Every request gets status 200 and the same
// body, whatever its path.
vz::test::LoopbackHttpServer& Server() {
    static const std::string body(kBodySize, 'z');
    static vz::test::LoopbackHttpServer server(
        [](vz::test::LoopbackHttpServer&, int fd, const std::string&, const std::string&) {
            vz::test::LoopbackHttpServer::Answer(fd, 200, "OK", body);
        });
    return server;
}

// One QCoreApplication for the process, made before the event loop and transport. argc and argv
// are static because Qt needs them to stay valid for the application's lifetime.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench_http";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The libcurl write callback: returning size * count tells curl every byte was taken, and any
// other value would end the transfer with an error.
size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_BareCurl(benchmark::State& state) {
    const std::string url = Server().Url("/big");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        std::string body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        // An empty proxy string keeps libcurl from using a proxy named in the environment, so the
        // transfer stays on loopback.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 64L * 1024);  // as the player's transfers
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        CURLcode code = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        // A short body also counts as a failure, so a cut-off transfer cannot pass for a fast one.
        if (code != CURLE_OK || body.size() != kBodySize) state.SkipWithError("transfer failed");
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
// Real time, because much of each fetch is spent waiting on the socket, which this thread's CPU
// time would miss.
BENCHMARK(BM_BareCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HttpGet(benchmark::State& state) {
    // Makes sure the application exists before QtEventLoop is built.
    App();
    const std::string url = Server().Url("/big");
    vz::qt::QtEventLoop loop;
    vz::qt::QtHttp transport(loop);
    vz::HttpClient client(transport);
    size_t chunks = 0;
    client.OnData = [&chunks](int32_t, const std::string&) { ++chunks; };
    for (auto _ : state) {
        std::string buffer;
        vz::HttpGetResult r = client.HttpGet(url, {}, {}, buffer);
        if (!r.ok() || buffer.size() != kBodySize) state.SkipWithError("transfer failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
    // kAvgIterations divides the total by the iterations, giving data blocks per fetch.
    state.counters["chunks"] =
        benchmark::Counter(double(chunks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HttpGet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
