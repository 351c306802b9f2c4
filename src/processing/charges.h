#pragma once
// Call charges: what the outgoing calls cost by a tariff plan, summed by subscriber,
// by direction and (with a subscriber directory) by department.
//
// A charged call is a record whose call type (field 1) is "ис". Its subscriber is the
// calling list number (field 11) without leading and trailing blanks, or, where that is
// empty, the calling line (field 10) the same way; its number is the called list number
// (field 14) without leading and trailing blanks, and its rate the plan's rate for that
// number at the call's moment (Tariff_Plan::Rate_Of). Its duration is Dur_To_Sec of field 9. A duration that
// does not convert counts 0 seconds and the call is not rated; a call that no rate fits
// costs nothing but is counted apart with its number, never taken for a free one.
//
// The moment of a call is the start of its talk (fields 7 and 8), or where those do
// not convert its dialling (fields 4 and 5), its day off or working as the days-off
// calendar says. Only a banded plan (Tariff_Plan::Banded) looks at it: a call of such
// a plan whose moment does not convert is not rated and counted with those no rate
// fits (Undated_Calls).
//
// Money is whole kopecks (and the plan's ten-thousandths of a ruble) in integers: a
// call's cost is computed exactly and rounded half up to the kopeck once, and a total
// is the sum of its calls' rounded costs.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/days_off.h"
#include "data/file_access.h"
#include "data/record_store.h"
#include "data/subscriber_directory.h"
#include "data/tariff_plan.h"
#include "processing/record_sink.h"

// The charges' large tables and rows (a month of a busy exchange has hundreds of
// thousands of subscribers) in 2 MiB-aligned blocks that the system may back by huge
// pages (Big_Block_Alloc), and blocks given back kept for the next ones, up to a
// bound: memory the process has had is filled at the speed of memory, fresh memory at
// the speed of the system's page faults, several times slower. Small ones as usual.
// Thread-safe (the window's worker takes blocks, its user-interface thread gives them
// back).
void* Charges_Block_Take(size_t bytes);
void Charges_Block_Give(void* block, size_t bytes);
// The blocks kept go back to the system (the charges window closes: no computation
// follows soon).
void Charges_Blocks_Release();

template <class T>
struct Charges_Allocator {
  using value_type = T;
  static constexpr size_t Big = size_t{1} << 20;
  Charges_Allocator() = default;
  template <class U>
  Charges_Allocator(const Charges_Allocator<U>&) {}
  T* allocate(size_t n) {
    return static_cast<T*>(n * sizeof(T) >= Big ? Charges_Block_Take(n * sizeof(T)) : ::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) >= Big)
      Charges_Block_Give(p, n * sizeof(T));
    else
      ::operator delete(p);
  }
  template <class U>
  bool operator==(const Charges_Allocator<U>&) const {
    return true;
  }
};
template <class T>
using Charges_Vector = std::vector<T, Charges_Allocator<T>>;

// One rated call: the seconds billed and what they cost.
struct Call_Charge {
  int64_t Billed_Seconds = 0;
  int64_t Kopecks = 0;
  bool operator==(const Call_Charge&) const = default;
};

// A call of `seconds` at `rate`: nothing when seconds <= rate.Free (a negative duration
// too); otherwise ceil(seconds / Step) * Step seconds are billed, and the cost is
// Connection + Price * billed / 60, rounded half up to the kopeck.
Call_Charge Charge_Call(const Tariff_Rate& rate, int64_t seconds);

// What the charges show for a number the record leaves blank, a subscriber's or a
// called one: "(нет номера)" (Windows-1251), in the window, the text, the CSV and the
// workbook alike. Ordered by bytes, it comes before the numbers.
const std::string& No_Number_Label();

struct Subscriber_Charges {
  std::string Number;   // Windows-1251; No_Number_Label() when both calling fields are blank
  int32_t Entry = -1;   // its entry in the directory, or -1
  int64_t Calls = 0;    // every outgoing call
  int64_t Seconds = 0;  // the sum of the durations that converted
  int64_t Kopecks = 0;
};

struct Direction_Charges {
  int64_t Calls = 0;  // calls rated by this rate (free ones included)
  int64_t Billed_Seconds = 0;
  int64_t Kopecks = 0;
};

