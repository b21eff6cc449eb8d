#pragma once
// Messages between copies of the player on the simulated desktop. Copies
// (each with its own SimPlatform) meet on one SimInstanceHub; a test may also
// register listeners that stand for other copies. Posts are delivered through
// the receiver's event loop, after the posting event, and traced as
// post {title, code, param, delivered}.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/Instances.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimScheduler;
class SimInstanceChannel;

class SimInstanceHub {
public:
    // A stand-in copy answering to title: receive gets every message posted to it.
    void AddPeer(const std::string& title, std::function<void(int32_t, int32_t)> receive);
    void RemovePeer(const std::string& title);

private:
    friend class SimInstanceChannel;
    struct Listener {
        SimInstanceChannel* channel = nullptr;
        std::function<void(int32_t, int32_t)> peer;
    };
    std::multimap<std::string, Listener> listeners_;
};

class SimInstanceChannel : public IInstanceChannel {
public:
    SimInstanceChannel(SimInstanceHub& hub, SimScheduler& loop) : hub_(&hub), loop_(loop) {}
    ~SimInstanceChannel() override;
    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    void UseHub(SimInstanceHub& hub);

    void Listen(const std::string& title) override;
    void SetHandler(std::function<void(int32_t, int32_t)> handler) override {
        handler_ = std::move(handler);
    }
    bool Exists(const std::string& title) override;
    bool Post(const std::string& title, int32_t code, int32_t param) override;

private:
    void Unlisten();
    void Deliver(int32_t code, int32_t param);

    SimInstanceHub* hub_;
    SimScheduler& loop_;
    TraceWriter* trace_ = nullptr;
    std::function<void(int32_t, int32_t)> handler_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool listening_ = false;
};

}  // namespace vz::sim
