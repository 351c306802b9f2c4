/*
 * Builds a tariff plan from a sheet's text and looks up rates by prefix. Parse_Tariff_Plan gives
 * each row to a Rate_Reader, which returns a rate or adds faults to the shared error list; a good
 * rate is compared with those already in the plan, then added. All and Bands describe the same
 * rate at the same index, and Nodes is a digit tree whose nodes hold the head of a chain through
 * Bands. Add indexes the tree by digit without a check, so prefixes must be digits only, which
 * Rate_Reader ensures. One fault anywhere withholds the whole plan.
 */
#include "data/tariff_plan.h"

#include <limits>
#include <utility>

#include "data/cp1251.h"
#include "data/date_time.h"

namespace {

constexpr size_t Plan_Cells = 6, Plan_Cells_Most = 9;

// Lets "20:00 - 08:00" be read: blanks beside the dash are inside the cell, where the sheet's own
// trimming does not reach.
std::string_view Trim_Spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Seconds after midnight of "ЧЧ:ММ", 00:00 to 23:59, or nothing.
std::optional<int32_t> Parse_Hh_Mm(std::string_view text) {
  // Comes first because the digits are read at fixed offsets; "8:30" is refused for its length.
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  const unsigned hour = Date_Time_Detail::Two_Digit_Value(text.data()),
                 minute = Date_Time_Detail::Two_Digit_Value(text.data() + 3);
  if (hour > 23 || minute > 59) return std::nullopt;
  // "08:30" gives 28800 + 1800 = 30600.
  return static_cast<int32_t>(hour * 3600 + minute * 60);
}

// The parts of the day a rate's time covers, as [from, to) seconds: one or two.
std::vector<std::pair<int32_t, int32_t>> Day_Parts(const Tariff_Rate& r) {
  if (r.Start == r.End) return {{0, 86400}};
  if (r.Start < r.End) return {{r.Start, r.End}};
  // 20:00-08:00 gives [72000, 86400) and [0, 28800). An end of 00:00 makes the second part [0, 0),
  // which overlaps nothing.
  return {{r.Start, 86400}, {0, r.End}};
}

// One rate's cells, the faults of each added to errors.
class Rate_Reader {
 public:
  // Both references are kept, so the row and the error list must outlive the reader.
  Rate_Reader(const Sheet_Row& row, std::vector<Sheet_Error>& errors) : Row(row), Errors(errors) {}

  std::optional<Tariff_Rate> Read() {
    const std::vector<std::string>& c = Row.Cells;
    // The only early return: the six cells are indexed below without a check.
    if (c.size() < Plan_Cells) {
      Fail("не хватает ячеек: их " + std::to_string(c.size()) +
           ", а нужно 6 (префикс; направление; цена за минуту, руб.; шаг, с; бесплатно, с; соединение, руб.)");
      return std::nullopt;
    }
    // Empty surplus cells are let through; only those with content are faults.
    for (size_t i = Plan_Cells_Most; i < c.size(); ++i)
      if (!c[i].empty()) Fail("лишняя ячейка " + std::to_string(i + 1), c[i], "в строке тарифа до 9 ячеек");
    Tariff_Rate rate;
    rate.Line = Row.Line;
    rate.Prefix = c[0];
    if (!All_Digits(rate.Prefix)) Fail("префикс", rate.Prefix, "только цифры (пустой префикс - тариф по умолчанию)");
    rate.Name = c[1];
    Amount("цена за минуту", c[2], rate.Price);
    Seconds("шаг", c[3], 1, rate.Step);
    Seconds("бесплатные секунды", c[4], 0, rate.Free);
    Amount("плата за соединение", c[5], rate.Connection);
    if (c.size() > 6) Days(c[6], rate);
    if (c.size() > 7) Time(c[7], rate);
    if (c.size() > 8) Valid_From(c[8], rate);
    // Tested last, so one pass reports the faults of all the row's cells.
    if (Faulty) return std::nullopt;
    return rate;
  }

 private:
  // The reason: `what` and `why` are UTF-8 text of this source, the cell (in quotes)
  // Windows-1251: `what "cell": why`, or `what: why` for an empty cell.
  void Fail(const std::string& what, std::string_view cell = {}, const std::string& why = {}) {
    std::string reason = Utf8_To_1251(what);
    if (!cell.empty()) reason += " \"" + Escape_Control_Bytes(cell) + "\"";
    if (!why.empty()) reason += ": " + Utf8_To_1251(why);
    Errors.push_back({Row.Line, std::move(reason)});
    Faulty = true;
  }

