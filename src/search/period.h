// The period filter of a search: calendar ranges of the local time zone, as half-open
// FILETIME ranges for SearchRequest::modifiedFrom / modifiedTo.
#pragma once

#include <cstdint>

namespace Corvan::Search {

enum class Period : uint8_t { AnyTime, Today, ThisWeek, ThisMonth, LastMonth, ThisYear, LastYear };

struct TimeRange {
  uint64_t from = 0;
  uint64_t to = ~uint64_t(0);
};

// The range of `period` around `nowFileTime`, from local midnights. Weeks start on
// Monday.
TimeRange PeriodRange(Period period, uint64_t nowFileTime);

// The FILETIME of local midnight starting the given calendar day (month 1-12).
uint64_t LocalMidnight(int year, int month, int day);

}  // namespace Corvan::Search
