/*
 * Scans HTML text for text, tags, comments and links without building a tree. SetText splits the
 * input into lines, and Execute then walks those lines, handing text runs to ReportText and each
 * complete tag to ProcessTag. ProcessTag reads A, IMG, FRAME, META, TITLE and comment tags through
 * AttributeValue. AddLink sorts each link by file extension and by scheme, using SplitUrl and
 * FileExtension. Results collect in parsed_, while the OnFound hooks and OnParsing report items
 * and progress as they are met.
 */
#include "data/HTMLParser.h"

#include <algorithm>
#include <array>
#include <string>

#include "data/TextRules.h"

namespace vz {

namespace {

// These marks are matched against uppercased text, so they are written in capitals. Only this
// exact HTTP mark makes a link remote, so an HTTPS link is not remote.
constexpr std::string_view kRemoteMark = "HTTP://";
constexpr std::string_view kSchemeMark = "://";
constexpr std::string_view kMailScheme = "MAILTO:";
constexpr std::string_view kFtpMark = "FTP://";
constexpr std::string_view kTitleEnd = "/TITLE";
constexpr std::string_view kCommentMark = "!--";
// A comment tag "!-- text --" loses its opening and closing marks with the
// blanks next to them.
constexpr size_t kCommentLead = 4;
constexpr size_t kCommentTail = 3;

// Extensions keep their dot and capitals, matching what FileExtension returns for an uppercased
// name.
constexpr std::array<std::string_view, 7> kImageExtensions = {".JPG", ".JPEG", ".GIF", ".TIF",
                                                              ".PCX", ".PNG",  ".BMP"};
constexpr std::array<std::string_view, 6> kMediaExtensions = {".AVI", ".MP3", ".AU",
                                                              ".MOV", ".MPG", ".MPEG"};
constexpr std::array<std::string_view, 3> kJavaExtensions = {".JS", ".CLASS", ".JAVA"};
constexpr std::array<std::string_view, 2> kPerlExtensions = {".PL", ".CGI"};

bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

template <size_t N>
bool OneOf(std::string_view ext, const std::array<std::string_view, N>& list) {
    for (std::string_view e : list)
        if (ext == e) return true;
    return false;
}

std::string Upper(std::string_view s) {
    return UpperText(std::string(s));
}

}  // namespace

// Takes the text from the last '.', '\\' or ':'. If that last mark is not a dot, there is no
// extension: "PAGE.HTM" gives ".HTM", but "DIR.D\\FILE" gives empty. A '/' is not a mark, which is
// fine for the file part that SplitUrl returns.
std::string FileExtension(std::string_view name) {
    size_t at = name.find_last_of(".\\:");
    if (at == std::string_view::npos || name[at] != '.') return {};
    return std::string(name.substr(at));
}

UrlParts SplitUrl(std::string_view v) {
    UrlParts parts;
    size_t scheme = v.find(kSchemeMark);
    if (scheme != std::string_view::npos) {
        parts.protocol = std::string(v.substr(0, scheme));
        v.remove_prefix(scheme + kSchemeMark.size());
    } else if (Contains(v, kMailScheme)) {
        parts.protocol = std::string(kMailScheme);
        v.remove_prefix(std::min(v.size(), kMailScheme.size()));
    } else {
        parts.protocol = "http";
    }
    size_t lastSlash = v.rfind('/');
    if (lastSlash != std::string_view::npos) {
        parts.path = std::string(v.substr(0, lastSlash + 1));
        v.remove_prefix(lastSlash + 1);
    }
    // A last segment without a dot is taken as a folder: "host/dir" gives path "host/dir/" and no
    // file.
    if (!Contains(v, ".")) {
        parts.path += v;
        if (parts.path.empty() || parts.path.back() != '/') parts.path += '/';
    } else if (size_t q = v.find('?'); q != std::string_view::npos) {
        parts.file = std::string(v.substr(0, q));
        parts.query = std::string(v.substr(q + 1));
    } else {
        parts.file = std::string(v);
    }
    return parts;
}

// Breaks at CR, LF or CRLF, with the pair counting as one break. Empty lines between breaks are
// kept, but a final break adds no empty line.
void THTMLParser::SetText(std::string_view text) {
    lines_.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines_.emplace_back(text.substr(start));
            break;
        }
        lines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

// Offsets found in upperTag are used to index tag, so upperTag must be tag uppercased at the same
// length. The name's first occurrence is taken, and the attribute runs to '>' or to a blank
// outside quotes.
std::string THTMLParser::AttributeValue(std::string_view tag, std::string_view upperTag,
                                        std::string_view upperName) {
    size_t at = upperTag.find(upperName);
    if (at == std::string_view::npos) return {};
    size_t end = at;
    bool quoted = false;
    for (; end < tag.size(); ++end) {
        char c = tag[end];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '>' || (c == ' ' && !quoted)) {
            break;
        }
    }
    std::string_view attribute = tag.substr(at, end - at);
    size_t eq = attribute.find('=');
    if (eq == std::string_view::npos) return {};
    std::string_view rest = attribute.substr(eq + 1);
    // For example, href="a b.htm" target=x gives a b.htm, and href=page.htm gives page.htm. A name
    // without '=' gives an empty string.
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        return std::string(rest.substr(0, rest.find('"')));
    }
    return std::string(rest);
}

