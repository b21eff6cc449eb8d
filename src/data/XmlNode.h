#pragma once
// The small XML tree scripts keep: elements with a name, the text right after
// their start tag, attributes in document order and child elements. Texts are
// bytes, stored exactly as read (no entity decoding).
//
// Nodes live in their document's store: they are made by the parser or by
// AddChild, and go with the document (or DeleteChild). The texts handed out
// stay valid until that text, its node or the document changes.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "data/XmlStore.h"

namespace vz {

class TXmlDocument;
class XmlParser;

// A node holds at most this many children and this many attributes.
inline constexpr uint32_t kMaxXmlListCount = std::numeric_limits<uint32_t>::max();

class TXmlAttribute {
public:
    std::string_view Name() const { return XmlStore::View(name_); }
    std::string_view Value() const { return XmlStore::View(value_); }

private:
    friend class TXmlNode;
    friend class XmlParser;

    XmlBytes name_ = nullptr;
    XmlBytes value_ = nullptr;
};

class TXmlNode {
public:
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    std::string_view Name() const { return XmlStore::View(name_); }
    void SetName(std::string_view name) { Replace(name_, name); }
    std::string_view Text() const { return XmlStore::View(text_); }
    void SetText(std::string_view text) { Replace(text_, text); }
    TXmlDocument* OwnerDocument() const { return owner_; }
    TXmlNode* Parent() const { return parent_; }

    std::span<TXmlNode* const> Children() const { return {children_, childCount_}; }
    size_t ChildCount() const { return childCount_; }
    TXmlNode* Child(size_t index) const { return children_[index]; }
    // Appends a new node of this node's document.
    TXmlNode* AddChild(std::string_view name);
    // Destroys the child at index (ignored when out of range).
    void DeleteChild(size_t index);

    std::span<const TXmlAttribute> Attributes() const { return {attributes_, attributeCount_}; }
    size_t AttributeCount() const { return attributeCount_; }
    // Empty when index is not smaller than the count.
    std::string_view AttributeName(size_t index) const;
    std::string_view AttributeValue(size_t index) const;
    // The first attribute with exactly this name; empty when there is none.
    std::string_view AttributeValue(std::string_view name) const;
    // Ignored when index is not smaller than the count.
    void SetAttributeValue(size_t index, std::string_view value);
    // Updates the first attribute with exactly this name, or appends one.
    void SetAttributeValue(std::string_view name, std::string_view value);
    // Ignored when index is not smaller than the count.
    void DeleteAttribute(size_t index);
    // Appends without looking for an attribute of the same name.
    void AppendAttribute(std::string_view name, std::string_view value);

protected:
    explicit TXmlNode(TXmlDocument* owner) : owner_(owner) {}
    ~TXmlNode() = default;

    // Releases what this node owns on its own (texts, lists set after the
    // parse); the store's memory is left to the store.
    void ReleaseOwned();

private:
    friend class TXmlDocument;
    friend class XmlParser;

    void Replace(XmlBytes& slot, std::string_view text);
    void ReserveChild();
    void ReserveAttribute();

    XmlBytes name_ = nullptr;
    XmlBytes text_ = nullptr;
    TXmlDocument* owner_ = nullptr;
    // Also links the node into its document's list of free nodes once
    // deleted.
    TXmlNode* parent_ = nullptr;
    TXmlNode** children_ = nullptr;
    TXmlAttribute* attributes_ = nullptr;
    uint32_t childCount_ = 0;
    // 0: the list is in the store (as the parser made it, never grown).
    uint32_t childCapacity_ = 0;
    uint32_t attributeCount_ = 0;
    uint32_t attributeCapacity_ = 0;
};

}  // namespace vz
