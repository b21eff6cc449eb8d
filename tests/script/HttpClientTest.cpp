// The character's HTTP client over the simulated desktop's canned answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"
#include "script/HttpClient.h"

namespace vz {
namespace {

// A client whose hooks write what happens into one log.
struct Rig {
    sim::SimPlatform sim;
    // The client sends through the simulated desktop's HTTP layer. Its canned routes and recorded
    // requests are read back through sim.Http().
    HttpClient client{*sim.Get().http};
    std::vector<std::string> log;
    int32_t lastError = 0;

    Rig() {
        sim.Trace().KeepLines(true);
        // Every hook logs its event with the script id it was handed. Comparing the logs therefore
        // checks both the order of events and which script was run.
        client.OnBegin = [this](int32_t id) { log.push_back("begin#" + std::to_string(id)); };
        client.OnData = [this](int32_t id, const std::string& chunk) {
            log.push_back("data#" + std::to_string(id) + ":" + chunk);
        };
        client.OnEnd = [this](int32_t id) { log.push_back("end#" + std::to_string(id)); };
        client.OnFailure = [this](int32_t id) { log.push_back("fail#" + std::to_string(id)); };
        client.OnLastError = [this](int32_t code) { lastError = code; };
    }
};

// Four script ids. The logs show id 1 at begin, 2 for each chunk, 3 at the end and 4 on failure.
const HttpScripts kScripts{1, 2, 3, 4};

TEST(HttpClient, ChunkedAnswerRunsDataOncePerChunkBetweenBeginAndEnd) {
    Rig rig;
    rig.sim.Http().AddRoute("http://site/doc", {200, "OK", {"ab", "cd", "e"}, 20, ""});
    std::string buffer;
    HttpGetResult r = rig.client.HttpGet("http://site/doc", {"cache", "3128"}, kScripts, buffer);
    EXPECT_TRUE(r.ok());
    // On success, the result's status is 0, while StatusCode() still reports the HTTP 200.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(buffer, "abcde");
    EXPECT_EQ(rig.log,
              (std::vector<std::string>{"begin#1", "data#2:ab", "data#2:cd", "data#2:e", "end#3"}));
    EXPECT_EQ(rig.lastError, 0);
    EXPECT_EQ(rig.client.StatusCode(), 200);

    ASSERT_EQ(rig.sim.Http().Requests().size(), 1u);
    const HttpRequest& sent = rig.sim.Http().Requests()[0];
    // The request goes out as HTTP 1.0 through the given proxy, with exactly these two headers in
    // this order.
    EXPECT_EQ(sent.version, "1.0");
    EXPECT_EQ(sent.proxyHost, "cache");
    EXPECT_EQ(sent.proxyPort, "3128");
    EXPECT_EQ(sent.headers,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"},
                  {"User-Agent", "Mozilla/3.0 (compatible)"}}));
    EXPECT_EQ(rig.sim.Trace().Lines().back(),
              R"({"t":80,"ev":"http","address":"http://site/doc","proxy":"cache:3128",)"
              R"("status":200,"bytes":5})");
}

