#include "processing/charges.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "data/call_record.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "processing/side_thread.h"

namespace {

// "ис": the outgoing calls' index in Call_Type_Code.
constexpr int Outgoing = 2;

// Strips only the space character, so a field of nothing but spaces becomes empty, which Add takes
// as no number.
std::string_view Trim_Blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A subscriber's number (at most 7 bytes: the widths of fields 10 and 11) as one
// number: its bytes from the top down, then its length + 1 in the lowest byte, so that
// no key is 0 and the keys are in the order of the numbers' bytes.
uint64_t Subscriber_Key(std::string_view number) {
  // The number "12" gives 0x3132000000000003: two characters at the top, zeros, then length 2 + 1.
  // The length settles the order where one number is the other followed by zero bytes.
  uint64_t key = number.size() + 1;
  for (size_t i = 0; i < number.size(); ++i)
    key |= static_cast<uint64_t>(static_cast<uint8_t>(number[i])) << (56 - 8 * i);
  return key;
}

// Undoes Subscriber_Key. The key must not be 0, the mark of an empty place: its length byte less 1
// would wrap to an enormous size.
std::string Key_Number(uint64_t key) {
  std::string number(static_cast<size_t>((key & 0xFF) - 1), '\0');
  for (size_t i = 0; i < number.size(); ++i) number[i] = static_cast<char>((key >> (56 - 8 * i)) & 0xFF);
  return number;
}

// A called number of at most 26 decimal digits as the two words of its key (see
// Charges_Tally::Unrated_Sum); false for any other number.
constexpr size_t Digits_Key_Max = 26;
bool Digits_Key(std::string_view number, uint64_t& high, uint64_t& low) {
  if (number.size() > Digits_Key_Max) return false;
  high = 0;
  low = number.size() + 1;
  for (size_t i = 0; i < number.size(); ++i) {
    const uint64_t digit = static_cast<uint8_t>(number[i]) - uint64_t{'0'};
    if (digit > 9) return false;
    if (i < 16)
      high |= (digit + 1) << (60 - 4 * i);
    else
      low |= (digit + 1) << (60 - 4 * (i - 16));
  }
  return true;
}

std::string Digits_Number(uint64_t high, uint64_t low) {
  std::string number(static_cast<size_t>((low & 0xFF) - 1), '\0');
  for (size_t i = 0; i < number.size(); ++i) {
    const uint64_t nibble = i < 16 ? high >> (60 - 4 * i) : low >> (60 - 4 * (i - 16));
    number[i] = static_cast<char>('0' + (nibble & 0xF) - 1);
  }
  return number;
}

// Orders items ascending by the low `width` bits of a word of each, keeping equal words
// in their order: `Bits` bits at a time from the lowest, every digit counted in one
// pass first, a digit that all items share skipped. Spare is room of the items' size,
// made when first needed.
template <int Bits, class Items, class Word>
void Radix_Sort(Items& items, Items& spare, Word word, int width = 64) {
  using Item = typename Items::value_type;
  constexpr size_t Buckets = size_t{1} << Bits;
  const size_t passes = static_cast<size_t>((width + Bits - 1) / Bits);
  std::vector<size_t> counts(passes * Buckets);
  for (const Item& item : items) {
    const uint64_t w = word(item);
    for (size_t p = 0; p < passes; ++p) ++counts[p * Buckets + ((w >> (Bits * p)) & (Buckets - 1))];
  }
  for (size_t p = 0; p < passes; ++p) {
    size_t* start = &counts[p * Buckets];
    if (std::find(start, start + Buckets, items.size()) != start + Buckets) continue;  // one digit for all
    size_t sum = 0;
    for (size_t b = 0; b < Buckets; ++b) sum += std::exchange(start[b], sum);
    spare.resize(items.size());
    for (const Item& item : items) spare[start[(word(item) >> (Bits * p)) & (Buckets - 1)]++] = item;
    items.swap(spare);
  }
}

// A subscriber's key (Subscriber_Key) of a number of digits as 31 bits in the same
// order: each digit's value from the top down (a missing one 0, as a '0' is: the
// length, in the lowest 3 bits, then puts the shorter first).
uint64_t Digit_Code(uint64_t key) {
  const uint64_t length = (key & 0xFF) - 1;
  uint64_t code = 0;
  for (size_t i = 0; i < 7; ++i) {
    const uint64_t byte = (key >> (56 - 8 * i)) & 0xFF;
    code = code << 4 | (i < length ? byte - '0' : 0);
  }
  return code << 3 | length;
}
constexpr int Digit_Code_Bits = 31;

// Whether a subscriber's key is of a number all of digits (a blank one too).
bool Digits_Only(uint64_t key) {
  const uint64_t length = (key & 0xFF) - 1;
  for (size_t i = 0; i < length; ++i) {
    const uint64_t byte = (key >> (56 - 8 * i)) & 0xFF;
    if (byte < '0' || byte > '9') return false;
  }
  return true;
}

// An eighth character would need a negative shift in Subscriber_Key, so wider fields must stop the
// build.
static_assert(Field_Len[F_List_Out] <= 7 && Field_Len[F_Line_Out] <= 7, "a subscriber's number fits a key");

// Adds without going beyond 64 bits; on overflow the sum stays at its largest and
// `overflow` is raised.
void Add_Checked(int64_t& sum, int64_t value, bool& overflow) {
  // The builtin stores the wrapped sum even when it reports overflow, so the largest value has to
  // be put back.
  if (__builtin_add_overflow(sum, value, &sum)) {
    sum = INT64_MAX;
    overflow = true;
  }
}

// Orders `order` (every index into values once, in the order wanted for equal values)
// by the values, ascending, keeping equal values in their order: a byte at a time from
// the lowest, every byte counted in one pass over the values first, a byte that all
// values share skipped. The many subscribers of a busy month are ordered in a few passes.
void Radix_Order(const Charges_Vector<uint64_t>& values, Charges_Vector<uint32_t>& order,
                 Charges_Vector<uint32_t>& spare) {
  std::array<std::array<size_t, 256>, 8> counts{};
  for (const uint64_t value : values)
    for (size_t b = 0; b < 8; ++b) ++counts[b][(value >> (8 * b)) & 0xFF];
  for (size_t b = 0; b < 8; ++b) {
    std::array<size_t, 256>& start = counts[b];
    if (std::find(start.begin(), start.end(), order.size()) != start.end()) continue;  // one byte for all
    size_t sum = 0;
    for (size_t& n : start) sum += std::exchange(n, sum);
    spare.resize(order.size());
    for (const uint32_t i : order) spare[start[(values[i] >> (8 * b)) & 0xFF]++] = i;
    order.swap(spare);
  }
}

// The same order, faster where every value is at least 0 and leaves room below it for
// an index: each value above its index in one word, the words ordered by their values'
// bits only (the indexes are in order already), so that no pass looks a value up.
void Value_Order(const Charges_Vector<uint64_t>& values, Charges_Vector<uint32_t>& order,
                 Charges_Vector<uint32_t>& spare, Charges_Vector<uint64_t>& words, Charges_Vector<uint64_t>& room) {
  const int index_bits = std::max(1, static_cast<int>(std::bit_width(values.size())));
  uint64_t most = 0;  // of the values as they were signed
  bool fits = true;
  for (const uint64_t value : values) {
    const uint64_t v = value ^ (uint64_t{1} << 63);
    fits = fits && static_cast<int64_t>(v) >= 0;
    most = std::max(most, v);
  }
  if (!fits || index_bits >= 64 || (most >> (64 - index_bits)) != 0) {
    Radix_Order(values, order, spare);
    return;
  }
  words.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i)
    words[i] = (values[order[i]] ^ (uint64_t{1} << 63)) << index_bits | order[i];
  Radix_Sort<11>(
      words, room, [index_bits](uint64_t w) { return w >> index_bits; }, static_cast<int>(std::bit_width(most)));
  const uint64_t mask = (uint64_t{1} << index_bits) - 1;
  for (size_t i = 0; i < words.size(); ++i) order[i] = static_cast<uint32_t>(words[i] & mask);
}

