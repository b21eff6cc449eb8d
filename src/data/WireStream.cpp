/*
 * Implements a position-based byte buffer and little-endian readers and writers over it; strings
 * are zero-terminated, and lists and blobs carry an int32 count first. Fixed-size reads go through
 * ReadExact and throw at the end, while ReadString and ReadBlob stop at the end instead. Cursor
 * readers do the same over a plain byte vector with an outside index, and the file helpers move
 * whole files in and out of memory.
 */
#include "data/WireStream.h"

#include <cstring>
#include <fstream>

namespace vz {

void MemoryStream::ReadExact(void* out, size_t n) {
    if (Remaining() < n) throw EStreamReadError("stream read error");
    std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
}

size_t MemoryStream::ReadSome(void* out, size_t n) {
    size_t k = std::min(n, Remaining());
    if (k) std::memcpy(out, data_.data() + pos_, k);
    pos_ += k;
    return k;
}

void MemoryStream::Write(const void* in, size_t n) {
    if (n == 0) return;
    // Writing after a seek beyond the end zero-fills the gap, since resize value-initializes the
    // new bytes.
    if (pos_ + n > data_.size()) data_.resize(pos_ + n);
    std::memcpy(data_.data() + pos_, in, n);
    pos_ += n;
}

void MemoryStream::Skip(size_t n) {
    if (Remaining() < n) throw EStreamReadError("stream read error");
    pos_ += n;
}

uint8_t ReadByte(MemoryStream& s) {
    uint8_t b;
    s.ReadExact(&b, 1);
    return b;
}

uint16_t ReadUInt16(MemoryStream& s) {
    uint8_t b[2];
    s.ReadExact(b, 2);
    // Low byte first: bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int16_t ReadInt16(MemoryStream& s) { return static_cast<int16_t>(ReadUInt16(s)); }

int32_t ReadInt32(MemoryStream& s) {
    uint8_t b[4];
    s.ReadExact(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) |
                                (static_cast<uint32_t>(b[3]) << 24));
}

std::string ReadString(MemoryStream& s) {
    const uint8_t* start = s.Cursor();
    size_t left = s.Remaining();
    // A missing terminator makes the rest of the stream the text; a present one is consumed but
    // not included.
    const void* zero = left ? std::memchr(start, 0, left) : nullptr;
    size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - start) : left;
    std::string text(reinterpret_cast<const char*>(start), n);
    s.Seek(s.Position() + n + (zero ? 1 : 0));
    return text;
}

void RequireRoom(const MemoryStream& s, int64_t count, size_t minItemSize) {
    if (count < 0) throw EStreamReadError("negative count");
    if (minItemSize == 0) minItemSize = 1;
    // Dividing the remaining size instead of multiplying the count avoids overflow: with 10 bytes
    // left and items of 4 bytes, at most 2 are allowed.
    if (static_cast<uint64_t>(count) > s.Remaining() / minItemSize)
        throw EStreamReadError("count exceeds the data left");
}

void ReadStringList(MemoryStream& s, std::vector<std::string>& list) {
    list.clear();
    int32_t count = ReadInt32(s);
    // Bounds the reserve below, so a corrupt count cannot cause a huge allocation before any
    // string is read.
    RequireRoom(s, count, 1);
    list.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) list.push_back(ReadString(s));
}

Bytes ReadBlob(MemoryStream& s) {
    int32_t count = ReadInt32(s);
    if (count <= 0) return {};
    // A count beyond the data left is clamped, not an error.
    size_t n = std::min(static_cast<size_t>(count), s.Remaining());
    Bytes out(s.Cursor(), s.Cursor() + n);
    s.Seek(s.Position() + n);
    return out;
}

void WriteByte(MemoryStream& s, uint8_t v) { s.Write(&v, 1); }

void WriteInt16(MemoryStream& s, int16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v & 0xff), static_cast<uint8_t>((v >> 8) & 0xff)};
    s.Write(b, 2);
}

void WriteInt32(MemoryStream& s, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                    static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    s.Write(b, 4);
}

void WriteString(MemoryStream& s, const std::string& text) {
    // A text cannot hold a zero byte on the wire: it ends at the first one.
    size_t n = text.find('\0');
    if (n == std::string::npos) n = text.size();
    s.Write(text.data(), n);
    WriteByte(s, 0);
}

void WriteStringList(MemoryStream& s, const std::vector<std::string>& list) {
    // Written as count, then each string with its terminator, the layout ReadStringList reads
    // back.
    WriteInt32(s, static_cast<int32_t>(list.size()));
    for (const auto& t : list) WriteString(s, t);
}

void WriteBlob(MemoryStream& s, const Bytes* blob) {
    if (!blob) {
        WriteInt32(s, 0);
        return;
    }
    WriteInt32(s, static_cast<int32_t>(blob->size()));
    s.Write(blob->data(), blob->size());
}

int32_t CursorReadInt32(const Bytes& buf, size_t& index) {
    // Testing index > size first keeps size - index from wrapping around.
    if (index > buf.size() || buf.size() - index < 4) throw EStreamReadError("parameter read error");
    const uint8_t* p = buf.data() + index;
    index += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

std::string CursorReadString(const Bytes& buf, size_t& index) {
    if (index > buf.size()) throw EStreamReadError("parameter read error");
    size_t end = index;
    while (end < buf.size() && buf[end] != 0) ++end;
    std::string text(reinterpret_cast<const char*>(buf.data()) + index, end - index);
    // Steps past the terminator when there is one; an unterminated tail leaves index at the end.
    index = end < buf.size() ? end + 1 : end;
    return text;
}

Bytes ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    // The size comes from seeking to the end; an empty file yields empty bytes without a read.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) throw std::runtime_error("cannot read " + path);
    in.seekg(0);
    Bytes data(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size))
        throw std::runtime_error("cannot read " + path);
    return data;
}

void WriteWholeFile(const std::string& path, const Bytes& data) {
    // trunc replaces any existing content; a failed write shows in the stream state checked after
    // writing.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace vz
