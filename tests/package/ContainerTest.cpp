// The two package containers: package files and self-contained programs with
// their trailer, the record framing, and what bad containers leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PackageFixture.h"
#include "package/ContainerWriter.h"
#include "package/ExtraFiles.h"
#include "package/uZPF.h"

using namespace vz;
using vz::test::ExecutableOf;
using vz::test::PackageContentOf;
using vz::test::PackageFileOf;
using vz::test::Record;
using vz::test::SimEnvironment;
namespace fs = std::filesystem;

namespace {

// An options record: tag 131 holding the bytes as a blob, which the loader keeps as zpf.Options.
Record OptionsRecord(Bytes options) {
    MemoryStream s;
    WriteBlob(s, options);
    return {131, s.TakeData()};
}

// A text table record: tag 144 holding a string list, read back into zpf.TextTable.
Record TextTableRecord(const std::vector<std::string>& texts) {
    MemoryStream s;
    WriteStringList(s, texts);
    return {144, s.TakeData()};
}

// The four bytes WriteInt32 produces, for comparing with or patching into a container.
Bytes Int32Bytes(int32_t v) {
    MemoryStream s;
    WriteInt32(s, v);
    return s.TakeData();
}

Bytes ReadFile(const std::string& path) {
    return ReadWholeFile(path);
}

// Paths of the files under root, relative to it and sorted so the list can be compared as a whole;
// directories are left out.
std::vector<std::string> FilesUnder(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// A copy of data with the bytes at pos replaced.
Bytes WithBytes(Bytes data, size_t pos, const Bytes& bytes) {
    // data is taken by value, so the caller's bytes are untouched; a patch that would end past the
    // data throws instead of growing it.
    if (pos + bytes.size() > data.size()) throw std::out_of_range("patch beyond the data");
    for (size_t i = 0; i < bytes.size(); ++i) data[pos + i] = bytes[i];
    return data;
}

// Feeds bytes to the stream loader without touching the disk.
void LoadFileBytes(TZPF& zpf, const Bytes& bytes) {
    zpf.LoadFromStream(MemoryStream(bytes));
}

}  // namespace

TEST(ContainerWriter, DecompressedPackageLayout) {
    MemoryStream s;
    WritePackageHeader(s, "p");
    // BeginRecord returns where the record starts; EndRecord goes back there to fill in the body's
    // length once the body is written.
    size_t at = BeginRecord(s, 650);
    WriteInt16(s, 7);
    WriteByte(s, 9);
    EndRecord(s, at);
    WriteRecord(s, 131, {1, 2});
    WriteEndRecord(s);
    // Numbers are little-endian; the first record's length field holds 3, the size of the int16
    // and byte written between BeginRecord and EndRecord.
    EXPECT_EQ(s.Data(), (Bytes{'Z',  'P',  'F', '1', 0, 'p', 0,        //
                               0x8a, 0x02, 3,   0,   0, 0,   7, 0, 9,  //
                               131,  0,    2,   0,   0, 0,   1, 2,     //
                               0xff, 0,    0,   0,   0, 0}));
}

TEST(ContainerWriter, TrailerForVersion24TitleScreenZunaIs33Bytes) {
    // Fields in order: design version, about text, title, info flags, and no extra files.
    ExeTrailer trailer{"2.4", "", "Screen Zuna", 0, {}};
    Bytes expected = {'2', '.', '4', 0,    0,    'S',  'c',  'r',  'e', 'e', 'n',
                      ' ', 'Z', 'u', 'n',  'a',  0,    0,    0,    0,   0,   0xff,
                      0,   0,   0,   0x78, 0x56, 0x34, 0x12, 0x82, 0,   0,   0};
    // The offset 0x12345678 is stored little-endian 8 bytes before the end; the last four bytes
    // are the trailer mark.
    EXPECT_EQ(WriteTrailer(trailer, 0x12345678), expected);

    Bytes package = PackageFileOf({});
    Bytes exe = AppendPackage(test::FakeExecutable(500), package, trailer);
    // The executable grows by 4 bytes plus the package plus the 33-byte trailer.
    ASSERT_EQ(exe.size(), 500 + 4 + package.size() + 33);
    Bytes tail(exe.end() - 33, exe.end());
    // The trailer's offset field holds 500, where the appended data starts, right after the
    // 500-byte executable part.
    EXPECT_EQ(Bytes(tail.end() - 8, tail.end() - 4), Int32Bytes(500));

    SimEnvironment env;
    TZPF zpf;
    // Reading from memory finds the trailer, then the package it points to.
    zpf.LoadFromExeData(exe);
    EXPECT_EQ(zpf.Container, ContainerKind::Exe);
    EXPECT_EQ(zpf.Outcome, LoadOutcome::Complete);
    EXPECT_EQ(zpf.DesignVersion, "2.4");
    EXPECT_EQ(zpf.AboutText, "");
    EXPECT_EQ(zpf.Title, "Screen Zuna");
    EXPECT_EQ(zpf.InfoFlags, 0);
}

TEST(PackageFile, RecordsAreReadAndUnknownTagsSkippedByLength) {
    Bytes unknownBody = {1, 2, 3, 4, 5};
    // Tag 999 is unknown and must be skipped by its length; the options and text table among the
    // other records must still come through.
    Bytes content = PackageContentOf({{999, unknownBody},
                                      OptionsRecord({0, 1, 2, 1}),
                                      {136, Bytes(300, 0xee)},
                                      {653, {}},
                                      TextTableRecord({"Open", "Close\xe9"})});
    SimEnvironment env;
    TZPF zpf;
    // CompressPackage puts the content into package-file form; the loader decompresses it before
    // reading records.
    LoadFileBytes(zpf, CompressPackage(content));
    EXPECT_EQ(zpf.Outcome, LoadOutcome::Complete);
    EXPECT_EQ(zpf.Options, (Bytes{0, 1, 2, 1}));
    EXPECT_EQ(zpf.TextTable, (std::vector<std::string>{"Open", "Close\xe9"}));
    // A package file has no trailer: the new object's container fields stay.
    EXPECT_EQ(zpf.Title, "Screen Zuna Viewer");
    EXPECT_EQ(zpf.DesignVersion, "");
    EXPECT_EQ(zpf.InfoFlags, 0);
    // A good load shows no dialog.
    EXPECT_TRUE(env.dialogs.History().empty());
}

TEST(PackageFile, OptionIsTrueOnlyForAByteEqualToOne) {
    SimEnvironment env;
    TZPF zpf;
    LoadFileBytes(zpf, PackageFileOf({OptionsRecord({1, 2, 0, 1})}));
    // Only bytes equal to 1 are true: 2 and 0 are false, and any index past the four stored bytes
    // is false, even 2^40.
    EXPECT_TRUE(zpf.Option(0));
    EXPECT_FALSE(zpf.Option(1));
    EXPECT_FALSE(zpf.Option(2));
    EXPECT_TRUE(zpf.Option(3));
    EXPECT_FALSE(zpf.Option(4));
    EXPECT_FALSE(zpf.Option(size_t(1) << 40));
}

TEST(PackageFile, LoadFromFileReadsTheFileAndReportsAMissingOne) {
    SimEnvironment env;
    std::string path = env.root / "char.zpf";
    WriteWholeFile(path, PackageFileOf({TextTableRecord({"x"})}));
    TZPF zpf;
    EXPECT_EQ(zpf.LoadFromFile(path), LoadOutcome::Complete);
    EXPECT_EQ(zpf.Container, ContainerKind::File);
    EXPECT_EQ(zpf.TextTable, std::vector<std::string>{"x"});

    // A failed load clears what the earlier load left: the outcome is Unreadable and the container
    // kind falls back to None.
    EXPECT_EQ(zpf.LoadFromFile(env.root / "missing.zpf"), LoadOutcome::Unreadable);
    EXPECT_EQ(zpf.Outcome, LoadOutcome::Unreadable);
    EXPECT_TRUE(zpf.TextTable.empty()) << "nothing of the earlier package stays";
    EXPECT_EQ(zpf.Container, ContainerKind::None);
}

TEST(PackageFile, CutAnywhereKeepsEveryCompleteRecordBeforeTheCut) {
    Bytes content = PackageContentOf(
        {OptionsRecord({1, 1}), {200, Bytes(10, 7)}, TextTableRecord({"a", "bc"})}, true, "p");
    // Where each record ends in the decompressed bytes.
    size_t header = 5 + 2;  // "ZPF1", "p"

    // Each record adds a 6-byte tag and length; options end at 7 + 6 + 4-byte blob length + 2
    // bytes = 19.
    size_t optionsEnd = header + 6 + 4 + 2;
    // The 10-byte record 200 ends at 35, then the table's record header, 4-byte count, "a\0" and
    // "bc\0" bring it to 50.
    size_t tableEnd = optionsEnd + 6 + 10 + 6 + 4 + 2 + 3;
    // A 6-byte end record follows, so the content is 56 bytes.
    ASSERT_EQ(content.size(), tableEnd + 6);

    SimEnvironment env;
    // Every prefix from 0 to 55 bytes is compressed and loaded on its own; even 55 misses the end
    // record, so from 4 bytes on the outcome is Truncated.
    for (size_t cut = 0; cut < content.size(); ++cut) {
        TZPF zpf;
        LoadFileBytes(zpf, CompressPackage(Bytes(content.begin(), content.begin() + cut)));
        // A text at the very end reads without its zero byte, so "ZPF1" cut
        // before its terminator still passes the magic test.
        EXPECT_EQ(zpf.Outcome, cut < 4 ? LoadOutcome::WrongMagic : LoadOutcome::Truncated) << cut;
        // Inside a record the lenient blob and text readers may keep a part;
        // complete records are kept whole and nothing after the cut appears.
        if (cut >= optionsEnd) {
            // From 19 bytes on the options record is whole and must be kept exactly.
            EXPECT_EQ(zpf.Options, (Bytes{1, 1})) << cut;
        }
        if (cut <= optionsEnd - 6) {
            // Up to 13 bytes at most the record header is read and none of the blob, so Options
            // stays empty; cuts from 14 to 18 may keep a part.
            EXPECT_TRUE(zpf.Options.empty()) << cut;
        }
        if (cut >= tableEnd) {
            // From 50 bytes on the text table record is whole.
            EXPECT_EQ(zpf.TextTable, (std::vector<std::string>{"a", "bc"})) << cut;
        }
        if (cut <= tableEnd - 7) {
            // Up to 43 bytes the cut falls before the table's count is complete, so no text
            // appears.
            EXPECT_TRUE(zpf.TextTable.empty()) << cut;
        }
    }
}

TEST(PackageFile, BadContainersLeaveAnEmptyPackage) {
    // Same layout as a package with a different magic, compressed, so only the magic test fails.
    Bytes wrongMagic = CompressPackage(Bytes{'Z', 'P', 'F', '2', 0, 0, 131, 0, 4, 0, 0, 0});
    Bytes good = PackageFileOf({OptionsRecord({1})});
    struct Case {
        const char* what;
        Bytes bytes;
        LoadOutcome outcome;
    } cases[] = {
        {"empty file", {}, LoadOutcome::NotDecodable},
        {"not zlib", test::TextBytes("ZPF1 is not compressed"), LoadOutcome::NotDecodable},
        {"zlib cut short", Bytes(good.begin(), good.end() - 3), LoadOutcome::NotDecodable},
        {"wrong magic", wrongMagic, LoadOutcome::WrongMagic},
        {"magic without terminator", CompressPackage(test::TextBytes("ZPF1")),
         LoadOutcome::Truncated},
    };
    SimEnvironment env;
    for (const auto& c : cases) {
        TZPF zpf;
        // Each case first loads a good package, to show that the bad load clears it.
        LoadFileBytes(zpf, good);
        ASSERT_EQ(zpf.Options.size(), 1u);
        LoadFileBytes(zpf, c.bytes);  // a new load starts from the empty package
        EXPECT_EQ(zpf.Outcome, c.outcome) << c.what;
        EXPECT_TRUE(zpf.Options.empty()) << c.what;
        // The title returns to the new object's default.
        EXPECT_EQ(zpf.Title, "Screen Zuna Viewer") << c.what;
    }
    // None of the failures shows a dialog.
    EXPECT_TRUE(env.dialogs.History().empty());
}

TEST(PackageFile, HugeCountsAndLengthsEndTheLoadQuietly) {
    MemoryStream hugeList;
    // A list count of 0x7fffffff followed by a single string.
    WriteInt32(hugeList, 0x7fffffff);
    WriteString(hugeList, "one");
    MemoryStream hugeBlob;
    WriteInt32(hugeBlob, 0x7ffffff0);
    hugeBlob.Write("abc", 3);
    struct Case {
        const char* what;
        Bytes content;
    } cases[] = {
        {"string list count", PackageContentOf({OptionsRecord({1}), {144, hugeList.Data()}})},
        {"skipped record length",
         [] {
             MemoryStream s;
             WritePackageHeader(s);
             // An options record written by hand: a 4-byte blob length of 1 and the byte 1.
             WriteRecord(s, 131, {1, 0, 0, 0, 1});
             WriteInt16(s, 300);
             // A record of unknown tag 300 claiming 0x7fffffff bytes while only 5 follow.
             WriteInt32(s, 0x7fffffff);
             s.Write("short", 5);
             return s.TakeData();
         }()},
        {"negative record length",
         [] {
             MemoryStream s;
             WritePackageHeader(s);
             WriteRecord(s, 131, {1, 0, 0, 0, 1});
             WriteInt16(s, 300);
             // A negative record length of -6.
             WriteInt32(s, -6);
             WriteEndRecord(s);
             return s.TakeData();
         }()},
    };
    SimEnvironment env;
    for (const auto& c : cases) {
        TZPF zpf;
        LoadFileBytes(zpf, CompressPackage(c.content));
        // Each case ends as Truncated, keeping the options record read before the bad one and
        // nothing after it.
        EXPECT_EQ(zpf.Outcome, LoadOutcome::Truncated) << c.what;
        EXPECT_EQ(zpf.Options, Bytes{1}) << c.what;
        EXPECT_TRUE(zpf.TextTable.empty()) << c.what;
    }
}

TEST(Executable, TrailerFieldsAndTitleRule) {
    struct Case {
        std::string stored, expected;
    } cases[] = {
        {"Zed", "Zed"},
        {"  Zed ", "  Zed "},  // only a blank title is replaced; others stay
                               // as stored
        {"", "Screen Zuna"},
        {"   ", "Screen Zuna"},
        {" \t\r\n", "Screen Zuna"},
    };
    SimEnvironment env;
    for (const auto& c : cases) {
        // The about text carries a byte above 0x7f, which must come back unchanged.
        ExeTrailer trailer{"3.1", "About \xa9 me", c.stored, 5, {}};
        TZPF zpf;
        zpf.LoadFromExeData(ExecutableOf({TextTableRecord({"menu"})}, trailer));
        // Only a blank title, of spaces, tabs, CR or LF, is replaced with the default executable
        // title; any other title is kept as stored, spaces included.
        EXPECT_EQ(zpf.Title, c.expected) << '"' << c.stored << '"';
        EXPECT_EQ(zpf.DesignVersion, "3.1");
        EXPECT_EQ(zpf.AboutText, "About \xa9 me");
        EXPECT_EQ(zpf.InfoFlags, 5);
        EXPECT_EQ(zpf.TextTable, std::vector<std::string>{"menu"});
        EXPECT_EQ(zpf.Outcome, LoadOutcome::Complete);
    }
}

TEST(Executable, LoadFromExeReadsTheFile) {
    SimEnvironment env;
    std::string path = env.root / "zed.exe";
    WriteWholeFile(path, ExecutableOf({OptionsRecord({1})}, {"1", "", "Zed", 1, {}}));
    TZPF zpf;
    // LoadFromExe reads the file from disk, then its trailer and package.
    zpf.LoadFromExe(path);
    EXPECT_EQ(zpf.Title, "Zed");
    EXPECT_EQ(zpf.Options, Bytes{1});
    TZPF missing;
    missing.LoadFromExe(env.root / "nothing.exe");  // quietly nothing
    EXPECT_EQ(missing.Container, ContainerKind::None);
    EXPECT_TRUE(env.dialogs.History().empty());
}

TEST(Executable, WithoutTrailerOrWithAMovedPackageNothingLoads) {
    Bytes exe = ExecutableOf({OptionsRecord({1})}, {"1", "", "Zed", 0, {}});
    // The patches below write at offset 1000 and near the end, so the executable must be longer
    // than 1004 bytes.
    ASSERT_GT(exe.size(), 1004u);
    // Replaces the first byte of the four-byte trailer mark, so the data no longer ends in a
    // trailer.
    Bytes noMark = WithBytes(exe, exe.size() - 4, {131});
    // The stored offset is absolute: one byte more in front and the package
    // is no longer where the offset says.
    Bytes shifted = exe;
    shifted.insert(shifted.begin(), 'X');
    // The four bytes at offset 1000 become the largest int32.
    Bytes hugeLength = WithBytes(exe, 1000, Int32Bytes(0x7fffffff));
    Bytes badOffset = WithBytes(exe, exe.size() - 5, {0x80});  // a negative offset

    SimEnvironment env;
    for (const Bytes* bytes : {&noMark, &shifted, &hugeLength, &badOffset, &exe}) {
        TZPF zpf;
        zpf.LoadFromExeData(*bytes);
        // Only the unpatched executable loads its options; every changed copy leaves the package
        // empty and shows no dialog.
        bool intact = bytes == &exe;
        EXPECT_EQ(zpf.Options.size(), intact ? 1u : 0u);
        if (bytes == &noMark) {
            // Without the mark the data is not taken for an executable container at all.
            EXPECT_EQ(zpf.Container, ContainerKind::None);
        }
    }
    EXPECT_TRUE(env.dialogs.History().empty());
}

TEST(Executable, ExtraFilesLandInTheTemporaryFolderOnly) {
    // Extra files: two fixed kinds written under their own file names, an unknown kind, and named
    // files whose stored names carry folder parts or are just "..".
    ExeTrailer trailer{"2.4",
                       "",
                       "Zed",
                       0,
                       {{kExtraElamp, {1, 2, 3}, ""},
                        {kExtraNpmod, {4}, ""},
                        {777, {9, 9}, ""},  // a kind nobody writes: skipped
                        {kExtraNamed, {5, 6}, "..\\..\\escape.txt"},
                        {kExtraNamed, {7}, "/etc/passwd-copy"},
                        {kExtraNamed, {8}, "C:\\Design\\data\\sub\\notes.dat"},
                        {kExtraNamed, {0}, ".."},
                        {kExtraNamed, {}, "empty.bin"}}};
    SimEnvironment env;
    std::string temp = env.TempFolder();
    {
        TZPF zpf;
        EXPECT_EQ(zpf.LoadFromExeData(ExecutableOf({}, trailer)), LoadOutcome::Complete);
        EXPECT_TRUE(FilesUnder(env.root.Path()).empty()) << "loading writes nothing";
        // Only the last part of each stored name, after a slash or backslash, is used inside temp;
        // the ".." entry and the unknown kind give no file, while the empty file is still written.
        WrittenExtraFiles written = WriteExtraFiles(zpf, temp);
        EXPECT_EQ(FilesUnder(env.root.Path()),
                  (std::vector<std::string>{"root/tmp/elamp.dll", "root/tmp/empty.bin",
                                            "root/tmp/escape.txt", "root/tmp/notes.dat",
                                            "root/tmp/npmod32.dll", "root/tmp/passwd-copy"}));
        EXPECT_EQ(ReadFile(temp + "/elamp.dll"), (Bytes{1, 2, 3}));
        EXPECT_EQ(ReadFile(temp + "/escape.txt"), (Bytes{5, 6}));
        EXPECT_EQ(ReadFile(temp + "/notes.dat"), (Bytes{8}));
        // Six files written: the two fixed kinds and four named ones.
        EXPECT_EQ(written.Paths().size(), 6u);
        // Seven entries kept: the unknown kind is dropped at load, so escape.txt sits at index 2
        // and the ".." entry at index 5 with its name emptied.
        ASSERT_EQ(zpf.ExtraFiles.size(), 7u);
        EXPECT_EQ(zpf.ExtraFiles[2].name, "escape.txt");
        EXPECT_EQ(zpf.ExtraFiles[5].name, "");
    }
    // WrittenExtraFiles deletes what it wrote when it goes out of scope, leaving the folder empty.
    EXPECT_TRUE(FilesUnder(env.root.Path()).empty());
}

TEST(Executable, ExtraFilesAlreadyPresentAreNeitherWrittenNorDeleted) {
    ExeTrailer trailer{
        "2.4", "", "Zed", 0, {{kExtraElamp, {1, 2, 3}, ""}, {kExtraNamed, {4}, "mine.txt"}}};
    Bytes exe = ExecutableOf({}, trailer);
    SimEnvironment env;
    std::string temp = env.TempFolder();
    // mine.txt is there before the package is read.
    WriteWholeFile(temp + "/mine.txt", {'o', 'l', 'd'});

    TZPF zpf;
    zpf.LoadFromExeData(exe);
    auto first = std::make_unique<WrittenExtraFiles>(WriteExtraFiles(zpf, temp));
    // Only elamp.dll is new, so only it is recorded; mine.txt keeps its old content.
    EXPECT_EQ(first->Paths(), std::vector<std::string>{temp + "/elamp.dll"});
    EXPECT_EQ(ReadFile(temp + "/mine.txt"), (Bytes{'o', 'l', 'd'}));

    // A second character carrying the same file finds it present.
    auto second = std::make_unique<WrittenExtraFiles>(WriteExtraFiles(zpf, temp));
    // The second writer finds elamp.dll present and records nothing.
    EXPECT_TRUE(second->Paths().empty());
    second.reset();
    // Destroying the second writer leaves elamp.dll, which it did not write.
    EXPECT_TRUE(fs::exists(temp + "/elamp.dll"));
    first.reset();
    // The first writer deletes only its own file; mine.txt, present before, stays.
    EXPECT_FALSE(fs::exists(temp + "/elamp.dll"));
    EXPECT_TRUE(fs::exists(temp + "/mine.txt"));
}

TEST(Executable, ALinkInTheTemporaryFolderIsNeverWrittenThrough) {
    SimEnvironment env;
    std::string temp = env.TempFolder();
    std::string outside = env.root / "outside.dll";
    // A link in the folder pointing to a path outside it that does not exist yet.
    fs::create_symlink(outside, temp + "/elamp.dll");  // dangling
    TZPF zpf;
    zpf.LoadFromExeData(ExecutableOf({}, {"2.4", "", "Zed", 0, {{kExtraElamp, {1}, ""}}}));
    WrittenExtraFiles written = WriteExtraFiles(zpf, temp);
    EXPECT_FALSE(fs::exists(outside));
    // Where a link stands the file is not written, and nothing is recorded for deletion.
    EXPECT_TRUE(written.Paths().empty());
}

TEST(Executable, DamagedTrailerKeepsThePackageAndTheFilesWrittenSoFar) {
    ExeTrailer trailer{"2.4", "", "Zed", 0, {{kExtraNpmod, {1}, ""}, {kExtraElamp, {2, 3}, ""}}};
    Bytes exe = ExecutableOf({OptionsRecord({1})}, trailer);
    // Make the second extra file claim more bytes than the file holds.
    size_t secondCount = exe.size() - 8 - 4 - 2 - 4;
    // Counting back from the end past 8 bytes of offset and mark, 4 more bytes and the 2 data
    // bytes reaches the second extra file's 4-byte count, whose low byte must be 2, the size of
    // {2, 3}.
    ASSERT_EQ(exe[secondCount], 2);
    // Setting the count's high byte makes it 0x40000002, far more than the file holds.
    exe[secondCount + 3] = 0x40;

    SimEnvironment env;
    std::string temp = env.TempFolder();
    {
        TZPF zpf;
        zpf.LoadFromExeData(exe);
        // The package and title still load; only the trailer is reported damaged.
        EXPECT_EQ(zpf.Outcome, LoadOutcome::TrailerDamaged);
        EXPECT_EQ(zpf.Options, Bytes{1});
        EXPECT_EQ(zpf.Title, "Zed");
        WrittenExtraFiles written = WriteExtraFiles(zpf, temp);
        // Only the extra file read before the damaged one is written.
        EXPECT_EQ(written.Paths(), std::vector<std::string>{temp + "/npmod32.dll"});
        EXPECT_FALSE(fs::exists(temp + "/elamp.dll"));
    }
    // It is deleted again when the writer goes out of scope.
    EXPECT_FALSE(fs::exists(temp + "/npmod32.dll"));
}

TEST(Package, ClearResetsToTheEmptyPackage) {
    SimEnvironment env;
    TZPF zpf;
    zpf.LoadFromExeData(ExecutableOf({OptionsRecord({1}), TextTableRecord({"a"})},
                                     {"2.4", "About", "Zed", 1, {{kExtraNpmod, {1}, ""}}}));
    // Set by hand to see that Clear resets it too.
    zpf.NextScriptId = 9;
    zpf.Clear();
    EXPECT_EQ(zpf.Title, "Screen Zuna Viewer");
    EXPECT_EQ(zpf.AboutText, "");
    EXPECT_TRUE(zpf.Options.empty());
    EXPECT_TRUE(zpf.TextTable.empty());
    EXPECT_TRUE(zpf.ExtraFiles.empty());
    // Clear restores the new object's state, including the next script id of 1.
    EXPECT_EQ(zpf.NextScriptId, 1);
}