// The blank numbers, which sort first, labelled.
void Label_Blank_Numbers(Charges_Result& r) {
  if (!r.Subscribers.empty() && r.Subscribers.front().Number.empty()) r.Subscribers.front().Number = No_Number_Label();
  if (!r.Unrated.empty() && r.Unrated.front().Number.empty()) r.Unrated.front().Number = No_Number_Label();
}

// The blocks given back and not yet taken again.
struct Kept_Blocks {
  struct Block {
    void* At = nullptr;
    size_t Bytes = 0;
  };
  static constexpr size_t Most_Bytes = size_t{192} << 20;
  static constexpr size_t Most_Blocks = 32;
  std::mutex Lock;
  std::array<Block, Most_Blocks> Blocks{};
  size_t Count = 0, Bytes = 0;
};
Kept_Blocks& Kept() {
  static Kept_Blocks* const kept = new Kept_Blocks;  // never freed: its blocks stay reachable
  return *kept;
}
// A block's bytes, as Big_Block_Alloc makes them: whole huge pages.
size_t Block_Bytes(size_t bytes) {
  constexpr size_t Huge_Page = size_t{2} << 20;
  return (bytes + Huge_Page - 1) / Huge_Page * Huge_Page;
}

// Fewer unrated numbers' parts are summed on the thread that sums the subscribers: a
// thread takes a while to start.
constexpr size_t Unrated_Side_Parts = size_t{1} << 12;

}  // namespace

