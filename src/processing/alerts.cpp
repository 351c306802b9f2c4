#include "processing/alerts.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

#include "data/call_record.h"
#include "data/date_time.h"
#include "data/days_off.h"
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

bool Alert_In_Band(const Alert_Rule& rule, int32_t time) {
  if (rule.Band_From == rule.Band_To) return true;
  if (rule.Band_From < rule.Band_To) return time >= rule.Band_From && time < rule.Band_To;
  return time >= rule.Band_From || time < rule.Band_To;
}

bool Alert_Is_Day_Off(int weekday) { return weekday >= 5; }

// A subscriber's number (at most 7 bytes: the widths of fields 10 and 11) as one
// number: its bytes from the top down and its length + 1 in the lowest byte, never 0.
uint64_t Alert_Subscriber_Key(std::string_view number) {
  uint64_t key = number.size() + 1;
  for (size_t i = 0; i < number.size() && i < 7; ++i)
    key |= static_cast<uint64_t>(static_cast<uint8_t>(number[i])) << (56 - 8 * i);
  return key;
}

std::string Alert_Subscriber_Of(uint64_t key) {
  std::string number((key & 0xFF) - 1, '\0');
  for (size_t i = 0; i < number.size(); ++i) number[i] = static_cast<char>(key >> (56 - 8 * i) & 0xFF);
  return number;
}

uint64_t Alert_Mix(uint64_t key) {
  key ^= key >> 33;
  key *= 0xFF51AFD7ED558CCDull;
  return key ^ (key >> 33);
}

}  // namespace

Alerts_Tally::Alerts_Tally(const std::vector<Alert_Rule>& rules, const Tariff_Plan* plan, int64_t first_day,
                           int64_t last_day)
    : Rules(rules),
      Plan(plan),
      First_Day(first_day),
      Last_Day(last_day),
      Burst_Calls(rules.size()),
      Day_Tables(static_cast<size_t>(std::max<int64_t>(last_day - first_day + 1, 0)) + 3) {
  for (const Alert_Rule& rule : rules)
    if (rule.Kind == Alert_Kind::Volume || rule.Kind == Alert_Kind::Spike) Any_Day_Rule = true;
}

Alerts_Tally::Day_Sum* Alerts_Tally::Day_Table::Find(uint64_t subscriber, int64_t day, bool add, size_t least) {
  if (add && 10 * (Count + 1) > 7 * Places.size()) {
    std::vector<Day_Sum> old(std::max(least, 2 * Places.size()));
    old.swap(Places);
    Count = 0;
    for (const Day_Sum& sum : old)
      if (sum.Subscriber != 0) *Find(sum.Subscriber, sum.Day, true) = sum;
  }
  if (Places.empty()) return nullptr;
  const size_t mask = Places.size() - 1;
  for (size_t at = Alert_Mix(subscriber ^ static_cast<uint64_t>(day) * 0x9E3779B97F4A7C15ull) & mask;;
       at = (at + 1) & mask) {
    Day_Sum& sum = Places[at];
    if (sum.Subscriber == subscriber && sum.Day == static_cast<int32_t>(day)) return &sum;
    if (sum.Subscriber == 0) {
      if (!add) return nullptr;
      ++Count;
      sum.Subscriber = subscriber;
      sum.Day = static_cast<int32_t>(day);
      return &sum;
    }
  }
}

Alerts_Tally::Day_Sum& Alerts_Tally::Day_Sum_Of(uint64_t subscriber, int64_t day) {
  const int64_t place = day - First_Day + 1;
  const size_t others = Day_Tables.size() - 1;
  Day_Table& table =
      Day_Tables[place >= 0 && place < static_cast<int64_t>(others) ? static_cast<size_t>(place) : others];
  Day_Sum& sum = *table.Find(subscriber, day, true, Day_Table_Size);
  Day_Table_Size = std::max(Day_Table_Size, table.Places.size());
  return sum;
}

