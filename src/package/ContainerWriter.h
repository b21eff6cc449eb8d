#pragma once
// Writes the two package containers: the decompressed package (magic, plug-in
// path, framed records, end record), its zlib compression, the package file
// and the self-contained program (an executable with the package and the
// trailer appended). The package writer, the bundler and the tests build on it.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Deflate.h"
#include "data/WireStream.h"

namespace vz {

// Starts a decompressed package: the magic "ZPF1" and the plug-in path.
void WritePackageHeader(MemoryStream& s, const std::string& pluginPath = {});
// Writes one whole record: int16 tag, int32 body length, body.
void WriteRecord(MemoryStream& s, int16_t tag, const Bytes& body);
// Writes a record whose body is produced in place: BeginRecord writes the tag
// and a length placeholder and returns where the length goes; EndRecord sets
// it to the number of bytes written since.
size_t BeginRecord(MemoryStream& s, int16_t tag);
void EndRecord(MemoryStream& s, size_t lengthPosition);
// The end record: tag 255, length 0.
void WriteEndRecord(MemoryStream& s);

// Collects records and yields the decompressed package.
class PackageContent {
public:
    explicit PackageContent(const std::string& pluginPath = {});
    void Add(int16_t tag, const Bytes& body) { WriteRecord(stream_, tag, body); }
    // For bodies written directly (see BeginRecord).
    MemoryStream& Stream() { return stream_; }
    // The finished package, end record included unless asked otherwise.
    Bytes Finish(bool withEndRecord = true);

private:
    MemoryStream stream_;
};

// The zlib stream a container holds.
Bytes CompressPackage(const Bytes& decompressed,
                      CompressionLevel level = CompressionLevel::Default);

// A file carried behind the package in the executable trailer.
struct ExtraFile {
    int32_t kind = 0;  // 109, 110 or 202
    Bytes content;
    std::string name;  // stored for kind 202 only
};

// The executable trailer's fields.
struct ExeTrailer {
    std::string designVersion;
    std::string aboutText;
    std::string title;
    int32_t infoFlags = 0;
    std::vector<ExtraFile> extraFiles;
};

// The trailer behind the compressed package: the three texts, the flags, the
// extra files, 255, the offset of the length field and the mark 130.
Bytes WriteTrailer(const ExeTrailer& trailer, uint32_t lengthOffset);
// The executable bytes followed by the package's length, the package and the
// trailer. Throws std::length_error when the result cannot be addressed by
// the trailer's 32-bit offset.
Bytes AppendPackage(const Bytes& executable, const Bytes& compressedPackage,
                    const ExeTrailer& trailer);

}  // namespace vz