void THTMLParser::Execute() {
    parsed_.Hyperlinks.clear();
    parsed_.Images.clear();
    parsed_.EMails.clear();
    parsed_.HTTPlinks.clear();
    parsed_.FTPlinks.clear();
    parsed_.Locallinks.clear();
    parsed_.FramePages.clear();
    // A title left open by the previous page must not swallow this one.
    capturingTitle_ = false;
    capturedTitle_.clear();
    pendingText_.clear();
    pendingTag_.clear();
    // inTag and both pending buffers persist across lines, so a tag or a text run may span lines.
    // The lines are joined with no separator between them.
    bool inTag = false;
    const size_t total = lines_.size();
    for (size_t line = 0; line < total; ++line) {
        std::string_view s = lines_[line];
        size_t i = 0;
        while (i < s.size()) {
            // Runs of ordinary characters are copied at once; the hook still
            // sees every character.
            size_t stop = s.find(inTag ? '>' : '<', i);
            if (stop == std::string_view::npos) stop = s.size();
            if (OnParsing)
                for (size_t k = i; k < stop; ++k) OnParsing(line, total);
            (inTag ? pendingTag_ : pendingText_).append(s.substr(i, stop - i));
            i = stop;
            if (i == s.size()) break;
            // The delimiter itself also counts as one character for the hook.
            if (OnParsing) OnParsing(line, total);
            ++i;
            if (inTag) {
                // Inside a tag only '>' ends it, so a stray '<' is stored in pendingTag_. Only the
                // text after the last '<' is processed: "<a <b>" yields tag "b".
                size_t lastOpen = pendingTag_.rfind('<');
                std::string tag =
                    lastOpen == std::string::npos ? pendingTag_ : pendingTag_.substr(lastOpen + 1);
                pendingTag_.clear();
                inTag = false;
                ProcessTag(tag);
            } else {
                ReportText();
                inTag = true;
            }
        }
    }
}

void THTMLParser::ReportText() {
    if (pendingText_.empty()) return;
    // Text inside an open title becomes the title instead of reaching OnFoundText.
    if (capturingTitle_) {
        capturedTitle_ = pendingText_;
    } else if (OnFoundText) {
        OnFoundText(pendingText_);
    }
    pendingText_.clear();
}

