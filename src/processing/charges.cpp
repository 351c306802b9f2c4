#include "processing/charges.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "data/call_record.h"
#include "data/cp1251.h"
#include "data/date_time.h"

namespace {

// "ис": the outgoing calls' index in Call_Type_Code.
constexpr int Outgoing = 2;

std::string_view Trim_Blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A subscriber's number (at most 7 bytes: the widths of fields 10 and 11) as one
// number: its bytes from the top down, then its length + 1 in the lowest byte, so that
// no key is 0 and the keys are in the order of the numbers' bytes.
uint64_t Subscriber_Key(std::string_view number) {
  uint64_t key = number.size() + 1;
  for (size_t i = 0; i < number.size(); ++i)
    key |= static_cast<uint64_t>(static_cast<uint8_t>(number[i])) << (56 - 8 * i);
  return key;
}

std::string Key_Number(uint64_t key) {
  std::string number(static_cast<size_t>((key & 0xFF) - 1), '\0');
  for (size_t i = 0; i < number.size(); ++i) number[i] = static_cast<char>((key >> (56 - 8 * i)) & 0xFF);
  return number;
}

size_t Key_Hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 24); }

static_assert(Field_Len[F_List_Out] <= 7 && Field_Len[F_Line_Out] <= 7, "a subscriber's number fits a key");

// Adds without going beyond 64 bits; on overflow the sum stays at its largest and
// `overflow` is raised.
void Add_Checked(int64_t& sum, int64_t value, bool& overflow) {
  if (__builtin_add_overflow(sum, value, &sum)) {
    sum = INT64_MAX;
    overflow = true;
  }
}

// The weight of a Windows-1251 byte in Cp1251_Less.
int Collation_Weight(uint8_t byte) {
  if (byte >= 'A' && byte <= 'Z') return byte + ('a' - 'A');
  if (byte >= 0xC0) {
    const int letter = (byte - 0xC0) % 32;             // а..я, А..Я alike
    return 0x100 + 2 * letter + (letter > 5 ? 2 : 0);  // room for ё after е (letter 5)
  }
  if (byte == 0xA8 || byte == 0xB8) return 0x100 + 2 * 5 + 1;  // Ё, ё
  return byte < 0x80 ? byte : 0x200 + byte;
}

// Orders `order` (indexes into values, in the order wanted for equal values) by the
// values, ascending, keeping equal values in their order: a byte at a time from the
// lowest, a byte that all values share skipped. The many subscribers of a busy month
// are ordered in a few passes.
void Radix_Order(const std::vector<uint64_t>& values, std::vector<uint32_t>& order, std::vector<uint32_t>& spare) {
  for (int shift = 0; shift < 64; shift += 8) {
    std::array<size_t, 257> start{};
    for (const uint32_t i : order) ++start[((values[i] >> shift) & 0xFF) + 1];
    if (std::find(start.begin() + 1, start.end(), order.size()) != start.end()) continue;  // one byte for all
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const uint32_t i : order) spare[start[(values[i] >> shift) & 0xFF]++] = i;
    order.swap(spare);
  }
}

// The blank numbers, which sort first, labelled.
void Label_Blank_Numbers(Charges_Result& r) {
  if (!r.Subscribers.empty() && r.Subscribers.front().Number.empty()) r.Subscribers.front().Number = No_Number_Label();
  if (!r.Unrated.empty() && r.Unrated.front().Number.empty()) r.Unrated.front().Number = No_Number_Label();
}

}  // namespace

const std::string& No_Number_Label() {
  static const std::string label = Utf8_To_1251("(нет номера)");
  return label;
}

