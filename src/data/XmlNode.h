#pragma once
// The small XML tree scripts keep: elements with a name, the text right after
// their start tag, attributes in document order and child elements. Texts are
// bytes, stored exactly as read (no entity decoding).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vz {

class TXmlDocument;

struct TXmlAttribute {
    std::string name;
    std::string value;
};

class TXmlNode;
using TXmlNodeList = std::vector<std::unique_ptr<TXmlNode>>;

class TXmlNode {
public:
    explicit TXmlNode(TXmlDocument* owner) : owner_(owner) {}
    // Destroys the whole subtree without recursion, so a document of any
    // depth can go.
    ~TXmlNode();
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    TXmlDocument* OwnerDocument() const { return owner_; }
    TXmlNode* Parent() const { return parent_; }

    const TXmlNodeList& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    TXmlNode* Child(size_t index) const { return children_[index].get(); }
    // Appends the child and makes this node its parent.
    TXmlNode* AddChild(std::unique_ptr<TXmlNode> child);
    // Appends a new node of this node's document.
    TXmlNode* AddChild(std::string name);
    // Destroys the child at index (ignored when out of range).
    void DeleteChild(size_t index);

    const std::vector<TXmlAttribute>& Attributes() const { return attributes_; }
    size_t AttributeCount() const { return attributes_.size(); }
    // Empty when index is not smaller than the count.
    std::string AttributeName(size_t index) const;
    std::string AttributeValue(size_t index) const;
    // The first attribute with exactly this name; empty when there is none.
    std::string AttributeValue(const std::string& name) const;
    // Ignored when index is not smaller than the count.
    void SetAttributeValue(size_t index, std::string value);
    // Updates the first attribute with exactly this name, or appends one.
    void SetAttributeValue(const std::string& name, std::string value);
    // Ignored when index is not smaller than the count.
    void DeleteAttribute(size_t index);
    void ReserveAttributes(size_t count) { attributes_.reserve(count); }
    // Appends without looking for an attribute of the same name.
    void AppendAttribute(std::string name, std::string value);

protected:
    // Name, text, attributes and children go; owner and parent stay.
    void ClearNode();

private:
    // Children are released from a work list instead of by each node's
    // destructor, which would nest as deep as the document.
    static void DestroySubtrees(TXmlNodeList& nodes);

    std::string name_;
    std::string text_;
    TXmlDocument* owner_ = nullptr;
    TXmlNode* parent_ = nullptr;
    TXmlNodeList children_;
    std::vector<TXmlAttribute> attributes_;
};

}  // namespace vz
