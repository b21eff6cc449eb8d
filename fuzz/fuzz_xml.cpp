// XML text from arbitrary bytes: parsing must end in a tree and an error text
// (or none), never a crash, a hang or runaway memory. A tree whose names,
// values and texts can be written back unambiguously must read back from its
// serialised text as the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/XmlDocument.h"

namespace {

bool PlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.' || c == ':';
        if (!letter) return false;
    }
    return true;
}

// Values may not hold the double quote the serialiser writes around them;
// texts may not hold "<", which only a CDATA section could have carried.
bool Plain(const vz::TXmlNode& root) {
    std::vector<const vz::TXmlNode*> pending{&root};
    while (!pending.empty()) {
        const vz::TXmlNode* node = pending.back();
        pending.pop_back();
        if (!PlainName(node->Name())) return false;
        if (node->Text().find('<') != std::string_view::npos) return false;
        for (const vz::TXmlAttribute& a : node->Attributes())
            if (!PlainName(a.Name()) || a.Value().find('"') != std::string_view::npos) return false;
        for (const vz::TXmlNode* child : node->Children()) pending.push_back(child);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    vz::TXmlDocument doc;
    std::string error = doc.ParseXml(source);
    const std::string text = doc.XmlText();
    vz::TXmlDocument again;
    std::string againError = again.ParseXml(text);
    if (error.empty() && Plain(doc)) {
        if (!againError.empty() || again.XmlText() != text) std::abort();
    }
    return 0;
}
