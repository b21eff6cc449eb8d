#pragma once
// Time as the player sees it: a monotonic millisecond clock for intervals and
// the local calendar time for scripts.
#include <cstdint>

namespace vz {

struct LocalDateTime {
    int32_t year = 2000;
    int32_t month = 1;  // 1..12
    int32_t day = 1;    // 1..31
    int32_t hour = 0;   // 0..23
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
    int32_t dayOfWeek = 7;  // 1 = Sunday .. 7 = Saturday
};

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual int64_t NowMs() = 0;
    virtual LocalDateTime LocalNow() = 0;
};

// Day of the week (1 = Sunday .. 7 = Saturday) of a Gregorian date.
int32_t DayOfWeek(int32_t year, int32_t month, int32_t day);

}  // namespace vz
