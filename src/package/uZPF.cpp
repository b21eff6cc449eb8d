#include "package/uZPF.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "data/Deflate.h"
#include "package/RecordTable.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

const char kMagic[] = "ZPF1";

// Blanks are every character up to the space, control characters included.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// Only the file-name part of a stored name: an entry may never place a file
// outside the temporary folder.
std::string SafeFileName(const std::string& stored) {
    size_t cut = stored.find_last_of("/\\:");
    std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
    if (name == "." || name == "..") return {};
    return name;
}

}  // namespace

TZPF::TZPF() = default;

TZPF::~TZPF() {
    try {
        Clear();
    } catch (...) {
    }
}

void TZPF::Clear() {
    try {
        ClearModel(*this);
    } catch (...) {
        // Clearing goes on whatever a record's release throws.
    }
    Container = ContainerKind::None;
    Outcome = LoadOutcome::None;
    Title = "Screen Zuna Viewer";
    AboutText.clear();
    ExtraFiles.clear();
    TextTable.clear();
    Options.clear();
    NextAnimationId = NextScriptId = NextFormId = NextVariableId = 1;
}

LoadOutcome TZPF::LoadFromFile(const std::string& path) {
    Bytes data;
    try {
        data = ReadWholeFile(path);
    } catch (const std::exception&) {
        Clear();
        Outcome = LoadOutcome::Unreadable;
        return Outcome;
    }
    LoadFromBuffer(data.data(), data.size());
    Container = ContainerKind::File;
    SourceFile = path;
    return Outcome;
}

LoadOutcome TZPF::LoadFromStream(const MemoryStream& compressed) {
    return LoadFromBuffer(compressed.Data().data(), compressed.Size());
}

LoadOutcome TZPF::LoadFromBuffer(const uint8_t* compressed, size_t size) {
    Clear();
    MemoryStream s;
    try {
        // Packages are mostly frames whose pictures are compressed already:
        // the fast whole-buffer inflater fits them in eight times their size.
        // Others, or undecodable data, go the streaming way.
        Bytes body;
        size_t guess = std::min(size * 8, kMaxInflatedSize);
        if (!DecompressWithin(compressed, size, guess, body))
            body = DecompressBuffer(compressed, size, size * 4);
        s = MemoryStream(std::move(body));
    } catch (const std::exception&) {
        Outcome = LoadOutcome::NotDecodable;
    }
    try {
        if (ReadString(s) != kMagic) {
            if (Outcome == LoadOutcome::None) Outcome = LoadOutcome::WrongMagic;
            FinishLoad(*this);
            loadImages_ = {};
            return Outcome;
        }
        ReadString(s);  // the authoring tool's plug-in path, unused
        Outcome = LoadOutcome::Truncated;
        ReadRecords(s);
        Outcome = LoadOutcome::Complete;
        FinishLoad(*this);
    } catch (const std::exception&) {
        // A truncated or malformed package keeps what was read so far.
    }
    // The frames hold their own copies; the list only served the load.
    loadImages_ = {};
    return Outcome;
}

void TZPF::ReadRecords(MemoryStream& s) {
    for (;;) {
        int16_t tag = ReadInt16(s);
        int32_t length = ReadInt32(s);
        if (tag == kRecordEnd) return;
        if (RecordReader reader = FindRecordReader(tag)) {
            reader(*this, s, tag, length);
        } else {
            if (length < 0) throw EStreamReadError("negative record length");
            s.Skip(static_cast<size_t>(length));
        }
    }
}

LoadOutcome TZPF::LoadFromExe(const std::string& path) {
    Bytes data;
    try {
        data = ReadWholeFile(path);
    } catch (const std::exception&) {
        return Outcome;  // an unreadable program simply carries no package
    }
    return LoadFromExeData(data);
}

LoadOutcome TZPF::LoadFromExeData(const Bytes& data) {
    try {
        MemoryStream file(data.size() >= 8 ? Bytes(data.end() - 8, data.end()) : Bytes{});
        if (file.Size() < 8) return Outcome;
        int32_t offset = ReadInt32(file);
        if (ReadInt32(file) != kTrailerMark) return Outcome;
        Clear();
        Container = ContainerKind::Exe;
        Outcome = LoadOutcome::NoTrailer;
        size_t size = data.size();
        if (offset < 0 || static_cast<size_t>(offset) > size - 8) return Outcome;

        // Read in place: the package is inflated straight from the file's bytes.
        size_t pos = static_cast<size_t>(offset);
        if (size - pos < 4) return Outcome;
        int32_t length = static_cast<int32_t>(static_cast<uint32_t>(data[pos]) |
                                              (static_cast<uint32_t>(data[pos + 1]) << 8) |
                                              (static_cast<uint32_t>(data[pos + 2]) << 16) |
                                              (static_cast<uint32_t>(data[pos + 3]) << 24));
        pos += 4;
        if (length < 0 || static_cast<size_t>(length) > size - pos) return Outcome;
        LoadFromBuffer(data.data() + pos, static_cast<size_t>(length));
        Container = ContainerKind::Exe;
        pos += static_cast<size_t>(length);

        LoadOutcome packageOutcome = Outcome;
        Outcome = LoadOutcome::TrailerDamaged;
        ReadTrailer(data, pos);
        Outcome = packageOutcome;
    } catch (const std::exception&) {
        // The load ends quietly; what was read so far stays.
    }
    return Outcome;
}

void TZPF::ReadTrailer(const Bytes& data, size_t pos) {
    // The trailer (texts and extra files) is small next to the package.
    MemoryStream file(Bytes(data.begin() + static_cast<std::ptrdiff_t>(pos), data.end()));
    size_t fileSize = file.Size();
    DesignVersion = ReadString(file);
    AboutText = ReadString(file);
    Title = ReadString(file);
    InfoFlags = ReadInt32(file);
    if (Trim(Title).empty()) Title = "Screen Zuna";

    while (file.Position() + 4 < fileSize) {
        int32_t kind = ReadInt32(file);
        if (kind == kExtraEnd) break;
        int32_t count = ReadInt32(file);
        RequireRoom(file, count, 1);
        const uint8_t* content = file.Cursor();
        file.Skip(static_cast<size_t>(count));
        std::string name;
        if (kind == kExtraElamp)
            name = "elamp.dll";
        else if (kind == kExtraNpmod)
            name = "npmod32.dll";
        else if (kind == kExtraNamed)
            name = SafeFileName(ReadString(file));
        else
            continue;  // the authoring tool writes no other kind
        ExtraFiles.push_back(
            {kind, name, static_cast<size_t>(count), Bytes(content, content + count)});
    }
}


}  // namespace vz