  // Leaves value alone on a fault; the rate is then dropped, so its default is never used.
  void Amount(const char* what, const std::string& cell, int64_t& value) {
    const Amount_Parse amount = Parse_Amount(cell, Tariff_Max_Rubles);
    switch (amount.Problem) {
      case Amount_Parse::Fault::None:
        value = amount.Ten_Thousandths;
        return;
      case Amount_Parse::Fault::Not_A_Number:
        Fail(what, cell, cell.empty() ? "пусто, нужна сумма в рублях" : "не число (нужно вида 1,25 или 1.25)");
        return;
      case Amount_Parse::Fault::Negative:
        Fail(what, cell, "отрицательная сумма");
        return;
      case Amount_Parse::Fault::Too_Many_Decimals:
        Fail(what, cell, "больше 4 знаков после запятой");
        return;
      case Amount_Parse::Fault::Too_Large:
        // The limit is spelled out in this text and has to change together with Tariff_Max_Rubles.
        Fail(what, cell, "больше 1 000 000 руб.");
        return;
    }
  }

  void Seconds(const char* what, const std::string& cell, int32_t least, int32_t& value) {
    // This limit makes the cast to int32_t below lossless.
    const std::optional<int64_t> n = Whole_Number(cell, std::numeric_limits<int32_t>::max());
    if (!n) {
      // Whole_Number answers nothing both for a non-number and for one over the limit; digits
      // alone mean the latter.
      if (!cell.empty() && All_Digits(cell))
        Fail(what, cell, "слишком большое число");
      else
        Fail(what, cell, cell.empty() ? "пусто, нужно целое число секунд" : "не целое число секунд");
    } else if (*n < least) {
      // Whole_Number never gives a negative value, so only the step, whose least is 1, can get
      // here; hence the fixed "1" in the text.
      Fail(what, cell, "должно быть не меньше 1 секунды");
    } else {
      value = static_cast<int32_t>(*n);
    }
  }

  void Days(const std::string& cell, Tariff_Rate& rate) {
    if (cell.empty()) return;
    const Day_Set::Parsed days = Day_Set::Parse(cell);
    // Fail converts its reason from UTF-8, so the Windows-1251 problem is turned into UTF-8 first.
    if (!days.Set)
      Fail("дни", cell, Cp1251_To_Utf8(days.Problem));
    else
      rate.Days = days.Set->States();
    rate.Days_Text = cell;
  }

  void Time(const std::string& cell, Tariff_Rate& rate) {
    if (cell.empty()) return;
    // Without a dash the whole cell is tried as the start, but end stays empty, so the cell is a
    // fault either way.
    const size_t dash = cell.find('-');
    const std::optional<int32_t> start = Parse_Hh_Mm(Trim_Spaces(std::string_view(cell).substr(0, dash)));
    const std::optional<int32_t> end =
        dash == std::string::npos ? std::nullopt : Parse_Hh_Mm(Trim_Spaces(std::string_view(cell).substr(dash + 1)));
    if (!start || !end) {
      Fail("время", cell, "нужно ЧЧ:ММ-ЧЧ:ММ от 00:00 до 23:59 (20:00-08:00 - через полночь)");
      return;
    }
    // Equal times, as in "08:00-08:00", are accepted and mean the whole day.
    rate.Start = *start;
    rate.End = *end;
    rate.Time_Text = cell;
  }

  void Valid_From(const std::string& cell, Tariff_Rate& rate) {
    // Leaves Always, the smallest int64_t, which no day comes before.
    if (cell.empty()) return;
    const std::optional<int64_t> day = Parse_Dd_Mm_Yyyy(cell);
    if (!day) {
      Fail("действует с", cell, "нужна настоящая дата дд.мм.гггг");
      return;
    }
    rate.Valid_From = *day;
    rate.Valid_From_Text = cell;
  }

  const Sheet_Row& Row;
  std::vector<Sheet_Error>& Errors;
  // Set by Fail and never cleared, so a reader serves one row.
  bool Faulty = false;
};

}  // namespace

int Tariff_Plan::Overlapping(const Tariff_Rate& rate) const {
  for (int32_t other = Rate_Of_Prefix(rate.Prefix); other >= 0; other = Bands[static_cast<size_t>(other)].Next) {
    const Tariff_Rate& o = All[static_cast<size_t>(other)];
    // Lines with different valid-from dates may overlap, because the later date wins in the chain.
    // Days is a bit set, so a zero intersection means no common day.
    if (o.Valid_From != rate.Valid_From || (o.Days & rate.Days) == 0) continue;
    // The parts exclude their ends: 08:00-20:00 and 20:00-08:00 meet at 72000 without overlapping.
    for (const auto& [from, to] : Day_Parts(rate))
      for (const auto& [other_from, other_to] : Day_Parts(o))
        if (from < other_to && other_from < to) return other;
  }
  return -1;
}

