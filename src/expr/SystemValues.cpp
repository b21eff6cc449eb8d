/*
 * Answers reads of system variables. Fields the state holds come straight back, machine values are
 * asked of the platform the state points at, and the active window is found by walking down the
 * desktop's window order. Each platform part (desktop, system, clock, random) may be absent, and a
 * missing part reads 0 rather than failing. StartSystemState sets the platform, so until it runs
 * the machine values read 0.
 */
#include "expr/SystemValues.h"

#include <algorithm>

#include "expr/SystemState.h"
#include "platform/Platform.h"

namespace vz {

namespace {

// Minimised windows report this left edge; they count as no window.
constexpr int32_t kMinimizedLeft = -32000;

// A negative entry never matches any id, since it is rejected before the cast.
bool IsOwnWindow(const SystemState& state, WindowId id) {
    return std::any_of(state.OwnWindows.begin(), state.OwnWindows.end(),
                       [&](int64_t own) { return own >= 0 && static_cast<WindowId>(own) == id; });
}

// kSysDayOfWeek is the only type MachineValue sends here that reaches the default branch; a null
// clock makes every clock type read 0.
ZunaValue ClockValue(int32_t type, IClock* clock) {
    if (!clock) return 0;
    LocalDateTime now = clock->LocalNow();
    switch (type) {
        case kSysHour:
            return now.hour;
        case kSysMinute:
            return now.minute;
        case kSysSecond:
            return now.second;
        case kSysDay:
            return now.day;
        case kSysMonth:
            return now.month;
        case kSysYear:
            return now.year;
        default:
            return now.dayOfWeek;
    }
}

// A null desktop reads 0; the default branch, kSysActiveWindowId, narrows the window id to 32
// bits.
ZunaValue ActiveWindowValue(int32_t type, const SystemState& state, IDesktop* desktop) {
    if (!desktop) return 0;
    ActiveWindow active = FindActiveWindow(state, *desktop);
    switch (type) {
        case kSysActiveTop:
            return active.rect.top;
        case kSysActiveLeft:
            return active.rect.left;
        case kSysActiveBottom:
            return active.rect.bottom;
        case kSysActiveRight:
            return active.rect.right;
        default:
            return static_cast<int32_t>(active.id);
    }
}

ZunaValue MachineValue(int32_t type, const SystemState& state) {
    // The range check comes before the platform check, so an unknown type reads empty even with no
    // platform, while a known type with no platform reads 0.
    if (type < 1 || type > kSystemTypeCount) return std::monostate{};
    const Platform* p = state.platform;
    if (!p) return 0;
    switch (type) {
        case kSysScreenWidth:
            return p->desktop ? p->desktop->Screen().Width() : 0;
        case kSysScreenHeight:
            return p->desktop ? p->desktop->Screen().Height() : 0;
        case kSysConnected:
            return p->system && p->system->InternetConnected() ? 1 : 0;
        case kSysHour:
        case kSysMinute:
        case kSysSecond:
        case kSysDay:
        case kSysMonth:
        case kSysYear:
        case kSysDayOfWeek:
            return ClockValue(type, p->clock);
        case kSysRandom:
            return p->random ? p->random->Below(65535) : 0;
        case kSysTaskbarTop:
            return p->desktop ? p->desktop->WorkArea().bottom : 0;
        case kSysScreenMouseX:
            return p->desktop ? p->desktop->CursorPos().x : 0;
        case kSysScreenMouseY:
            return p->desktop ? p->desktop->CursorPos().y : 0;
        case kSysActiveTop:
        case kSysActiveLeft:
        case kSysActiveBottom:
        case kSysActiveRight:
        case kSysActiveWindowId:
            return ActiveWindowValue(type, state, p->desktop);
        default:
            return std::monostate{};
    }
}

}  // namespace

ActiveWindow FindActiveWindow(const SystemState& state, IDesktop& desktop) {
    WindowId id = desktop.Foreground();
    // Step down past the player's own windows to the next visible one; a
    // walk longer than the window list means the order loops, so it stops.
    size_t steps = 0;
    // The limit is fixed once, at the window count plus one (5 windows give 6). Both loops count
    // against it, so the walk stops even when the own-window check keeps sending it round; with a
    // foreground that is not ours, the limit is 0 and no step is taken.
    size_t limit = id != 0 && IsOwnWindow(state, id) ? desktop.Windows().size() + 1 : 0;
    while (id != 0 && IsOwnWindow(state, id)) {
        id = desktop.Below(id);
        while (id != 0) {
            // An empty ActiveWindow has id 0 and an all-zero rect, the same as no active window.
            if (++steps > limit) return {};
            auto below = desktop.Window(id);
            // Only visibility ends the inner walk; if that visible window is also one of ours, the
            // outer loop steps past it too.
            if (below && below->visible) break;
            id = desktop.Below(id);
        }
    }
    ActiveWindow none;
    if (id == 0) return none;
    auto window = desktop.Window(id);
    // A left edge of -32000 counts as minimised even when the window's flag is clear.
    if (!window || window->minimized || window->rect.left == kMinimizedLeft) return none;
    ActiveWindow active{id, window->rect};
    // For example, with a work area ending at y 1040 on a 1080-high screen, the result spans top
    // 1040 to bottom 1080 at the work area's left and right.
    if (active.rect.top <= 0) {
        // A maximised window: the strip below the work area instead.
        Rect work = desktop.WorkArea();
        active.rect = {work.left, work.bottom, work.right, desktop.Screen().Height()};
    }
    return active;
}

// The state's own fields answer directly; every other type, known or not, goes to MachineValue,
// which separates machine values from unknown types.
ZunaValue LiveSystemValue(const SystemState& s, int32_t type) {
    switch (type) {
        case kSysProxy:
            return s.ProxyHost;
        case kSysProxyPort:
            return s.ProxyPort;
        case kSysTimer:
            return s.TimerCounter;
        case kSysLeft:
            return s.CharacterLeft;
        case kSysTop:
            return s.CharacterTop;
        case kSysWidth:
            return s.CharacterWidth;
        case kSysHeight:
            return s.CharacterHeight;
        case kSysLastKey:
            return s.LastKey;
        case kSysMouseX:
            return s.MouseX;
        case kSysMouseY:
            return s.MouseY;
        case kSysMouseButton:
            return int32_t(s.MouseButtons);
        case kSysAnimationName:
            return s.AnimationName;
        case kSysAnimationIndex:
            return s.AnimationIndex;
        case kSysWindowState:
            return int32_t(s.Minimized);
        case kSysFrameIndex:
            return s.FrameIndex;
        case kSysDrawCount:
            return s.DrawCount;
        case kSysLastError:
            return s.LastError;
        default:
            return MachineValue(type, s);
    }
}

// Only the application is acted on; the state's Minimized field is left as it is, so AssignSystem
// sets it before calling here.
void SetApplicationMinimized(const SystemState& state, bool minimized) {
    const Platform* p = state.platform;
    if (!p || !p->application) return;
    if (minimized)
        p->application->Minimize();
    else
        p->application->Restore();
}

// Host and port are cut to 255 bytes each, and DesktopProxy keeps the cut copies, so it equals the
// script-visible values until a script changes them. With no system part, the proxy fields keep
// what they held.
void StartSystemState(SystemState& state, const Platform& platform) {
    state.platform = &platform;
    if (platform.system) {
        ProxySetting proxy = platform.system->Proxy();
        state.ProxyHost = proxy.host.substr(0, 255);
        state.ProxyPort = proxy.port.substr(0, 255);
        state.DesktopProxy = ProxySetting{state.ProxyHost, state.ProxyPort, proxy.noProxy};
    }
}

}  // namespace vz
