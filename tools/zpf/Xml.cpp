// zpf xml: load an XML file the way script actions do and print the text the
// document serialises to, so a script author sees what a save would write.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Command.h"
#include "data/XmlDocument.h"

namespace zpf {

namespace {

int RunXml(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: zpf xml FILE\n";
        return kExitUsage;
    }
    vz::TXmlDocument doc;
    std::string error;
    try {
        error = doc.LoadXmlFromFile(args[0]);
    } catch (const std::exception& e) {
        std::cerr << "zpf xml: " << e.what() << "\n";
        return kExitUsage;
    }
    bool written = true;
    doc.WriteXml([&](std::string_view piece) {
        if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size()) written = false;
    });
    if (std::fflush(stdout) != 0 || !written) {
        std::cerr << "zpf xml: cannot write the output\n";
        return kExitFailure;
    }
    if (!error.empty()) {
        std::cerr.write(error.data(), static_cast<std::streamsize>(error.size()));
        std::cerr << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

const Register kXml(
    {"xml",
     "xml FILE      an XML file loaded as scripts load it, printed as a save writes "
     "it (parse errors on stderr, exit 1)",
     RunXml});

}  // namespace

}  // namespace zpf
