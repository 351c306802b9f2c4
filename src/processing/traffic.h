#pragma once
// Traffic load of the calls in the table: carried traffic by hour of day and by day,
// the time-consistent busy hour (ITU-T E.500), the peak of simultaneous calls and the
// lines that the busy-hour traffic needs by the Erlang B formula.
//
// Each record is a completed call that occupies one line from its talk start (talk
// date dd.mm.yyyy and talk time HH:MM:SS) for its talk duration (Dur_To_Sec), as the
// half-open interval [start, start + duration). A record whose talk date, talk time
// or duration does not convert, or whose duration is negative, is left out and
// counted as such.
//
// Only the part of a call that falls on the days of the period belongs to their clock
// hours: the hourly profile, the busy hour, the peak and the lines needed count that
// part alone, so the busy hour never carries more Erlangs than the peak has calls.
// The rest is in the daily table's row outside the period.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "data/record_store.h"

// The call types of the traffic split: the four counted types by their Call_Type_Index
// (field 1 "вн", "вх", "ис", "тр", in Call_Type_Code's order), then anything else.
enum Traffic_Type : int { Tt_Internal = 0, Tt_Incoming, Tt_Outgoing, Tt_Transit, Tt_Other };
inline constexpr int Traffic_Type_Count = 5;

// The days of a period as a job walks them: from the start picker's day, one day at
// a time while the day's moment is not past the end picker (at least one day).
// Days are numbered as date-time values (days since 30.12.1899).
struct Traffic_Period {
  int64_t First_Day = 0;
  int32_t Days = 1;
};
// The most days the traffic is computed for (one row of the daily table each).
inline constexpr int32_t Traffic_Max_Days = 1'000'000;
// The period of the two pickers' values; nothing when it has more than Traffic_Max_Days days.
std::optional<Traffic_Period> Traffic_Period_Of(double period_start, double period_end);

struct Traffic_Day {
  int64_t Day = 0;          // date-time value of the day
  int64_t Calls = 0;        // calls whose talk started on this day
  double Erlang_Hours = 0;  // occupied time that falls on this day, in hours
};

// Busy-hour traffic and the lines it needs at 1 % and 5 % blocking (Erlang B).
struct Traffic_Sizing {
  double Erlangs = 0;
  int64_t Lines_1 = 0;
  int64_t Lines_5 = 0;
};

// The three busy-hour figures the lines can be sized by.
enum class Traffic_Basis : int {
  Busy_Hour,          // the busy hour averaged over every day of the period
  Working_Busy_Hour,  // the same over the working days (Monday to Friday) alone
  Daily_Peak,         // the average daily peak hour
};

struct Traffic_Result {
  Traffic_Period Period;
  int64_t Records = 0;   // records looked at
  int64_t Left_Out = 0;  // records left out: talk date, time or duration not converted

  // By clock hour 0..23 and type: calls started in the hour on the days of the period,
  // and the traffic in Erlangs averaged over those days.
  std::array<std::array<int64_t, Traffic_Type_Count>, 24> Hour_Calls{};
  std::array<std::array<double, Traffic_Type_Count>, 24> Hour_Erlangs{};
  std::array<int64_t, 24> Hour_Total_Calls{};
  std::array<double, 24> Hour_Total_Erlangs{};
  // Occupied seconds by quarter hour of the day (0..95), summed over the days of the
  // period and the types.
  std::array<int64_t, 96> Quarter_Seconds{};

  // One row per day of the period, in order.
  std::vector<Traffic_Day> Days;
  // Calls that started outside the period, and occupied time outside its days.
  int64_t Outside_Calls = 0;
  double Outside_Erlang_Hours = 0;

  // Busy hour: start in minutes after midnight (a multiple of 15; the window may run
  // past midnight) and its traffic in Erlangs averaged over the days of the period.
  int Busy_Start = 0;
  double Busy_Erlangs = 0;

  // The most calls in progress at one moment of the period, and the first moment it
  // happened (seconds since 30.12.1899 00:00); none without traffic in the period.
  int64_t Peak_Calls = 0;
  std::optional<int64_t> Peak_At;

  // Lines for the busy-hour traffic at 1 % and 5 % blocking, and the blocking that
  // Peak_Calls lines would give at that traffic.
  int64_t Lines_1 = 0;
  int64_t Lines_5 = 0;
  double Peak_Blocking = 0;

  // The busy hour of the working days (Monday to Friday) of the period alone, found
  // and averaged as Busy_Start and Busy_Erlangs over those days; zero without any.
  int32_t Working_Days = 0;
  int Working_Busy_Start = 0;
  Traffic_Sizing Working_Busy;
  // The average daily peak hour: the mean over every day of the period of that day's
  // own busiest 60 minutes (starting on one of its quarter hours, running on into the
  // next day where it starts late), with the lines it needs.
  Traffic_Sizing Daily_Peak;
};

// The traffic and lines of one basis (Busy_Hour: Busy_Erlangs, Lines_1, Lines_5).
Traffic_Sizing Traffic_Sizing_Of(const Traffic_Result& traffic, Traffic_Basis basis);
// The basis with the most traffic, the first of Busy_Hour, Working_Busy_Hour and
// Daily_Peak on a tie: the one to size the lines by.
Traffic_Basis Traffic_Highest(const Traffic_Result& traffic);

// The traffic of these records (each a Record_Slot of the store) over the period.
Traffic_Result Traffic_Compute(std::span<const Record_Slot* const> records, const Traffic_Period& period);

// Erlang B blocking probability of `lines` lines offered `erlangs` Erlangs, by the
// recurrence B(0) = 1, B(n) = A B(n-1) / (n + A B(n-1)). No traffic blocks nothing.
double Erlang_B(int64_t lines, double erlangs);
// The fewest lines whose Erlang B blocking at `erlangs` is at most `blocking`
// (0 < blocking < 1); 0 without traffic.
int64_t Lines_Needed(double erlangs, double blocking);