TEST(HttpClient, FailuresRunTheFailureScriptAndLeaveTheirCode) {
    struct Case {
        const char* address;
        sim::SimHttpRoute route;
        int32_t status;  // returned and left as the last error
        std::vector<std::string> log;
    };
    // An error page still counts as an answer: begin, data for any body, and end all run before
    // the failure script. With no answer at all, only the failure runs, and the socket error is
    // both returned and left as the last error.
    const std::vector<Case> cases = {
        // An error page is still an answer: progress first, then the failure.
        {"http://site/missing",
         {404, "Not Found", {"gone"}, 10, ""},
         404,
         {"begin#1", "data#2:gone", "end#3", "fail#4"}},
        {"http://site/broken",
         {500, "Internal Server Error", {}, 10, ""},
         500,
         {"begin#1", "end#3", "fail#4"}},
        // No answer at all: only the failure, with the socket error number.
        {"http://down/",
         {0, "", {}, 10, "connection refused", kNetRefused},
         kNetRefused,
         {"fail#4"}},
        {"http://slow/", {0, "", {}, 10, "timed out", kNetTimedOut}, kNetTimedOut, {"fail#4"}},
    };
    for (const Case& c : cases) {
        // A fresh Rig for each case keeps logs, requests and the last error from carrying over
        // between cases.
        Rig rig;
        rig.sim.Http().AddRoute(c.address, c.route);
        std::string buffer;
        HttpGetResult r = rig.client.HttpGet(c.address, {}, kScripts, buffer);
        EXPECT_FALSE(r.ok()) << c.address;
        EXPECT_EQ(r.status, c.status) << c.address;
        EXPECT_EQ(rig.lastError, c.status) << c.address;
        EXPECT_EQ(rig.log, c.log) << c.address;
    }
}

TEST(HttpClient, AGetAskedDuringATransferFailsAsBusyAndLeavesTheTransferAlone) {
    Rig rig;
    rig.sim.Http().AddRoute("http://site/big", {200, "OK", {"1", "2", "3"}, 10, ""});
    rig.sim.Http().AddRoute("http://site/other", {200, "OK", {"x"}, 10, ""});
    // The status starts at -1, so finding kHttpBusy proves the nested call returned.
    HttpGetResult inner{-1, ""};
    std::string innerBuffer;
    // A script run by the first chunk (or by a timer meanwhile) asks again.
    rig.client.OnData = [&](int32_t id, const std::string& chunk) {
        rig.log.push_back("data#" + std::to_string(id) + ":" + chunk);
        if (chunk == "1")
            inner = rig.client.HttpGet("http://site/other", {}, {11, 12, 13, 14}, innerBuffer);
    };
    std::string buffer;
    HttpGetResult outer = rig.client.HttpGet("http://site/big", {}, kScripts, buffer);
    // The nested request fails at once as busy. Its own failure script, 14, runs between the outer
    // transfer's chunks, and the outer transfer carries on with scripts 2 and 3. Only one request
    // was ever sent.
    EXPECT_EQ(inner.status, kHttpBusy);
    EXPECT_FALSE(inner.ok());
    EXPECT_EQ(innerBuffer, "");
    EXPECT_EQ(rig.lastError, kHttpBusy);
    // The running transfer keeps its own progress scripts.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"begin#1", "data#2:1", "fail#14", "data#2:2",
                                                 "data#2:3", "end#3"}));
    EXPECT_TRUE(outer.ok());
    EXPECT_EQ(buffer, "123");
    EXPECT_EQ(rig.sim.Http().Requests().size(), 1u);
    EXPECT_FALSE(rig.client.Busy());

    // Once the first is done the client takes requests again.
    rig.log.clear();
    // With the first transfer over, Busy() is false and the same request succeeds.
    EXPECT_TRUE(rig.client.HttpGet("http://site/other", {}, {11, 12, 13, 14}, innerBuffer).ok());
    EXPECT_EQ(innerBuffer, "x");
}

TEST(HttpClient, APortWithoutAProxyHostIsNotUsed) {
    Rig rig;
    std::string buffer;
    // A port given with no proxy host is dropped, so the request carries neither field.
    rig.client.HttpGet("http://site/", {"", "8080"}, {}, buffer);
    ASSERT_EQ(rig.sim.Http().Requests().size(), 1u);
    EXPECT_EQ(rig.sim.Http().Requests()[0].proxyHost, "");
    EXPECT_EQ(rig.sim.Http().Requests()[0].proxyPort, "");
}

