// What reaches the character window from outside: mouse, keys, application
// state changes, activation and closing.
#include "data/TextRules.h"
#include "display/CharacterStage.h"
#include "expr/SystemState.h"

namespace vz {

namespace {

constexpr uint8_t kLeftButtonBit = 1;
constexpr uint8_t kRightButtonBit = 2;
// Package option: the character has no taskbar button.
constexpr size_t kOptionNoTaskbarButton = 4;
// Titles that mark a character made to stay off the taskbar.
constexpr const char* kHiddenTitlePrefix = "KESH_ZEZED";

}  // namespace

void CharacterStage::OnMousePress(const MouseEvent& e) {
    // Each handler runs its body as a host event, so a failing script ends only that event.
    host_.RunEvent([&] {
        if (e.button == MouseButton::Left) {
            host_.RaiseSlot(Slot::LeftButtonDown);
            // The press point within the window, which keeps the same spot under the pointer while
            // dragging: a grab at (10, 20) with the pointer at (300, 400) puts the window at (290,
            // 380).
            grabX_ = uint16_t(e.local.x);
            grabY_ = uint16_t(e.local.y);
            state_.MouseButtons |= kLeftButtonBit;
            host_.RaiseTrigger(Trigger::LeftButtonDown);
        } else if (e.button == MouseButton::Right) {
            state_.MouseButtons |= kRightButtonBit;
            host_.ShowPopupMenu(e.screen);
        }
    });
}

void CharacterStage::OnMouseMove(const MouseEvent& e) {
    host_.RunEvent([&] {
        bool left = (e.held & kLeftHeld) != 0;
        // Dragging after a double click is blocked until the next release clears
        // afterDoubleClick_.
        if (left && dragAllowed_ && !afterDoubleClick_) {
            // DragStart is raised only on the first move of a drag, because dragging_ is set after
            // it.
            if (!dragging_) host_.RaiseSlot(Slot::DragStart);
            MoveTo(e.screen.x - grabX_, e.screen.y - grabY_);
            dragging_ = true;
        }
        // The bits are rebuilt from the held buttons on every move, so a release seen nowhere else
        // is still corrected.
        state_.MouseButtons =
            uint8_t((left ? kLeftButtonBit : 0) | ((e.held & kRightHeld) ? kRightButtonBit : 0));
        state_.MouseX = e.screen.x;
        state_.MouseY = e.screen.y;
    });
}

void CharacterStage::OnMouseRelease(const MouseEvent& e) {
    host_.RunEvent([&] {
        if (e.button == MouseButton::Left) state_.MouseButtons &= uint8_t(~kLeftButtonBit);
        if (e.button == MouseButton::Right) state_.MouseButtons &= uint8_t(~kRightButtonBit);
        if (dragging_) {
            dragging_ = false;
            host_.RaiseSlot(Slot::DragEnd);
        }
        dragging_ = false;
        // Every release ends both the drag and the double-click block, so the next press can drag
        // again.
        afterDoubleClick_ = false;
    });
}

void CharacterStage::OnDoubleClick(const MouseEvent&) {
    host_.RunEvent([&] {
        host_.RaiseSlot(Slot::DoubleClick);
        afterDoubleClick_ = true;
    });
}

void CharacterStage::OnKeyDown(int32_t virtualKey) {
    host_.RunEvent([&] {
        // A saver's keys only end it; they are never the scripts' keys.
        if (saverWatch_) {
            host_.CloseWindow();
            return;
        }
        state_.LastKey = virtualKey;
        host_.RaiseTrigger(Trigger::KeyDown);
    });
}

void CharacterStage::OnKeyUp(int32_t) {
    // -1 stands for no key held; it is set directly, outside RunEvent.
    state_.LastKey = -1;
}

void CharacterStage::WatchInputAsSaver() {
    saverWatch_ = true;
    saverCursor_ = platform_.desktop->CursorPos();
    // Watches input to the whole program, not just this window, and any input closes the
    // character.
    platform_.application->SetInputWatch([this](AppInput) {
        host_.RunEvent([this] { host_.CloseWindow(); });
        return true;
    });
}

void CharacterStage::OnApplicationState(bool minimized) {
    host_.RunEvent([&] {
        state_.Minimized = minimized ? 1 : 0;
        host_.RaiseTrigger(minimized ? Trigger::Minimized : Trigger::Restored);
    });
}

void CharacterStage::OnActivate() {
    // The taskbar button is dropped when the package option is set or the upper-cased title starts
    // with the prefix; rfind from position 0 tests only the start.
    if (package_.Option(kOptionNoTaskbarButton) ||
        UpperText(package_.Title).rfind(kHiddenTitlePrefix, 0) == 0)
        window_->SetTaskbarButton(false);
}

void CharacterStage::OnCloseRequest() {
    host_.RunEvent([&] { host_.CloseWindow(); });
}

}  // namespace vz
