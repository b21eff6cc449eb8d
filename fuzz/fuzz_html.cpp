// HTML text from arbitrary bytes: the scanner must walk any input to its end
// and leave consistent lists, never crash, hang or run away with memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/HTMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vz::THTMLParser parser;
    size_t tags = 0;
    parser.OnFoundTag = [&tags](const std::string&) { ++tags; };
    parser.OnFoundHyperlink = [](const std::string&) {};
    parser.SetText(text);
    parser.Execute();
    const vz::TParsed& p = parser.Parsed();
    // Every link lands in exactly one of the kind lists or the hook, and in
    // the list of all links.
    if (p.EMails.size() + p.FTPlinks.size() + p.HTTPlinks.size() + p.Locallinks.size() >
        p.Hyperlinks.size())
        std::abort();
    // A second run over the same lines finds the same links.
    auto links = p.Hyperlinks;
    parser.Execute();
    if (parser.Parsed().Hyperlinks != links) std::abort();
    return 0;
}
