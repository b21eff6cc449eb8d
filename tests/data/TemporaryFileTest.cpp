// The temporary-file manager: names, writes, the persisted delete lists and
// purging at start and exit.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "PackageFixture.h"
#include "data/RegistrySettings.h"
#include "data/uTemporaryFile.h"

using namespace vz;
using vz::test::SimEnvironment;
namespace fs = std::filesystem;

namespace {

// Hands out the given numbers in turn, then repeats the last one.
TTemporaryFile::RandomSource Sequence(std::deque<int> numbers) {
    // The deque is copied into a mutable lambda, so each pop lasts across calls and the last
    // number repeats. Every request must ask for the range 65535.
    return [numbers](int n) mutable {
        int v = numbers.front();
        if (numbers.size() > 1) numbers.pop_front();
        EXPECT_EQ(n, 65535);
        return v;
    };
}

std::string Stored(SimEnvironment& env, const char* name) {
    return RegistrySettings(env.platform).ReadText(name, "<none>");
}

// Creates or overwrites the file with one byte, which is enough to make a name count as taken.
void Touch(const std::string& path) {
    WriteWholeFile(path, {'x'});
}

}  // namespace

// Names are <folder>/0_<number><ext>, with or without the dot in ext. The draws go 5 (free), then
// 5, 5 (taken) and 9. A TemporaryFolder setting is read on every call; backslashes become slashes
// and the trailing one is dropped.
TEST(TemporaryFile, NewNamesAreFreeAndFollowTheNamePattern) {
    SimEnvironment env;
    std::string temp = env.TempFolder();
    TTemporaryFile manager(env.platform, Sequence({5, 5, 5, 9}));
    std::string first = manager.NewName(".xml");
    EXPECT_EQ(first, temp + "/0_5.xml");
    Touch(first);
    // The taken number is drawn again until a free one comes.
    EXPECT_EQ(manager.NewName("xml"), temp + "/0_9.xml");

    RegistrySettings(env.platform).WriteText("TemporaryFolder", env.root / "own");
    EXPECT_EQ(manager.NewName("mid"), env.root / "own/0_9.mid");
    RegistrySettings(env.platform).WriteText("TemporaryFolder", env.root / "own\\sub\\");
    EXPECT_EQ(manager.NewName("mid"), env.root / "own/sub/0_9.mid");
}

// Even when the source returns only the taken 3, NewName still ends with a free name that has the
// same prefix.
TEST(TemporaryFile, AnUnluckyRandomSourceCannotHangNewName) {
    SimEnvironment env;
    std::string temp = env.TempFolder();
    Touch(temp + "/0_3.tmp");
    TTemporaryFile manager(env.platform, [](int) { return 3; });
    std::string name = manager.NewName("tmp");
    EXPECT_NE(name, temp + "/0_3.tmp");
    EXPECT_FALSE(fs::exists(name));
    EXPECT_EQ(name.rfind(temp + "/0_", 0), 0u);
}

// WriteTempFile writes exactly the given number of bytes and lists the file. The stored DeleteList
// joins the paths with ";%;". Destroying the manager removes the files and stores both lists
// empty.
TEST(TemporaryFile, WrittenFilesAreListedAndDeletedAtExit) {
    SimEnvironment env;
    std::string temp = env.TempFolder();
    std::string a, b;
    {
        TTemporaryFile manager(env.platform, Sequence({1, 2}));
        EXPECT_EQ(Stored(env, "DeleteList"), "");
        a = manager.WriteTempFile("XML", "<a/>", 4);
        b = manager.WriteTempFile("XML", "<b/>", 4);
        EXPECT_NE(a, b);
        EXPECT_EQ(ReadWholeFile(a), (Bytes{'<', 'a', '/', '>'}));
        EXPECT_EQ(manager.Files(), (std::vector<std::string>{a, b}));
        EXPECT_EQ(Stored(env, "DeleteList"), a + ";%;" + b);
    }
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(Stored(env, "DeleteList"), "");
    EXPECT_EQ(Stored(env, "DeleteFolder"), "");
    EXPECT_TRUE(env.dialogs.History().empty());
}