struct Department_Charges {
  std::string Name;    // Windows-1251; empty for the subscribers with no department
  bool Listed = true;  // false: the row of the subscribers the directory does not know
  int64_t Subscribers = 0;
  int64_t Calls = 0;
  int64_t Seconds = 0;
  int64_t Kopecks = 0;
};

// A called number that no rate fits, with its calls.
struct Unrated_Number {
  std::string Number;  // No_Number_Label() for a blank called number
  int64_t Calls = 0;
};

struct Charges_Result {
  Charges_Vector<Subscriber_Charges> Subscribers;  // ordered by number (bytes)
  std::vector<Direction_Charges> Directions;       // one per rate, in the plan's order
  // With a directory: by name (Cp1251_Less), the subscribers it does not know last.
  std::vector<Department_Charges> Departments;
  Charges_Vector<Unrated_Number> Unrated;  // ordered by number
  int64_t Records = 0;                     // records looked at
  int64_t Calls = 0;                       // outgoing calls
  int64_t Seconds = 0;                     // their durations that converted
  int64_t Kopecks = 0;
  int64_t Rated_Calls = 0;        // a rate fitted and the duration converted
  int64_t Free_Calls = 0;         // rated calls within their rate's free seconds
  int64_t Unrated_Calls = 0;      // no rate fitted (the undated calls too)
  int64_t Undated_Calls = 0;      // of a banded plan, the moment did not convert: not rated
  int64_t Unconverted_Calls = 0;  // the duration did not convert: not rated
  // A sum went beyond what 64 bits hold; the amounts are not to be trusted.
  bool Too_Large = false;
};

// Rates records one by one (any order) and sums them up.
class Charges_Tally {
 public:
  // Without a calendar, Monday to Friday are the working days.
  explicit Charges_Tally(const Tariff_Plan& plan, const Days_Off_Calendar* calendar = nullptr);
  // One record (a whole day-file line or a stored record); only outgoing calls count.
  void Add(std::string_view record);
  int64_t Records() const { return Looked_At; }
  // Takes in a tally of records that come after this one's (rated on another thread):
  // the sums are those of one tally of all of them in their order. Uses `later` up;
  // the parts are summed once they are as many as Add would let them be.
  void Add_Later(Charges_Tally& later);
  // Test hook: the calls' parts (and the unrated numbers') are summed whenever this
  // many (at least 1) are waiting, not only when they are a million.
  void Sum_Parts_At(size_t parts) { Parts_Limit = Unrated_Limit = std::max<size_t>(parts, 1); }
  // A tally of a few calls (one day's, taken in later): its parts take room as they
  // come rather than room for a million at once, so that no fresh memory is cleared
  // for parts that never come.
  void Grow_As_Needed() { Grow = true; }
  // A second processor may be used: Finish sums the unrated numbers on a thread of its
  // own while it sums the subscribers (the result is the same).
  void Use_Second_Thread(bool use) { Second_Thread = use; }
  // The totals, with the directory's entries and departments when one is given. Once:
  // it uses up the tally's tables. Throws std::bad_alloc.
  Charges_Result Finish(const Subscriber_Directory* directory);

 private:
  // A subscriber's sums, or one call's part of them (Calls 1). The parts are appended
  // one after another and, when they become many and at the end, ordered by Key and
  // summed into one per subscriber: memory is written and read in order, no place is
  // looked for (the subscribers of a month can be hundreds of thousands).
  struct Subscriber_Sum {
    uint64_t Key = 0;  // the number's bytes and length (Subscriber_Key)
    int64_t Calls = 0, Seconds = 0, Kopecks = 0;
  };
  void Add_Part(const Subscriber_Sum& part);
  // f(sum) for each subscriber's parts summed, in the order of the numbers' bytes.
  template <class F>
  void Each_Sum(F&& f);
  // The parts replaced by their sums.
  void Sum_Parts();

