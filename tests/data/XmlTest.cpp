// The XML tree: what the forgiving parser builds from good and broken text,
// its error texts, the serialised form, node operations, very deep and wide
// documents, and saving and loading files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PackageFixture.h"
#include "data/XmlDocument.h"

using namespace vz;
using vz::test::TempDir;

namespace {

// Cuts an error text at its first " near ", so tests compare only the message and not the quote,
// position and partial tree after it. A text without " near " comes back whole.
std::string ErrorHead(const std::string& error) {
    size_t near = error.find(" near ");
    return near == std::string::npos ? error : error.substr(0, near);
}

// Reads in binary so the "\r\n" line ends written by the serialiser arrive byte for byte.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One parse scenario: a label shown through SCOPED_TRACE, the input, and the expected error head
// and serialised tree.
struct ParseCase {
    const char* what;
    std::string source;
    std::string error;  // the message before " near "; empty: no error
    std::string text;   // XmlText of what was built
};

}  // namespace

// The expected texts show the serialised form: children are indented two spaces per level with
// "\r\n" line ends, empty elements are written as "<a/>", values always get double quotes, and a
// document with no root name gives "</>". Element text is trimmed at both ends, only its first run
// is kept, and a repeated attribute overwrites the earlier one in its original place.
TEST(Xml, ParsesAndSerialisesDocuments) {
    const ParseCase cases[] = {
        {"one element", R"(<a x="1">hi</a>)", "", R"(<a x="1">hi</a>)"},
        {"declaration skipped", "<?xml version=\"1.0\"?>\n<a/>", "", "<a/>"},
        {"single quotes", "<a x='1' y=\"2\"/>", "", R"(<a x="1" y="2"/>)"},
        {"blank after =", "<a x = '1'/>", "missing value delimiter when parsing attributes",
         "<a/>"},
        {"empty element blanks", "<a  />", "", "<a/>"},
        {"text trimmed", "<a>\r\n\t hello  world \n</a>", "", "<a>hello  world</a>"},
        {"nested, two-space indent", "<a><b><c>t</c></b><d/></a>", "",
         "<a>\r\n  <b>\r\n    <c>t</c>\r\n  </b>\r\n  <d/>\r\n</a>"},
        {"closing names not checked", "<a><b></x></y>", "", "<a>\r\n  <b/>\r\n</a>"},
        {"only the first text is kept", "<a>one<b/>two<c/>three</a>", "",
         "<a>one\r\n  <b/>\r\n  <c/>\r\n</a>"},
        {"cdata kept with its <", "<a><![CDATA[ x < y ]]></a>", "", "<a>x < y</a>"},
        {"entities not decoded", "<a v=\"&lt;\">&amp;</a>", "", "<a v=\"&lt;\">&amp;</a>"},
        {"repeated attribute keeps its place", R"(<a x="1" y="2" x="3"/>)", "",
         R"(<a x="3" y="2"/>)"},
        {"attribute names are case-sensitive", R"(<a x="1" X="2"/>)", "", R"(<a x="1" X="2"/>)"},
        {"after the root nothing is read", "<a/><b>", "", "<a/>"},
        {"text after the root close ignored", "<a></a> tail <", "", "<a/>"},
        {"missing declaration end", "<?xml version=\"1.0\"<a/>", "Missing ?> in xml declaration.",
         "</>"},
        {"empty input", "", "Missing <", "</>"},
        {"no tag at all", "plain text", "Missing <", "</>"},
        {"missing >", "<a x=\"1\"", "Missing >", "</>"},
        {"unclosed root", "<a>text", "Expected < when parsing text", "<a/>"},
        {"unclosed child", "<a><b/>", "Missing <", "<a>\r\n  <b/>\r\n</a>"},
        {"closing tag first", "</a>", "Closing tag where no element is open", "</>"},
        {"unquoted value", "<a x=1/>", "missing value delimiter when parsing attributes", "<a/>"},
        {"attribute without =", "<a x/>", "missing = when parsing attributes", "<a/>"},
        {"= at the end", "<a x=>", "missing value delimiter when parsing attributes", "<a/>"},
        {"unclosed double quote", "<a x=\"1/>", "Expected closing \" when parsing attributes",
         "<a/>"},
        {"unclosed single quote", "<a y='2' x='1>", "Expected closing ' when parsing attributes",
         R"(<a y="2"/>)"},
        {"unclosed cdata", "<a><![CDATA[ x", "Expected ]]> when parsing CDATA section", "<a/>"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        TXmlDocument doc;
        std::string error = doc.ParseXml(c.source);
        EXPECT_EQ(ErrorHead(error), c.error);
        // The declaration error is the one message in the table that carries no " near " part, so
        // it is left out of this check.
        if (!c.error.empty() && c.error != "Missing ?> in xml declaration.") {
            EXPECT_NE(error.find(" near "), std::string::npos) << error;
        }
        // The tree built before an error is what the error text ends with.
        std::string text = doc.XmlText();
        EXPECT_EQ(text, c.text);
        // When a near part exists, its last text.size() bytes equal the serialised partial tree.
        // For example, the unclosed "<a>text" error ends with "<a/>", because the text was
        // dropped.
        if (error.find(" near ") != std::string::npos) {
            EXPECT_EQ(error.substr(error.size() - text.size()), text);
        }
    }
}

TEST(Xml, ErrorTextQuotesTheSourceAroundTheCursor) {
    TXmlDocument doc;
    // The second item's start tag ends at byte 30, so the cursor is 31 and
    // the quote starts 20 bytes before it.
    std::string error = doc.ParseXml(R"(<root><item a="1"/><item b=2/></root>)");
    // After the quote come "Error position=" and the partial tree, in which the second item has
    // been kept without its malformed attribute.
    EXPECT_EQ(error,
              "missing value delimiter when parsing attributes near "
              "m a=\"1\"/><item b=2/></root>\r\nError position=31\r\n"
              "<root>\r\n  <item a=\"1\"/>\r\n  <item/>\r\n</root>");

    // Near the start the quote begins at the first byte and holds 50 bytes.
    std::string longText(80, 'z');
    error = doc.ParseXml("<a>" + longText);
    // Here the quote holds "<a>" plus 47 of the 'z' bytes, 50 bytes in all, and stops there rather
    // than running to the end of the source.
    EXPECT_EQ(error, "Expected < when parsing text near <a>" + longText.substr(0, 47) +
                         "\r\nError position=4\r\n<a/>");
}

// Values are raw bytes: an embedded NUL and bytes above 0x7F survive parse and serialise. The
// source is built with an explicit length of 17 so that it does not stop at the first NUL.
TEST(Xml, TextsAreBytes) {
    TXmlDocument doc;
    const std::string source("<a n=\"\0\xff\">b\0\xe9</a>", 17);
    EXPECT_EQ(doc.ParseXml(source), "");
    EXPECT_EQ(doc.AttributeValue("n"), std::string("\0\xff", 2));
    EXPECT_EQ(doc.Text(), std::string("b\0\xe9", 3));
    EXPECT_EQ(doc.XmlText(), source);
}

// On a hand-built tree the document itself is the root node. Attributes can be addressed by
// case-sensitive name or by index. Indexes out of range read as empty, and writes to them are
// dropped.
TEST(Xml, NodeOperations) {
    TXmlDocument doc;
    doc.SetName("root");
    TXmlNode* child = doc.AddChild("item");
    EXPECT_EQ(child->Parent(), &doc);
    EXPECT_EQ(child->OwnerDocument(), &doc);
    child->SetAttributeValue("a", "1");
    child->SetAttributeValue("b", "2");
    child->SetAttributeValue("a", "3");  // updates, keeps its place
    EXPECT_EQ(child->AttributeCount(), 2u);
    EXPECT_EQ(child->AttributeName(0), "a");
    EXPECT_EQ(child->AttributeValue(size_t{0}), "3");
    EXPECT_EQ(child->AttributeValue("b"), "2");
    EXPECT_EQ(child->AttributeValue("B"), "");
    EXPECT_EQ(child->AttributeName(2), "");
    EXPECT_EQ(child->AttributeValue(size_t{5}), "");
    child->SetAttributeValue(size_t{5}, "x");  // ignored
    child->SetAttributeValue(size_t{1}, "4");
    EXPECT_EQ(doc.XmlText(), "<root>\r\n  <item a=\"3\" b=\"4\"/>\r\n</root>");
    child->DeleteAttribute(0);
    doc.AddChild("other")->SetText("t");
    // Deleting child 0 removes "item" together with its attributes, leaving only "other".
    doc.DeleteChild(0);
    EXPECT_EQ(doc.XmlText(), "<root>\r\n  <other>t</other>\r\n</root>");
}

// Parsed nodes keep their lists and texts in the document's store; edits
// must grow, replace and free them without touching their neighbours, also
// when the new value is a text the node already holds.
TEST(Xml, EditsOfAParsedTree) {
    TXmlDocument doc;
    ASSERT_EQ(doc.ParseXml(R"(<r k="v"><a x="1" y="2">ta</a><b>tb<c z="3"/></b><d/></r>)"), "");
    TXmlNode* a = doc.Child(0);
    TXmlNode* b = doc.Child(1);
    a->SetText(a->Text());
    a->SetName(a->Name());
    // Attribute x takes y's value "2". AppendAttribute then adds a second "y" with value "ta"
    // rather than updating the first, so the count becomes 3. After DeleteAttribute(1) removes the
    // first y, the appended one moves to index 1.
    a->SetAttributeValue(size_t{0}, a->AttributeValue(size_t{1}));
    a->AppendAttribute(a->AttributeName(1), a->Text());
    a->SetAttributeValue("x", "changed");
    a->SetAttributeValue("x", "again");
    EXPECT_EQ(a->Text(), "ta");
    EXPECT_EQ(a->AttributeCount(), 3u);
    EXPECT_EQ(a->AttributeValue("x"), "again");
    EXPECT_EQ(a->AttributeValue(size_t{2}), "ta");
    a->DeleteAttribute(1);
    EXPECT_EQ(a->AttributeName(1), "y");
    EXPECT_EQ(a->AttributeValue(size_t{1}), "ta");

    // The parsed list of exactly three children grows past its first room.
    for (int i = 0; i < 10; ++i) doc.AddChild("n" + std::to_string(i))->SetText("t");
    // Three parsed children plus ten added ones make 13. b is still found at index 1 with the same
    // pointer, so growing the list did not move the existing nodes.
    EXPECT_EQ(doc.ChildCount(), 13u);
    EXPECT_EQ(doc.Child(1), b);
    EXPECT_EQ(doc.Child(12)->Name(), "n9");
    b->Child(0)->AppendAttribute("w", "4");
    b->SetText("");

    // A deleted subtree's nodes are reused by later additions.
    doc.DeleteChild(1);
    // With b gone the children are a, d and n0 to n9. Nine deletions at index 3 remove n1 to n9.
    // The tenth finds only three children, so index 3 is out of range and nothing changes, as the
    // expected text shows.
    for (int i = 3; i < 13; ++i) doc.DeleteChild(3);
    TXmlNode* e = doc.AddChild("e");
    e->AddChild("f")->SetAttributeValue("g", "h");
    EXPECT_EQ(e->Parent(), &doc);
    EXPECT_EQ(e->Child(0)->Parent(), e);
    EXPECT_EQ(doc.XmlText(),
              "<r k=\"v\">\r\n  <a x=\"again\" y=\"ta\">ta</a>\r\n  <d/>\r\n  <n0>t</n0>\r\n"
              "  <e>\r\n    <f g=\"h\"/>\r\n  </e>\r\n</r>");

    // A new parse drops every edit; the new tree edits as well.
    ASSERT_EQ(doc.ParseXml("<s><t/></s>"), "");
    doc.Child(0)->SetText("u");
    doc.SetAttributeValue("v", "w");
    EXPECT_EQ(doc.XmlText(), "<s v=\"w\">\r\n  <t>u</t>\r\n</s>");
    // Clear leaves an unnamed node with nothing in it, which serialises as "</>".
    doc.Clear();
    EXPECT_EQ(doc.XmlText(), "</>");
}

// A second parse must not keep the name, text, attributes or children of the first.
TEST(Xml, ParsingReplacesTheWholeTree) {
    TXmlDocument doc;
    ASSERT_EQ(doc.ParseXml(R"(<a x="1">t<b/></a>)"), "");
    ASSERT_EQ(doc.ParseXml("<c/>"), "");
    EXPECT_EQ(doc.Name(), "c");
    EXPECT_EQ(doc.Text(), "");
    EXPECT_EQ(doc.AttributeCount(), 0u);
    EXPECT_EQ(doc.ChildCount(), 0u);
}

TEST(Xml, MillionLevelsDeepParseSerialiseAndLoadBack) {
    constexpr size_t kDepth = 1'000'000;
    std::string source;
    for (size_t i = 0; i < kDepth; ++i) source += "<a>";
    for (size_t i = 0; i < kDepth; ++i) source += "</a>";
    TXmlDocument doc;
    ASSERT_EQ(doc.ParseXml(source), "");
    size_t depth = 1;
    // Walks down the single-child chain. The deepest node has no children, so the loop stops
    // there, and starting the count at 1 includes the root.
    for (const TXmlNode* n = &doc; n->ChildCount() == 1; n = n->Child(0)) ++depth;
    EXPECT_EQ(depth, kDepth);

    std::string text = doc.XmlText();
    // The indentation stops growing, so the text stays linear in size.
    EXPECT_LT(text.size(), kDepth * 2 * (2 * kMaxXmlIndentLevel + 8));
    // The deepest lines reach exactly the capped indent, and no run of one more space appears
    // anywhere.
    EXPECT_NE(text.find("\r\n" + std::string(2 * kMaxXmlIndentLevel, ' ') + "<a>"),
              std::string::npos);
    EXPECT_EQ(text.find(std::string(2 * kMaxXmlIndentLevel + 1, ' ')), std::string::npos);
    TXmlDocument back;
    // Reparsing the capped text gives the same text, so the indentation is not kept as element
    // text.
    ASSERT_EQ(back.ParseXml(text), "");
    EXPECT_EQ(back.XmlText(), text);
}

// A million empty siblings survive a serialise and reparse with their count unchanged.
TEST(Xml, MillionSiblingsAndAnUnclosedDeepDocument) {
    constexpr size_t kWidth = 1'000'000;
    std::string source = "<r>";
    for (size_t i = 0; i < kWidth; ++i) source += "<c/>";
    source += "</r>";
    TXmlDocument doc;
    ASSERT_EQ(doc.ParseXml(source), "");
    EXPECT_EQ(doc.ChildCount(), kWidth);
    TXmlDocument back;
    ASSERT_EQ(back.ParseXml(doc.XmlText()), "");
    EXPECT_EQ(back.ChildCount(), kWidth);

    // Deep and never closed: an error, with the partial tree in its text.
    std::string open;
    for (size_t i = 0; i < 200'000; ++i) open += "<a>";
    // Two hundred thousand open tags that are never closed end the input while the parser expects
    // text, and the call returns an error text.
    std::string error = doc.ParseXml(open);
    EXPECT_EQ(ErrorHead(error), "Expected < when parsing text");
}

// After 200,000 attributes, a second n7 updates the one at index 7 instead of appending, so the
// count stays 200,000. The 20 MiB element text is kept whole.
TEST(Xml, LongLinesAndManyAttributesStayLinear) {
    constexpr size_t kAttributes = 200'000;
    std::string tag = "<a";
    for (size_t i = 0; i < kAttributes; ++i) tag += " n" + std::to_string(i) + "='v'";
    tag += " n7='last'>" + std::string(size_t{20} << 20, 'x') + "</a>";
    TXmlDocument doc;
    ASSERT_EQ(doc.ParseXml(tag), "");
    EXPECT_EQ(doc.AttributeCount(), kAttributes);
    EXPECT_EQ(doc.AttributeValue("n7"), "last");
    EXPECT_EQ(doc.AttributeName(7), "n7");
    EXPECT_EQ(doc.Text().size(), size_t{20} << 20);
}

TEST(Xml, SaveWritesExactlyTheTextAndLoadsBack) {
    TempDir dir;
    TXmlDocument doc;
    // The declaration is parsed but not written back, and the single-quoted value comes out in
    // double quotes.
    ASSERT_EQ(doc.ParseXml("<?xml version=\"1.0\"?><list n='2'><i v=\"a\">x</i><i/></list>"), "");
    const std::string path = dir / "out.xml";
    // Writing longer content first checks that saving truncates the file, since ReadFile compares
    // every byte with XmlText.
    std::ofstream(path) << "older and longer content that must go";
    doc.SaveXmlToFile(path);
    EXPECT_EQ(ReadFile(path), doc.XmlText());

    TXmlDocument back;
    back.LoadXmlFromFile(path);
    EXPECT_EQ(back.XmlText(), doc.XmlText());

    // A badly formed file loads what could be read, without complaint.
    std::ofstream(dir / "bad.xml") << "<a><b x=1/></a>";
    // LoadXmlFromFile drops the error that parsing reports. The loaded tree keeps <b> without its
    // unquoted attribute.
    back.LoadXmlFromFile(dir / "bad.xml");
    EXPECT_EQ(back.XmlText(), "<a>\r\n  <b/>\r\n</a>");
}

// A missing file, a directory given as the file, and a path through a folder that does not exist
// each throw std::runtime_error.
TEST(Xml, FilesThatCannotBeReadOrWrittenThrow) {
    TempDir dir;
    TXmlDocument doc;
    EXPECT_THROW(doc.LoadXmlFromFile(dir / "missing.xml"), std::runtime_error);
    EXPECT_THROW(doc.LoadXmlFromFile(dir.Path().string()), std::runtime_error);
    EXPECT_THROW(doc.SaveXmlToFile(dir / "no/such/folder.xml"), std::runtime_error);
}
