#pragma once
// Message boxes shown to the user.
#include <string>

namespace vz {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Shows a modal message box and returns the button the user chose.
    virtual MessageResult ShowMessage(const std::string& text, MessageKind kind = MessageKind::Information,
                                      MessageButtons buttons = MessageButtons::Ok,
                                      const std::string& caption = {}) = 0;
};

}  // namespace vz
