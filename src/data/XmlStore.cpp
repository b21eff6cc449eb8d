/*
 * Bump allocator with two regions, one for objects and one for text bytes. Each region hands out
 * memory from its current block and, when that runs out, gets a new block. All blocks go onto one
 * shared list that Release frees in one pass. Stored texts carry a one-byte length below
 * kLongHead, or a mark followed by an 8-byte length. Owned texts use the long layout with
 * kOwnedHead and are allocated one by one, so View reads both kinds and only FreeOwned deletes
 * them.
 */
#include "data/XmlStore.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vz {

namespace {

// Each new block of a region holds an eighth of what the region already
// has, within these bounds: few blocks for a large document, little unused
// room at the end (at most an eighth), and small documents stay small.
constexpr size_t kMinBlockBytes = size_t{16} << 10;
constexpr size_t kMaxBlockBytes = size_t{64} << 20;
constexpr size_t kBlockGrowthDivisor = 8;
constexpr size_t kBlockAlign = alignof(std::max_align_t);
constexpr size_t kObjectAlign = alignof(void*);

// The alignment must be a power of two, e.g. RoundUp(13, 8) = 16.
size_t RoundUp(size_t n, size_t align) {
    return (n + align - 1) & ~(align - 1);
}

}  // namespace

// The new block's room is an eighth of what the region has allocated, clamped to 16 KiB..64 MiB,
// and at least the request: after 1 MiB the next block gets 128 KiB. The header is rounded to
// max_align_t, so the room starts aligned for any type. The old block's unused tail is abandoned.
unsigned char* XmlStore::NewBlock(Region& region, size_t bytes) {
    size_t header = RoundUp(sizeof(Block), kBlockAlign);
    size_t room =
        std::clamp(region.allocated / kBlockGrowthDivisor, kMinBlockBytes, kMaxBlockBytes);
    room = std::max(room, bytes);
    auto* raw = static_cast<unsigned char*>(::operator new(header + room));
    auto* block = reinterpret_cast<Block*>(raw);
    block->next = blocks_;
    blocks_ = block;
    region.allocated += header + room;
    region.cursor = raw + header;
    region.end = region.cursor + room;
    return region.cursor;
}

// The pad reaches the next multiple of align: a cursor address ending in 5 with align 8 gives pad
// 3. A region with no block (null cursor) always gets one, and a fresh block starts aligned, so
// its pad is 0.
unsigned char* XmlStore::Take(Region& region, size_t bytes, size_t align) {
    auto at = reinterpret_cast<uintptr_t>(region.cursor);
    size_t pad = (align - (at & (align - 1))) & (align - 1);
    if (!region.cursor || static_cast<size_t>(region.end - region.cursor) < pad + bytes) {
        NewBlock(region, bytes);
        pad = 0;
    }
    unsigned char* p = region.cursor + pad;
    region.cursor = p + bytes;
    return p;
}

void* XmlStore::AllocateObjects(size_t bytes) {
    // Rounding the size keeps the following object pointer-aligned too.
    return Take(objects_, RoundUp(bytes, kObjectAlign), kObjectAlign);
}

// Texts are byte-aligned. A 5-byte text takes 6 bytes, and one of kLongHead bytes or more takes 9
// plus its length.
XmlBytes XmlStore::Copy(std::string_view text) {
    if (text.empty()) return nullptr;
    if (text.size() < kLongHead) {
        unsigned char* p = Take(bytes_, 1 + text.size(), 1);
        p[0] = static_cast<unsigned char>(text.size());
        std::memcpy(p + 1, text.data(), text.size());
        return p;
    }
    unsigned char* p = Take(bytes_, kLongHeaderBytes + text.size(), 1);
    p[0] = kLongHead;
    uint64_t size = text.size();
    // memcpy because p + 1 is not aligned for a uint64_t.
    std::memcpy(p + 1, &size, sizeof size);
    std::memcpy(p + kLongHeaderBytes, text.data(), text.size());
    return p;
}

void XmlStore::Release() {
    while (blocks_) {
        Block* next = blocks_->next;
        ::operator delete(static_cast<void*>(blocks_));
        blocks_ = next;
    }
    // Resetting the regions makes the next Take start a new block, with sizing back at the
    // minimum.
    objects_ = Region{};
    bytes_ = Region{};
}

size_t XmlStore::LongSize(XmlBytes text) {
    uint64_t size = 0;
    std::memcpy(&size, text + 1, sizeof size);
    return static_cast<size_t>(size);
}

// Every owned text uses the 9-byte header, short ones too, so its mark tells it from store texts.
XmlBytes XmlStore::NewOwned(std::string_view text) {
    if (text.empty()) return nullptr;
    auto* p = new unsigned char[kLongHeaderBytes + text.size()];
    p[0] = kOwnedHead;
    uint64_t size = text.size();
    std::memcpy(p + 1, &size, sizeof size);
    std::memcpy(p + kLongHeaderBytes, text.data(), text.size());
    return p;
}

void XmlStore::FreeOwned(XmlBytes text) {
    if (IsOwned(text)) delete[] text;
}

}  // namespace vz
