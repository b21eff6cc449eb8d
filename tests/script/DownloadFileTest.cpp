// Download File: where the body goes, and that it lands whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"
#include "script/DownloadFile.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary, so the exact downloaded bytes can be compared.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// DownloadTarget maps a requested name to the path the body would be written to, or "" when it
// refuses the name.
TEST(DownloadTarget, PlainNamesStayInTheDocumentsFolderAndMacroPathsInTheirs) {
    DownloadPlaces places;
    places.documentsFolder = "/home/u/Documents";
    // The stub replaces the first occurrence of each of the two macros with a fixed folder.
    places.expandPathMacros = [](const std::string& t) {
        std::string s = t;
        for (auto [macro, folder] :
             {std::pair{"{temp}", "/tmp/vz"}, std::pair{"{mydocument}", "/home/u/Documents"}})
            if (size_t at = s.find(macro); at != std::string::npos)
                s.replace(at, std::string(macro).size(), folder);
        return s;
    };
    struct Case {
        const char* name;
        const char* target;  // "" = refused
    };
    for (const Case& c : {
             // Worked cases: ..\\..\\etc\\passwd keeps only its last part and lands as
             // Documents/passwd, with either separator. A name that is "..", ends in a separator,
             // is empty, or holds a control character is refused. Under a macro, a path may go
             // down, with "." dropped, but going above the macro's folder is refused. An unknown
             // macro leaves a relative path, which is also refused.
             Case{"news.txt", "/home/u/Documents/news.txt"},
             // A folder part never leads out of the documents folder.
             Case{"..\\..\\etc\\passwd", "/home/u/Documents/passwd"},
             Case{"../x.bin", "/home/u/Documents/x.bin"},
             Case{"sub/inner.txt", "/home/u/Documents/inner.txt"}, Case{"..", ""},
             Case{"dir\\", ""}, Case{"", ""}, Case{"bad\nname", ""},
             // Macros name a folder; a path may go below it but not above.
             Case{"{temp}\\a.txt", "/tmp/vz/a.txt"},
             Case{"{mydocument}\\sub\\.\\b.txt", "/home/u/Documents/sub/b.txt"},
             Case{"{temp}\\..\\..\\etc\\passwd", ""}, Case{"{temp}\\", ""},
             Case{"{unknown}\\a.txt", ""},  // stays relative: nowhere to put it
         }) {
        EXPECT_EQ(DownloadTarget(c.name, places), c.target) << c.name;
    }
}

// A simulated desktop rooted in the test's own folder. Its client reports the last error into
// lastError. Only {temp} is expanded, and 6 is the length of that macro.
struct DownloadRig {
    sim::SimPlatform sim;
    HttpClient client{*sim.Get().http};
    DownloadPlaces places;
    int32_t lastError = 0;

    explicit DownloadRig(const fs::path& root) : sim(sim::SimOptions{.root = root.string()}) {
        sim.Trace().KeepLines(true);
        client.OnLastError = [this](int32_t code) { lastError = code; };
        places.documentsFolder = sim.Folders().DocumentsFolder();
        places.expandPathMacros = [this](const std::string& t) {
            std::string s = t;
            if (size_t at = s.find("{temp}"); at != std::string::npos)
                s.replace(at, 6, sim.Folders().TempFolder());
            return s;
        };
    }
};

// Each test gets a fresh folder named from the random seed and the test's name, and the folder is
// removed afterwards.
class DownloadFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() /
            ("vz_download_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(DownloadFileTest, ABodyLandsInTheDocumentsFolderReplacingAnOlderFile) {
    DownloadRig rig(root_);
    rig.sim.Http().AddRoute("http://site/a", {200, "OK", {"new ", "content"}, 10, ""});
    fs::path target = fs::path(rig.places.documentsFolder) / "a.txt";
    fs::create_directories(target.parent_path());
    // The older file is longer than the new body, so a leftover tail from an in-place overwrite
    // would show up in the comparison.
    std::ofstream(target) << "an older and longer content";

    DownloadOutcome out = DownloadFile(rig.client, {}, "http://site/a", "a.txt", rig.places);
    EXPECT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.path, target.string());
    EXPECT_EQ(ReadFile(target), "new content");
    // Only a.txt remains in the folder, so nothing written along the way stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
              1);  // no temporary file stays beside it
    EXPECT_EQ(rig.sim.Trace().Lines().back(),
              R"({"t":30,"ev":"download","address":"http://site/a","path":")" + target.string() +
                  R"(","ok":true})");
}

