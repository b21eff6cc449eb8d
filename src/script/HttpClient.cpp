/*
 * Builds and runs the client's GET. The request carries fixed headers and the chosen proxy, and
 * the proxy is dropped when it equals the desktop's and the address's host is on its no_proxy
 * list. BypassesProxy reduces the address to a lower-case host and port and tests each comma-,
 * space- or tab-separated entry with EntryNames. HttpGet stores the script ids, marks the client
 * busy around the transport call, and sends transport errors, error statuses and empty answers to
 * Fail, which runs the failure and error-code hooks.
 */
#include "script/HttpClient.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vz {

namespace {

constexpr int kIpv4Bits = 32;

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A host name without the dot that may close it ("example.org.").
std::string WithoutClosingDot(std::string host) {
    if (!host.empty() && host.back() == '.') host.pop_back();
    return host;
}

std::optional<uint32_t> ParseIpv4(const std::string& s) {
    uint32_t value = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        size_t start = i;
        uint32_t part = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 3)
            part = part * 10 + uint32_t(s[i++] - '0');
        if (i == start || part > 255) return std::nullopt;
        value = value << 8 | part;
        ++parts;
        if (parts < 4) {
            if (i >= s.size() || s[i] != '.') return std::nullopt;
            ++i;
        }
    }
    if (i != s.size()) return std::nullopt;
    return value;
}

struct HostPort {
    std::string host;  // lower case, IPv6 addresses in brackets
    std::string port;  // empty when none is given
};

// "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address (more than
// one colon) has no port.
HostPort SplitHostPort(const std::string& s) {
    HostPort out;
    if (!s.empty() && s[0] == '[') {
        size_t close = s.find(']');
        // An unclosed bracket keeps the whole text as the host, with no port.
        if (close == std::string::npos) return {Lower(s), ""};
        out.host = Lower(s.substr(0, close + 1));
        // Text after "]" that does not start with ":" is dropped.
        if (close + 1 < s.size() && s[close + 1] == ':') out.port = s.substr(close + 2);
        return out;
    }
    size_t colon = s.find(':');
    // Only a single colon splits off a port; "::1" gets brackets and no port, so it compares equal
    // to "[::1]".
    if (colon != std::string::npos && s.find(':', colon + 1) == std::string::npos) {
        out.host = Lower(s.substr(0, colon));
        out.port = s.substr(colon + 1);
    } else if (colon != std::string::npos) {
        out.host = "[" + Lower(s) + "]";
    } else {
        out.host = Lower(s);
    }
    return out;
}

// The host and port an address names; the port is the scheme's own when the
// address gives none.
HostPort AddressHost(const std::string& address) {
    std::string rest = address;
    std::string scheme;
    if (size_t at = rest.find("://"); at != std::string::npos) {
        scheme = Lower(rest.substr(0, at));
        rest = rest.substr(at + 3);
    }
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    HostPort out = SplitHostPort(rest);
    out.host = WithoutClosingDot(out.host);
    if (out.port.empty()) out.port = scheme == "https" ? "443" : "80";
    return out;
}

bool EntryNames(std::string entry, const HostPort& target) {
    if (entry == "*") return true;
    while (!entry.empty() && entry[0] == '.') entry.erase(entry.begin());
    if (size_t slash = entry.find('/'); slash != std::string::npos) {
        std::optional<uint32_t> network = ParseIpv4(entry.substr(0, slash));
        std::optional<uint32_t> host = ParseIpv4(target.host);
        const std::string bitsText = entry.substr(slash + 1);
        // The network form applies only when both the entry and the target are IPv4 and BITS is
        // one or two digits.
        if (!network || !host || bitsText.empty() || bitsText.size() > 2) return false;
        for (char c : bitsText)
            if (c < '0' || c > '9') return false;
        const int bits = std::stoi(bitsText);
        if (bits > kIpv4Bits) return false;
        const uint32_t mask = bits == 0 ? 0 : ~uint32_t(0) << (kIpv4Bits - bits);
        return (*network & mask) == (*host & mask);
    }
    HostPort named = SplitHostPort(entry);
    named.host = WithoutClosingDot(named.host);
    if (named.host.empty()) return false;
    // The target's port is always filled in by AddressHost, so an entry port compares against the
    // scheme default too.
    if (!named.port.empty() && named.port != target.port) return false;
    if (named.host == target.host) return true;
    // Addresses name only themselves; names also name the hosts below them.
    const bool address = named.host[0] == '[' || ParseIpv4(named.host).has_value();
    if (address || target.host.size() <= named.host.size()) return false;
    return target.host.compare(target.host.size() - named.host.size(), std::string::npos,
                               named.host) == 0 &&
           target.host[target.host.size() - named.host.size() - 1] == '.';
}

}  // namespace