bool Tariff_Plan::Add(Tariff_Rate rate) {
  // Tested before anything changes, so a refused rate leaves no nodes behind.
  if (Overlapping(rate) >= 0) return false;
  int32_t node = 0;
  for (char c : rate.Prefix) {
    const auto digit = static_cast<size_t>(c - '0');
    if (Nodes[static_cast<size_t>(node)].Next[digit] == 0) {
      // The new node's index is the size before it is appended. Nodes are held by index because
      // appending may move them all.
      Nodes[static_cast<size_t>(node)].Next[digit] = static_cast<int32_t>(Nodes.size());
      Nodes.emplace_back();
    }
    node = Nodes[static_cast<size_t>(node)].Next[digit];
  }
  // Into the node's chain, the latest valid-from first; of one date, in the plan's order.
  const auto index = static_cast<int32_t>(All.size());
  // Has to precede taking link, which may point into Bands and would dangle if the vector grew
  // afterwards.
  Bands.push_back({rate.Valid_From, rate.Start, rate.End, -1, rate.Days});
  int32_t* link = &Nodes[static_cast<size_t>(node)].Rate;
  // Adding day 20 to a chain of 30, 10 stops at 10 and gives 30, 20, 10. An equal date is passed
  // over, so the newcomer goes after it.
  while (*link >= 0 && Bands[static_cast<size_t>(*link)].Valid_From >= rate.Valid_From)
    link = &Bands[static_cast<size_t>(*link)].Next;
  Bands.back().Next = *link;
  *link = index;
  Any_Banded = Any_Banded || rate.Banded();
  All.push_back(std::move(rate));
  return true;
}

// The fallback of Rate_Of for when its fixed array of chain heads is full; it needs no storage,
// but tests the chain of each node it passes.
int Tariff_Plan::Rate_Of_Each_Node(std::string_view number, const Call_Moment& moment) const {
  int32_t node = 0, best = Admitted(Nodes[0].Rate, moment);
  for (char c : number) {
    const unsigned digit = static_cast<unsigned char>(c) - 48u;
    // The subtraction is unsigned, so characters below "0" wrap to large values and end the walk
    // as letters do.
    if (digit > 9) break;
    node = Nodes[static_cast<size_t>(node)].Next[digit];
    if (node == 0) break;
    // A node that admits nothing keeps the shorter prefix's rate: with "7" for all day and "78"
    // for nights, 7812 at noon gets "7".
    if (const int32_t rate = Admitted(Nodes[static_cast<size_t>(node)].Rate, moment); rate >= 0) best = rate;
  }
  return best;
}

int Tariff_Plan::Rate_Of_Prefix(std::string_view prefix) const {
  int32_t node = 0;
  for (char c : prefix) {
    const unsigned digit = static_cast<unsigned char>(c) - 48u;
    if (digit > 9) return -1;
    node = Nodes[static_cast<size_t>(node)].Next[digit];
    if (node == 0) return -1;
  }
  // Still -1 for a node that exists only on the way to a longer prefix.
  return Nodes[static_cast<size_t>(node)].Rate;
}

Plan_Read Parse_Tariff_Plan(std::string_view text) {
  Plan_Read result;
  Sheet_Text sheet = Sheet_Rows(text);
  std::vector<Sheet_Error> errors = std::move(sheet.Errors);
  Tariff_Plan plan;
  for (const Sheet_Row& row : sheet.Rows) {
    std::optional<Tariff_Rate> rate = Rate_Reader(row, errors).Read();
    if (!rate) continue;
    // Add makes the same test, but the message needs the line of the other rate, so it is asked
    // for here first.
    if (const int first = plan.Overlapping(*rate); first >= 0) {
      const Tariff_Rate& other = plan.Rates()[static_cast<size_t>(first)];
      std::string shown = Utf8_To_1251("пустой префикс (тариф по умолчанию)");
      if (!rate->Prefix.empty()) ((shown = Utf8_To_1251("префикс \"")) += rate->Prefix) += '"';
      std::string reason;
      // Two lines without any narrowing are a plain repeat of the prefix; otherwise the reason
      // speaks of days and times.
      if (!rate->Banded() && !other.Banded())
        ((reason = Utf8_To_1251("повторяется ")) += shown) += Utf8_To_1251(": он уже есть в строке ");
      else
        (reason = shown) += Utf8_To_1251(" с той же датой начала: дни и время пересекаются со строкой ");
      reason += std::to_string(other.Line);
      errors.push_back({row.Line, std::move(reason)});
      continue;
    }
    plan.Add(std::move(*rate));
  }
  Sort_By_Line(errors);
  // A plan without a rate would price every call at nothing, as if it were free.
  if (errors.empty() && plan.Rates().empty())
    errors.push_back({0, Utf8_To_1251("нет ни одного тарифа: после строки заголовка нет строк тарифов")});
  if (errors.empty()) result.Plan = std::move(plan);
  result.Errors = std::move(errors);
  return result;
}

Plan_Read Read_Tariff_Plan(const std::string& path) { return Read_Sheet_File<Plan_Read>(path, Parse_Tariff_Plan); }