TEST_F(DownloadFileTest, TheBodyIsWrittenAsItArrivesAndReplacesTheFileOnlyAtTheEnd) {
    DownloadRig rig(root_);
    // Pieces larger than any stream buffer, so each reaches the disk at once.
    const std::string piece(256 * 1024, 'n');
    rig.sim.Http().AddRoute("http://site/big", {200, "OK", {piece, piece, piece}, 10, ""});
    rig.sim.Http().AddRoute("http://site/cut", {404, "Not Found", {piece, piece}, 10, ""});
    fs::path target = fs::path(rig.places.documentsFolder) / "big.bin";
    // The body is expected to go first to the target name plus ".download".
    fs::path temp = target.string() + ".download";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "old";

    std::vector<std::string> seen;  // after each piece: old file, bytes written so far
    // After every chunk, the target still reads "old" while the temporary file grows. This shows
    // the body streams to the temporary file and the target is swapped only at the end.
    rig.client.OnData = [&](int32_t, const std::string&) {
        seen.push_back(ReadFile(target) + " " + std::to_string(fs::file_size(temp)));
    };
    DownloadOutcome out = DownloadFile(rig.client, {}, "http://site/big", "big.bin", rig.places);
    EXPECT_TRUE(out.ok) << out.error;
    const std::string n = std::to_string(piece.size());
    EXPECT_EQ(seen, (std::vector<std::string>{"old " + n, "old " + std::to_string(2 * piece.size()),
                                              "old " + std::to_string(3 * piece.size())}));
    EXPECT_EQ(fs::file_size(target), 3 * piece.size());
    EXPECT_FALSE(fs::exists(temp));

    // A failed answer's body never replaces the file.
    std::ofstream(target) << "old";
    seen.clear();
    // The 404 answer still streams both pieces: the data hook ran twice. But the target stays
    // "old" and the temporary file is gone.
    out = DownloadFile(rig.client, {}, "http://site/cut", "big.bin", rig.places);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(DownloadFileTest, AFailedDownloadLeavesNoFileAndTheErrorCode) {
    DownloadRig rig(root_);
    fs::path docs = rig.places.documentsFolder;
    fs::create_directories(docs);
    std::ofstream(docs / "keep.txt") << "kept";
    // The refused route has no status and no body, only the socket error kNetRefused.
    rig.sim.Http().AddRoute("http://site/down", {0, "", {}, 10, "refused", kNetRefused});
    rig.sim.Http().AddRoute("http://site/gone", {404, "Not Found", {"error page"}, 10, ""});
    rig.sim.Http().AddRoute("http://site/ok", {200, "OK", {"body"}, 10, ""});

    struct Case {
        const char* address;
        const char* name;
        int32_t lastError;
    };
    // HTTP failures leave their own code as the last error. The two later cases fetch fine but
    // cannot be written: one into a missing folder and one under a refused name. They fail with
    // the last error still 0.
    for (const Case& c : {Case{"http://site/gone", "keep.txt", 404},
                          Case{"http://site/down", "keep.txt", kNetRefused},
                          // The fetch worked but the folder is missing.
                          Case{"http://site/ok", "{temp}\\no\\such\\dir\\f.txt", 0},
                          Case{"http://site/ok", "..", 0}}) {
        rig.lastError = 0;
        DownloadOutcome out = DownloadFile(rig.client, {}, c.address, c.name, rig.places);
        EXPECT_FALSE(out.ok) << c.address << " " << c.name;
        EXPECT_FALSE(out.error.empty());
        EXPECT_EQ(rig.lastError, c.lastError) << c.address;
        // Every failure, from either side, ends with a download trace line that has "ok":false.
        EXPECT_NE(rig.sim.Trace().Lines().back().find(R"("ok":false})"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(docs / "keep.txt"), "kept");
    // keep.txt is untouched and is still the only entry, so no failed attempt left a file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(docs), fs::directory_iterator()), 1);
}

TEST_F(DownloadFileTest, AnUnwritableTargetLeavesNoTemporaryFile) {
    // A folder standing where the file should go cannot be replaced.
    fs::path dir = root_ / "target";
    fs::create_directories(dir);
    std::string error;
    // WriteFileWhole cannot replace a folder. It fails with an error text and leaves the folder in
    // place. Root still holds only that folder, so no temporary file was left beside it.
    EXPECT_FALSE(WriteFileWhole(dir.string(), "data", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vz