void* Charges_Block_Take(size_t bytes) {
  bytes = Block_Bytes(bytes);
  {
    Kept_Blocks& kept = Kept();
    const std::lock_guard<std::mutex> hold(kept.Lock);
    // The smallest kept block that fits and is not more than twice as large.
    size_t best = kept.Count;
    for (size_t i = 0; i < kept.Count; ++i)
      if (kept.Blocks[i].Bytes >= bytes && kept.Blocks[i].Bytes <= 2 * bytes &&
          (best == kept.Count || kept.Blocks[i].Bytes < kept.Blocks[best].Bytes))
        best = i;
    if (best < kept.Count) {
      void* const block = kept.Blocks[best].At;
      kept.Bytes -= kept.Blocks[best].Bytes;
      kept.Blocks[best] = kept.Blocks[--kept.Count];
      return block;
    }
  }
  return Big_Block_Alloc(bytes);
}

void Charges_Block_Give(void* block, size_t bytes) {
  bytes = Block_Bytes(bytes);
  {
    Kept_Blocks& kept = Kept();
    const std::lock_guard<std::mutex> hold(kept.Lock);
    if (kept.Count < Kept_Blocks::Most_Blocks && kept.Bytes + bytes <= Kept_Blocks::Most_Bytes) {
      kept.Blocks[kept.Count++] = {block, bytes};
      kept.Bytes += bytes;
      return;
    }
  }
  Big_Block_Free(block);
}

void Charges_Blocks_Release() {
  Kept_Blocks& kept = Kept();
  Kept_Blocks::Block blocks[Kept_Blocks::Most_Blocks];
  size_t count = 0;
  {
    const std::lock_guard<std::mutex> hold(kept.Lock);
    count = kept.Count;
    std::copy_n(kept.Blocks.begin(), count, blocks);
    kept.Count = 0;
    kept.Bytes = 0;
  }
  for (size_t i = 0; i < count; ++i) Big_Block_Free(blocks[i].At);
}

const std::string& No_Number_Label() {
  static const std::string label = Utf8_To_1251("(нет номера)");
  return label;
}

// Free seconds are a threshold, not a deduction: with Free 3 and Step 60 a call of 61 seconds is
// billed 120, not 58 rounded up. Step must be at least 1, as it is a divisor.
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
    : Plan(plan), Calendar(calendar ? *calendar : Weekday_Calendar()), Directions(plan.Rates().size()) {}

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

void Charges_Tally::Add_Part(const Subscriber_Sum& part) {
  if (Parts.capacity() == 0 && !Grow) Parts.reserve(Parts_Limit);  // untouched until written
  Parts.push_back(part);
  if (Parts.size() >= Parts_Limit) {
    Sum_Parts();
    Parts.reserve(Parts_Limit);
  }
}

