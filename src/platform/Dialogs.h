#pragma once
// Message boxes and the About box shown to the user.
#include <functional>
#include <string>

#include "platform/Image.h"

namespace vz {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };
// The answer to "This character's script is not responding".
enum class ScriptAnswer { Stop, Wait };

// The question a script that holds the program too long brings up.
inline constexpr const char* kScriptNotResponding = "This character's script is not responding";

// The About box: the application icon, the character's title, "Created
// with" and a link naming the authoring tool, and an information text.
struct AboutBox {
    std::string title;
    Image icon;            // 32 x 32
    std::string linkText;  // shown as a link; a click calls onLink
    std::string info;
    std::function<void()> onLink;
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Shows a modal message box and returns the button the user chose.
    virtual MessageResult ShowMessage(const std::string& text, MessageKind kind = MessageKind::Information,
                                      MessageButtons buttons = MessageButtons::Ok,
                                      const std::string& caption = {}) = 0;
    // Shows the About box modally; returns when the user closed it.
    virtual void ShowAbout(const AboutBox& box) = 0;
    // Asks, modally, whether to stop a script that has held the program too
    // long (kScriptNotResponding, buttons Stop and Wait); `title` names the
    // character. Closing the box without a button answers Wait.
    virtual ScriptAnswer AskScriptNotResponding(const std::string& title) = 0;
};

}  // namespace vz
