/*
 * Installs one process-wide native event filter that sees each raw xcb event before the toolkit
 * dispatches it. The filter sorts core and XInput 2 key presses, pointer motion and middle-button
 * presses into RawInput values and hands them to the current callback. WatchRawInput creates the
 * filter on its first call that has a callback, and asks the display for the XInput opcode at that
 * point. Later calls only swap the callback. The filter is never removed, so a null callback just
 * makes it return early.
 */
#include "platform/qt/QtRawInput.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <cstring>
#include <optional>

#include "platform/qt/QtX11.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace vz::qt {

namespace {

// XInput 2 event types (XI2.h), and where a button event holds its button.
constexpr uint16_t kXiKeyPress = 2;
constexpr uint16_t kXiButtonPress = 4;
constexpr uint16_t kXiMotion = 6;
constexpr size_t kXiDetailOffset = 16;
constexpr uint32_t kMiddleButton = 2;

class RawInputFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (!seen || type != "xcb_generic_event_t") return false;
        if (std::optional<RawInput> input = Classify(static_cast<xcb_generic_event_t*>(message))) {
            // The copy keeps the callable alive even if the call replaces or clears seen.
            auto call = seen;  // the watcher may stop watching
            call(*input);
        }
        return false;  // the toolkit goes on with the event
    }

    std::function<void(RawInput)> seen;
    int xiOpcode = -1;

private:
    std::optional<RawInput> Classify(const xcb_generic_event_t* event) const {
        // The high bit of response_type marks an event sent by another client; masking it off
        // classifies such events like real ones.
        switch (event->response_type & 0x7F) {
            case XCB_KEY_PRESS: return RawInput::Key;
            case XCB_MOTION_NOTIFY: return RawInput::PointerMove;
            case XCB_BUTTON_PRESS:
                if (reinterpret_cast<const xcb_button_press_event_t*>(event)->detail == kMiddleButton)
                    return RawInput::MiddleButton;
                return std::nullopt;
            case XCB_GE_GENERIC: {
                const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
                // XInput 2 events arrive as XCB_GE_GENERIC. Only those whose extension byte equals
                // the queried opcode are read; while xiOpcode is -1, none are.
                if (xiOpcode < 0 || generic->extension != xiOpcode) return std::nullopt;
                switch (generic->event_type) {
                    case kXiKeyPress: return RawInput::Key;
                    case kXiMotion: return RawInput::PointerMove;
                    case kXiButtonPress: {
                        uint32_t button = 0;
                        // memcpy reads the 32-bit detail without assuming the buffer is aligned
                        // for it.
                        std::memcpy(&button, reinterpret_cast<const char*>(event) + kXiDetailOffset,
                                    sizeof button);
                        if (button == kMiddleButton) return RawInput::MiddleButton;
                        return std::nullopt;
                    }
                    default: return std::nullopt;
                }
            }
            default: return std::nullopt;
        }
    }
};

}  // namespace

void WatchRawInput(std::function<void(RawInput)> seen) {
    static RawInputFilter* filter = nullptr;
    if (!filter) {
        // A null callback, or no application yet, creates nothing; a later call that has a
        // callback still can.
        if (!seen || !QCoreApplication::instance()) return;
        filter = new RawInputFilter;  // lives as long as the application
        if (auto* d = static_cast<Display*>(x11::DisplayHandle())) {
            int opcode = 0, firstEvent = 0, firstError = 0;
            // If the server lacks XInput, xiOpcode stays -1 and only core events are classified.
            if (XQueryExtension(d, "XInputExtension", &opcode, &firstEvent, &firstError))
                filter->xiOpcode = opcode;
        }
        QCoreApplication::instance()->installNativeEventFilter(filter);
    }
    filter->seen = std::move(seen);
}

}  // namespace vz::qt