template <class F>
void Charges_Tally::Each_Sum(F&& f) {
  Subscriber_Sum sum;  // of the number being summed (Key 0: none yet; no key is 0)
  const auto add = [&](const Subscriber_Sum& part) {
    if (sum.Key == part.Key) {
      sum.Calls += part.Calls;
      sum.Seconds += part.Seconds;
      Add_Checked(sum.Kopecks, part.Kopecks, Overflow);
      return;
    }
    if (sum.Key != 0) f(sum);
    sum = part;
  };
  constexpr int Index_Bits = 64 - Digit_Code_Bits;
  if (Parts.size() >= (uint64_t{1} << Index_Bits)) {
    Charges_Vector<Subscriber_Sum> spare;
    Radix_Sort<11>(Parts, spare, [](const Subscriber_Sum& part) { return part.Key; });
    for (const Subscriber_Sum& part : Parts) add(part);
  } else {
    // Numbers of digits (nearly all): each part's code above its index in one word, so
    // that only the words move while they are ordered (equal codes stay in the calls'
    // order). The few others by their keys. Both in the order of the numbers' bytes,
    // which is the keys' order, and merged by key.
    Charges_Vector<uint64_t> words, room, others;
    words.reserve(Parts.size());
    for (size_t i = 0; i < Parts.size(); ++i) {
      if (Digits_Only(Parts[i].Key))
        words.push_back(Digit_Code(Parts[i].Key) << Index_Bits | i);
      else
        others.push_back(i);
    }
    Radix_Sort<11>(
        words, room, [](uint64_t w) { return w >> Index_Bits; }, Digit_Code_Bits);
    std::stable_sort(others.begin(), others.end(),
                     [this](uint64_t a, uint64_t b) { return Parts[a].Key < Parts[b].Key; });
    constexpr uint64_t Index_Mask = (uint64_t{1} << Index_Bits) - 1;
    constexpr size_t Ahead_Parts = 16;
    size_t other = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      if (i + Ahead_Parts < words.size()) __builtin_prefetch(&Parts[words[i + Ahead_Parts] & Index_Mask]);
      const Subscriber_Sum& part = Parts[words[i] & Index_Mask];
      while (other < others.size() && Parts[others[other]].Key < part.Key) add(Parts[others[other++]]);
      add(part);
    }
    while (other < others.size()) add(Parts[others[other++]]);
  }
  if (sum.Key != 0) f(sum);
}

void Charges_Tally::Sum_Parts() {
  Charges_Vector<Subscriber_Sum> sums;
  sums.reserve(Parts.size());
  Each_Sum([&sums](const Subscriber_Sum& sum) { sums.push_back(sum); });
  Parts.swap(sums);
  // Many subscribers: room for as many again before the next summing.
  Parts_Limit = std::max(Parts_Limit, 2 * Parts.size());
}

void Charges_Tally::Count_Unrated(std::string_view number) {
  uint64_t high = 0, low = 0;
  if (!Digits_Key(number, high, low)) {
    ++Unrated_Others[std::string(number)];
    return;
  }
  if (Unrated_Parts.capacity() == 0 && !Grow) Unrated_Parts.reserve(std::min<size_t>(Unrated_Limit, 1 << 16));
  Unrated_Parts.push_back({high, low, 1});
  if (Unrated_Parts.size() >= Unrated_Limit) Sum_Unrated();
}

void Charges_Tally::Sum_Unrated() {
  {
    Charges_Vector<Unrated_Sum> spare;
    Radix_Sort<11>(Unrated_Parts, spare, [](const Unrated_Sum& sum) { return sum.Low; });
    Radix_Sort<11>(Unrated_Parts, spare, [](const Unrated_Sum& sum) { return sum.High; });
  }
  size_t summed = 0;
  for (const Unrated_Sum& part : Unrated_Parts) {
    Unrated_Sum* const last = summed > 0 ? &Unrated_Parts[summed - 1] : nullptr;
    if (last && last->High == part.High && last->Low == part.Low)
      last->Calls += part.Calls;
    else
      Unrated_Parts[summed++] = part;
  }
  Unrated_Parts.resize(summed);
  Unrated_Limit = std::max(Unrated_Limit, 2 * summed);
}

