/*
 * Writes a result file whole or not at all. The bytes go to "<path>.part<pid>" beside the target,
 * which is then renamed over it. On failure the function fills error with a message naming the
 * path and returns false, removing the temporary file where one was written.
 */
#include "OutputFile.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zpf {

bool WriteOutputFile(const std::string& path, const vz::Bytes& bytes, bool executable,
                     std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    fs::path target(path);
    fs::path temp = target;
    // The process id keeps two runs writing the same target from sharing a temporary file.
    temp += ".part" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            // The temporary file is ours; the person asked for `path`.
            fs::path folder = target.parent_path();
            if (!folder.empty() && !fs::is_directory(folder, ec))
                error = "cannot write " + path + ": no folder " + folder.string();
            else
                error = "cannot write " + path;
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        // Closing first flushes the buffer, so late write errors are caught here too.
        if (!out) {
            fs::remove(temp, ec);
            error = "cannot write " + path;
            return false;
        }
    }
    if (executable) {
        fs::permissions(temp,
                        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, ec);
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace zpf
