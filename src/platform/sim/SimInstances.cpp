#include "platform/sim/SimInstances.h"

#include "platform/sim/SimScheduler.h"

namespace vz::sim {

void SimInstanceHub::AddPeer(const std::string& title,
                             std::function<void(int32_t, int32_t)> receive) {
    listeners_.emplace(title, Listener{nullptr, std::move(receive)});
}

void SimInstanceHub::RemovePeer(const std::string& title) {
    for (auto it = listeners_.lower_bound(title); it != listeners_.end() && it->first == title;)
        it = it->second.channel ? std::next(it) : listeners_.erase(it);
}

SimInstanceChannel::~SimInstanceChannel() {
    *alive_ = false;
    Unlisten();
}

void SimInstanceChannel::Unlisten() {
    if (!listening_) return;
    for (auto it = hub_->listeners_.begin(); it != hub_->listeners_.end();)
        it = it->second.channel == this ? hub_->listeners_.erase(it) : std::next(it);
    listening_ = false;
}

void SimInstanceChannel::UseHub(SimInstanceHub& hub) {
    std::string title;
    for (const auto& [t, l] : hub_->listeners_)
        if (l.channel == this) title = t;
    bool was = listening_;
    Unlisten();
    hub_ = &hub;
    if (was) Listen(title);
}

void SimInstanceChannel::Listen(const std::string& title) {
    Unlisten();
    hub_->listeners_.emplace(title, SimInstanceHub::Listener{this, nullptr});
    listening_ = true;
}

bool SimInstanceChannel::Exists(const std::string& title) {
    return hub_->listeners_.count(title) > 0;
}

void SimInstanceChannel::Deliver(int32_t code, int32_t param) {
    auto alive = alive_;
    loop_.Post([this, alive, code, param] {
        if (*alive && handler_) handler_(code, param);
    });
}

bool SimInstanceChannel::Post(const std::string& title, int32_t code, int32_t param) {
    // Like finding a window by its title: the first copy that answers gets it.
    auto it = hub_->listeners_.find(title);
    bool found = it != hub_->listeners_.end();
    if (trace_)
        trace_->Emit("post",
                     {{"title", title}, {"code", code}, {"param", param}, {"delivered", found}});
    if (!found) return false;
    if (it->second.channel) {
        it->second.channel->Deliver(code, param);
    } else if (it->second.peer) {
        auto receive = it->second.peer;
        loop_.Post([receive, code, param] { receive(code, param); });
    }
    return true;
}

}  // namespace vz::sim
