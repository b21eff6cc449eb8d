// The named XML documents of a character and the script actions on them:
// selection, node and attribute actions with their occurrence counting,
// loading from files and addresses, and where saving may write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "PackageFixture.h"
#include "script/XmlDocuments.h"

using namespace vz;
using vz::test::SimEnvironment;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, since the
// stream fails at once.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the text in binary mode and replaces any earlier content; the temporary stream flushes
// and closes at the end of the statement.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Bundles a simulated environment, text services built on its folders, a temporary-file store
// given a callback that always returns 7, and a fake fetch that records every address it is asked
// for.
struct Rig {
    // The members are built in declaration order, so env exists before texts and temporary, and
    // Sources() and env.platform can use it in these initializers.
    Rig() : texts(Sources()), temporary(env.platform, [](int) { return 7; }) {}

    // Only the folders are set on the text sources; the other sources keep their defaults.
    ScriptTextSources Sources() {
        ScriptTextSources s;
        s.folders = &env.folders;
        return s;
    }

    // The services point at this rig's members, so the rig must outlive every XmlDocuments made
    // from them.
    XmlDocumentServices Services() {
        XmlDocumentServices s;
        s.texts = &texts;
        s.folders = &env.folders;
        s.temporaryFiles = &temporary;
        s.fetch = [this](const std::string& address) -> std::optional<std::string> {
            fetched.push_back(address);
            if (address == "throw") throw std::runtime_error("connection refused");
            // rfind from position 0 can only match at the start, so this is a prefix test.
            if (address.rfind("http://ok/", 0) != 0) return std::nullopt;
            return body;
        };
        return s;
    }

    SimEnvironment env;
    ScriptTexts texts;
    TTemporaryFile temporary;
    std::string body;
    std::vector<std::string> fetched;
};

}  // namespace

// The first document is named DEFAULT and names are stored upper-cased. "mydoc" therefore finds
// MYDOC again, and an empty name returns to DEFAULT without adding a name.
TEST(XmlDocuments, SelectingByNameIgnoresCaseAndEmptyMeansDefault) {
    Rig rig;
    XmlDocuments docs(rig.Services());
    TXmlDocument* first = docs.Current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(docs.Names(), (std::vector<std::string>{"DEFAULT"}));
    docs.Select("MyDoc");
    TXmlDocument* mine = docs.Current();
    EXPECT_NE(mine, first);
    docs.Select("mydoc");
    EXPECT_EQ(docs.Current(), mine);
    docs.Select("");
    EXPECT_EQ(docs.Current(), first);
    EXPECT_EQ(docs.Names(), (std::vector<std::string>{"DEFAULT", "MYDOC"}));
}

// Once DeleteCurrent has run, no document is current. Every action then does nothing, counts and
// lookups give nullopt, both loads report NoDocument and saving fails.
TEST(XmlDocuments, AfterDeleteNothingIsCurrentAndActionsDoNothing) {
    Rig rig;
    XmlDocuments docs(rig.Services());
    docs.Select("other");
    docs.AddNode("x", "a", "1");
    docs.DeleteCurrent();
    EXPECT_EQ(docs.Current(), nullptr);
    EXPECT_EQ(docs.Names(), (std::vector<std::string>{"DEFAULT"}));
    docs.AddNode("x", "a", "1");
    docs.DeleteNode("x", 0);
    docs.SetOrAddAttribute("x", "a", 0, "2");
    EXPECT_EQ(docs.CountNodes("x"), std::nullopt);
    EXPECT_EQ(docs.CountAttributes("x", 0), std::nullopt);
    EXPECT_EQ(docs.GetNodeName(0), std::nullopt);
    EXPECT_EQ(docs.LoadFile("anything.xml").result, XmlLoadResult::NoDocument);
    EXPECT_EQ(docs.LoadFromAddress("http://ok/x").result, XmlLoadResult::NoDocument);
    // fetched is still empty, so the NoDocument check happens before any fetch.
    EXPECT_TRUE(rig.fetched.empty());
    EXPECT_FALSE(docs.SaveFile("out.xml"));
    // Selecting the deleted name again gives a new, empty document.
    docs.Select("OTHER");
    ASSERT_NE(docs.Current(), nullptr);
    EXPECT_EQ(docs.CountNodes("x"), 0);
}