// The start of a call: the conversation's date and time, else the dialling's. The
// records of a day share their date, so the last one read is kept with its day.
bool Alerts_Tally::Start_Of(std::string_view record, int64_t& day, int32_t& time) {
  for (const auto& [date_field, time_field] :
       {std::pair{F_Talk_Date, F_Talk_Time}, std::pair{F_Dial_Date, F_Dial_Time}}) {
    const std::optional<int32_t> t = Parse_Hh_Mm_Ss(Field_Text(record, time_field));
    if (!t) continue;
    const std::string_view date = Field_Text(record, date_field);
    if (date.size() == Last_Date.size() && std::memcmp(date.data(), Last_Date.data(), date.size()) == 0) {
      day = Last_Date_Day;
      time = *t;
      return true;
    }
    const std::optional<int64_t> d = Parse_Dd_Mm_Yyyy(date);
    if (!d) continue;
    std::memcpy(Last_Date.data(), date.data(), Last_Date.size());
    Last_Date_Day = day = *d;
    time = *t;
    return true;
  }
  return false;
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
  int64_t day = 0;
  int32_t time = -1;
  const bool dated = Start_Of(record, day, time);
  if (!dated) ++Undated;
  // The cost as the charges rate it: a plan with days, times or dates rates the call
  // at its start (Saturday and Sunday the days off); an undated call then has none.
  int64_t kopecks = -1;
  if (Plan && seconds >= 0 && (dated || !Plan->Banded())) {
    static const Days_Off_Calendar weekends;
    const Call_Moment moment = dated ? weekends.Moment(day, time) : Call_Moment{};
    if (const int rate = Plan->Rate_Of(number, moment); rate >= 0)
      kopecks = Charge_Call(Plan->Rates()[static_cast<size_t>(rate)], seconds).Kopecks;
  }
  const uint64_t who = Alert_Subscriber_Key(subscriber);
  const auto found = [&](size_t rule) {
    Alert_Finding& f = Found.emplace_back();
    f.Rule = rule;
    f.Subscriber = subscriber;
    f.Day = day;
    f.Calls = 1;
    f.Seconds = std::max(seconds, 0);
    f.Kopecks = kopecks;
    f.Behind.push_back({place, day, time, seconds, kopecks, std::string(number)});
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
        if (dated && rule.Fits(number)) {
          Burst_Call& c = Burst_Calls[r].emplace_back();
          c.Subscriber = who;
          c.Start = day * Alert_Day_Seconds + time;
          c.Record = place;
          c.Kopecks = kopecks;
          c.Seconds = seconds;
          c.Number_Length = static_cast<uint8_t>(std::min(number.size(), c.Number.size()));
          std::copy_n(number.begin(), c.Number_Length, c.Number.begin());
        }
        break;
      case Alert_Kind::Volume:
      case Alert_Kind::Spike:
        break;
    }
  }
  if (Any_Day_Rule && dated) {
    Day_Sum& sum = Day_Sum_Of(who, day);
    ++sum.Calls;
    sum.Seconds += std::max(seconds, 0);
    sum.Kopecks += std::max<int64_t>(kopecks, 0);
  }
}

// Each finding is the calls of one window from its first call on, when it holds more
// calls than the rule allows; the next window starts after its last call.
void Alerts_Tally::Burst_Findings(size_t rule, std::vector<Burst_Call>& calls) {
  const Alert_Rule& r = Rules[rule];
  // The calls in order of subscriber, start and record, as small keys: the subscriber,
  // then the start above the call's place (which follows the records' order).
  constexpr int Place_Bits = 27;
  std::vector<std::pair<uint64_t, uint64_t>> order(calls.size());
  for (size_t k = 0; k < calls.size(); ++k)
    order[k] = {calls[k].Subscriber, static_cast<uint64_t>(calls[k].Start) << Place_Bits | k};
  std::sort(order.begin(), order.end());
  const auto call = [&](size_t k) -> const Burst_Call& {
    return calls[order[k].second & ((uint64_t{1} << Place_Bits) - 1)];
  };
  size_t i = 0;
  while (i < order.size()) {
    size_t end = i;
    while (end < order.size() && order[end].first == order[i].first && call(end).Start - call(i).Start < r.Seconds)
      ++end;
    if (static_cast<int64_t>(end - i) <= r.Calls) {
      ++i;
      continue;
    }
    Alert_Finding& f = Found.emplace_back();
    f.Rule = rule;
    f.Subscriber = Alert_Subscriber_Of(order[i].first);
    f.Day = call(i).Start / Alert_Day_Seconds;
    f.Kopecks = Plan ? 0 : -1;
    for (size_t k = i; k < end; ++k) {
      const Burst_Call& c = call(k);
      ++f.Calls;
      f.Seconds += std::max(c.Seconds, 0);
      if (Plan) f.Kopecks += std::max<int64_t>(c.Kopecks, 0);
      f.Behind.push_back({c.Record, c.Start / Alert_Day_Seconds, static_cast<int32_t>(c.Start % Alert_Day_Seconds),
                          c.Seconds, c.Kopecks, std::string(c.Number.data(), c.Number_Length)});
    }
    i = end;
  }
  calls = {};
}

// The volume findings: each day's sums above the limit.
void Alerts_Tally::Volume_Findings(size_t rule) {
  const Alert_Rule& r = Rules[rule];
  for (const Day_Table& table : Day_Tables)
    for (const Day_Sum& sum : table.Places) {
      if (sum.Subscriber == 0 || (r.In_Rubles ? sum.Kopecks : sum.Seconds) <= r.Limit) continue;
      Alert_Finding& f = Found.emplace_back();
      f.Rule = rule;
      f.Subscriber = Alert_Subscriber_Of(sum.Subscriber);
      f.Day = sum.Day;
      f.Calls = sum.Calls;
      f.Seconds = sum.Seconds;
      f.Kopecks = Plan ? sum.Kopecks : -1;
    }
}

