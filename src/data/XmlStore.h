#pragma once
// Memory of one XML document. A parse puts every node, attribute list,
// child list and text into a few large blocks, so a tree of millions of
// elements costs a handful of allocations and goes in one step. Texts are
// kept as one pointer to a length header followed by the bytes; texts set
// after the parse are allocated on their own ("owned") so that a script
// editing the same value again and again does not grow the document.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vz {

// A stored text: nullptr is the empty text.
using XmlBytes = const unsigned char*;

class XmlStore {
public:
    XmlStore() = default;
    ~XmlStore() { Release(); }
    XmlStore(const XmlStore&) = delete;
    XmlStore& operator=(const XmlStore&) = delete;

    // Room for objects, aligned for any of the tree's types.
    void* AllocateObjects(size_t bytes);
    // A copy of text in the store; nullptr for the empty text.
    XmlBytes Copy(std::string_view text);
    // Frees every block at once; what was handed out is gone.
    void Release();

    static std::string_view View(XmlBytes text) {
        if (!text) return {};
        unsigned char head = text[0];
        if (head < kLongHead) return {reinterpret_cast<const char*>(text + 1), head};
        return {reinterpret_cast<const char*>(text + kLongHeaderBytes), LongSize(text)};
    }
    // A text allocated on its own, for values set after the parse.
    static XmlBytes NewOwned(std::string_view text);
    static bool IsOwned(XmlBytes text) { return text && text[0] == kOwnedHead; }
    static void FreeOwned(XmlBytes text);

private:
    // Header byte: a short stored text's length, or one of these two marks
    // followed by the length as 8 bytes.
    static constexpr unsigned char kLongHead = 0xFE;
    static constexpr unsigned char kOwnedHead = 0xFF;
    static constexpr size_t kLongHeaderBytes = 1 + sizeof(uint64_t);

    static size_t LongSize(XmlBytes text);

    struct Block {
        Block* next;
    };
    struct Region {
        unsigned char* cursor = nullptr;
        unsigned char* end = nullptr;
        size_t allocated = 0;
    };
    unsigned char* Take(Region& region, size_t bytes, size_t align);
    unsigned char* NewBlock(Region& region, size_t bytes);

    Block* blocks_ = nullptr;
    // Objects and bytes fill separate blocks, so texts of odd lengths do not
    // leave alignment gaps between nodes.
    Region objects_;
    Region bytes_;
};

}  // namespace vz
