// zpf info PKG: a short human summary of a package.
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

#include "Command.h"
#include "Dump.h"
#include "PackageInput.h"
#include "data/Deflate.h"
#include "package/uZPF.h"

namespace zpf {

namespace {

// What WalkFraming saw. inflated is false when the package is missing or not a zlib stream.
// records is a std::map, so tags print in ascending order.
struct Framing {
    bool inflated = false;
    size_t inflatedSize = 0;
    std::string magic, pluginPath;
    std::map<int, std::pair<int, size_t>> records;  // tag -> count, body bytes
    bool endRecord = false;
};

// The records as their frames describe them. The loader reads known records
// by their content; this walk trusts the lengths, which is what a writer
// sets them to.
Framing WalkFraming(const PackageInput& input) {
    Framing f;
    // Without package bytes the empty result is printed as "none".
    if (input.PackageSize() == 0) return f;
    vz::MemoryStream s;
    // A stream that fails to inflate is reported in the summary, not raised as an error.
    try {
        s = vz::MemoryStream(vz::DecompressBuffer(input.FileBytes().data() + input.PackageOffset(),
                                                  input.PackageSize()));
    } catch (const std::exception&) {
        return f;
    }
    f.inflated = true;
    f.inflatedSize = s.Size();
    f.magic = vz::ReadString(s);
    f.pluginPath = vz::ReadString(s);
    // Any other magic leaves the record walk out; the summary then prints no records line.
    if (f.magic != "ZPF1") return f;
    try {
        // Each record is an int16 tag and an int32 length followed by that many body bytes. Two
        // tag-5 records of 10 and 20 bytes give records[5] = {2, 30}. A negative length or a read
        // past the end stops the walk with endRecord still false.
        for (;;) {
            int16_t tag = vz::ReadInt16(s);
            int32_t length = vz::ReadInt32(s);
            if (tag == vz::kRecordEnd) {
                f.endRecord = true;
                break;
            }
            if (length < 0) break;
            s.Skip(static_cast<size_t>(length));
            auto& r = f.records[tag];
            r.first += 1;
            r.second += static_cast<size_t>(length);
        }
    } catch (const std::exception&) {
    }
    return f;
}

// ByteText's output wrapped in double quotes.
std::string Quoted(const std::string& text) {
    return "\"" + ByteText(text) + "\"";
}

// Labels, colon included, are left-aligned in 16 columns so the values line up.
void Line(const char* label, const std::string& value) {
    std::cout << std::left << std::setw(16) << (std::string(label) + ":") << value << "\n";
}

int RunInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: zpf info PKG\n";
        return kExitUsage;
    }
    try {
        PackageInput input(args[0], /*withFolders=*/false);
        for (const auto& w : input.Warnings())
            std::cerr << "zpf info: warning: " << args[0] << ": " << w << "\n";
        const vz::TZPF& zpf = input.Package();
        Framing framing = WalkFraming(input);

        Line("file", args[0] + " (" + std::to_string(input.FileBytes().size()) + " bytes)");
        // Design version, about text, info flags and extra files are shown only for a
        // self-contained program.
        if (input.IsExecutable()) {
            Line("container", "self-contained program; package of " +
                                  std::to_string(input.PackageSize()) + " bytes at offset " +
                                  std::to_string(input.PackageOffset()));
        } else {
            Line("container", "package file");
        }
        Line("title", Quoted(zpf.Title));
        if (input.IsExecutable()) {
            Line("design version", Quoted(zpf.DesignVersion));
            Line("about text", Quoted(zpf.AboutText));
            std::ostringstream flags;
            // Eight hex digits; bit 0 adds a note, so flags 5 print as 0x00000005 (About hidden).
            // The hex and fill settings stay inside this stream.
            flags << "0x" << std::hex << std::setw(8) << std::setfill('0')
                  << static_cast<uint32_t>(zpf.InfoFlags)
                  << ((zpf.InfoFlags & 1) ? " (About hidden)" : "");
            Line("info flags", flags.str());
            std::string extras;
            for (const auto& e : zpf.ExtraFiles) {
                if (!extras.empty()) extras += ", ";
                // Entries are joined by commas; a nameless entry prints as "(unnamed)".
                extras += (e.name.empty() ? "(unnamed)" : ByteText(e.name)) + " [" +
                          std::to_string(e.kind) + "] " + std::to_string(e.size) + " bytes";
            }
            Line("extra files", extras.empty() ? "none" : extras);
        }
        if (framing.inflated) {
            Line("package", std::to_string(input.PackageSize()) + " bytes compressed, " +
                                std::to_string(framing.inflatedSize) + " inflated, magic " +
                                Quoted(framing.magic));
            if (framing.magic == "ZPF1") Line("plug-in path", Quoted(framing.pluginPath));
        } else {
            Line("package", "none (not a zlib stream)");
        }
        if (framing.magic == "ZPF1") {
            std::string records;
            for (const auto& [tag, r] : framing.records) {
                if (!records.empty()) records += ", ";
                records += std::to_string(tag) + " x" + std::to_string(r.first) + " (" +
                           std::to_string(r.second) + " bytes)";
            }
            // A semicolon separates the missing-end note from a non-empty record list.
            if (!framing.endRecord)
                records += records.empty() ? "no end record" : "; no end record";
            Line("records", records.empty() ? "none" : records);
        }
        std::string set;
        // Lists the indices i for which Option(i) holds: 4 option bytes with option 2 set print "4
        // bytes, set: 2".
        for (size_t i = 0; i < zpf.Options.size(); ++i)
            if (zpf.Option(i)) set += " " + std::to_string(i);
        Line("options",
             std::to_string(zpf.Options.size()) + " bytes" + (set.empty() ? "" : ", set:" + set));
        Line("text table", std::to_string(zpf.TextTable.size()) + " texts");
        return kExitOk;
    } catch (const EInputError& e) {
        std::cerr << "zpf info: " << e.what() << "\n";
        return kExitUsage;
    }
}

const Register kInfo({"info",
                      "info PKG      a short summary of a package or self-contained program",
                      RunInfo});

}  // namespace

}  // namespace zpf