// The spike findings: the days of the period with at least the rule's minutes are the
// candidates; their subscribers' seconds over the period are summed in one pass over
// the period's tables.
void Alerts_Tally::Spike_Findings(size_t rule) {
  const Alert_Rule& r = Rules[rule];
  const int64_t days = Last_Day - First_Day + 1;
  const std::span<const Day_Table> period(Day_Tables.data() + 1, static_cast<size_t>(days));
  std::vector<const Day_Sum*> candidates;
  for (const Day_Table& table : period)
    for (const Day_Sum& sum : table.Places)
      if (sum.Subscriber != 0 && sum.Seconds >= r.Seconds && sum.Seconds > 0) candidates.push_back(&sum);
  if (candidates.empty()) return;
  Day_Table totals;  // by subscriber alone (Day 0): the seconds over the period
  // A bit for each candidate's hash, so that most other sums are passed over without a
  // look into the totals.
  std::vector<uint64_t> marks(size_t{1} << 13);
  const auto bit = [&](uint64_t subscriber) { return Alert_Mix(subscriber * 0x9E3779B97F4A7C15ull) >> 45; };
  for (const Day_Sum* c : candidates) {
    totals.Find(c->Subscriber, 0, true);
    marks[bit(c->Subscriber) >> 6] |= uint64_t{1} << (bit(c->Subscriber) & 63);
  }
  for (const Day_Table& table : period)
    for (const Day_Sum& sum : table.Places)
      if (sum.Subscriber != 0 && (marks[bit(sum.Subscriber) >> 6] >> (bit(sum.Subscriber) & 63) & 1) != 0)
        if (Day_Sum* total = totals.Find(sum.Subscriber, 0, false)) total->Seconds += sum.Seconds;
  for (const Day_Sum* c : candidates) {
    // Above Times (ten-thousandths) x the mean of the other days: in integers that may
    // not fit in 64 bits, so in long double, exact for these sizes.
    const int64_t others = totals.Find(c->Subscriber, 0, false)->Seconds - c->Seconds;
    if (static_cast<long double>(c->Seconds) * static_cast<long double>(days - 1) * 10000.0L <=
        static_cast<long double>(r.Times) * static_cast<long double>(others))
      continue;
    Alert_Finding& f = Found.emplace_back();
    f.Rule = rule;
    f.Subscriber = Alert_Subscriber_Of(c->Subscriber);
    f.Day = c->Day;
    f.Calls = c->Calls;
    f.Seconds = c->Seconds;
    f.Kopecks = Plan ? c->Kopecks : -1;
    f.Mean_Seconds = (others + (days - 1) / 2) / (days - 1);
  }
}

Alerts_Result Alerts_Tally::Finish(const Subscriber_Directory* directory) {
  Alerts_Result result;
  const int64_t days = Last_Day - First_Day + 1;
  for (size_t r = 0; r < Rules.size(); ++r) {
    const Alert_Rule& rule = Rules[r];
    if (rule.Kind == Alert_Kind::Burst) Burst_Findings(r, Burst_Calls[r]);
    if (rule.Kind == Alert_Kind::Volume && (!rule.In_Rubles || Plan)) Volume_Findings(r);
    if (rule.Kind == Alert_Kind::Spike && days >= Spike_Least_Days) Spike_Findings(r);
  }
  // In order of rule, day, time, subscriber and record: the keys sorted beside their
  // findings' places, then the findings moved once.
  struct Order_Key {
    size_t Rule;
    int64_t Day;
    int32_t Time;
    uint64_t Subscriber;
    int64_t Record;
    size_t Index;
  };
  std::vector<Order_Key> keys;
  keys.reserve(Found.size());
  for (size_t i = 0; i < Found.size(); ++i) {
    const Alert_Finding& f = Found[i];
    keys.push_back({f.Rule, f.Day, f.Behind.empty() ? -1 : f.Behind.front().Time, Alert_Subscriber_Key(f.Subscriber),
                    f.Behind.empty() ? -1 : f.Behind.front().Record, i});
  }
  std::sort(keys.begin(), keys.end(), [](const Order_Key& a, const Order_Key& b) {
    return std::tie(a.Rule, a.Day, a.Time, a.Subscriber, a.Record) <
           std::tie(b.Rule, b.Day, b.Time, b.Subscriber, b.Record);
  });
  result.Findings.reserve(Found.size());
  for (const Order_Key& key : keys) {
    Alert_Finding& f = result.Findings.emplace_back(std::move(Found[key.Index]));
    f.Entry = directory ? directory->Find(f.Subscriber) : -1;
    if (f.Subscriber.empty()) f.Subscriber = No_Number_Label();
  }
  result.Counts.assign(Rules.size(), 0);
  result.Not_Checked.assign(Rules.size(), false);
  for (size_t r = 0; r < Rules.size(); ++r)
    result.Not_Checked[r] = (Rules[r].Kind == Alert_Kind::Spike && days < Spike_Least_Days) ||
                            (Rules[r].Kind == Alert_Kind::Volume && Rules[r].In_Rubles && !Plan);
  for (const Alert_Finding& f : result.Findings) ++result.Counts[f.Rule];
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
