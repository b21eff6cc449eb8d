#pragma once
// Whole-buffer deflate and inflate of zlib streams (header included).
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "data/WireStream.h"

namespace vz {

enum class CompressionLevel { None, Fastest, Default, Maximum };

class EDeflateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest output any inflation may produce. A package or picture that
// claims more is treated as undecodable rather than allowed to eat memory.
constexpr size_t kMaxInflatedSize = size_t(512) << 20;

// Deflates a buffer into a zlib stream. Throws EDeflateError on failure.
Bytes CompressBuffer(const uint8_t* data, size_t size, CompressionLevel level);

// Inflates a whole zlib stream. `estimate` (0 = unknown) sizes the first output
// buffer. Throws EDeflateError when the data is not a complete zlib stream or
// inflates past `limit`.
Bytes DecompressBuffer(const uint8_t* data, size_t size, size_t estimate = 0,
                       size_t limit = kMaxInflatedSize);

// Inflates a zlib stream whose inflated size is known in advance (frame
// pixels); faster than DecompressBuffer. Returns false, leaving `out` empty,
// when the data does not inflate to at most `expected` bytes; `out` holds the
// bytes actually produced otherwise (possibly fewer than expected).
bool DecompressKnownSize(const uint8_t* data, size_t size, size_t expected, Bytes& out);

// Inflates a zlib stream of unknown inflated size with the fast whole-buffer
// inflater when it inflates to at most `room` bytes. The room is reserved but
// only the pages the output reaches are touched, so a generous room is cheap.
// Returns false, leaving `out` empty, otherwise (too large or not a stream).
bool DecompressWithin(const uint8_t* data, size_t size, size_t room, Bytes& out);

// Inflates the whole content of `source` into `target`, replacing its content
// and positioning it at 0. Any failure leaves `target` empty; nothing throws.
void DecompressStream(const MemoryStream& source, MemoryStream& target,
                      size_t limit = kMaxInflatedSize);

}  // namespace vz
