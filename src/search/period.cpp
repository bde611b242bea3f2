/*
 * Turns a FILETIME instant into half-open calendar ranges of the local time zone. The instant is
 * broken into a local std::tm, one field is shifted (days, months or years), and the shifted date
 * goes back through mktime to the FILETIME of its local midnight. LocalMidnight and PeriodRange
 * both end in Midnight, so ranges and expected values come from one conversion.
 */
#include "search/period.h"

#include <ctime>

namespace Corvan::Search {
namespace {

constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;
constexpr uint64_t kTicksPerSecond = 10000000ull;

std::tm LocalTime(uint64_t fileTime) {
  // Integer division drops sub-second ticks; only whole seconds reach localtime.
  std::time_t t = std::time_t((fileTime - kUnixEpochFileTime) / kTicksPerSecond);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

// Local midnight of the day `tm` names, after `mktime` has normalised overflowing
// days and months.
uint64_t Midnight(std::tm tm) {
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // -1 lets mktime decide whether daylight saving applies on that date, so midnight stays right on
  // either side of a change.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // A date mktime cannot represent (it returns -1), or any earlier time, becomes 0.
  return t < 0 ? 0 : uint64_t(t) * kTicksPerSecond + kUnixEpochFileTime;
}

}  // namespace

uint64_t LocalMidnight(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  return Midnight(tm);
}

TimeRange PeriodRange(Period period, uint64_t nowFileTime) {
  std::tm now = LocalTime(nowFileTime);
  auto firstOfMonth = [&](int monthDelta) {
    std::tm t = now;
    t.tm_mon += monthDelta;
    t.tm_mday = 1;
    return Midnight(t);
  };
  auto firstOfYear = [&](int yearDelta) {
    std::tm t = now;
    t.tm_year += yearDelta;
    t.tm_mon = 0;
    t.tm_mday = 1;
    return Midnight(t);
  };
  auto shifted = [&](int days) {
    std::tm t = now;
    t.tm_mday += days;
    return Midnight(t);
  };
  switch (period) {
    case Period::AnyTime: return {};
    case Period::Today: return {shifted(0), shifted(1)};
    case Period::ThisWeek: {
      // Days back to Monday, as tm_wday counts from Sunday = 0: Sunday gives (0 + 6) % 7 = 6,
      // Monday gives 0, so the week is [Monday, next Monday).
      int back = (now.tm_wday + 6) % 7;
      return {shifted(-back), shifted(7 - back)};
    }
    case Period::ThisMonth: return {firstOfMonth(0), firstOfMonth(1)};
    case Period::LastMonth: return {firstOfMonth(-1), firstOfMonth(0)};
    case Period::ThisYear: return {firstOfYear(0), firstOfYear(1)};
    case Period::LastYear: return {firstOfYear(-1), firstOfYear(0)};
  }
  return {};
}

}  // namespace Corvan::Search
