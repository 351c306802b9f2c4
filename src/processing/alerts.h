#pragma once
// The suspicious calls: the rules of alert_rules.h over the records, one pass that
// takes the records one by one in any order and keeps no record: the calls that trip a
// time or long rule as they come, the start times of the calls a burst rule looks at,
// and each subscriber's sums by day for the volume and spike rules.
//
// A call is an outgoing one (field 1 "ис"); its subscriber, called number, duration
// and cost are those of the charges (charges.h): the calling list number or line, the
// called list number, Dur_To_Sec of field 9, the plan's Rate_Of and Charge_Call. It
// starts at the date and time of the conversation (fields 7 and 8), or of dialling
// (fields 4 and 5) where those are not a real date and time; a call with neither is
// counted apart (Undated) and only the long rules look at it. A day is a day off when
// it is a Saturday or a Sunday.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/alert_rules.h"
#include "data/record_store.h"
#include "data/subscriber_directory.h"
#include "data/tariff_plan.h"
#include "processing/record_sink.h"

// The least number of days of a period for which the spike rules are looked at.
inline constexpr int64_t Spike_Least_Days = 7;

// A call behind a finding.
struct Alert_Call {
  int64_t Record = 0;    // its place among the records given, from 0 (the table's read order)
  int64_t Day = 0;       // the date-time value of its day (0 when undated)
  int32_t Time = -1;     // seconds after midnight; -1 when undated
  int32_t Seconds = -1;  // its duration; -1 when it did not convert
  int64_t Kopecks = -1;  // its cost by the plan; -1 without a plan or a rate
  std::string Number;    // the called number (Windows-1251)
  bool operator==(const Alert_Call&) const = default;
};

struct Alert_Finding {
  size_t Rule = 0;                 // the rule's index
  std::string Subscriber;          // Windows-1251; No_Number_Label() when blank
  int32_t Entry = -1;              // its entry in the directory, or -1
  int64_t Day = 0;                 // the day (of the first call behind it)
  int64_t Calls = 0;               // the calls behind it (volume, spike: of the day)
  int64_t Seconds = 0;             // their durations that converted
  int64_t Kopecks = -1;            // their cost by the plan; -1 without a plan
  int64_t Mean_Seconds = 0;        // spike: the subscriber's mean over the other days
  std::vector<Alert_Call> Behind;  // the calls (volume and spike: none, they are the whole day's)
};

struct Alerts_Result {
  // By rule (in the sheet's order), then by day and time, subscriber and record.
  std::vector<Alert_Finding> Findings;
  std::vector<int64_t> Counts;  // the findings of each rule
  // Rules that could not be looked at: a spike over a period of fewer than
  // Spike_Least_Days days, a volume in rubles without a plan.
  std::vector<bool> Not_Checked;
  int64_t Records = 0;  // records looked at
  int64_t Calls = 0;    // outgoing calls
  int64_t Undated = 0;  // outgoing calls without a real date and time
  int64_t Days = 0;     // the period's days
};

class Alerts_Tally {
 public:
  // The rules and the plan stay where they are while the tally lives. The period:
  // the date-time values of its first and last day.
  Alerts_Tally(const std::vector<Alert_Rule>& rules, const Tariff_Plan* plan, int64_t first_day, int64_t last_day);
  // One record (a whole day-file line or a stored record). Throws std::bad_alloc.
  void Add(std::string_view record);
  int64_t Records() const { return Looked_At; }
  // The findings, with the directory's entries when one is given. Throws std::bad_alloc.
  Alerts_Result Finish(const Subscriber_Directory* directory);

 private:
  // A call a burst rule looks at: what its finding needs, its number in place.
  struct Burst_Call {
    uint64_t Subscriber = 0;  // the number's bytes and length (as the charges key it)
    int64_t Start = 0;        // seconds: day * 86400 + time
    int64_t Record = 0;
    int64_t Kopecks = -1;
    int32_t Seconds = -1;
    uint8_t Number_Length = 0;
    std::array<char, 27> Number{};
  };
  // A subscriber's sums of a day where the table keeps them (open addressing;
  // Subscriber 0 is an empty place).
  struct Day_Sum {
    uint64_t Subscriber = 0;
    int32_t Day = 0;
    int32_t Calls = 0;
    int64_t Seconds = 0, Kopecks = 0;
  };
  // The sums of one day where an open-addressing table keeps them, a power of two of
  // places, at most 7/10 in use: small enough to stay in the cache while its day file
  // is read.
  struct Day_Table {
    std::vector<Day_Sum> Places;
    size_t Count = 0;
    // The sums of the subscriber on the day; with add, new ones (zero) when there are
    // none, in a table of at least `least` places.
    Day_Sum* Find(uint64_t subscriber, int64_t day, bool add, size_t least = 256);
  };
  size_t Day_Table_Size = 256;  // the largest a day's table has grown: where the next one starts
  Day_Sum& Day_Sum_Of(uint64_t subscriber, int64_t day);
  void Volume_Findings(size_t rule);
  void Spike_Findings(size_t rule);
  bool Start_Of(std::string_view record, int64_t& day, int32_t& time);
  void Burst_Findings(size_t rule, std::vector<Burst_Call>& calls);

  const std::vector<Alert_Rule>& Rules;
  const Tariff_Plan* Plan;
  int64_t First_Day, Last_Day;
  int64_t Looked_At = 0, Calls = 0, Undated = 0;
  bool Any_Day_Rule = false;
  // The last date text read and its day: the records of a day file share it.
  std::array<char, 10> Last_Date{};
  int64_t Last_Date_Day = -1;
  std::vector<Alert_Finding> Found;                  // the time and long findings so far
  std::vector<std::vector<Burst_Call>> Burst_Calls;  // by rule
  // The days of the period and the one before and after it, one table each, then one
  // for every other day.
  std::vector<Day_Table> Day_Tables;
};

// The findings of these records (each a Record_Slot of the store, in the table's read
// order). Throws std::bad_alloc.
Alerts_Result Alerts_Compute(std::span<const Record_Slot* const> records, const std::vector<Alert_Rule>& rules,
                             const Tariff_Plan* plan, int64_t first_day, int64_t last_day,
                             const Subscriber_Directory* directory);

// The command line's way: the counting job hands its accepted lines to this sink.
class Alerts_Sink : public Record_Sink {
 public:
  Alerts_Sink(const std::vector<Alert_Rule>& rules, const Tariff_Plan* plan, int64_t first_day, int64_t last_day)
      : Tally(rules, plan, first_day, last_day) {}
  uint64_t Day_Opened(const std::string&, const File_Stamp& stamp) override { return stamp.Size; }
  void Record(std::string_view line) override { Tally.Add(line); }
  Alerts_Tally Tally;
};
