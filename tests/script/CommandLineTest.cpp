// Parameter texts split the Windows way, and what the shell is asked to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"
#include "script/CommandLine.h"

namespace vz {
namespace {

using Args = std::vector<std::string>;

// Each case pairs one command text with the exact argument list it must split into.
TEST(SplitCommandLine, FollowsTheWindowsRuntimeRules) {
    struct Case {
        const char* text;
        Args args;
    };
    // Worked cases: quotes inside a word only group, so -vh"x y"z gives -vhx yz. Three backslashes
    // before a quote give one backslash and a literal quote. Two backslashes before a quote give
    // one backslash, and the quote then opens a quoted part. A text of only blanks gives no
    // arguments, but "" gives one empty argument.
    for (const Case& c : {
             Case{"", {}},
             Case{"   \t ", {}},
             Case{"a b\tc", {"a", "b", "c"}},
             Case{"  lead and trail  ", {"lead", "and", "trail"}},
             Case{R"("a b" c)", {"a b", "c"}},
             Case{R"(-vh"x y"z)", {"-vhx yz"}},
             Case{R"("")", {""}},
             Case{R"(a "" b)", {"a", "", "b"}},
             Case{R"("unclosed quote)", {"unclosed quote"}},
             // Backslashes are literal unless they come before a quote.
             Case{R"(C:\dir\file.txt)", {R"(C:\dir\file.txt)"}},
             Case{R"("C:\My Dir\\" next)", {R"(C:\My Dir\)", "next"}},
             Case{R"(a\"b)", {R"(a"b)"}},
             Case{R"(a\\\"b)", {R"(a\"b)"}},
             Case{R"(a\\"b c")", {R"(a\b c)"}},
             Case{R"(\\server\share)", {R"(\\server\share)"}},
             // Inside quotes a doubled quote is one quote.
             Case{R"("say ""hi"" now")", {R"(say "hi" now)"}},
             // The companion parameters as the character builds them.
             Case{R"("/pk/cat.zpf" -ve2 -vh"My Cat")", {"/pk/cat.zpf", "-ve2", "-vhMy Cat"}},
             // Shell characters mean nothing here.
             Case{"a;rm -rf x|y $(z) `w`", {"a;rm", "-rf", "x|y", "$(z)", "`w`"}},
         }) {
        // Streaming c.text into the failure message names the case that failed.
        EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
    }
}

TEST(SplitCommandLine, CompanionParametersReadBackWhole) {
    // The path and the title are quoted and the number is not, so the spaces in both survive
    // splitting. The prefixes -ve and -vh stay fused to their values.
    std::string params = CompanionParameters("/a b/c.zpf", 255, "Title with spaces");
    EXPECT_EQ(params, R"("/a b/c.zpf" -ve255 -vh"Title with spaces")");
    EXPECT_EQ(SplitCommandLine(params), (Args{"/a b/c.zpf", "-ve255", "-vhTitle with spaces"}));
}

// Only http, https and mailto addresses are accepted, in any case of the scheme. Anything else is
// refused, including a bare host name, file:, and an address with a leading blank. A refusal
// reaches the shell with nothing.
TEST(OpenAddress, OnlyLinksReachTheShell) {
    sim::SimPlatform sim;
    IShell& shell = *sim.Get().shell;
    for (const char* text : {"www.example.org", "ftp://x/", "", "file:///etc/passwd", " http://x"})
        EXPECT_FALSE(OpenAddress(shell, text)) << text;
    EXPECT_TRUE(sim.Shell().Requests().empty());
    for (const char* text : {"http://example.org/", "Mailto:someone@example.org", "HTTPS://x/"})
        EXPECT_TRUE(OpenAddress(shell, text)) << text;
    ASSERT_EQ(sim.Shell().Requests().size(), 3u);
    // The target reaches the shell as given, keeping its mixed-case scheme.
    EXPECT_EQ(sim.Shell().Requests()[1].target, "Mailto:someone@example.org");
    // AddressWithVariable appends ?NAME=value to the address, as in ?SCORE=12.
    EXPECT_EQ(AddressWithVariable("http://x/f", "SCORE", "12"), "http://x/f?SCORE=12");
}

// A file that can be executed is run with its parameters split into arguments. A document or an
// address goes to the shell's open request with the parameters as one text. An empty target
// produces neither a run nor a request.
TEST(OpenThroughShell, ProgramsRunDirectlyEverythingElseIsOpened) {
    namespace fs = std::filesystem;
    // The folder is removed first, so files left from an earlier run cannot change what is found.
    fs::path dir = fs::temp_directory_path() / "vz_open_through_shell";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path program = dir / "tool";
    std::ofstream(program) << "#!/bin/sh\n";
    // Owner permissions, including execute, are set on the script but not on readme.txt. That is
    // the only difference between the two files.
    fs::permissions(program, fs::perms::owner_all);
    fs::path document = dir / "readme.txt";
    std::ofstream(document) << "text";

    sim::SimPlatform sim;
    sim.Trace().KeepLines(true);
    IShell& shell = *sim.Get().shell;
    OpenThroughShell(shell, program.string(), R"(-x "two words")");
    // A Windows-style separator still finds the program.
    std::string backslashed = program.string();
    // The last '/' is swapped for '\\'. The run is still recorded under the '/' path, as the
    // second run's program shows.
    backslashed.replace(backslashed.rfind('/'), 1, "\\");
    OpenThroughShell(shell, backslashed, "");
    OpenThroughShell(shell, document.string(), "p");
    OpenThroughShell(shell, "http://example.org/", "");
    OpenThroughShell(shell, "", "ignored");

    ASSERT_EQ(sim.Shell().Runs().size(), 2u);
    EXPECT_EQ(sim.Shell().Runs()[0].program, program.string());
    EXPECT_EQ(sim.Shell().Runs()[0].args, (Args{"-x", "two words"}));
    EXPECT_EQ(sim.Shell().Runs()[1].program, program.string());
    ASSERT_EQ(sim.Shell().Requests().size(), 2u);
    EXPECT_EQ(sim.Shell().Requests()[0].target, document.string());
    EXPECT_EQ(sim.Shell().Requests()[0].params, "p");
    EXPECT_EQ(sim.Shell().Requests()[1].target, "http://example.org/");
    const auto& lines = sim.Trace().Lines();
    // The four trace lines are two runs and two opens. The empty target left no trace line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], R"({"t":0,"ev":"run","program":")" + program.string() +
                            R"(","args":["-x","two words"]})");
    EXPECT_EQ(lines[3], R"({"t":0,"ev":"open","target":"http://example.org/","params":""})");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vz
