#pragma once
// The character's side of its HTTP client: the proxy the scripts chose, the
// client's hooks joined to the script runner, and a transport for a desktop
// without network access.
#include <memory>
#include <string>

#include "script/HttpClient.h"

namespace vz {

class TZPF;
class ScriptRunner;
struct SystemState;

// The proxy from the variables named "Proxy" and "Proxy_Port" (found by name
// ignoring case, the last match winning, so the system variables answer).
// Empty texts when there are no such variables.
HttpProxy ScriptProxy(TZPF& package);

// HttpGet through the character's client with the scripts' proxy.
HttpGetResult CharacterHttpGet(HttpClient& client, TZPF& package, const std::string& address,
                               const HttpScripts& scripts, std::string& buffer);

// Progress scripts run as events of their own with the current sender, so an
// error in one of them cannot unwind through the transport; the failure
// script runs inside the asking action.
// The error code of a failed transfer becomes LAST_ERROR of state; the
// desktop's proxy of state and its no_proxy hosts go to the client.
void ConnectHttpClient(HttpClient& client, ScriptRunner& runner, SystemState& state);

// Answers every request with a transport failure: for a desktop that gives
// the player no network.
std::unique_ptr<IHttpTransport> MakeNoNetworkTransport();

}  // namespace vz