Call_Charge Charge_Call(const Tariff_Rate& rate, int64_t seconds) {
  if (seconds <= rate.Free) return {};
  const int64_t step = rate.Step;
  const int64_t billed = (seconds + step - 1) / step * step;
  // In ten-thousandths of a ruble: Connection + Price * billed / 60, split into the
  // whole part and sixtieths, so that no product leaves 64 bits (Price is at most
  // 10^10, billed / 60 below 2^27).
  const int64_t fraction = rate.Price * (billed % 60);
  const int64_t whole = rate.Connection + rate.Price * (billed / 60) + fraction / 60;
  const int64_t sixtieths = fraction % 60;
  // One kopeck is 100 ten-thousandths; half of it is 3000 sixtieths.
  const int64_t kopecks = whole / 100 + ((whole % 100) * 60 + sixtieths >= 3000 ? 1 : 0);
  return {billed, kopecks};
}

namespace {
const Days_Off_Calendar& Weekday_Calendar() {
  static const Days_Off_Calendar calendar;
  return calendar;
}
}  // namespace

Charges_Tally::Charges_Tally(const Tariff_Plan& plan, const Days_Off_Calendar* calendar)
    : Plan(plan),
      Calendar(calendar ? *calendar : Weekday_Calendar()),
      Directions(plan.Rates().size()),
      Places(1 << 14) {}

bool Charges_Tally::Day_Of(std::string_view date, int64_t& day, uint8_t& state) {
  if (!Have_Last || date.size() != Last_Date.size() || std::memcmp(date.data(), Last_Date.data(), date.size()) != 0) {
    const std::optional<int64_t> parsed = Parse_Dd_Mm_Yyyy(date);
    if (!parsed) return false;
    std::memcpy(Last_Date.data(), date.data(), Last_Date.size());
    Last_Day = *parsed;
    Last_State = Calendar.Moment(*parsed, 0).Day_State;
    Have_Last = true;
  }
  day = Last_Day;
  state = Last_State;
  return true;
}

std::optional<Call_Moment> Charges_Tally::Moment_Of(std::string_view record) {
  for (const auto& [date_field, time_field] :
       {std::pair{F_Talk_Date, F_Talk_Time}, std::pair{F_Dial_Date, F_Dial_Time}}) {
    const std::optional<int32_t> second = Parse_Hh_Mm_Ss(Field_Text(record, time_field));
    Call_Moment moment;
    if (second && Day_Of(Field_Text(record, date_field), moment.Day, moment.Day_State)) {
      moment.Second = *second;
      return moment;
    }
  }
  return std::nullopt;
}

void Charges_Tally::Grow() {
  std::vector<Subscriber_Sum> places(Places.size() * 2);
  const size_t mask = places.size() - 1;
  for (const Subscriber_Sum& sum : Places) {
    if (sum.Key == 0) continue;
    size_t at = Key_Hash(sum.Key) & mask;
    while (places[at].Key != 0) at = (at + 1) & mask;
    places[at] = sum;
  }
  Places.swap(places);
}

Charges_Tally::Subscriber_Sum& Charges_Tally::Subscriber_Of(uint64_t key) {
  const size_t mask = Places.size() - 1;
  size_t at = Key_Hash(key) & mask;
  for (; Places[at].Key != 0; at = (at + 1) & mask)
    if (Places[at].Key == key) return Places[at];
  if (10 * (Subscriber_Count + 1) > 7 * Places.size()) {
    Grow();
    return Subscriber_Of(key);
  }
  ++Subscriber_Count;
  Places[at].Key = key;
  return Places[at];
}

void Charges_Tally::Apply(const Pending& call) {
  Subscriber_Sum& sum = Subscriber_Of(call.Key);
  ++sum.Calls;
  sum.Seconds += call.Seconds;
  Add_Checked(sum.Kopecks, call.Kopecks, Overflow);
}

void Charges_Tally::Enqueue(const Pending& call) {
  __builtin_prefetch(&Places[Key_Hash(call.Key) & (Places.size() - 1)], 1);
  Pending& slot = Queue[Queued % Ahead];
  if (Queued >= Ahead) Apply(slot);
  slot = call;
  ++Queued;
}

