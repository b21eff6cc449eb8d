#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sim/SimFolders.h"
#include "script/FileLookup.h"
#include "script/TextTemplates.h"

using namespace vz;
namespace fs = std::filesystem;

namespace {

class PathMacros : public ::testing::Test {
protected:
    PathMacros()
        : root(fs::path(VZ_BINARY_DIR) / "test-path-macros" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name()),
          folders(root.string(), (root / "bin" / "player").string()) {
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "package" / "Sounds");
        ScriptTextSources sources;
        sources.folders = &folders;
        texts = std::make_unique<ScriptTexts>(sources);
    }
    ~PathMacros() override { fs::remove_all(root); }

    static void Touch(const fs::path& file) { std::ofstream(file) << "x"; }
    void SetPackageDir(const fs::path& dir) { texts->Sources().packageDir = dir.string() + "/"; }

    fs::path root;
    sim::SimFolders folders;
    std::unique_ptr<ScriptTexts> texts;
};

}  // namespace

TEST_F(PathMacros, MacrosExpandIgnoringCase) {
    std::string temp = folders.TempFolder();
    EXPECT_EQ(texts->ExpandPathMacros("{TEMP}\\a.txt"), temp + "\\a.txt");
    EXPECT_EQ(texts->ExpandPathMacros("{temp}\\a.txt"), temp + "\\a.txt");
    EXPECT_EQ(texts->ExpandPathMacros("{MyDocument}/b{mydocument}"),
              folders.DocumentsFolder() + "/b" + folders.DocumentsFolder());
    // Without a package directory the current folder is the program's.
    EXPECT_EQ(texts->ExpandPathMacros("{currdir}\\x"), (root / "bin").string() + "\\x");
    SetPackageDir(root / "package");
    EXPECT_EQ(texts->ExpandPathMacros("{CurrDir}\\x"), (root / "package").string() + "\\x");
    EXPECT_EQ(texts->ExpandPathMacros("no macro {tmp}"), "no macro {tmp}");
}

TEST_F(PathMacros, ResolveFileTriesTheFoldersInOrder) {
    Touch(root / "package" / "only-here.wav");
    Touch(root / "bin" / "both.txt");
    Touch(fs::path(folders.DocumentsFolder()) / "both.txt");
    Touch(fs::path(folders.TempFolder()) / "scratch.txt");
    SetPackageDir(root / "package");

    EXPECT_EQ(texts->ResolveFile("only-here.wav"), (root / "package" / "only-here.wav").string());
    EXPECT_EQ(texts->ResolveFile("both.txt"), (root / "bin" / "both.txt").string());
    EXPECT_EQ(texts->ResolveFile("scratch.txt"),
              (fs::path(folders.TempFolder()) / "scratch.txt").string());
    EXPECT_EQ(texts->ResolveFile("{temp}\\scratch.txt"),
              (fs::path(folders.TempFolder()) / "scratch.txt").string());
    EXPECT_EQ(texts->ResolveFile("missing.txt"), "");
    EXPECT_EQ(texts->ResolveFile(""), "");
    EXPECT_EQ(texts->ResolveFile("Sounds"), "");  // a folder is not a file
}

TEST_F(PathMacros, WindowsNamesFindFilesIgnoringCase) {
    Touch(root / "package" / "Sounds" / "Ding.WAV");
    SetPackageDir(root / "package");
    std::string expected = (root / "package" / "Sounds" / "Ding.WAV").string();
    EXPECT_EQ(texts->ResolveFile("sounds\\ding.wav"), expected);
    EXPECT_EQ(texts->ResolveFile("SOUNDS\\\\DING.wav"), expected);
    EXPECT_EQ(FindExistingFile((root / "PACKAGE" / "sounds" / "ding.wav").string()), expected);
    EXPECT_EQ(FindExistingFile((root / "package" / "sounds" / "dong.wav").string()), std::nullopt);
}
