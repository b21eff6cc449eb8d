#include "script/DownloadFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace vz {

namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (IsSeparator(c)) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

bool UsableFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20) return false;  // control bytes and NUL make no file name
    return true;
}

}  // namespace

std::string DownloadTarget(const std::string& name, const DownloadPlaces& places) {
    if (name.find('{') == std::string::npos) {
        if (places.documentsFolder.empty()) return {};
        std::string base = SplitPath(name).back();
        if (!UsableFileName(base)) return {};
        return places.documentsFolder + "/" + base;
    }
    if (!places.expandPathMacros) return {};
    std::string expanded = places.expandPathMacros(name);
    if (expanded.empty() || !IsSeparator(expanded[0])) return {};
    std::vector<std::string> parts = SplitPath(expanded);
    if (!UsableFileName(parts.back())) return {};
    std::string path;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p == "..") return {};
        for (unsigned char c : p)
            if (c < 0x20) return {};
        if (p.empty() || p == ".") continue;
        path += "/" + p;
    }
    return path;
}

bool WriteFileWhole(const std::string& path, const std::string& data, std::string& error) {
    fs::path target(path);
    fs::path temp = target;
    temp += ".download";
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        error = "a folder has that name";
        return false;
    }
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temp.string();
            return false;
        }
        out.write(data.data(), std::streamsize(data.size()));
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        error = "cannot replace " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

DownloadOutcome DownloadFile(HttpClient& client, const HttpProxy& proxy, const std::string& address,
                             const std::string& name, const DownloadPlaces& places) {
    DownloadOutcome outcome;
    std::string buffer;
    HttpGetResult got = client.HttpGet(address, proxy, HttpScripts{}, buffer);
    if (!got.ok()) {
        outcome.error = got.reason.empty() ? "the transfer failed" : got.reason;
    } else {
        outcome.path = DownloadTarget(name, places);
        if (outcome.path.empty())
            outcome.error = "no usable file name in '" + name + "'";
        else
            outcome.ok = WriteFileWhole(outcome.path, buffer, outcome.error);
    }
    client.Transport().NoteDownload(address, outcome.path, outcome.ok);
    return outcome;
}

}  // namespace vz
