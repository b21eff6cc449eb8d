#pragma once
// Messages between running copies of the player. A copy answers to its
// application title; peers find it by that title and post it small control
// messages (InstanceMessage).
#include <cstdint>
#include <functional>
#include <string>

namespace vz {

// Control messages between copies, with what their parameter carries.
enum InstanceMessage : int32_t {
    kMsgRunScript = 128,      // the script's position in the package
    kMsgPlayAnimation = 129,  // the animation's position in the package
    kMsgClose = 130,          // 130
    // A second start of the same character: show the running one (also
    // after Hide) and bring it to the front; the parameter is unused.
    kMsgShow = 131,
};

class IInstanceChannel {
public:
    virtual ~IInstanceChannel() = default;
    // This copy answers to title from now on (a later call renames it).
    virtual void Listen(const std::string& title) = 0;
    // Called on the GUI thread for every message posted to this copy.
    virtual void SetHandler(std::function<void(int32_t code, int32_t param)> handler) = 0;
    virtual bool Exists(const std::string& title) = 0;
    // Posts without waiting; false when no copy answers to title.
    virtual bool Post(const std::string& title, int32_t code, int32_t param) = 0;
};

}  // namespace vz
