/*
 * Builds a package as a byte stream and joins it to an executable. The uncompressed package starts
 * with a magic string and the plugin path, then records of an int16 tag, an int32 body length and
 * the body, and optionally an end record. AppendPackage writes the executable, the compressed
 * package's int32 length and bytes, then a trailer whose last two int32s are the executable's size
 * and a fixed mark, so a reader can find the package from the end of the file.
 */
#include "package/ContainerWriter.h"

#include <limits>
#include <stdexcept>

#include "package/uZPF.h"

namespace vz {

namespace {

const char kMagic[] = "ZPF1";

// Overwrites four bytes at pos with v, least significant byte first: 0x01020304 becomes 04 03 02
// 01.
void PutInt32At(Bytes& data, size_t pos, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) data[pos + i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

void WritePackageHeader(MemoryStream& s, const std::string& pluginPath) {
    WriteString(s, kMagic);
    WriteString(s, pluginPath);
}

void WriteRecord(MemoryStream& s, int16_t tag, const Bytes& body) {
    // The length field is an int32, so larger bodies are refused before anything is written.
    if (body.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("record body too large");
    WriteInt16(s, tag);
    WriteInt32(s, static_cast<int32_t>(body.size()));
    s.Write(body.data(), body.size());
}

// Writes a zero length as a placeholder and returns its offset; EndRecord patches it once the body
// is written, so a record's size need not be known in advance and records can nest.
size_t BeginRecord(MemoryStream& s, int16_t tag) {
    WriteInt16(s, tag);
    size_t lengthPosition = s.Position();
    WriteInt32(s, 0);
    return lengthPosition;
}

void EndRecord(MemoryStream& s, size_t lengthPosition) {
    // The body is everything after the four length bytes: a placeholder at 10 with the stream at
    // 34 gives 20.
    size_t length = s.Position() - lengthPosition - 4;
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("record body too large");
    PutInt32At(s.Data(), lengthPosition, static_cast<int32_t>(length));
}

void WriteEndRecord(MemoryStream& s) {
    WriteInt16(s, kRecordEnd);
    WriteInt32(s, 0);
}

PackageContent::PackageContent(const std::string& pluginPath) {
    WritePackageHeader(stream_, pluginPath);
}

Bytes PackageContent::Finish(bool withEndRecord) {
    if (withEndRecord) WriteEndRecord(stream_);
    return stream_.TakeData();
}

Bytes CompressPackage(const Bytes& decompressed, CompressionLevel level) {
    return CompressBuffer(decompressed.data(), decompressed.size(), level);
}

Bytes WriteTrailer(const ExeTrailer& trailer, uint32_t lengthOffset) {
    MemoryStream s;
    WriteString(s, trailer.designVersion);
    WriteString(s, trailer.aboutText);
    WriteString(s, trailer.title);
    WriteInt32(s, trailer.infoFlags);
    for (const auto& extra : trailer.extraFiles) {
        WriteInt32(s, extra.kind);
        WriteBlob(s, extra.content);
        if (extra.kind == kExtraNamed) WriteString(s, extra.name);
    }
    WriteInt32(s, kExtraEnd);
    // The executable's size is the offset of the package's length prefix; it sits just before the
    // mark at the very end.
    WriteInt32(s, static_cast<int32_t>(lengthOffset));
    WriteInt32(s, kTrailerMark);
    return s.TakeData();
}

Bytes AppendPackage(const Bytes& executable, const Bytes& compressedPackage,
                    const ExeTrailer& trailer) {
    constexpr size_t kMaxOffset = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    if (executable.size() > kMaxOffset || compressedPackage.size() > kMaxOffset)
        throw std::length_error("executable or package too large for the trailer");
    Bytes tail = WriteTrailer(trailer, static_cast<uint32_t>(executable.size()));
    MemoryStream s;
    s.Data().reserve(executable.size() + 4 + compressedPackage.size() + tail.size());
    s.Write(executable.data(), executable.size());
    WriteInt32(s, static_cast<int32_t>(compressedPackage.size()));
    s.Write(compressedPackage.data(), compressedPackage.size());
    s.Write(tail.data(), tail.size());
    return s.TakeData();
}

}  // namespace vz
