#include "app/PackageWatcher.h"

#include <sys/stat.h>

namespace vz {

FileStamp StampOf(const std::string& path) {
    // The file's number tells a replacement apart even when size and time
    // match (time stamps are coarse; a quick rebuild may keep both).
    struct stat st {};
    FileStamp stamp;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
    stamp.exists = true;
    stamp.size = uint64_t(st.st_size);
    stamp.modified = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.file = uint64_t(st.st_ino);
    stamp.device = uint64_t(st.st_dev);
    return stamp;
}

PackageWatcher::PackageWatcher(const Platform& platform, std::string path,
                               std::function<void()> reload, std::function<bool()> busy)
    : clock_(*platform.clock),
      path_(std::move(path)),
      reload_(std::move(reload)),
      busy_(std::move(busy)),
      loaded_(StampOf(path_)),
      seen_(loaded_),
      seenSince_(clock_.NowMs()) {
    timer_ = platform.timers->CreateRepeatingTimer();
    timer_->SetOnTimer([this] { Poll(); });
    timer_->SetInterval(kWatchPollMs);
    timer_->SetEnabled(true);
}

PackageWatcher::~PackageWatcher() {
    timer_->SetEnabled(false);
}

void PackageWatcher::Poll() {
    int64_t now = clock_.NowMs();
    FileStamp stamp = StampOf(path_);
    if (stamp != seen_) {
        seen_ = stamp;
        seenSince_ = now;
        return;
    }
    // Gone (between a build's removal and its rename) or as last tried.
    if (!stamp.exists || stamp == loaded_) return;
    if (now - seenSince_ < kWatchSettleMs) return;
    if (busy_ && busy_()) return;
    loaded_ = stamp;
    reload_();
}

}  // namespace vz
