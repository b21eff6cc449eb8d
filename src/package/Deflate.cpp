/*
 * Wraps zlib for compressing and for inflating to an unknown size, and libdeflate for inflating to
 * a size known in advance. The zlib paths fill one growing vector and throw EDeflateError;
 * DecompressKnownSize returns false instead, and DecompressStream turns any failure into an empty
 * stream.
 */
#include "package/Deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>

namespace vz {

namespace {

size_t RoundUp256(size_t n) { return (n + 255) / 256 * 256; }

int ZlibLevel(CompressionLevel level) {
    switch (level) {
        case CompressionLevel::None: return 0;
        case CompressionLevel::Fastest: return 1;
        case CompressionLevel::Maximum: return 9;
        case CompressionLevel::Default: break;
    }
    return Z_DEFAULT_COMPRESSION;
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// thread_local gives each thread its own decompressor, made on first use there and freed by the
// deleter when the thread ends.
libdeflate_decompressor* ThreadDecompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(
        libdeflate_alloc_decompressor());
    return d.get();
}

}  // namespace

Bytes CompressBuffer(const uint8_t* data, size_t size, CompressionLevel level) {
    z_stream zs{};
    if (deflateInit(&zs, ZlibLevel(level)) != Z_OK) throw EDeflateError("deflate init failed");
    // The first buffer is the input plus a tenth plus 12, rounded up to 256: 1000 bytes give 1112,
    // then 1280.
    Bytes out(RoundUp256(size + size / 10 + 12));
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    int rc;
    do {
        // Under Z_FINISH, Z_OK or Z_BUF_ERROR means the output filled before the end, so a full
        // buffer grows by 256 and deflate resumes at total_out.
        if (zs.total_out == out.size()) out.resize(out.size() + 256);
        zs.next_out = out.data() + zs.total_out;
        zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
        rc = deflate(&zs, Z_FINISH);
    } while (rc == Z_OK || rc == Z_BUF_ERROR);
    size_t produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw EDeflateError("deflate failed");
    out.resize(produced);
    return out;
}

Bytes DecompressBuffer(const uint8_t* data, size_t size, size_t estimate, size_t limit) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw EDeflateError("inflate init failed");
    // With no estimate, both the first size and the growth floor are the input rounded up: 1000
    // input bytes start at 1024, then grow to 2048, 3072, 4608.
    size_t step = estimate ? estimate : RoundUp256(size ? size : 1);
    size_t growBy = RoundUp256(size ? size : 1);
    // Packages compress well: grow at least geometrically so large inflations
    // do not copy quadratically.
    Bytes out(std::min(step, limit));
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    int rc = Z_OK;
    size_t produced = 0;
    for (;;) {
        if (produced == out.size()) {
            // A full buffer already at limit means the data inflate past it; a limit of 0 throws
            // on the first pass.
            if (out.size() >= limit) {
                inflateEnd(&zs);
                throw EDeflateError("inflated data too large");
            }
            size_t next = out.size() + std::max(growBy, out.size() / 2);
            out.resize(std::min(next, limit));
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, 1u << 30));
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = zs.total_out;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) {
            inflateEnd(&zs);
            throw EDeflateError("not a zlib stream");
        }
        // Input used up with room left and no stream end means the stream stops short.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            throw EDeflateError("truncated zlib stream");
        }
    }
    inflateEnd(&zs);
    out.resize(produced);
    out.shrink_to_fit();
    return out;
}

bool DecompressKnownSize(const uint8_t* data, size_t size, size_t expected, Bytes& out) {
    // The buffer is exactly expected bytes: shorter output is accepted through actual, while more
    // fails and leaves out empty.
    out.assign(expected, 0);
    size_t actual = 0;
    libdeflate_result rc =
        libdeflate_zlib_decompress(ThreadDecompressor(), data, size, out.data(), expected, &actual);
    if (rc == LIBDEFLATE_SUCCESS) {
        out.resize(actual);
        return true;
    }
    out.clear();
    return false;
}

void DecompressStream(const MemoryStream& source, MemoryStream& target, size_t limit) {
    // Guesses four times the source size; any exception, an allocation failure included, leaves
    // target an empty stream.
    try {
        target = MemoryStream(
            DecompressBuffer(source.Data().data(), source.Size(), source.Size() * 4, limit));
    } catch (const std::exception&) {
        target = MemoryStream();
    }
}

}  // namespace vz