void Charges_Tally::Add(std::string_view record) {
  ++Looked_At;
  if (Call_Type_Index(Field_Text(record, F_Type)) != Outgoing) return;
  std::string_view number = Trim_Blanks(Field_Text(record, F_List_Out));
  if (number.empty()) number = Trim_Blanks(Field_Text(record, F_Line_Out));
  Subscriber_Sum call{Subscriber_Key(number), 1, 0, 0};
  ++Calls;
  const std::optional<int32_t> seconds = Dur_To_Sec(Field_Text(record, F_Talk_Dur));
  if (!seconds) {
    ++Unconverted;
    Add_Part(call);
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
    Count_Unrated(called);
    Add_Part(call);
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
  Add_Part(call);
}

void Charges_Tally::Add_Later(Charges_Tally& later) {
  Looked_At += later.Looked_At;
  Calls += later.Calls;
  Seconds += later.Seconds;
  Rated += later.Rated;
  Free += later.Free;
  Unconverted += later.Unconverted;
  Unrated += later.Unrated;
  Undated += later.Undated;
  for (size_t k = 0; k < Directions.size() && k < later.Directions.size(); ++k) {
    Directions[k].Calls += later.Directions[k].Calls;
    Directions[k].Billed_Seconds += later.Directions[k].Billed_Seconds;
    Add_Checked(Directions[k].Kopecks, later.Directions[k].Kopecks, Overflow);
  }
  Overflow = Overflow || later.Overflow;
  // The later calls' parts after these: each subscriber's are summed in the calls' order.
  Parts_Limit = std::max(Parts_Limit, later.Parts_Limit);
  if (Parts.empty()) {
    Parts.swap(later.Parts);
  } else if (!later.Parts.empty()) {
    if (Parts.capacity() < Parts.size() + later.Parts.size())
      Parts.reserve(std::max(Parts_Limit, Parts.size() + later.Parts.size()));
    Parts.insert(Parts.end(), later.Parts.begin(), later.Parts.end());
  }
  Charges_Vector<Subscriber_Sum>().swap(later.Parts);
  if (Parts.size() >= Parts_Limit) Sum_Parts();
  Unrated_Limit = std::max(Unrated_Limit, later.Unrated_Limit);
  if (Unrated_Parts.empty())
    Unrated_Parts.swap(later.Unrated_Parts);
  else
    Unrated_Parts.insert(Unrated_Parts.end(), later.Unrated_Parts.begin(), later.Unrated_Parts.end());
  Charges_Vector<Unrated_Sum>().swap(later.Unrated_Parts);
  if (Unrated_Parts.size() >= Unrated_Limit) Sum_Unrated();
  for (const auto& [number, calls] : later.Unrated_Others) Unrated_Others[number] += calls;
  later.Unrated_Others.clear();
}

void Charges_Tally::Unrated_Rows(Charges_Vector<Unrated_Number>& rows) {
  // The numbers of digits in their keys' order, which is the order of their bytes,
  // merged with the few others.
  Sum_Unrated();
  const Charges_Vector<Unrated_Sum>& digits = Unrated_Parts;
  std::vector<Unrated_Number> others;
  others.reserve(Unrated_Others.size());
  for (const auto& [number, calls] : Unrated_Others) others.push_back({number, calls});
  std::sort(others.begin(), others.end(),
            [](const Unrated_Number& a, const Unrated_Number& b) { return a.Number < b.Number; });
  rows.reserve(digits.size() + others.size());
  size_t other = 0;
  for (const Unrated_Sum& sum : digits) {
    std::string number = Digits_Number(sum.High, sum.Low);
    while (other < others.size() && others[other].Number < number) rows.push_back(std::move(others[other++]));
    rows.push_back({std::move(number), sum.Calls});
  }
  while (other < others.size()) rows.push_back(std::move(others[other++]));
  Charges_Vector<Unrated_Sum>().swap(Unrated_Parts);
}

Charges_Result Charges_Tally::Finish(const Subscriber_Directory* directory) {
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

  // The unrated numbers share nothing with the subscribers' sums: with a second
  // thread they are summed there meanwhile.
  r.Subscribers.reserve(Parts.size());
  void* const rows = r.Subscribers.data();
  // As many rows as parts at most; far fewer where the subscribers make many calls, so
  // no more than a month's worth is made ready ahead.
  const size_t rows_bytes = std::min(Parts.size() * sizeof(Subscriber_Charges), size_t{32} << 20);
  Side_Thread unrated(Second_Thread && Unrated_Parts.size() >= Unrated_Side_Parts, [this, &r, rows, rows_bytes] {
    // The rows' fresh memory made ready while this thread orders the parts.
    Big_Block_Prepare(rows, rows_bytes);
    Unrated_Rows(r.Unrated);
  });
  if (!unrated.Started()) Unrated_Rows(r.Unrated);
  // In the order of the numbers' bytes, which is the keys' order; the parts are done
  // with once their rows are made.
  Each_Sum([&r, directory](const Subscriber_Sum& sum) {
    Subscriber_Charges& row = r.Subscribers.emplace_back();
    row.Number = Key_Number(sum.Key);
    row.Calls = sum.Calls;
    row.Seconds = sum.Seconds;
    row.Kopecks = sum.Kopecks;
    if (directory) row.Entry = directory->Find(row.Number);
  });
  Charges_Vector<Subscriber_Sum>().swap(Parts);
  unrated.Wait();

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

std::array<Row_Order, Subscriber_Column_Count> Subscriber_Orders(const Charges_Result& result,
                                                                 const Subscriber_Directory* directory) {
  const Charges_Vector<Subscriber_Charges>& s = result.Subscribers;
  static const std::string Nothing;
  const auto entry = [&](uint32_t i) -> const Subscriber_Entry* {
    return directory && s[i].Entry >= 0 ? &directory->Entries()[static_cast<size_t>(s[i].Entry)] : nullptr;
  };
  const auto name = [&](uint32_t i) -> const std::string& { return entry(i) ? entry(i)->Name : Nothing; };
  const auto department = [&](uint32_t i) -> const std::string& { return entry(i) ? entry(i)->Department : Nothing; };
  std::array<Row_Order, Subscriber_Column_Count> orders;
  const auto by_text = [&](Row_Order& order, auto text) {
    // Without a directory every name and department is empty: the order by number.
    if (directory)
      std::stable_sort(order.begin(), order.end(),
                       [&](uint32_t a, uint32_t b) { return Cp1251_Less(text(a), text(b)); });
  };
  // The three columns of numbers, read from the rows in one pass.
  std::array<Charges_Vector<uint64_t>, 3> values;
  for (Charges_Vector<uint64_t>& column : values) column.resize(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    values[0][i] = static_cast<uint64_t>(s[i].Calls) ^ (uint64_t{1} << 63);
    values[1][i] = static_cast<uint64_t>(s[i].Seconds) ^ (uint64_t{1} << 63);
    values[2][i] = static_cast<uint64_t>(s[i].Kopecks) ^ (uint64_t{1} << 63);
  }
  Charges_Vector<uint32_t> spare;
  Charges_Vector<uint64_t> words, room;
  const auto by_value = [&](Row_Order& order, size_t column) {
    Value_Order(values[column], order, spare, words, room);
  };
  for (int column = 0; column < Subscriber_Column_Count; ++column) {
    Row_Order& order = orders[static_cast<size_t>(column)];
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
        by_value(order, 0);
        break;
      case Sc_Seconds:
        by_value(order, 1);
        break;
      case Sc_Cost:
        by_value(order, 2);
        break;
    }
  }
  return orders;
}

std::array<Row_Order, Unrated_Column_Count> Unrated_Orders(const Charges_Result& result) {
  std::array<Row_Order, Unrated_Column_Count> orders;
  for (Row_Order& order : orders) {
    order.resize(result.Unrated.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  }
  std::stable_sort(orders[Uc_Calls].begin(), orders[Uc_Calls].end(),
                   [&](uint32_t a, uint32_t b) { return result.Unrated[a].Calls < result.Unrated[b].Calls; });
  return orders;
}
