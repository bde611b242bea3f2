/*
 * Checks PeriodRange against LocalMidnight for every calendar period from one Sunday afternoon. It
 * also checks the unbounded AnyTime range, the wrap from January to December of the year before,
 * and that a Monday starts its own week.
 */
#include "search/period.h"

#include <gtest/gtest.h>

namespace Corvan::Search {
namespace {

// One day in 100-nanosecond FILETIME ticks: 24 × 3600 × 10,000,000.
constexpr uint64_t kDay = 864000000000ull;

TEST(Period, CalendarRangesFromLocalMidnights) {
  // Sunday 2024-03-10, 15:00 local time.
  const uint64_t now = LocalMidnight(2024, 3, 10) + 15 * kDay / 24;
  struct Case {
    Period period;
    uint64_t from, to;
  } cases[] = {
      {Period::Today, LocalMidnight(2024, 3, 10), LocalMidnight(2024, 3, 11)},
      {Period::ThisWeek, LocalMidnight(2024, 3, 4), LocalMidnight(2024, 3, 11)},  // Monday to next Monday
      {Period::ThisMonth, LocalMidnight(2024, 3, 1), LocalMidnight(2024, 4, 1)},
      {Period::LastMonth, LocalMidnight(2024, 2, 1), LocalMidnight(2024, 3, 1)},
      {Period::ThisYear, LocalMidnight(2024, 1, 1), LocalMidnight(2025, 1, 1)},
      {Period::LastYear, LocalMidnight(2023, 1, 1), LocalMidnight(2024, 1, 1)},
  };
  // The case's period is streamed on failure so a failing row can be told apart.
  for (const auto& c : cases) {
    TimeRange r = PeriodRange(c.period, now);
    EXPECT_EQ(r.from, c.from) << int(c.period);
    EXPECT_EQ(r.to, c.to) << int(c.period);
  }
  // AnyTime keeps TimeRange's defaults, from 0 to the largest value.
  TimeRange any = PeriodRange(Period::AnyTime, now);
  EXPECT_EQ(any.from, 0u);
  EXPECT_EQ(any.to, ~uint64_t(0));
  // January: last month is December of the year before.
  TimeRange december = PeriodRange(Period::LastMonth, LocalMidnight(2024, 1, 15));
  EXPECT_EQ(december.from, LocalMidnight(2023, 12, 1));
  // A Monday's week starts that day.
  EXPECT_EQ(PeriodRange(Period::ThisWeek, LocalMidnight(2024, 3, 11) + 1).from, LocalMidnight(2024, 3, 11));
}

}  // namespace
}  // namespace Corvan::Search
