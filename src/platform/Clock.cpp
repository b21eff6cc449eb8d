/*
 * Weekday arithmetic for Gregorian dates.
 */
#include "platform/Clock.h"

namespace vz {

int32_t DayOfWeek(int32_t year, int32_t month, int32_t day) {
    // Sakamoto's method: 0 = Sunday.
    static const int32_t offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 1;
    if (month < 3) year -= 1;
    int32_t w = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
    // % keeps the sign for negative years.
    if (w < 0) w += 7;
    // 2000-01-01 gives 6, returned as 7, Saturday.
    return w + 1;
}

}  // namespace vz
