// zpf html: what the HTML scanner finds in a page (title, meta texts, images,
// frames and links by kind), as JSON.
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Command.h"
#include "data/HTMLParser.h"
#include "data/Latin1Text.h"

namespace zpf {

namespace {

using Json = nlohmann::ordered_json;

// Scanner texts are Latin-1 bytes; converting each to UTF-8 keeps dump from rejecting pages that
// hold bytes above 127.
Json TextList(const std::vector<std::string>& texts) {
    Json list = Json::array();
    for (const std::string& t : texts) list.push_back(vz::Latin1ToUtf8(t));
    return list;
}

// One kind of reference, split into the page's local and remote targets.
Json Group(const vz::TLocalRemote& group) {
    return Json{{"Local", TextList(group.Local)}, {"Remote", TextList(group.Remote)}};
}

// Takes exactly one argument; open and read failures return the usage exit code, not a failure
// code.
int RunHtml(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: zpf html FILE\n";
        return kExitUsage;
    }
    // Binary mode hands the parser the page bytes unchanged.
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::cerr << "zpf html: cannot open " << args[0] << "\n";
        return kExitUsage;
    }
    std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reaching end of file is normal; only bad() marks a real read error.
    if (in.bad()) {
        std::cerr << "zpf html: cannot read " << args[0] << "\n";
        return kExitUsage;
    }
    vz::THTMLParser parser;
    parser.SetText(page);
    page.clear();
    parser.Execute();
    const vz::TParsed& p = parser.Parsed();
    // ordered_json keeps insertion order, so the keys print in the order set below, indented by
    // two spaces.
    Json out;
    out["Title"] = vz::Latin1ToUtf8(p.Title);
    out["Keyword"] = vz::Latin1ToUtf8(p.Keyword);
    out["Description"] = vz::Latin1ToUtf8(p.Description);
    out["HTML"] = Group(p.HTML);
    out["Image"] = Group(p.Image);
    out["Media"] = Group(p.Media);
    out["Java"] = Group(p.Java);
    out["ActiveX"] = Group(p.ActiveX);
    out["ASP"] = Group(p.ASP);
    out["PHP"] = Group(p.PHP);
    out["PERL"] = Group(p.PERL);
    out["Hyperlinks"] = TextList(p.Hyperlinks);
    out["Images"] = TextList(p.Images);
    out["EMails"] = TextList(p.EMails);
    out["HTTPlinks"] = TextList(p.HTTPlinks);
    out["FTPlinks"] = TextList(p.FTPlinks);
    out["Locallinks"] = TextList(p.Locallinks);
    out["FramePages"] = TextList(p.FramePages);
    std::cout << out.dump(2) << "\n";
    return kExitOk;
}

const Register kHtml({"html", "html FILE     what the HTML scanner finds in a page, as JSON",
                      RunHtml});

}  // namespace

}  // namespace zpf
