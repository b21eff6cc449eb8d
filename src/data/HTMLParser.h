#pragma once
// A tolerant scanner over HTML lines: reports tags, text and comments
// through hooks and collects the title, the meta keyword and description,
// image and frame sources and the hyperlinks sorted by kind. The HTML-file
// form control uses it to find the pictures a page needs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// Links whose upper-cased text contains "HTTP://" are remote.
struct TLocalRemote {
    std::vector<std::string> Local;
    std::vector<std::string> Remote;
};

struct TParsed {
    std::string Title;
    std::string Keyword;
    std::string Description;
    TLocalRemote HTML;
    TLocalRemote Image;
    TLocalRemote Media;
    TLocalRemote Java;
    TLocalRemote ActiveX;
    TLocalRemote ASP;
    TLocalRemote PHP;
    TLocalRemote PERL;
    std::vector<std::string> Hyperlinks;
    std::vector<std::string> Images;
    std::vector<std::string> EMails;
    std::vector<std::string> HTTPlinks;
    std::vector<std::string> FTPlinks;
    std::vector<std::string> Locallinks;
    std::vector<std::string> FramePages;
};

// The parts of a link, all from its upper-cased text.
struct UrlParts {
    std::string protocol;
    std::string path;
    std::string query;
    std::string file;
};
UrlParts SplitUrl(std::string_view upperValue);

// The extension of a file name, dot included: from the last "." when no "\"
// or ":" follows it; empty otherwise.
std::string FileExtension(std::string_view name);

class THTMLParser {
public:
    // Hooks; any may be left empty.
    std::function<void(const std::string& tag)> OnFoundTag;
    std::function<void(const std::string& text)> OnFoundText;
    std::function<void(const std::string& comment)> OnFoundComment;
    std::function<void(const std::string& hyperlink)> OnFoundHyperlink;
    // Before each character: the current line (counted from 0) and the count.
    std::function<void(size_t line, size_t total)> OnParsing;

    void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }
    // Splits at CR LF, CR or LF; a final line break adds no empty line.
    void SetText(std::string_view text);
    const std::vector<std::string>& Lines() const { return lines_; }

    // Scans every line. Empties the link, image and frame lists first; the
    // title, keyword, description and groups keep what they had.
    void Execute();

    const TParsed& Parsed() const { return parsed_; }
    TParsed& Parsed() { return parsed_; }

    // The value of the attribute in a tag text, found as the first
    // occurrence of its name anywhere in the tag, ignoring case.
    static std::string AttributeValue(std::string_view tag, std::string_view upperTag,
                                      std::string_view upperName);

private:
    void ReportText();
    void ProcessTag(const std::string& tag);
    void AddLink(const std::string& value, const std::string& upperValue);

    std::vector<std::string> lines_;
    TParsed parsed_;
    bool capturingTitle_ = false;
    std::string capturedTitle_;
    std::string pendingText_;
    std::string pendingTag_;
};

}  // namespace vz