void Charges_Tally::Add(std::string_view record) {
  ++Looked_At;
  if (Call_Type_Index(Field_Text(record, F_Type)) != Outgoing) return;
  std::string_view number = Trim_Blanks(Field_Text(record, F_List_Out));
  if (number.empty()) number = Trim_Blanks(Field_Text(record, F_Line_Out));
  Pending call{Subscriber_Key(number), 0, 0};
  ++Calls;
  const std::optional<int32_t> seconds = Dur_To_Sec(Field_Text(record, F_Talk_Dur));
  if (!seconds) {
    ++Unconverted;
    Enqueue(call);
    return;
  }
  call.Seconds = *seconds;
  Seconds += *seconds;
  const std::string_view called = Trim_Blanks(Field_Text(record, F_List_In));
  std::optional<Call_Moment> moment = Call_Moment{};
  if (Plan.Banded() && !(moment = Moment_Of(record))) ++Undated;
  const int rate = moment ? Plan.Rate_Of(called, *moment) : -1;
  if (rate < 0) {
    ++Unrated;
    ++Unrated_Numbers[std::string(called)];
    Enqueue(call);
    return;
  }
  const Call_Charge charge = Charge_Call(Plan.Rates()[static_cast<size_t>(rate)], *seconds);
  Direction_Charges& direction = Directions[static_cast<size_t>(rate)];
  ++Rated;
  ++direction.Calls;
  if (charge.Billed_Seconds == 0) ++Free;
  direction.Billed_Seconds += charge.Billed_Seconds;
  Add_Checked(direction.Kopecks, charge.Kopecks, Overflow);
  call.Kopecks = charge.Kopecks;
  Enqueue(call);
}

Charges_Result Charges_Tally::Finish(const Subscriber_Directory* directory) {
  for (size_t i = Queued > Ahead ? Queued - Ahead : 0; i < Queued; ++i) Apply(Queue[i % Ahead]);
  Queued = 0;
  Charges_Result r;
  r.Records = Looked_At;
  r.Calls = Calls;
  r.Seconds = Seconds;
  r.Rated_Calls = Rated;
  r.Free_Calls = Free;
  r.Unrated_Calls = Unrated;
  r.Undated_Calls = Undated;
  r.Unconverted_Calls = Unconverted;
  r.Too_Large = Overflow;
  r.Directions = Directions;
  for (const Direction_Charges& d : Directions) Add_Checked(r.Kopecks, d.Kopecks, r.Too_Large);

  // In the order of the numbers' bytes, which is the keys' order.
  std::vector<Subscriber_Sum> sums;
  sums.reserve(Subscriber_Count);
  for (const Subscriber_Sum& sum : Places)
    if (sum.Key != 0) sums.push_back(sum);
  std::sort(sums.begin(), sums.end(), [](const Subscriber_Sum& a, const Subscriber_Sum& b) { return a.Key < b.Key; });
  r.Subscribers.resize(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) {
    Subscriber_Charges& row = r.Subscribers[i];
    row.Number = Key_Number(sums[i].Key);
    row.Calls = sums[i].Calls;
    row.Seconds = sums[i].Seconds;
    row.Kopecks = sums[i].Kopecks;
    if (directory) row.Entry = directory->Find(row.Number);
  }

  r.Unrated.reserve(Unrated_Numbers.size());
  for (const auto& [number, calls] : Unrated_Numbers) r.Unrated.push_back({number, calls});
  std::sort(r.Unrated.begin(), r.Unrated.end(),
            [](const Unrated_Number& a, const Unrated_Number& b) { return a.Number < b.Number; });

  if (directory) {
    std::map<std::string, Department_Charges> listed;
    Department_Charges unlisted;
    unlisted.Listed = false;
    for (const Subscriber_Charges& s : r.Subscribers) {
      Department_Charges* d = &unlisted;
      if (s.Entry >= 0) {
        const std::string& name = directory->Entries()[static_cast<size_t>(s.Entry)].Department;
        d = &listed[name];
        d->Name = name;
      }
      ++d->Subscribers;
      d->Calls += s.Calls;
      d->Seconds += s.Seconds;
      Add_Checked(d->Kopecks, s.Kopecks, r.Too_Large);
    }
    for (auto& entry : listed) r.Departments.push_back(std::move(entry.second));
    std::stable_sort(
        r.Departments.begin(), r.Departments.end(),
        [](const Department_Charges& a, const Department_Charges& b) { return Cp1251_Less(a.Name, b.Name); });
    if (unlisted.Subscribers > 0) r.Departments.push_back(std::move(unlisted));
  }
  Label_Blank_Numbers(r);
  return r;
}

