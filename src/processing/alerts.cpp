#include "processing/alerts.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include "data/call_record.h"
#include "data/date_time.h"
#include "processing/charges.h"

namespace {

// "ис": the outgoing calls' index in Call_Type_Code.
constexpr int Alert_Outgoing = 2;
constexpr int64_t Alert_Day_Seconds = 86400;

std::string_view Alert_Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The start of a call: the conversation's date and time, else the dialling's.
bool Alert_Start_Of(std::string_view record, int64_t& day, int32_t& time) {
  for (const auto& [date_field, time_field] :
       {std::pair{F_Talk_Date, F_Talk_Time}, std::pair{F_Dial_Date, F_Dial_Time}}) {
    const std::optional<int64_t> d = Parse_Dd_Mm_Yyyy(Field_Text(record, date_field));
    const std::optional<int32_t> t = Parse_Hh_Mm_Ss(Field_Text(record, time_field));
    if (d && t) {
      day = *d;
      time = *t;
      return true;
    }
  }
  return false;
}

bool Alert_In_Band(const Alert_Rule& rule, int32_t time) {
  if (rule.Band_From == rule.Band_To) return true;
  if (rule.Band_From < rule.Band_To) return time >= rule.Band_From && time < rule.Band_To;
  return time >= rule.Band_From || time < rule.Band_To;
}

bool Alert_Is_Day_Off(int weekday) { return weekday >= 5; }

uint64_t Alert_Day_Key(uint32_t subscriber, int64_t day) {
  return static_cast<uint64_t>(subscriber) << 32 | static_cast<uint32_t>(day);
}

}  // namespace

Alerts_Tally::Alerts_Tally(const std::vector<Alert_Rule>& rules, const Tariff_Plan* plan, int64_t first_day,
                           int64_t last_day)
    : Rules(rules), Plan(plan), First_Day(first_day), Last_Day(last_day), Burst_Calls(rules.size()) {
  for (const Alert_Rule& rule : rules)
    if (rule.Kind == Alert_Kind::Volume || rule.Kind == Alert_Kind::Spike) Any_Day_Rule = true;
}

uint32_t Alerts_Tally::Id_Of(std::unordered_map<std::string, uint32_t>& ids, std::vector<std::string>& names,
                             std::string_view text) {
  Key.assign(text);
  const auto found = ids.find(Key);
  if (found != ids.end()) return found->second;
  const auto id = static_cast<uint32_t>(names.size());
  names.push_back(Key);
  ids.emplace(Key, id);
  return id;
}

void Alerts_Tally::Add(std::string_view record) {
  const int64_t place = Looked_At++;
  if (Call_Type_Index(Field_Text(record, F_Type)) != Alert_Outgoing) return;
  ++Calls;
  std::string_view subscriber = Alert_Trim(Field_Text(record, F_List_Out));
  if (subscriber.empty()) subscriber = Alert_Trim(Field_Text(record, F_Line_Out));
  const std::string_view number = Alert_Trim(Field_Text(record, F_List_In));
  const std::optional<int32_t> converted = Dur_To_Sec(Field_Text(record, F_Talk_Dur));
  const int32_t seconds = converted && *converted >= 0 ? *converted : -1;
  int64_t kopecks = -1;
  if (Plan && seconds >= 0)
    if (const int rate = Plan->Rate_Of(number); rate >= 0)
      kopecks = Charge_Call(Plan->Rates()[static_cast<size_t>(rate)], seconds).Kopecks;
  int64_t day = 0;
  int32_t time = -1;
  const bool dated = Alert_Start_Of(record, day, time);
  if (!dated) ++Undated;
  const uint32_t who = Id_Of(Subscriber_Ids, Subscriber_Names, subscriber);
  const auto found = [&](size_t rule) {
    Alert_Finding f;
    f.Rule = rule;
    f.Entry = static_cast<int32_t>(who);  // the subscriber's id until Finish
    f.Day = day;
    f.Calls = 1;
    f.Seconds = std::max(seconds, 0);
    f.Kopecks = kopecks;
    f.Behind.push_back({place, day, time, seconds, kopecks, std::string(number)});
    Found.push_back(std::move(f));
  };
  for (size_t r = 0; r < Rules.size(); ++r) {
    const Alert_Rule& rule = Rules[r];
    switch (rule.Kind) {
      case Alert_Kind::Time:
        if (dated && Alert_In_Band(rule, time) && rule.Fits(number)) {
          const int weekday = Weekday_Of(day);
          if (rule.Days.Admits(weekday, Alert_Is_Day_Off(weekday))) found(r);
        }
        break;
      case Alert_Kind::Long:
        if (seconds > rule.Seconds && rule.Fits(number)) found(r);
        break;
      case Alert_Kind::Burst:
        if (dated && rule.Fits(number))
          Burst_Calls[r].push_back(
              {who, Id_Of(Number_Ids, Number_Names, number), day * Alert_Day_Seconds + time, place, seconds, kopecks});
        break;
      case Alert_Kind::Volume:
      case Alert_Kind::Spike:
        break;
    }
  }
  if (Any_Day_Rule && dated) {
    Day_Sum& sum = Day_Sums[Alert_Day_Key(who, day)];
    ++sum.Calls;
    sum.Seconds += std::max(seconds, 0);
    sum.Kopecks += std::max<int64_t>(kopecks, 0);
  }
}

