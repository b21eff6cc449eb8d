#pragma once
// An XML document that is itself its root element, with a forgiving parser
// (closing tag names are not checked, errors leave the tree built so far)
// and a serialiser with a fixed two-space indentation.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "data/XmlNode.h"
#include "data/XmlStore.h"

namespace vz {

// Indentation grows two spaces per level up to this level and stays there,
// so a pathologically deep document serialises in linear size instead of
// quadratic. Whitespace between elements is never read back, so deeper
// documents still load back into the same tree.
inline constexpr size_t kMaxXmlIndentLevel = 32;

// The error text quotes this much of the source around the failure.
inline constexpr size_t kXmlErrorWindow = 50;
inline constexpr size_t kXmlErrorLead = 20;

class TXmlDocument final : public TXmlNode {
public:
    TXmlDocument() : TXmlNode(this) {}
    ~TXmlDocument() { Clear(); }

    // Replaces the tree with the one read from source (which must not be a
    // text of this document). Returns the error text, empty on success; on
    // failure the tree keeps what was built.
    std::string ParseXml(std::string_view source);
    // Reads the whole file as bytes and parses it. Returns the error text,
    // which script loads drop. Throws std::runtime_error when the file cannot
    // be read.
    std::string LoadXmlFromFile(const std::string& path);
    std::string XmlText() const;
    // Hands the serialised text out in pieces (for large documents).
    void WriteXml(const std::function<void(std::string_view)>& sink) const;
    // Writes the serialised text to a new file (replacing one that exists),
    // without header or byte-order mark. Throws std::runtime_error on failure.
    void SaveXmlToFile(const std::string& path) const;
    // Empties the document: no name, text, attributes or children.
    void Clear();

private:
    friend class TXmlNode;
    friend class XmlParser;

    TXmlNode* NewNode(TXmlNode* parent);
    // Releases what the subtree owns and keeps its nodes for reuse.
    void FreeSubtree(TXmlNode* root);

    XmlStore store_;
    // Deleted nodes, linked through their parent field.
    TXmlNode* freeNodes_ = nullptr;
    // Texts and lists the tree holds outside the store; while there are
    // none, clearing need not visit the nodes.
    size_t owned_ = 0;
};

}  // namespace vz
