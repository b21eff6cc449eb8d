#pragma once
// Watching a package file while its author rebuilds it ("vezozadore --watch
// PACKAGE"). The file is looked at on a timer, by name: its size, its
// modification time and its file number, so a build that writes a temporary
// file and renames it over the package is seen as well as one that writes in
// place. A changed file is taken only once it has stayed the same for
// kWatchSettleMs (a build still writing is left alone), and only while
// nothing of the character is on the stack (no script running, no menu or
// modal box open): the reload replaces the character. Each state of the file
// is tried once: a file that does not load is not tried again until it
// changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace vz {

// How often the file is looked at.
constexpr uint32_t kWatchPollMs = 200;
// How long a changed file must stay the same before it is loaded.
constexpr int64_t kWatchSettleMs = 400;

// What a look at the file sees.
struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    uint64_t file = 0;     // the file's number on its device
    uint64_t device = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path);

class PackageWatcher {
public:
    // reload: the file changed and settled; busy: whether a reload must wait
    // for the next look.
    PackageWatcher(const Platform& platform, std::string path, std::function<void()> reload,
                   std::function<bool()> busy);
    ~PackageWatcher();
    PackageWatcher(const PackageWatcher&) = delete;
    PackageWatcher& operator=(const PackageWatcher&) = delete;

    const std::string& Path() const { return path_; }
    // One look at the file (the timer's tick).
    void Poll();

private:
    IClock& clock_;
    std::string path_;
    std::function<void()> reload_;
    std::function<bool()> busy_;
    std::unique_ptr<IRepeatingTimer> timer_;
    FileStamp loaded_;  // the state last tried
    FileStamp seen_;    // the state seen last, and since when
    int64_t seenSince_ = 0;
};

}  // namespace vz
