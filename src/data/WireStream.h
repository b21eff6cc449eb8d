#pragma once
// The byte stream every package record is read from and written to, and the
// little-endian wire types on top of it. Every read is checked against the end.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vz {

// A read past the end of a stream (or a count that cannot fit the data left).
class EStreamReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

// A growable in-memory stream with a position, like the seekable memory
// streams the package format was designed around.
class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(Bytes data) : data_(std::move(data)) {}

    const Bytes& Data() const { return data_; }
    Bytes& Data() { return data_; }
    Bytes TakeData() { pos_ = 0; return std::move(data_); }
    size_t Size() const { return data_.size(); }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    void Seek(size_t pos) { pos_ = pos; }
    void Clear() { data_.clear(); pos_ = 0; }
    void SetSize(size_t n) { data_.resize(n); if (pos_ > n) pos_ = n; }

    // Reads exactly n bytes or throws EStreamReadError (position unchanged then).
    void ReadExact(void* out, size_t n);
    // Reads at most n bytes; returns how many were read.
    size_t ReadSome(void* out, size_t n);
    // Writes n bytes at the position, growing the stream as needed.
    void Write(const void* in, size_t n);
    // Pointer to the unread bytes (valid until the next write).
    const uint8_t* Cursor() const { return data_.data() + pos_; }
    void Skip(size_t n);

private:
    Bytes data_;
    size_t pos_ = 0;
};

// Fixed-size readers: throw EStreamReadError at the end of the stream.
uint8_t ReadByte(MemoryStream& s);
int16_t ReadInt16(MemoryStream& s);
uint16_t ReadUInt16(MemoryStream& s);
int32_t ReadInt32(MemoryStream& s);
// Reads up to a zero byte or the end of the stream, whichever comes first.
std::string ReadString(MemoryStream& s);
// Empties the list, then reads an int32 count and that many strings. A count
// the remaining bytes cannot hold (each string takes at least one byte) is a
// read error.
void ReadStringList(MemoryStream& s, std::vector<std::string>& list);
// Reads an int32 byte count and up to that many bytes (stopping at the end of
// the source). A negative count reads nothing.
Bytes ReadBlob(MemoryStream& s);

void WriteByte(MemoryStream& s, uint8_t v);
void WriteInt16(MemoryStream& s, int16_t v);
void WriteInt32(MemoryStream& s, int32_t v);
void WriteString(MemoryStream& s, const std::string& text);
void WriteStringList(MemoryStream& s, const std::vector<std::string>& list);
// A null blob is written as count 0.
void WriteBlob(MemoryStream& s, const Bytes* blob);
inline void WriteBlob(MemoryStream& s, const Bytes& blob) { WriteBlob(s, &blob); }

// Checks that `count` items of at least `minItemSize` bytes each can still
// come from the stream; throws EStreamReadError otherwise. Used before any
// allocation sized by a count read from a package.
void RequireRoom(const MemoryStream& s, int64_t count, size_t minItemSize);

// Readers over a parameter block, advancing a byte index. Out-of-range reads
// throw EStreamReadError.
int32_t CursorReadInt32(const Bytes& buf, size_t& index);
std::string CursorReadString(const Bytes& buf, size_t& index);

// Whole-file helpers: read a file into memory / write bytes to a new file.
// Both throw std::runtime_error with a readable message on failure.
Bytes ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const Bytes& data);

}  // namespace vz
