#include "expr/SystemValues.h"

#include "expr/SystemState.h"

namespace vz {

namespace {

// Values the machine answers through the platform.
ZunaValue MachineValue(int32_t, const Platform*) {
    return 0;
}

}  // namespace

ZunaValue LiveSystemValue(int32_t type) {
    const TSystemState& s = SystemState();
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
            break;
    }
    if (type >= 1 && type <= kSystemTypeCount) return MachineValue(type, s.platform);
    return std::monostate{};
}

void SetApplicationMinimized(bool) {}

}  // namespace vz
