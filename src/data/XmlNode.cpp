/*
 * Implements a node's editing on top of its document's store. Texts set here become owned
 * allocations, and child and attribute lists start as store arrays and move to separately
 * allocated arrays that double when full. The owner's owned_ count rises by one for each owned
 * text and each grown list and falls as they are released. New children come from the document's
 * NewNode with this node as parent, and deleted ones go back through FreeSubtree.
 */
#include "data/XmlNode.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "data/XmlDocument.h"

namespace vz {

namespace {

// The first grown list has room for four entries, even when it held only one or two.
constexpr uint32_t kFirstListCapacity = 4;

// Doubles the count in 64 bits so it cannot wrap, at least 4 and capped at kMaxXmlListCount: count
// 5 gives 10, and 3,000,000,000 caps to 4,294,967,295. A list already at the cap cannot grow, so
// it throws.
uint32_t GrownCapacity(uint32_t count) {
    if (count == kMaxXmlListCount) throw std::length_error("XML list too long");
    uint64_t grown = std::max<uint64_t>(kFirstListCapacity, uint64_t{count} * 2);
    return static_cast<uint32_t>(std::min<uint64_t>(grown, kMaxXmlListCount));
}

}  // namespace

// The copy is made before the old text is freed, so a text taken from this same slot is still
// readable while copied. Store texts are only dropped, not freed. An empty text becomes nullptr
// and is not counted.
void TXmlNode::Replace(XmlBytes& slot, std::string_view text) {
    XmlBytes fresh = XmlStore::NewOwned(text);
    if (XmlStore::IsOwned(slot)) {
        XmlStore::FreeOwned(slot);
        --owner_->owned_;
    }
    slot = fresh;
    if (fresh) ++owner_->owned_;
}

// Lists with capacity 0 are still store arrays, so they are only forgotten, not deleted.
void TXmlNode::ReleaseOwned() {
    auto drop = [this](XmlBytes& text) {
        if (XmlStore::IsOwned(text)) {
            XmlStore::FreeOwned(text);
            --owner_->owned_;
        }
        text = nullptr;
    };
    drop(name_);
    drop(text_);
    for (uint32_t i = 0; i < attributeCount_; ++i) {
        drop(attributes_[i].name_);
        drop(attributes_[i].value_);
    }
    if (attributeCapacity_ > 0) {
        delete[] attributes_;
        --owner_->owned_;
    }
    if (childCapacity_ > 0) {
        delete[] children_;
        --owner_->owned_;
    }
    attributes_ = nullptr;
    children_ = nullptr;
    attributeCount_ = attributeCapacity_ = childCount_ = childCapacity_ = 0;
}

// A store list (capacity 0) is copied into a new array and counted once. A grown list is deleted
// after copying.
void TXmlNode::ReserveChild() {
    if (childCapacity_ > childCount_) return;
    uint32_t capacity = GrownCapacity(childCount_);
    auto* grown = new TXmlNode*[capacity];
    // The count check keeps memcpy away from a null list.
    if (childCount_ > 0) std::memcpy(grown, children_, childCount_ * sizeof(TXmlNode*));
    if (childCapacity_ > 0)
        delete[] children_;
    else
        ++owner_->owned_;
    children_ = grown;
    childCapacity_ = capacity;
}

// Entries are copied as pointer pairs, so owned texts move to the new array without being
// duplicated.
void TXmlNode::ReserveAttribute() {
    if (attributeCapacity_ > attributeCount_) return;
    uint32_t capacity = GrownCapacity(attributeCount_);
    auto* grown = new TXmlAttribute[capacity];
    std::copy(attributes_, attributes_ + attributeCount_, grown);
    if (attributeCapacity_ > 0)
        delete[] attributes_;
    else
        ++owner_->owned_;
    attributes_ = grown;
    attributeCapacity_ = capacity;
}

// Room is made before a node is taken, so a throw from growing the list leaves no orphan node.
TXmlNode* TXmlNode::AddChild(std::string_view name) {
    ReserveChild();
    TXmlNode* child = owner_->NewNode(this);
    child->SetName(name);
    children_[childCount_++] = child;
    return child;
}

// Later pointers shift down one place to keep document order. Pointers into the removed subtree
// must not be used afterwards.
void TXmlNode::DeleteChild(size_t index) {
    if (index >= childCount_) return;
    TXmlNode* gone = children_[index];
    std::memmove(children_ + index, children_ + index + 1,
                 (childCount_ - index - 1) * sizeof(TXmlNode*));
    --childCount_;
    owner_->FreeSubtree(gone);
}

std::string_view TXmlNode::AttributeName(size_t index) const {
    return index < attributeCount_ ? attributes_[index].Name() : std::string_view();
}

std::string_view TXmlNode::AttributeValue(size_t index) const {
    return index < attributeCount_ ? attributes_[index].Value() : std::string_view();
}

// Linear search. AppendAttribute allows duplicate names, and the first one wins.
std::string_view TXmlNode::AttributeValue(std::string_view name) const {
    for (const TXmlAttribute& a : Attributes())
        if (a.Name() == name) return a.Value();
    return {};
}

void TXmlNode::SetAttributeValue(size_t index, std::string_view value) {
    if (index < attributeCount_) Replace(attributes_[index].value_, value);
}

void TXmlNode::SetAttributeValue(std::string_view name, std::string_view value) {
    for (uint32_t i = 0; i < attributeCount_; ++i) {
        if (attributes_[i].Name() == name) {
            Replace(attributes_[i].value_, value);
            return;
        }
    }
    AppendAttribute(name, value);
}

// Replacing both texts with the empty text frees owned ones without a new allocation. The capacity
// stays the same.
void TXmlNode::DeleteAttribute(size_t index) {
    if (index >= attributeCount_) return;
    TXmlAttribute& gone = attributes_[index];
    Replace(gone.name_, {});
    Replace(gone.value_, {});
    std::copy(attributes_ + index + 1, attributes_ + attributeCount_, attributes_ + index);
    --attributeCount_;
}

void TXmlNode::AppendAttribute(std::string_view name, std::string_view value) {
    ReserveAttribute();
    // Both copies are made before the list changes, as either text may be
    // one the node already holds.
    TXmlAttribute added;
    Replace(added.name_, name);
    Replace(added.value_, value);
    // ReserveAttribute above guarantees this slot exists.
    attributes_[attributeCount_++] = added;
}

}  // namespace vz