TEST(HttpClient, NoProxyEntriesNameHostsDomainsPortsAndNetworks) {
    struct Case {
        const char* address;
        const char* noProxy;
        bool direct;
    };
    // Worked cases: wiki.lan covers itself and any host below it, but not otherwiki.lan or
    // wiki.lan.example. An entry with the scheme's own port (80 for http, 443 for https) matches a
    // host given without a port. A network needs a prefix from 0 to 32 and four parts, or it
    // matches nothing. An address entry matches only that address.
    const Case cases[] = {
        {"http://wiki.lan/page", "wiki.lan", true},
        {"http://WIKI.Lan./page", "wiki.lan", true},  // case and closing dot
        {"http://docs.wiki.lan/", "wiki.lan", true},  // hosts below a name
        {"http://docs.wiki.lan/", ".wiki.lan", true},
        {"http://otherwiki.lan/", "wiki.lan", false},  // a suffix is not a domain
        {"http://wiki.lan.example/", "wiki.lan", false},
        {"http://site/", "a.org, b.org,site", true},  // lists: commas and spaces
        {"http://site/", " a.org \t site ", true},
        {"http://site/", "", false},
        {"http://site/", ",,", false},
        {"http://anything.example/", "*", true},
        {"http://anything.example/", "*.example", false},  // no globs but the lone *
        {"http://site:8080/", "site:8080", true},          // ports
        {"http://site/", "site:8080", false},
        {"http://site/", "site:80", true},  // the scheme's own port
        {"https://site/", "site:443", true},
        {"http://user:pw@site:81/x?y#z", "site", true},  // user, port, query
        {"site/doc", "site", true},                      // no scheme
        {"http://10.1.2.3/", "10.0.0.0/8", true},        // IPv4 networks
        {"http://11.1.2.3/", "10.0.0.0/8", false},
        {"http://192.168.7.9/", "192.168.7.9/32", true},
        {"http://192.168.7.8/", "192.168.7.9/32", false},
        {"http://1.2.3.4/", "0.0.0.0/0", true},
        {"http://10.1.2.3/", "10.0.0.0/33", false},  // bad networks name nothing
        {"http://10.1.2.3/", "10.0.0/8", false},
        {"http://wiki.lan/", "10.0.0.0/8", false},
        {"http://127.0.0.1:9000/", "127.0.0.1", true},  // addresses name only themselves
        {"http://1.127.0.0.1/", "127.0.0.1", false},
        {"http://[::1]:9000/", "::1", true},  // IPv6, bare or in brackets
        {"http://[::1]/", "[::1]", true},
        {"http://[::2]/", "::1", false},
        {"http:///nohost", "*", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BypassesProxy(c.address, c.noProxy), c.direct) << c.address << " / " << c.noProxy;
}

TEST(HttpClient, OnlyTheDesktopsProxyIsSkippedForItsNoProxyHosts) {
    Rig rig;
    // The desktop proxy comes with its own no-proxy list.
    rig.client.SetDesktopProxy({"cache", "3128"}, "intranet.lan");
    std::string buffer;
    // proxyOf returns the last sent request's proxy as host:port, and ":" means the request went
    // direct.
    auto proxyOf = [&](const std::string& address, const HttpProxy& proxy) {
        rig.client.HttpGet(address, proxy, {}, buffer);
        const HttpRequest& sent = rig.sim.Http().Requests().back();
        return sent.proxyHost + ":" + sent.proxyPort;
    };
    // The desktop's no-proxy list applies only when the chosen proxy matches the desktop's host
    // and port exactly.
    EXPECT_EQ(proxyOf("http://wiki.intranet.lan/", {"cache", "3128"}), ":");
    EXPECT_EQ(proxyOf("http://example.org/", {"cache", "3128"}), "cache:3128");
    // A proxy the scripts chose (another host or port) is always used.
    EXPECT_EQ(proxyOf("http://wiki.intranet.lan/", {"other", "3128"}), "other:3128");
    EXPECT_EQ(proxyOf("http://wiki.intranet.lan/", {"cache", "8080"}), "cache:8080");
}

}  // namespace
}  // namespace vz