// Node names match ignoring case, so "ITEM" finds both item and Item. GetNodeName indexes the
// root's children in order, and an index past the end or a negative one gives nullopt.
TEST(XmlDocuments, NodeAndAttributeActions) {
    Rig rig;
    XmlDocuments docs(rig.Services());
    ASSERT_EQ(docs.Current()->ParseXml(
                  R"(<root><item a="1" b="2"/><other a="x"/><Item A="3" c="4"/></root>)"),
              "");
    EXPECT_EQ(docs.CountNodes("ITEM"), 2);
    EXPECT_EQ(docs.CountNodes("none"), 0);
    EXPECT_EQ(docs.GetNodeName(2), "Item");
    EXPECT_EQ(docs.GetNodeName(3), std::nullopt);
    EXPECT_EQ(docs.GetNodeName(-1), std::nullopt);

    // The second argument is a node occurrence. Occurrence 1 of "item" is the Item element with A
    // and c, so it has 2 attributes. A name with no matching node counts 0, but an occurrence past
    // the matching nodes gives nullopt.
    EXPECT_EQ(docs.CountAttributes("item", 1), 2);
    EXPECT_EQ(docs.CountAttributes("none", 0), 0);
    EXPECT_EQ(docs.CountAttributes("item", 3), std::nullopt);

    // The occurrence counts matching attributes over all matching nodes.
    EXPECT_EQ(docs.GetAttribute("item", "a", 0), "1");
    // The first item holds occurrence 0 of attribute "a", so occurrence 1 is A="3" on the second
    // item.
    EXPECT_EQ(docs.GetAttribute("ITEM", "a", 1), "3");
    EXPECT_EQ(docs.GetAttribute("item", "a", 2), std::nullopt);
    // Setting occurrence 1 changes A on Item, which reading "A" then returns as z.
    docs.SetAttribute("item", "a", 1, "z");
    EXPECT_EQ(docs.GetAttribute("item", "A", 1), "z");

    // The last argument is the attribute index within node occurrence 1: index 1 is c, while 2 and
    // -1 are out of range.
    EXPECT_EQ(docs.GetAttributeName("item", 1, 1), "c");
    EXPECT_EQ(docs.GetAttributeName("item", 1, 2), std::nullopt);
    EXPECT_EQ(docs.GetAttributeName("item", 1, -1), std::nullopt);

    // The first call adds New at occurrence 0. The second matches it ignoring case and sets it to
    // v2. The third asks for occurrence 1 while only one match exists and adds nothing, so other
    // ends with two attributes.
    docs.SetOrAddAttribute("other", "New", 0, "v1");
    docs.SetOrAddAttribute("other", "new", 0, "v2");
    docs.SetOrAddAttribute("other", "new", 1, "never");
    EXPECT_EQ(docs.CountAttributes("other", 0), 2);
    EXPECT_EQ(docs.GetAttribute("other", "NEW", 0), "v2");

    // Index 0 removes a from the first item; index 5 is out of range and changes nothing, as the
    // text below shows.
    docs.DeleteAttribute("item", 0, 0);
    docs.DeleteAttribute("item", 0, 5);
    docs.AddNode("added", "k", "v");
    // XmlText indents each child by two spaces, ends lines with CR LF and keeps attribute names in
    // the case they were stored.
    EXPECT_EQ(docs.Current()->XmlText(),
              "<root>\r\n  <item b=\"2\"/>\r\n  <other a=\"x\" New=\"v2\"/>\r\n"
              "  <Item A=\"z\" c=\"4\"/>\r\n  <added k=\"v\"/>\r\n</root>");

    // Deleting the second item removes the third child.
    docs.DeleteNode("item", 1);
    // Occurrence 7 of item does not exist, so this delete does nothing.
    docs.DeleteNode("item", 7);
    // With Item gone, added moves up to child index 2.
    EXPECT_EQ(docs.GetNodeName(2), "added");
    EXPECT_EQ(docs.CountNodes("item"), 1);
}

// The occurrence index is bounded by the number of root children, not by the number of matching
// attributes. Here one child holds two "a" attributes, yet occurrence 1 is refused.
TEST(XmlDocuments, OccurrencesBeyondTheRootChildCountDoNothing) {
    Rig rig;
    XmlDocuments docs(rig.Services());
    ASSERT_EQ(docs.Current()->ParseXml(R"(<r><x a="1" a2="-" b="2"/></r>)"), "");
    // The appended "a" comes after a, a2 and b, so it sits at attribute index 3.
    docs.Current()->Child(0)->AppendAttribute("a", "second");
    // A second matching attribute exists, but occurrence 1 is not smaller
    // than the single root child.
    EXPECT_EQ(docs.GetAttribute("x", "a", 0), "1");
    EXPECT_EQ(docs.GetAttribute("x", "a", 1), std::nullopt);
    // The refused set leaves the appended value unchanged.
    docs.SetAttribute("x", "a", 1, "changed");
    EXPECT_EQ(docs.Current()->Child(0)->AttributeValue(3), "second");
}

