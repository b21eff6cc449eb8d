// The HTML scanner: tags, text and comments reported through the hooks, the
// title, meta texts, images, frames and links sorted by kind, and inputs that
// are broken or huge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/HTMLParser.h"

using namespace vz;
using Texts = std::vector<std::string>;

namespace {

// Runs one parse over the given lines and returns the results by value, so they outlive the local
// parser.
TParsed Scan(const Texts& lines) {
    THTMLParser parser;
    parser.SetLines(lines);
    parser.Execute();
    return parser.Parsed();
}

}  // namespace

// Lines are joined with no separator, so "Hello" and "World" give "HelloWorld".
TEST(HtmlScanner, TitleIsTheLastTextPieceInsideTheTitleElement) {
    EXPECT_EQ(Scan({"<html><head><title>Hello", "World</title></head>"}).Title, "HelloWorld");
    // The title's text pieces are "My ", "Page" and "Title". The last one before </title> wins.
    EXPECT_EQ(Scan({"<TITLE>My <b>Page</b>", "Title</Title><p>after"}).Title, "Title");
    // Tags inside the title are kept in the captured text until a text
    // piece replaces it.
    EXPECT_EQ(Scan({"<title>Name<br></title>"}).Title, "Name<br>");
}

// SetText splits at CR LF, so total is 2 and the line index goes 0, then 1. OnParsing fires once
// for each character of the joined text, which has no CR LF. The tag "<x " is dropped when "<b"
// restarts it, and the comment is reported without its surrounding spaces.
TEST(HtmlScanner, HooksSeeTagsTextAndComments) {
    THTMLParser parser;
    Texts tags, texts, comments;
    parser.OnFoundTag = [&](const std::string& t) { tags.push_back(t); };
    parser.OnFoundText = [&](const std::string& t) { texts.push_back(t); };
    parser.OnFoundComment = [&](const std::string& t) { comments.push_back(t); };
    size_t calls = 0;
    std::vector<size_t> linesSeen;
    parser.OnParsing = [&](size_t line, size_t total) {
        ++calls;
        EXPECT_EQ(total, 2u);
        if (linesSeen.empty() || linesSeen.back() != line) linesSeen.push_back(line);
    };
    // Lines join without a separator; the text after the last tag is not
    // reported; a stray "<" inside a tag starts the tag anew.
    parser.SetText("one<p class=x>two\r\nthree<!-- note --><x <b>tail");
    parser.Execute();
    EXPECT_EQ(tags, (Texts{"p class=x", "b"}));
    EXPECT_EQ(texts, (Texts{"one", "twothree"}));
    EXPECT_EQ(comments, (Texts{"note"}));
    EXPECT_EQ(calls, std::string("one<p class=x>twothree<!-- note --><x <b>tail").size());
    EXPECT_EQ(linesSeen, (std::vector<size_t>{0, 1}));
}

// Tag and attribute names are matched in any case, and values may be unquoted. lowsrc is taken
// over src. An img without a source still adds an empty entry. The meta name "keywords" does not
// replace "k1".
TEST(HtmlScanner, ImagesFramesAndMetaTexts) {
    TParsed p = Scan({
        R"(<img src="a.gif" alt="x"><IMG SRC=b.png width=3><img lowsrc="low.gif" src="hi.gif">)",
        R"(<img alt="no source"><frame src="top.htm" name=t>)",
        R"(<meta name="Description" content="A page"><meta name=keyword content=k1>)",
        R"(<meta name="keywords" content="ignored">)",
    });
    EXPECT_EQ(p.Images, (Texts{"a.gif", "b.png", "low.gif", ""}));
    EXPECT_EQ(p.FramePages, (Texts{"top.htm"}));
    EXPECT_EQ(p.Description, "A page");
    EXPECT_EQ(p.Keyword, "k1");
}

// The link kind and extension are matched in any case. The query does not hide the extension:
// "app.php3?x=1.5" still counts as PHP. An http folder link goes only to HTTPlinks.
// OnFoundHyperlink gets only the news link, which lands in no list. All 13 anchors reach
// Hyperlinks, and the one without href adds an empty local link.
TEST(HtmlScanner, LinksAreSortedByKindAndExtension) {
    THTMLParser parser;
    Texts other;
    parser.OnFoundHyperlink = [&](const std::string& h) { other.push_back(h); };
    parser.SetLines({
        R"(<a href="MailTo:bob@example.org">mail</a>)",
        R"(<a href="pics/Cat.GiF">cat</a>)",
        R"(<a href="http://example.org/docs/index.HTML">remote page</a>)",
        R"(<a href="ftp://example.org/f.zip">file</a>)",
        R"(<a href="news://example.org/group">news</a>)",
        R"(<a href="app.php3?x=1.5">php</a><a href=run.cgi>cgi</a><a href="x.cab">cab</a>)",
        R"(<a href="song.MP3">mp3</a><a href="lib.js">js</a><a href="p.asp">asp</a>)",
        R"(<a href="http://example.org/dir/">folder</a><a name="anchor">no href</a>)",
    });
    parser.Execute();
    const TParsed& p = parser.Parsed();
    EXPECT_EQ(p.EMails, (Texts{"bob@example.org"}));
    EXPECT_EQ(p.Image.Local, (Texts{"pics/Cat.GiF"}));
    EXPECT_EQ(p.HTML.Remote, (Texts{"http://example.org/docs/index.HTML"}));
    EXPECT_EQ(p.HTML.Local, Texts{});
    EXPECT_EQ(p.FTPlinks, (Texts{"ftp://example.org/f.zip"}));
    EXPECT_EQ(p.HTTPlinks,
              (Texts{"http://example.org/docs/index.HTML", "http://example.org/dir/"}));
    EXPECT_EQ(other, (Texts{"news://example.org/group"}));
    EXPECT_EQ(p.PHP.Local, (Texts{"app.php3?x=1.5"}));
    EXPECT_EQ(p.PERL.Local, (Texts{"run.cgi"}));
    EXPECT_EQ(p.ActiveX.Local, (Texts{"x.cab"}));
    EXPECT_EQ(p.Media.Local, (Texts{"song.MP3"}));
    EXPECT_EQ(p.Java.Local, (Texts{"lib.js"}));
    EXPECT_EQ(p.ASP.Local, (Texts{"p.asp"}));
    EXPECT_EQ(p.Locallinks, (Texts{"pics/Cat.GiF", "app.php3?x=1.5", "run.cgi", "x.cab", "song.MP3",
                                   "lib.js", "p.asp", ""}));
    EXPECT_EQ(p.Hyperlinks.size(), 13u);
    EXPECT_EQ(p.Hyperlinks.front(), "MailTo:bob@example.org");
}

