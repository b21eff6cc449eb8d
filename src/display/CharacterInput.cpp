// What reaches the character window from outside: mouse, keys, application
// state changes, messages from companion copies, activation and closing.
#include "expr/SystemState.h"
#include "data/TextRules.h"
#include "script/uZuna.h"

namespace vz {

void TfmZuna::OnMousePress(const MouseEvent& e) {
    RunEvent([&] {
        if (e.button == MouseButton::Left) {
            RaiseSlot(3);
            GrabX = uint16_t(e.local.x);
            GrabY = uint16_t(e.local.y);
            SystemState().MouseButtons |= 1;
            RaiseTrigger(6);
        } else if (e.button == MouseButton::Right) {
            SystemState().MouseButtons |= 2;
            int32_t chosen = platform.menus->PopupMenu(Menu, e.screen);
            if (chosen != -1) MenuCommand(chosen);
        }
    });
}

void TfmZuna::OnMouseMove(const MouseEvent& e) {
    RunEvent([&] {
        bool left = (e.held & kLeftHeld) != 0;
        if (left && DragAllowed && !AfterDoubleClick) {
            if (!Dragging) RaiseSlot(12);
            MoveTo(e.screen.x - GrabX, e.screen.y - GrabY);
            Dragging = true;
        }
        TSystemState& state = SystemState();
        state.MouseButtons = uint8_t((left ? 1 : 0) | ((e.held & kRightHeld) ? 2 : 0));
        state.MouseX = e.screen.x;
        state.MouseY = e.screen.y;
    });
}

void TfmZuna::OnMouseRelease(const MouseEvent& e) {
    RunEvent([&] {
        if (e.button == MouseButton::Left) SystemState().MouseButtons &= uint8_t(~1u);
        if (e.button == MouseButton::Right) SystemState().MouseButtons &= uint8_t(~2u);
        if (Dragging) {
            Dragging = false;
            RaiseSlot(13);
        }
        Dragging = false;
        AfterDoubleClick = false;
    });
}

void TfmZuna::OnDoubleClick(const MouseEvent&) {
    RunEvent([&] {
        RaiseSlot(14);
        AfterDoubleClick = true;
    });
}

void TfmZuna::OnKeyDown(int32_t virtualKey) {
    RunEvent([&] {
        SystemState().LastKey = virtualKey;
        RaiseTrigger(5);
    });
}

void TfmZuna::OnKeyUp(int32_t) {
    SystemState().LastKey = -1;
}

void TfmZuna::OnApplicationState(bool minimized) {
    RunEvent([&] {
        SystemState().Minimized = minimized ? 1 : 0;
        RaiseTrigger(minimized ? 7 : 8);
    });
}

void TfmZuna::OnInstanceMessage(int32_t code, int32_t param) {
    RunEvent([&] {
        if (code == 128) {
            if (TZunaScript* s = Package->ScriptAt(param)) FireScript(s->Id, TSender{}, "", "");
        } else if (code == 129) {
            if (TZunaEvent* a = Package->AnimationAt(param)) PlayByName(a->Name);
        } else if (code == 130) {
            CloseWindow();
        }
    });
}

void TfmZuna::OnActivate() {
    if (Package->Option(4) || UpperText(Package->Title).rfind("KESH_ZEZED", 0) == 0)
        Window->SetTaskbarButton(false);
}

void TfmZuna::OnCloseRequest() {
    RunEvent([&] { CloseWindow(); });
}

}  // namespace vz