// A plain name is looked up in the documents folder, and a missing file reports Failed with
// kXmlFileNotFound. "{mydocument}\\bad.xml" reaches the same folder. Its unquoted attribute is
// dropped while the elements still load.
TEST(XmlDocuments, LoadFileFindsTheFileOrReportsNotFound) {
    Rig rig;
    XmlDocuments docs(rig.Services());
    WriteFile(fs::path(rig.env.folders.DocumentsFolder()) / "data.xml", "<d><e/></d>");
    XmlLoadOutcome loaded = docs.LoadFile("data.xml");
    EXPECT_EQ(loaded.result, XmlLoadResult::Loaded);
    EXPECT_EQ(loaded.lastError, std::nullopt);
    EXPECT_EQ(docs.Current()->XmlText(), "<d>\r\n  <e/>\r\n</d>");

    XmlLoadOutcome missing = docs.LoadFile("nothing.xml");
    EXPECT_EQ(missing.result, XmlLoadResult::Failed);
    EXPECT_EQ(missing.lastError, kXmlFileNotFound);

    // A badly formed file still loads what could be read.
    WriteFile(fs::path(rig.env.folders.DocumentsFolder()) / "bad.xml", "<d><e x=1/></d>");
    EXPECT_EQ(docs.LoadFile("{mydocument}\\bad.xml").result, XmlLoadResult::Loaded);
    EXPECT_EQ(docs.Current()->XmlText(), "<d>\r\n  <e/>\r\n</d>");
}

// A fetched body is written to one temporary file with an .XML extension and loaded from it; the
// file holds exactly the fetched bytes.
TEST(XmlDocuments, LoadFromAddressGoesThroughATemporaryFile) {
    Rig rig;
    XmlDocuments docs(rig.Services());
    rig.body = "<feed><entry id=\"1\"/></feed>";
    EXPECT_EQ(docs.LoadFromAddress("http://ok/feed").result, XmlLoadResult::Loaded);
    EXPECT_EQ(docs.CountNodes("entry"), 1);
    ASSERT_EQ(rig.temporary.Files().size(), 1u);
    EXPECT_EQ(fs::path(rig.temporary.Files()[0]).extension(), ".XML");
    EXPECT_EQ(ReadFile(rig.temporary.Files()[0]), rig.body);

    // A missing body and a throwing fetch both give Failed with no last error, and the document
    // loaded earlier is kept.
    for (const char* address : {"http://fails/", "throw"}) {
        SCOPED_TRACE(address);
        XmlLoadOutcome outcome = docs.LoadFromAddress(address);
        EXPECT_EQ(outcome.result, XmlLoadResult::Failed);
        EXPECT_EQ(outcome.lastError, std::nullopt);
        EXPECT_EQ(docs.CountNodes("entry"), 1);
    }

    // With neither fetch nor temporary files, loading fails even for an address the fake fetch
    // would answer.
    XmlDocumentServices noFetch = rig.Services();
    noFetch.fetch = nullptr;
    noFetch.temporaryFiles = nullptr;
    XmlDocuments offline(noFetch);
    EXPECT_EQ(offline.LoadFromAddress("http://ok/feed").result, XmlLoadResult::Failed);
}

// Saving accepts only names ending in .xml in any case, relative to the documents folder or after
// a {TEMP} prefix. It refuses other extensions, a bare "xml", any path that leaves its folder
// through "..", and an absolute path.
TEST(XmlDocuments, SaveWritesOnlyXmlNamesIntoTheirFolders) {
    Rig rig;
    XmlDocuments docs(rig.Services());
    docs.Current()->SetName("saved");
    docs.AddNode("n", "a", "1");
    const fs::path documents = rig.env.folders.DocumentsFolder();
    const fs::path temp = rig.env.folders.TempFolder();
    // The existing file is longer than the new text, so the equality below shows it is truncated,
    // not overwritten in place.
    WriteFile(documents / "out.xml", "an older, longer file that is replaced completely");

    EXPECT_TRUE(docs.SaveFile("out.xml"));
    EXPECT_EQ(ReadFile(documents / "out.xml"), docs.Current()->XmlText());
    // {TEMP} resolves to the temp folder, and the file name keeps its case on disk.
    EXPECT_TRUE(docs.SaveFile("{TEMP}\\Upper.XML"));
    EXPECT_EQ(ReadFile(temp / "Upper.XML"), docs.Current()->XmlText());
    fs::create_directory(documents / "sub");
    // A subfolder that exists is accepted, with the backslash acting as separator.
    EXPECT_TRUE(docs.SaveFile("sub\\inner.Xml"));
    EXPECT_TRUE(fs::exists(documents / "sub" / "inner.Xml"));

    for (const char* refused : {"out.txt", "xml", "..\\escape.xml", "sub\\..\\..\\escape.xml",
                                "{temp}\\..\\escape.xml", "/abs/{temp}x.xml"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(docs.SaveFile(refused));
    }
    // A refused save writes nothing, neither in the folder nor above it.
    EXPECT_FALSE(fs::exists(documents / "out.txt"));
    EXPECT_FALSE(fs::exists(documents.parent_path() / "escape.xml"));

    // A folder that does not exist makes SaveFile throw rather than return false, and the folder
    // is not created.
    EXPECT_THROW(docs.SaveFile("missing\\folder.xml"), std::runtime_error);
    EXPECT_FALSE(fs::exists(documents / "missing"));
    size_t files = 0;
    // Counting every entry below the documents folder shows that the failed save left nothing
    // behind.
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(documents)) ++files;
    EXPECT_EQ(files, 3u);  // out.xml, sub, sub/inner.Xml: no partial file left
}