// Construction purges the stored lists. Listed files are deleted, and one already gone is dropped
// without a message. The path that cannot be deleted stays listed, and only an empty folder is
// removed. The lists are rewritten with just the survivors, each after a leading separator.
TEST(TemporaryFile, WhatARunLeftBehindIsPurgedAtTheNextStart) {
    SimEnvironment env;
    std::string temp = env.TempFolder();
    std::string leftover = temp + "/0_77.wav";
    std::string locked = temp + "/0_78.wav";  // cannot be deleted: stands for a file in use
    fs::create_directories(locked + "/inside");
    std::string emptyFolder = temp + "/folder-empty";
    std::string fullFolder = temp + "/folder-full";
    fs::create_directories(emptyFolder);
    fs::create_directories(fullFolder);
    Touch(leftover);
    Touch(fullFolder + "/f");

    RegistrySettings settings(env.platform);
    settings.WriteText("DeleteList", ";%;" + leftover + ";%;" + temp + "/0_79.gone;%;" + locked);
    settings.WriteText("DeleteFolder", ";%;" + fullFolder + ";%;" + emptyFolder);

    TTemporaryFile manager(env.platform, Sequence({1}));
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_FALSE(fs::exists(emptyFolder));
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_TRUE(fs::exists(fullFolder));
    EXPECT_EQ(manager.Files(), std::vector<std::string>{locked});
    EXPECT_EQ(manager.Folders(), std::vector<std::string>{fullFolder});
    EXPECT_EQ(Stored(env, "DeleteList"), ";%;" + locked);
    EXPECT_EQ(Stored(env, "DeleteFolder"), ";%;" + fullFolder);

    // Freed later, it goes at the next purge.
    fs::remove_all(locked + "/inside");
    fs::remove(fullFolder + "/f");
    manager.Purge();
    // Once freed, both go at the explicit Purge, and DeleteList is stored empty.
    EXPECT_FALSE(fs::exists(locked));
    EXPECT_FALSE(fs::exists(fullFolder));
    EXPECT_EQ(Stored(env, "DeleteList"), "");
}

// An HTML document and the picture folders a form writes itself are listed
// like the manager's own files: once, and a folder only after what it holds.
TEST(TemporaryFile, FilesAndFoldersOthersWroteAreListedOnceAndPurged) {
    // Registering the same path twice lists it once, and Files keeps the order of first
    // registration. RegisterFolder goes to DeleteFolder, not DeleteList.
    SimEnvironment env;
    std::string temp = env.TempFolder();
    std::string folder = temp + "/pictures";
    std::string file = folder + "/a.gif";
    std::string document = temp + "/page.htm";
    fs::create_directories(folder);
    Touch(file);
    Touch(document);
    {
        TTemporaryFile manager(env.platform, Sequence({1}));
        manager.Register(document);
        manager.RegisterFolder(folder);
        manager.Register(file);
        manager.Register(document);
        EXPECT_EQ(manager.Files(), (std::vector<std::string>{document, file}));
        EXPECT_EQ(Stored(env, "DeleteList"), document + ";%;" + file);
        EXPECT_EQ(Stored(env, "DeleteFolder"), folder);
    }
    EXPECT_FALSE(fs::exists(document));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Stored(env, "DeleteList"), "");
    EXPECT_EQ(Stored(env, "DeleteFolder"), "");
}

// The write already stored DeleteList, so a second manager in the same environment purges the file
// that the first one never removed.
TEST(TemporaryFile, ListedFilesSurviveACrashAndGoAtTheNextStart) {
    SimEnvironment env;
    // Never destroyed, like the manager of a run that crashed (kept reachable
    // so leak checkers stay quiet).
    static TTemporaryFile* crashed = nullptr;
    crashed = new TTemporaryFile(env.platform, Sequence({4}));
    std::string path = crashed->WriteTempFile("mp3", "id3", 3);
    ASSERT_TRUE(fs::exists(path));
    TTemporaryFile next(env.platform, Sequence({5}));
    EXPECT_FALSE(fs::exists(path));
}

// With a TemporaryFolder that does not exist, WriteTempFile returns an empty path, shows one
// message and lists nothing.
TEST(TemporaryFile, AFailedWriteShowsItsMessageAndGivesNoPath) {
    SimEnvironment env;
    RegistrySettings(env.platform).WriteText("TemporaryFolder", env.root / "missing/folder");
    TTemporaryFile manager(env.platform, Sequence({1}));
    EXPECT_EQ(manager.WriteTempFile("xml", "x", 1), "");
    ASSERT_EQ(env.dialogs.History().size(), 1u);
    EXPECT_EQ(env.dialogs.History()[0].text, "Error creating temporary file");
    EXPECT_TRUE(manager.Files().empty());
}

// Empty pieces from a leading or trailing separator are dropped, and spaces inside a piece stay.
// JoinList puts the separator before every item.
TEST(TemporaryFile, ListsSplitOnTheSeparatorWithOrWithoutALeadingOne) {
    EXPECT_EQ(TTemporaryFile::SplitList(";%;a;%;b c;%;"), (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(TTemporaryFile::SplitList("a;%;b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(TTemporaryFile::SplitList("").empty());
    EXPECT_EQ(TTemporaryFile::JoinList({"a", "b"}), ";%;a;%;b");
}