// A second Execute clears Hyperlinks, Images and Locallinks. Title and grouped lists such as
// Image.Local keep the earlier run's values when the new input has none.
TEST(HtmlScanner, ExecuteEmptiesTheListsButKeepsTitleAndGroups) {
    THTMLParser parser;
    parser.SetLines({R"(<title>T</title><a href="a.gif">x</a><img src=i.png>)"});
    parser.Execute();
    parser.SetLines({"<p>nothing</p>"});
    parser.Execute();
    const TParsed& p = parser.Parsed();
    EXPECT_EQ(p.Title, "T");
    EXPECT_EQ(p.Image.Local, (Texts{"a.gif"}));
    EXPECT_TRUE(p.Hyperlinks.empty());
    EXPECT_TRUE(p.Images.empty());
    EXPECT_TRUE(p.Locallinks.empty());
}

// The protocol is kept without "://", but "mailto:" keeps its colon, and the rest becomes the
// file. Without a protocol, "http" is assumed and the whole value becomes a path ending in "/".
// The empty value therefore gives "http" and "/".
TEST(HtmlScanner, UrlSplit) {
    struct Case {
        const char* value;
        UrlParts want;
    };
    const Case cases[] = {
        {"HTTP://A.COM/X/Y.HTM?Q=1", {"HTTP", "A.COM/X/", "Q=1", "Y.HTM"}},
        {"MAILTO:BOB@A.COM", {"MAILTO:", "", "", "BOB@A.COM"}},
        {"PICS/CAT", {"http", "PICS/CAT/", "", ""}},
        {"HTTP://A.COM/DIR/", {"HTTP", "A.COM/DIR/", "", ""}},
        {"", {"http", "/", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        UrlParts got = SplitUrl(c.value);
        EXPECT_EQ(got.protocol, c.want.protocol);
        EXPECT_EQ(got.path, c.want.path);
        EXPECT_EQ(got.query, c.want.query);
        EXPECT_EQ(got.file, c.want.file);
    }
    // A backslash after the last dot means there is no extension, and only the last dot counts:
    // ".GZ".
    EXPECT_EQ(FileExtension("A.B\\C"), "");
    EXPECT_EQ(FileExtension("ARCHIVE.TAR.GZ"), ".GZ");
}

// The unclosed quote in src runs across the line join, so the one image is both megabytes long.
// The two texts are "a" and "b"; the final "<" opens a tag that never ends.
TEST(HtmlScanner, BrokenAndHugeInputEnds) {
    const std::string megabyte(size_t{1} << 20, 'x');
    THTMLParser parser;
    size_t texts = 0;
    parser.OnFoundText = [&](const std::string&) { ++texts; };
    // An unclosed tag swallows the rest; a run of "<" and a long tag end.
    parser.SetLines({"<p>a", "<img src=\"" + megabyte, megabyte + "\">b<"});
    parser.Execute();
    EXPECT_EQ(parser.Parsed().Images.size(), 1u);
    EXPECT_EQ(parser.Parsed().Images[0].size(), 2 * megabyte.size());
    EXPECT_EQ(texts, 2u);
    // Four MiB of "<" each restart the tag, yet the link after them is still found. The unclosed
    // title at the end adds nothing to Hyperlinks.
    parser.SetLines({std::string(size_t{4} << 20, '<'), "<a href=x.gif>", "<title>" + megabyte});
    parser.Execute();
    EXPECT_EQ(parser.Parsed().Hyperlinks, (Texts{"x.gif"}));
}

// Inside an unclosed title the anchor is not taken as a link. The next Execute starts outside the
// title, so y.htm is found.
TEST(HtmlScanner, AnUnclosedTitleDoesNotCarryIntoTheNextRun) {
    THTMLParser parser;
    parser.SetLines({"<title>never closed<a href=x.htm>"});
    parser.Execute();
    EXPECT_TRUE(parser.Parsed().Hyperlinks.empty());
    parser.SetLines({"<a href=y.htm>"});
    parser.Execute();
    EXPECT_EQ(parser.Parsed().Hyperlinks, (Texts{"y.htm"}));
}
