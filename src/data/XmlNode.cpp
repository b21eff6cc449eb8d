#include "data/XmlNode.h"

#include <utility>

namespace vz {

void TXmlNode::DestroySubtrees(TXmlNodeList& nodes) {
    if (nodes.empty()) return;
    // Leaves go at once; only nodes with children wait on the work list.
    TXmlNodeList pending;
    for (auto& node : nodes)
        if (node && !node->children_.empty()) pending.push_back(std::move(node));
    nodes.clear();
    while (!pending.empty()) {
        std::unique_ptr<TXmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            if (!child->children_.empty()) pending.push_back(std::move(child));
        node->children_.clear();
    }
}

TXmlNode::~TXmlNode() {
    DestroySubtrees(children_);
}

void TXmlNode::ClearNode() {
    DestroySubtrees(children_);
    children_.shrink_to_fit();
    attributes_.clear();
    attributes_.shrink_to_fit();
    name_.clear();
    text_.clear();
}

TXmlNode* TXmlNode::AddChild(std::unique_ptr<TXmlNode> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

TXmlNode* TXmlNode::AddChild(std::string name) {
    auto child = std::make_unique<TXmlNode>(owner_);
    child->name_ = std::move(name);
    return AddChild(std::move(child));
}

void TXmlNode::DeleteChild(size_t index) {
    if (index >= children_.size()) return;
    TXmlNodeList gone;
    gone.push_back(std::move(children_[index]));
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    DestroySubtrees(gone);
}

std::string TXmlNode::AttributeName(size_t index) const {
    return index < attributes_.size() ? attributes_[index].name : std::string();
}

std::string TXmlNode::AttributeValue(size_t index) const {
    return index < attributes_.size() ? attributes_[index].value : std::string();
}

std::string TXmlNode::AttributeValue(const std::string& name) const {
    for (const auto& a : attributes_)
        if (a.name == name) return a.value;
    return {};
}

void TXmlNode::SetAttributeValue(size_t index, std::string value) {
    if (index < attributes_.size()) attributes_[index].value = std::move(value);
}

void TXmlNode::SetAttributeValue(const std::string& name, std::string value) {
    for (auto& a : attributes_) {
        if (a.name == name) {
            a.value = std::move(value);
            return;
        }
    }
    AppendAttribute(name, std::move(value));
}

void TXmlNode::DeleteAttribute(size_t index) {
    if (index < attributes_.size())
        attributes_.erase(attributes_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TXmlNode::AppendAttribute(std::string name, std::string value) {
    attributes_.push_back(TXmlAttribute{std::move(name), std::move(value)});
}

}  // namespace vz
