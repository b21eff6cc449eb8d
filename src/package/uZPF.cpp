#include "package/uZPF.h"

#include <filesystem>
#include <system_error>

#include "package/Deflate.h"
#include "package/RecordTable.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

const char kMagic[] = "ZPF1";

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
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

TZPF::TZPF(const Platform& platform) : platform_(platform) {}

TZPF::~TZPF() {
    try {
        Clear();
    } catch (...) {
    }
    for (const auto& path : TempFiles) {
        std::error_code ec;
        fs::remove(path, ec);
    }
}

void TZPF::Clear() {
    ClearModel(*this);
    Title = "Screen Zuna Viewer";
    AboutText.clear();
    TextTable.clear();
    Options.clear();
    NextAnimationId = NextScriptId = NextFormId = NextVariableId = 1;
}

void TZPF::LoadFromFile(const std::string& path) {
    Bytes data;
    try {
        data = ReadWholeFile(path);
    } catch (const std::exception&) {
        if (platform_.dialogs)
            platform_.dialogs->ShowMessage("Error decoding file", MessageKind::Error);
        throw;
    }
    LoadFromStream(MemoryStream(std::move(data)));
    Container = ContainerKind::File;
}

void TZPF::LoadFromStream(const MemoryStream& compressed) {
    Clear();
    MemoryStream s;
    DecompressStream(compressed, s);
    try {
        if (ReadString(s) != kMagic) {
            FinishLoad(*this);
            return;
        }
        ReadString(s);  // the authoring tool's plug-in path, unused
        ReadRecords(s);
        FinishLoad(*this);
    } catch (const std::exception&) {
        // A truncated or malformed package keeps what was read so far.
    }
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

void TZPF::LoadFromExe(const std::string& path) {
    try {
        MemoryStream file(ReadWholeFile(path));
        size_t size = file.Size();
        if (size < 8) return;
        file.Seek(size - 4);
        if (ReadInt32(file) != kTrailerMark) return;
        file.Seek(size - 8);
        int32_t offset = ReadInt32(file);
        if (offset < 0 || static_cast<size_t>(offset) > size - 8) return;
        file.Seek(static_cast<size_t>(offset));
        int32_t length = ReadInt32(file);
        RequireRoom(file, length, 1);
        MemoryStream packed(Bytes(file.Cursor(), file.Cursor() + length));
        file.Skip(static_cast<size_t>(length));
        LoadFromStream(packed);
        Container = ContainerKind::Exe;
        ReadTrailer(file, size);
    } catch (const std::exception&) {
        // The load ends quietly; what was read so far stays.
    }
}

void TZPF::ReadTrailer(MemoryStream& file, size_t fileSize) {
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
        if (kind == kExtraElamp) name = "elamp.dll";
        else if (kind == kExtraNpmod) name = "npmod32.dll";
        else if (kind == kExtraNamed) name = SafeFileName(ReadString(file));
        else continue;  // the authoring tool writes no other kind
        ExtraFiles.push_back({kind, name, static_cast<size_t>(count)});
        if (name.empty() || !platform_.folders) continue;
        fs::path target = fs::path(platform_.folders->TempFolder()) / name;
        std::error_code ec;
        if (fs::exists(target, ec)) continue;
        WriteWholeFile(target.string(), Bytes(content, content + count));
        TempFiles.push_back(target.string());
    }
}

}  // namespace vz
