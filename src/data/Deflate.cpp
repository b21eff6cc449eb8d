/*
 * Compresses and inflates whole zlib streams. CompressBuffer and DecompressBuffer use zlib's
 * streaming calls and grow their output as they go, and DecompressBuffer stops at a size limit.
 * DecompressKnownSize and DecompressWithin use libdeflate's one-shot inflater, which needs its
 * output room fixed in advance. Each thread reuses its own libdeflate decompressor.
 * DecompressStream wraps DecompressBuffer and turns every failure into an empty result.
 */
#include "data/Deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <climits>
#include <new>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vz {

namespace {

// Rounds up to a multiple of 256: 1000 gives 1024, and 0 stays 0.
size_t RoundUp256(size_t n) {
    return (n + 255) / 256 * 256;
}

int ZlibLevel(CompressionLevel level) {
    switch (level) {
        case CompressionLevel::None:
            return 0;
        case CompressionLevel::Fastest:
            return 1;
        case CompressionLevel::Maximum:
            return 9;
        case CompressionLevel::Default:
            break;
    }
    return Z_DEFAULT_COMPRESSION;
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// There is one decompressor per thread. It is allocated on the thread's first call and freed by
// the unique_ptr when the thread exits, so libdeflate calls on different threads never share one.
libdeflate_decompressor* ThreadDecompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(
        libdeflate_alloc_decompressor());
    return d.get();
}

}  // namespace

Bytes CompressBuffer(const uint8_t* data, size_t size, CompressionLevel level) {
    z_stream zs{};
    if (deflateInit(&zs, ZlibLevel(level)) != Z_OK) throw EDeflateError("deflate init failed");
    // The starting room is the input plus a tenth plus 12, rounded up to 256. For 1000 bytes that
    // is 1112, giving 1280; output that outgrows it is handled by the loop.
    Bytes out(RoundUp256(size + size / 10 + 12));
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    int rc;
    do {
        // Under Z_FINISH, Z_OK or Z_BUF_ERROR means the output filled up. Each full buffer grows
        // by 256 bytes and deflate resumes where it stopped.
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
    // Ends the inflate stream on every exit, including the throws from step.
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};
    zs.next_in = const_cast<Bytef*>(data);
    // avail_in is a 32-bit field, so input beyond UINT32_MAX waits in inputLeft and is fed in
    // later by step.
    zs.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
    size_t inputLeft = size - zs.avail_in;

    // Inflates into [out, out + room); returns the bytes produced and whether
    // the stream ended.
    auto step = [&](uint8_t* out, size_t room) -> std::pair<size_t, bool> {
        size_t produced = 0;
        for (;;) {
            if (zs.avail_in == 0 && inputLeft) {
                zs.avail_in = static_cast<uInt>(std::min<size_t>(inputLeft, UINT32_MAX));
                inputLeft -= zs.avail_in;
            }
            zs.next_out = out + produced;
            zs.avail_out = static_cast<uInt>(std::min<size_t>(room - produced, 1u << 30));
            int rc = inflate(&zs, Z_NO_FLUSH);
            produced = static_cast<size_t>(zs.next_out - out);
            if (rc == Z_STREAM_END) return {produced, true};
            // Z_BUF_ERROR is accepted only when the output room is full; any other error code
            // means the data is not a valid stream.
            if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0))
                throw EDeflateError("not a zlib stream");
            // If all input is consumed while room remains and the stream has not ended, the data
            // stops early.
            if (zs.avail_in == 0 && inputLeft == 0 && zs.avail_out != 0)
                throw EDeflateError("truncated zlib stream");
            if (produced == room) return {produced, false};
        }
    };

    // The first part goes straight into the result: with a good estimate the
    // result is never copied.
    Bytes out(std::min(estimate ? estimate : RoundUp256(size ? size : 1), limit));
    auto [produced, done] = step(out.data(), out.size());
    if (done) {
        out.resize(produced);
        return out;
    }
    // Past the estimate, further output goes into uninitialised chunks that
    // grow geometrically, and is appended to the result once at the end: the
    // bytes are copied at most once, whatever the estimate was.
    std::vector<std::pair<std::unique_ptr<uint8_t[]>, size_t>> chunks;
    size_t total = out.size();
    // Chunks start at half the output so far, with a floor of 64 KiB, and double up to 64 MiB;
    // each is also capped by what the limit leaves.
    size_t chunkSize = std::max<size_t>(total / 2, 1 << 16);
    while (!done) {
        if (total >= limit) throw EDeflateError("inflated data too large");
        size_t room = std::min(chunkSize, limit - total);
        std::unique_ptr<uint8_t[]> chunk(new uint8_t[room]);
        auto [n, finished] = step(chunk.get(), room);
        chunks.emplace_back(std::move(chunk), n);
        total += n;
        done = finished;
        chunkSize = std::min<size_t>(chunkSize * 2, size_t(64) << 20);
    }
    out.reserve(total);
    for (const auto& [chunk, n] : chunks) out.insert(out.end(), chunk.get(), chunk.get() + n);
    return out;
}

bool DecompressKnownSize(const uint8_t* data, size_t size, size_t expected, Bytes& out) {
    // The buffer holds exactly expected bytes, so libdeflate fails rather than write past it. A
    // shorter result is allowed because actual is passed in.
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

bool DecompressWithin(const uint8_t* data, size_t size, size_t room, Bytes& out) {
    out.clear();
    // Not value-initialised: untouched pages of the room are never faulted in.
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[room ? room : 1]);
    if (!scratch) return false;
    size_t actual = 0;
    libdeflate_result rc = libdeflate_zlib_decompress(ThreadDecompressor(), data, size,
                                                      scratch.get(), room, &actual);
    if (rc != LIBDEFLATE_SUCCESS) return false;
    out.assign(scratch.get(), scratch.get() + actual);
    return true;
}

void DecompressStream(const MemoryStream& source, MemoryStream& target, size_t limit) {
    try {
        // The first buffer is sized at four times the compressed size. Any std::exception,
        // including a failed allocation, leaves the target empty.
        target = MemoryStream(
            DecompressBuffer(source.Data().data(), source.Size(), source.Size() * 4, limit));
    } catch (const std::exception&) {
        target = MemoryStream();
    }
}

}  // namespace vz