bool BypassesProxy(const std::string& address, const std::string& noProxy) {
    const HostPort target = AddressHost(address);
    if (target.host.empty()) return false;
    size_t i = 0;
    while (i < noProxy.size()) {
        size_t end = noProxy.find_first_of(", \t", i);
        if (end == std::string::npos) end = noProxy.size();
        // Empty pieces from doubled separators are skipped; the index steps past each separator.
        if (end > i && EntryNames(noProxy.substr(i, end - i), target)) return true;
        i = end + 1;
    }
    return false;
}

HttpRequest HttpClient::MakeRequest(const std::string& address, const HttpProxy& proxy) {
    HttpRequest request;
    request.url = address;
    request.version = "1.0";
    request.headers = {{"Accept", kHttpAccept}, {"User-Agent", kHttpUserAgent}};
    request.proxyHost = proxy.host;
    // A port given without a host is dropped.
    request.proxyPort = proxy.host.empty() ? std::string() : proxy.port;
    return request;
}

HttpGetResult HttpClient::Fail(int32_t failureScript, int32_t status, int32_t code,
                               std::string reason) {
    // Both hooks are optional and run before the result is returned.
    if (OnFailure) OnFailure(failureScript);
    if (OnLastError) OnLastError(code);
    return {status, std::move(reason)};
}

HttpGetResult HttpClient::HttpGet(const std::string& address, const HttpProxy& proxy,
                                  const HttpScripts& scripts, std::string& buffer) {
    return HttpGet(address, proxy, scripts,
                   [&buffer](const std::string& chunk) { buffer += chunk; });
}

HttpGetResult HttpClient::HttpGet(const std::string& address, const HttpProxy& proxy,
                                  const HttpScripts& scripts, const BodySink& sink) {
    // A GET refused as busy keeps the running transfer's progress scripts:
    // taking the new ids would run the wrong scripts for its later chunks.
    if (busy_) return Fail(scripts.failure, kHttpBusy, kHttpBusy, "HTTP component is busy");
    scripts_ = scripts;

    HttpProgress progress;
    // The hooks read the stored ids, as a later GET's ids replace them.
    progress.onBegin = [this] {
        if (OnBegin) OnBegin(scripts_.begin);
    };
    progress.onData = [this, &sink](const std::string& chunk) {
        sink(chunk);
        if (OnData) OnData(scripts_.data, chunk);
    };
    progress.onEnd = [this] {
        if (OnEnd) OnEnd(scripts_.end);
    };
    busy_ = true;
    HttpResponse response;
    try {
        // Only the desktop's own proxy is bypassed; a different proxy chosen by a script is used
        // even for listed hosts.
        const bool direct =
            !proxy.host.empty() && proxy == desktopProxy_ && BypassesProxy(address, noProxy_);
        response = transport_.Get(MakeRequest(address, direct ? HttpProxy{} : proxy), progress);
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    // status_ keeps the last positive status, error statuses included; a transfer with no answer
    // leaves it as it was.
    if (response.status > 0) status_ = response.status;

    if (!response.error.empty()) {
        // No usable answer: a failure like an error status, with the socket
        // error number in its place.
        int32_t code = response.errorCode != 0 ? response.errorCode : kNetAborted;
        return Fail(scripts.failure, code, code, response.error);
    }
    if (response.status >= kHttpFirstErrorStatus)
        return Fail(scripts.failure, response.status, response.status, response.reason);
    if (response.status <= 0) return Fail(scripts.failure, kNetAborted, kNetAborted, "no answer");
    return {0, response.reason};
}

}  // namespace vz