// Each finding is the calls of one window from its first call on, when it holds more
// calls than the rule allows; the next window starts after its last call.
void Alerts_Tally::Burst_Findings(size_t rule, std::vector<Burst_Call>& calls) {
  const Alert_Rule& r = Rules[rule];
  std::sort(calls.begin(), calls.end(), [](const Burst_Call& a, const Burst_Call& b) {
    return std::tie(a.Subscriber, a.Start, a.Record) < std::tie(b.Subscriber, b.Start, b.Record);
  });
  size_t i = 0;
  while (i < calls.size()) {
    size_t end = i;
    while (end < calls.size() && calls[end].Subscriber == calls[i].Subscriber &&
           calls[end].Start - calls[i].Start < r.Seconds)
      ++end;
    if (static_cast<int64_t>(end - i) <= r.Calls) {
      ++i;
      continue;
    }
    Alert_Finding f;
    f.Rule = rule;
    f.Entry = static_cast<int32_t>(calls[i].Subscriber);
    f.Day = calls[i].Start / Alert_Day_Seconds;
    f.Kopecks = Plan ? 0 : -1;
    for (size_t k = i; k < end; ++k) {
      const Burst_Call& c = calls[k];
      ++f.Calls;
      f.Seconds += std::max(c.Seconds, 0);
      if (Plan) f.Kopecks += std::max<int64_t>(c.Kopecks, 0);
      f.Behind.push_back({c.Record, c.Start / Alert_Day_Seconds, static_cast<int32_t>(c.Start % Alert_Day_Seconds),
                          c.Seconds, c.Kopecks, Number_Names[c.Number]});
    }
    Found.push_back(std::move(f));
    i = end;
  }
  calls = {};
}

// The volume and spike findings from the sums by subscriber and day.
void Alerts_Tally::Day_Findings() {
  const int64_t days = Last_Day - First_Day + 1;
  std::vector<int64_t> period_seconds(Subscriber_Names.size(), 0);
  for (const auto& [key, sum] : Day_Sums) {
    const auto day = static_cast<int64_t>(static_cast<uint32_t>(key));
    if (day >= First_Day && day <= Last_Day) period_seconds[key >> 32] += sum.Seconds;
  }
  for (size_t r = 0; r < Rules.size(); ++r) {
    const Alert_Rule& rule = Rules[r];
    if (rule.Kind != Alert_Kind::Volume && rule.Kind != Alert_Kind::Spike) continue;
    if (rule.Kind == Alert_Kind::Volume && rule.In_Rubles && !Plan) continue;
    if (rule.Kind == Alert_Kind::Spike && days < Spike_Least_Days) continue;
    for (const auto& [key, sum] : Day_Sums) {
      const auto day = static_cast<int64_t>(static_cast<uint32_t>(key));
      Alert_Finding f;
      if (rule.Kind == Alert_Kind::Volume) {
        if ((rule.In_Rubles ? sum.Kopecks : sum.Seconds) <= rule.Limit) continue;
      } else {
        if (day < First_Day || day > Last_Day || sum.Seconds < rule.Seconds) continue;
        // Above Times (ten-thousandths) x the mean of the other days: in integers that
        // may not fit in 64 bits, so in long double, exact for these sizes.
        const int64_t others = period_seconds[key >> 32] - sum.Seconds;
        if (static_cast<long double>(sum.Seconds) * static_cast<long double>(days - 1) * 10000.0L <=
            static_cast<long double>(rule.Times) * static_cast<long double>(others))
          continue;
        f.Mean_Seconds = (others + (days - 1) / 2) / (days - 1);
      }
      f.Rule = r;
      f.Entry = static_cast<int32_t>(key >> 32);
      f.Day = day;
      f.Calls = sum.Calls;
      f.Seconds = sum.Seconds;
      f.Kopecks = Plan ? sum.Kopecks : -1;
      Found.push_back(std::move(f));
    }
  }
}

Alerts_Result Alerts_Tally::Finish(const Subscriber_Directory* directory) {
  Alerts_Result result;
  for (size_t r = 0; r < Rules.size(); ++r)
    if (Rules[r].Kind == Alert_Kind::Burst) Burst_Findings(r, Burst_Calls[r]);
  Day_Findings();
  for (Alert_Finding& f : Found) {
    f.Subscriber = Subscriber_Names[static_cast<size_t>(f.Entry)];
    if (f.Subscriber.empty()) f.Subscriber = No_Number_Label();
    f.Entry = directory ? directory->Find(f.Subscriber) : -1;
  }
  const auto order = [](const Alert_Finding& f) {
    const int32_t time = f.Behind.empty() ? -1 : f.Behind.front().Time;
    const int64_t record = f.Behind.empty() ? -1 : f.Behind.front().Record;
    return std::tuple(f.Rule, f.Day, time, std::string_view(f.Subscriber), record);
  };
  std::sort(Found.begin(), Found.end(),
            [&](const Alert_Finding& a, const Alert_Finding& b) { return order(a) < order(b); });
  result.Counts.assign(Rules.size(), 0);
  result.Not_Checked.assign(Rules.size(), false);
  const int64_t days = Last_Day - First_Day + 1;
  for (size_t r = 0; r < Rules.size(); ++r)
    result.Not_Checked[r] = (Rules[r].Kind == Alert_Kind::Spike && days < Spike_Least_Days) ||
                            (Rules[r].Kind == Alert_Kind::Volume && Rules[r].In_Rubles && !Plan);
  for (const Alert_Finding& f : Found) ++result.Counts[f.Rule];
  result.Findings = std::move(Found);
  Found = {};
  result.Records = Looked_At;
  result.Calls = Calls;
  result.Undated = Undated;
  result.Days = days;
  return result;
}

Alerts_Result Alerts_Compute(std::span<const Record_Slot* const> records, const std::vector<Alert_Rule>& rules,
                             const Tariff_Plan* plan, int64_t first_day, int64_t last_day,
                             const Subscriber_Directory* directory) {
  Alerts_Tally tally(rules, plan, first_day, last_day);
  for (const Record_Slot* slot : records) tally.Add(slot->Text());
  return tally.Finish(directory);
}