void THTMLParser::ProcessTag(const std::string& tag) {
    const std::string upperTag = Upper(tag);
    // Inside a title, any tag other than its end is put back, brackets included, into the title
    // text and not processed further.
    if (capturingTitle_ && !Contains(upperTag, kTitleEnd)) {
        capturedTitle_ += '<';
        capturedTitle_ += tag;
        capturedTitle_ += '>';
        return;
    }
    if (!Contains(tag, kCommentMark) && OnFoundTag) OnFoundTag(tag);
    // The name is the uppercased tag up to its first blank, so a comment is recognised only when
    // "!--" is followed by a blank.
    const std::string name = upperTag.substr(0, upperTag.find(' '));
    if (name == "A") {
        std::string value = AttributeValue(tag, upperTag, "HREF");
        AddLink(value, Upper(value));
    } else if (name == "IMG") {
        parsed_.Images.push_back(AttributeValue(tag, upperTag, "SRC"));
    } else if (name == "FRAME") {
        parsed_.FramePages.push_back(AttributeValue(tag, upperTag, "SRC"));
    } else if (name == "META") {
        std::string metaName = Upper(AttributeValue(tag, upperTag, "NAME"));
        std::string content = AttributeValue(tag, upperTag, "CONTENT");
        if (metaName == "KEYWORD") {
            parsed_.Keyword = content;
        } else if (metaName == "DESCRIPTION") {
            parsed_.Description = content;
        }
    } else if (name == "TITLE") {
        capturingTitle_ = true;
        capturedTitle_.clear();
    } else if (name == "/TITLE") {
        capturingTitle_ = false;
        parsed_.Title = capturedTitle_;
    } else if (name == kCommentMark) {
        if (OnFoundComment) {
            std::string comment;
            // For example, "!-- hi --" (9 characters) gives "hi", while a tag of 7 characters or
            // fewer gives an empty comment.
            if (tag.size() > kCommentLead + kCommentTail)
                comment = tag.substr(kCommentLead, tag.size() - kCommentLead - kCommentTail);
            OnFoundComment(comment);
        }
    }
}

void THTMLParser::AddLink(const std::string& value, const std::string& upperValue) {
    // The kind comes from the extension of the URL's file part. "HTM" anywhere in it covers both
    // .HTM and .HTML, and "PHP" works likewise. A link of no listed kind joins no group.
    const std::string ext = FileExtension(SplitUrl(upperValue).file);
    TLocalRemote* group = nullptr;
    if (Contains(ext, "HTM")) {
        group = &parsed_.HTML;
    } else if (OneOf(ext, kImageExtensions)) {
        group = &parsed_.Image;
    } else if (OneOf(ext, kMediaExtensions)) {
        group = &parsed_.Media;
    } else if (OneOf(ext, kJavaExtensions)) {
        group = &parsed_.Java;
    } else if (ext == ".CAB") {
        group = &parsed_.ActiveX;
    } else if (ext == ".ASP") {
        group = &parsed_.ASP;
    } else if (Contains(ext, "PHP")) {
        group = &parsed_.PHP;
    } else if (OneOf(ext, kPerlExtensions)) {
        group = &parsed_.PERL;
    }
    const bool remote = Contains(upperValue, kRemoteMark);
    if (group) (remote ? group->Remote : group->Local).push_back(value);

    // The checks run in this order, so a value containing the mailto mark counts as an e-mail even
    // if it also holds another scheme. Schemes other than mailto, FTP and HTTP reach
    // OnFoundHyperlink instead of a list, and every link still ends up in Hyperlinks.
    if (Contains(upperValue, kMailScheme)) {
        parsed_.EMails.push_back(
            value.size() > kMailScheme.size() ? value.substr(kMailScheme.size()) : std::string());
    } else if (Contains(upperValue, kFtpMark)) {
        parsed_.FTPlinks.push_back(value);
    } else if (remote) {
        parsed_.HTTPlinks.push_back(value);
    } else if (!Contains(upperValue, kSchemeMark)) {
        parsed_.Locallinks.push_back(value);
    } else if (OnFoundHyperlink) {
        OnFoundHyperlink(value);
    }
    parsed_.Hyperlinks.push_back(value);
}

}  // namespace vz
