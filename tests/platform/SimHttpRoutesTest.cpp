// Canned HTTP answers of the simulated desktop: address patterns, chunking
// and the answers file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"

namespace vz::sim {
namespace {

// Each case pairs a pattern with an address and the expected result. A star matches any run of
// characters, including none, slashes and a query string, and the rest must match literally over
// the whole address. So "*.xml" fails on "b.xml.txt" because the pattern has to reach the end, ""
// fails on "x", and "**" acts like one star. "a*b*c" passes on "aXbYbZc" only if the first star
// can reach past the first "b".
TEST(SimHttpRoutes, AddressPatterns) {
    struct Case {
        const char* pattern;
        const char* address;
        bool match;
    };
    for (Case c : {Case{"http://a/x", "http://a/x", true},
                   {"http://a/x", "http://a/xy", false},
                   {"http://a/*", "http://a/", true},
                   {"http://a/*", "http://a/deep/path?q=1", true},
                   {"*", "", true},
                   {"*.xml", "http://a/b.xml", true},
                   {"*.xml", "http://a/b.xml.txt", false},
                   {"http://*/news/*", "http://site/news/today", true},
                   {"http://*/news/*", "http://site/old/today", false},
                   {"a*b*c", "aXbYbZc", true},
                   {"a*b*c", "aXbYbZ", false},
                   {"**", "anything", true},
                   {"", "x", false}}) {
        // Streaming the pair into the failure message shows which case broke.
        EXPECT_EQ(AddressMatches(c.pattern, c.address), c.match) << c.pattern << " ~ " << c.address;
    }
}

// Sizes are used in order and the last one repeats. "abcdefg" with {3, 2} gives "abc", then "de",
// then 2 again for "fg". No sizes gives the body in one piece, and an empty body gives no pieces
// at all.
TEST(SimHttpRoutes, BodiesSplitByChunkSizesTheLastRepeating) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitBody("abcdefg", {}), V{"abcdefg"});
    EXPECT_EQ(SplitBody("", {}), V{});
    EXPECT_EQ(SplitBody("abcdefg", {3, 2}), (V{"abc", "de", "fg"}));
    // A size of 0 gives one-byte pieces.
    EXPECT_EQ(SplitBody("abc", {0}), (V{"a", "b", "c"}));
    // A size longer than the body gives a single piece.
    EXPECT_EQ(SplitBody("ab", {10}), V{"ab"});
}

TEST(SimHttpRoutes, TheAnswersFileDrivesTransfersAndALaterRouteWins) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "vz_sim_http_routes";
    // Removing the leftovers of an earlier run keeps stale files out of the routes.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The route names "page.bin" without a directory, and the test writes it only beside
    // routes.jsonl.
    std::ofstream(dir / "page.bin") << "0123456789";
    std::ofstream(dir / "routes.jsonl")
        << R"({"address": "http://s/*", "status": 500, "reason": "Oops"})"
           "\n"
        << R"({"address": "http://s/page", "body_file": "page.bin", "chunks": [4], "delay": 5})"
        << "\n"
        << R"({"address": "http://down/*", "error": "no route", "error_code": 11001})"
           "\n";
    SimPlatform sim;
    // Lines must be kept in memory for the last trace line to be read back below.
    sim.Trace().KeepLines(true);
    sim.Http().LoadRoutesFile((dir / "routes.jsonl").string());
    std::vector<std::string> chunks;
    HttpProgress progress;
    progress.onData = [&](const std::string& c) { chunks.push_back(c); };

    HttpRequest req;
    req.url = "http://s/page";
    HttpResponse page = sim.Get().http->Get(req, progress);
    EXPECT_EQ(page.status, 200);
    // Ten bytes in chunks of 4 give 4, 4 and the remaining 2.
    EXPECT_EQ(chunks, (std::vector<std::string>{"0123", "4567", "89"}));
    EXPECT_EQ(sim.Clock().NowMs(), 20);

    req.url = "http://s/other";
    // This address matches only the wildcard route, so the 500 answer applies.
    EXPECT_EQ(sim.Get().http->Get(req, {}).status, 500);
    req.url = "http://down/x";
    HttpResponse down = sim.Get().http->Get(req, {});
    // A route with an error answers with status 0 and passes its error code through.
    EXPECT_EQ(down.status, 0);
    EXPECT_EQ(down.errorCode, 11001);
    EXPECT_EQ(sim.Trace().Lines().back(),
              R"({"t":40,"ev":"http","address":"http://down/x","proxy":"","status":0,"bytes":0,)"
              R"("error":"no route"})");
    // The temporary directory is removed again once the checks are done.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vz::sim