  // An unrated number of decimal digits (the usual kind, at most 26 of them) as two
  // words: a digit + 1 in each half byte from the top of High down, its length + 1 in
  // the lowest byte of Low, so that no key is empty (Low 0) and the keys are in the
  // order of the numbers' bytes. Any other number is counted by its bytes.
  struct Unrated_Sum {
    uint64_t High = 0, Low = 0;
    int64_t Calls = 0;
  };
  // An unrated number of digits is a part of its count (Calls 1), appended and summed
  // as the subscribers' parts are; any other is counted by its bytes at once.
  void Count_Unrated(std::string_view number);
  // Orders the unrated numbers' parts by key and sums each number's into one.
  void Sum_Unrated();
  // The unrated numbers in the order of their bytes, summed; uses up their parts.
  void Unrated_Rows(Charges_Vector<Unrated_Number>& rows);
  // The moment of a record, or nothing when neither its talk nor its dialling converts.
  std::optional<Call_Moment> Moment_Of(std::string_view record);
  // The day of a date text and its state (Call_Moment::Day_State), or false.
  bool Day_Of(std::string_view date, int64_t& day, uint8_t& state);

  const Tariff_Plan& Plan;
  const Days_Off_Calendar& Calendar;
  // The day of the date text converted last (the records of a day file share it).
  std::array<char, 10> Last_Date{};
  int64_t Last_Day = 0;
  uint8_t Last_State = 0;
  bool Have_Last = false;
  int64_t Looked_At = 0;
  int64_t Calls = 0, Seconds = 0, Rated = 0, Free = 0, Unconverted = 0, Unrated = 0, Undated = 0;
  std::vector<Direction_Charges> Directions;
  Charges_Vector<Subscriber_Sum> Parts;
  size_t Parts_Limit = size_t{1} << 20;  // parts are summed when they reach this many
  Charges_Vector<Unrated_Sum> Unrated_Parts;
  size_t Unrated_Limit = size_t{1} << 20;
  std::unordered_map<std::string, int64_t> Unrated_Others;  // numbers not all digits
  bool Overflow = false;
  bool Grow = false;           // Grow_As_Needed
  bool Second_Thread = false;  // Use_Second_Thread
};

// The charges of these records (each a Record_Slot of the store). Throws std::bad_alloc.
Charges_Result Charges_Compute(std::span<const Record_Slot* const> records, const Tariff_Plan& plan,
                               const Subscriber_Directory* directory, const Days_Off_Calendar* calendar = nullptr);

// The command line's way: the counting job hands its accepted lines to this sink, so
// the charges come out of the one reading, with no record stored. It splits by days:
// a day read on another thread is rated into a sink of its own, whose tally is taken
// in after the days before it (Add_Later), so the sums are those of one reading.
class Charges_Sink : public Record_Sink {
 public:
  explicit Charges_Sink(const Tariff_Plan& plan, const Days_Off_Calendar* calendar = nullptr)
      : Tally(plan, calendar), Plan(plan), Calendar(calendar) {}
  uint64_t Day_Opened(const std::string&, const File_Stamp& stamp) override { return stamp.Size; }
  void Record(std::string_view line) override { Tally.Add(line); }
  bool Splits() const override { return true; }
  std::unique_ptr<Record_Sink> Day_Sink() const override {
    auto day = std::make_unique<Charges_Sink>(Plan, Calendar);
    day->Tally.Grow_As_Needed();
    return day;
  }
  void Add_Day(Record_Sink& day) override { Tally.Add_Later(static_cast<Charges_Sink&>(day).Tally); }
  Charges_Tally Tally;

 private:
  const Tariff_Plan& Plan;
  const Days_Off_Calendar* Calendar;
};

// The subscriber table's columns, in the order the window and the CSV show them.
enum Subscriber_Column : int { Sc_Number, Sc_Name, Sc_Department, Sc_Calls, Sc_Seconds, Sc_Cost };
inline constexpr int Subscriber_Column_Count = 6;
// The unrated numbers' columns.
enum Unrated_Column : int { Uc_Number, Uc_Calls };
inline constexpr int Unrated_Column_Count = 2;

// The subscribers (indexes into result.Subscribers) in ascending order of each column,
// equal values by number, so that the reverse is the descending order. Names and
// departments are the directory's (empty when there is none). Throws std::bad_alloc.
using Row_Order = Charges_Vector<uint32_t>;
std::array<Row_Order, Subscriber_Column_Count> Subscriber_Orders(const Charges_Result& result,
                                                                 const Subscriber_Directory* directory);
// The unrated numbers in ascending order of each column, equal counts by number.
std::array<Row_Order, Unrated_Column_Count> Unrated_Orders(const Charges_Result& result);
