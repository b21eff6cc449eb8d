/*
 * Joins the character's HTTP client to the scripts: ScriptProxy reads the proxy from package
 * variables on every call, so CharacterHttpGet picks up changed variables at the next request.
 * ConnectHttpClient routes the client's begin, data and end hooks to progress scripts run as
 * separate events, the failure hook to a direct script call, error codes to state's LastError, and
 * passes state's desktop proxy. NoNetwork fails every request without contacting anything.
 */
#include "script/CharacterHttp.h"

#include "expr/SystemState.h"
#include "package/uZPF.h"
#include "script/ScriptRunner.h"

namespace vz {

namespace {

constexpr const char* kProxyHostVariable = "Proxy";
constexpr const char* kProxyPortVariable = "Proxy_Port";

class NoNetwork : public IHttpTransport {
public:
    // Fails with kNetAborted and a message; the request and progress are ignored.
    HttpResponse Get(const HttpRequest&, const HttpProgress&) override {
        HttpResponse r;
        r.error = "no network on this desktop";
        r.errorCode = kNetAborted;
        return r;
    }
};

// Runs a progress script as an event of its own with the current sender.
void RunProgress(ScriptRunner& runner, int32_t scriptId) {
    // A negative id means the transfer has no such script.
    if (scriptId < 0) return;
    // The sender is taken before RunEvent, so the event fires with the sender current when the
    // progress came.
    ScriptSender sender = runner.Sender();
    runner.RunEvent([&] { runner.FireScript(scriptId, sender, "", ""); });
}

}  // namespace

HttpProxy ScriptProxy(TZPF& package) {
    HttpProxy proxy;
    if (TZunaVariable* host = package.VariableByName(kProxyHostVariable))
        proxy.host = host->AsText();
    if (TZunaVariable* port = package.VariableByName(kProxyPortVariable))
        proxy.port = port->AsText();
    return proxy;
}

HttpGetResult CharacterHttpGet(HttpClient& client, TZPF& package, const std::string& address,
                               const HttpScripts& scripts, std::string& buffer) {
    return client.HttpGet(address, ScriptProxy(package), scripts, buffer);
}

void ConnectHttpClient(HttpClient& client, ScriptRunner& runner, SystemState& state) {
    client.OnBegin = [&runner](int32_t id) { RunProgress(runner, id); };
    client.OnData = [&runner](int32_t id, const std::string&) { RunProgress(runner, id); };
    client.OnEnd = [&runner](int32_t id) { RunProgress(runner, id); };
    client.OnFailure = [&runner](int32_t id) {
        // Fired directly rather than through RunEvent, so it runs within the action that asked.
        ScriptSender current = runner.Sender();
        runner.FireScript(id, current, "", "");
    };
    client.OnLastError = [&state](int32_t code) { state.LastError = code; };
    client.SetDesktopProxy({state.DesktopProxy.host, state.DesktopProxy.port},
                           state.DesktopProxy.noProxy);
}

std::unique_ptr<IHttpTransport> MakeNoNetworkTransport() {
    return std::make_unique<NoNetwork>();
}

}  // namespace vz
