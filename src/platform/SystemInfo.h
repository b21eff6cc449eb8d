#pragma once
// Machine state the script variables read live.
#include <cstdint>
#include <string>

namespace vz {

struct ProxySetting {
    std::string host;  // empty: no proxy
    std::string port;
    // Hosts reached without the proxy, as the desktop lists them (the
    // no_proxy form: entries split by commas or spaces).
    std::string noProxy;
};

class ISystemInfo {
public:
    virtual ~ISystemInfo() = default;
    // Whether the machine reports a network connection (false when unknown).
    virtual bool InternetConnected() = 0;
    // The user's proxy at start (the real desktop reads http_proxy and
    // no_proxy).
    virtual ProxySetting Proxy() = 0;
    // Buttons physically held now (MouseButtonBit bits).
    virtual uint8_t MouseButtonsHeld() = 0;
};

}  // namespace vz