Charges_Result Charges_Compute(std::span<const Record_Slot* const> records, const Tariff_Plan& plan,
                               const Subscriber_Directory* directory, const Days_Off_Calendar* calendar) {
  Charges_Tally tally(plan, calendar);
  for (const Record_Slot* slot : records) tally.Add(slot->Text());
  return tally.Finish(directory);
}

bool Cp1251_Less(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = Collation_Weight(static_cast<uint8_t>(a[i])), y = Collation_Weight(static_cast<uint8_t>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string Cp1251_Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    const auto byte = static_cast<uint8_t>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF)) c = static_cast<char>(byte + 32);
    if (byte == 0xA8) c = static_cast<char>(0xB8);
  }
  return lower;
}

std::array<std::vector<uint32_t>, Subscriber_Column_Count> Subscriber_Orders(const Charges_Result& result,
                                                                             const Subscriber_Directory* directory) {
  const std::vector<Subscriber_Charges>& s = result.Subscribers;
  static const std::string Nothing;
  const auto entry = [&](uint32_t i) -> const Subscriber_Entry* {
    return directory && s[i].Entry >= 0 ? &directory->Entries()[static_cast<size_t>(s[i].Entry)] : nullptr;
  };
  const auto name = [&](uint32_t i) -> const std::string& { return entry(i) ? entry(i)->Name : Nothing; };
  const auto department = [&](uint32_t i) -> const std::string& { return entry(i) ? entry(i)->Department : Nothing; };
  std::array<std::vector<uint32_t>, Subscriber_Column_Count> orders;
  const auto by_text = [&](std::vector<uint32_t>& order, auto text) {
    // Without a directory every name and department is empty: the order by number.
    if (directory)
      std::stable_sort(order.begin(), order.end(),
                       [&](uint32_t a, uint32_t b) { return Cp1251_Less(text(a), text(b)); });
  };
  std::vector<uint64_t> values(s.size());
  std::vector<uint32_t> spare(s.size());
  const auto by_value = [&](std::vector<uint32_t>& order, auto value) {
    for (size_t i = 0; i < s.size(); ++i) values[i] = static_cast<uint64_t>(value(s[i])) ^ (uint64_t{1} << 63);
    Radix_Order(values, order, spare);
  };
  for (int column = 0; column < Subscriber_Column_Count; ++column) {
    std::vector<uint32_t>& order = orders[static_cast<size_t>(column)];
    order.resize(s.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;  // by number already
    switch (static_cast<Subscriber_Column>(column)) {
      case Sc_Number:
        break;
      case Sc_Name:
        by_text(order, name);
        break;
      case Sc_Department:
        by_text(order, department);
        break;
      case Sc_Calls:
        by_value(order, [](const Subscriber_Charges& c) { return c.Calls; });
        break;
      case Sc_Seconds:
        by_value(order, [](const Subscriber_Charges& c) { return c.Seconds; });
        break;
      case Sc_Cost:
        by_value(order, [](const Subscriber_Charges& c) { return c.Kopecks; });
        break;
    }
  }
  return orders;
}

std::array<std::vector<uint32_t>, Unrated_Column_Count> Unrated_Orders(const Charges_Result& result) {
  std::array<std::vector<uint32_t>, Unrated_Column_Count> orders;
  for (std::vector<uint32_t>& order : orders) {
    order.resize(result.Unrated.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  }
  std::stable_sort(orders[Uc_Calls].begin(), orders[Uc_Calls].end(),
                   [&](uint32_t a, uint32_t b) { return result.Unrated[a].Calls < result.Unrated[b].Calls; });
  return orders;
}
