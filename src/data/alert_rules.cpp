/*
 * Turns the rows of a rules sheet into Alert_Rule values, or into a list of faults with their
 * lines. Parse_Alert_Rules splits the text with Sheet_Rows and gives each row to a Rule_Reader of
 * its own, which finds the row's kind in Rule_Kinds, checks the number of cells and then reads
 * them by kind. Faults are collected rather than stopping at the first, and rules are handed out
 * only when the whole sheet has none. Cells are Windows-1251 while the literals here are UTF-8, so
 * literals are converted before they meet a cell or a message.
 */
#include "data/alert_rules.h"

#include <array>
#include <utility>

#include "data/cp1251.h"

namespace {

// The most minutes a rule's cell takes: a year.
constexpr int64_t Rule_Max_Minutes = 366 * 24 * 60;

struct Kind_Cells {
  const char* Name;
  Alert_Kind Kind;
  size_t Cells;       // with the name and the kind
  const char* Shape;  // the cells, for the message of a short row (UTF-8)
};
// Read goes from name to kind here and Alert_Kind_Name from kind to name. A new kind needs an
// entry here and a case in Kind_Cells_Of, whose cell indexes must stay below Cells.
constexpr std::array<Kind_Cells, 5> Rule_Kinds{{
    {"time", Alert_Kind::Time, 5, "имя; time; префиксы; ЧЧ:ММ-ЧЧ:ММ; дни"},
    {"long", Alert_Kind::Long, 4, "имя; long; префиксы; минут"},
    {"burst", Alert_Kind::Burst, 5, "имя; burst; префиксы; звонков; минут"},
    {"volume", Alert_Kind::Volume, 4, "имя; volume; предел; мин или руб"},
    {"spike", Alert_Kind::Spike, 4, "имя; spike; во сколько раз; не меньше минут"},
}};

// One rule's cells, the faults of each added to errors.
class Rule_Reader {
 public:
  // Keeps references only, so the row and the error list must outlive the reader. Faulty is never
  // reset: one reader serves one row.
  Rule_Reader(const Sheet_Row& row, std::vector<Sheet_Error>& errors) : Row(row), Errors(errors) {}

  std::optional<Alert_Rule> Read() {
    const std::vector<std::string>& c = Row.Cells;
    Alert_Rule rule;
    rule.Line = Row.Line;
    rule.Name = c.empty() ? std::string() : c[0];
    // An empty name does not end the reading, so the faults of the other cells are reported in the
    // same pass.
    if (rule.Name.empty()) Fail("имя правила", {}, "пусто");
    const std::string kind = c.size() > 1 ? c[1] : std::string();
    const Kind_Cells* shape = nullptr;
    for (const Kind_Cells& k : Rule_Kinds)
      if (kind == k.Name) shape = &k;
    // Without a kind the meaning of the other cells is unknown, so reading ends here.
    if (!shape) {
      Fail("вид правила", kind, "нужно time, long, burst, volume или spike");
      return std::nullopt;
    }
    rule.Kind = shape->Kind;
    // Must come before Kind_Cells_Of, which indexes the cells without checking: a time row of 4
    // cells would otherwise be read at c[4].
    if (c.size() < shape->Cells) {
      Fail("не хватает ячеек: их " + std::to_string(c.size()) + ", а нужно " + std::to_string(shape->Cells) + " (" +
           shape->Shape + ")");
      return std::nullopt;
    }
    // Empty cells past the shape are let through, so a row may end in spare separators; only a
    // filled one is a fault.
    for (size_t i = shape->Cells; i < c.size(); ++i)
      if (!c[i].empty())
        Fail("лишняя ячейка " + std::to_string(i + 1), c[i],
             "в правиле " + std::string(shape->Name) + " " + std::to_string(shape->Cells) + " ячеек");
    Kind_Cells_Of(rule, c);
    if (Faulty) return std::nullopt;
    return rule;
  }

 private:
  void Kind_Cells_Of(Alert_Rule& rule, const std::vector<std::string>& c) {
    switch (rule.Kind) {
      case Alert_Kind::Time:
        Prefixes(c[2], rule.Prefixes);
        Band(c[3], rule);
        Days(c[4], rule.Days);
        return;
      case Alert_Kind::Long:
        Prefixes(c[2], rule.Prefixes);
        // Minutes gives at most 527040, so the seconds reach 31622400 at most.
        rule.Seconds = 60 * Minutes("минут", c[3], 1);
        return;
      case Alert_Kind::Burst:
        Prefixes(c[2], rule.Prefixes);
        rule.Calls = Count("звонков", c[3]);
        rule.Seconds = 60 * Minutes("минут", c[4], 1);
        return;
      case Alert_Kind::Volume:
        if (c[3] == Utf8_To_1251("руб")) {
          rule.In_Rubles = true;
          // Ten-thousandths of a ruble to kopecks: "1,5" is 15000, which becomes 150. A part below
          // a kopeck is dropped.
          rule.Limit = Amount("предел, руб.", c[2]) / 100;
        } else if (c[3] == Utf8_To_1251("мин")) {
          rule.Limit = 60 * Minutes("предел, минут", c[2], 0);
        } else {
          Fail("единица", c[3], "нужно мин или руб");
        }
        return;
      case Alert_Kind::Spike:
        rule.Times = Amount("во сколько раз", c[2]);
        // 10000 is a factor of 1. Amount returns 0 after a fault, and without the Faulty test that
        // 0 would be reported a second time.
        if (!Faulty && rule.Times < 10000) Fail("во сколько раз", c[2], "должно быть не меньше 1");
        rule.Seconds = 60 * Minutes("не меньше минут", c[3], 0);
        return;
    }
  }

  // The reason: `what` and `why` are UTF-8 text of this source, the cell (in quotes)
  // Windows-1251: `what "cell": why`, or `what: why` for an empty cell.
  void Fail(const std::string& what, std::string_view cell = {}, const std::string& why = {}) {
    std::string reason = Utf8_To_1251(what);
    if (!cell.empty()) reason += " \"" + Escape_Control_Bytes(cell) + "\"";
    if (!why.empty()) reason += ": " + Utf8_To_1251(why);
    Errors.push_back({Row.Line, std::move(reason)});
    // Makes Read drop the rule at the end, so the readers below may return any placeholder value
    // after a fault.
    Faulty = true;
  }

  // Splits at commas and blanks, skipping runs of them: "7495, 7812" gives two prefixes. A cell of
  // separators alone leaves the list empty, which means every number. The first bad piece ends the
  // reading, so the cell is reported once.
  void Prefixes(const std::string& cell, std::vector<std::string>& prefixes) {
    size_t i = 0;
    while (i < cell.size()) {
      if (cell[i] == ',' || cell[i] == ' ') {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < cell.size() && cell[end] != ',' && cell[end] != ' ') ++end;
      const std::string prefix = cell.substr(i, end - i);
      i = end;
      if (!All_Digits(prefix)) {
        Fail("префиксы", cell, "только цифры, через запятую (пусто - любой номер)");
        return;
      }
      prefixes.push_back(prefix);
    }
  }

  // "HH:MM" as seconds after midnight, 00:00 to 24:00; -1 when it is none.
  static int32_t Clock(std::string_view text) {
    // The length is tested first, as the later tests and the arithmetic index fixed places. 24:00
    // passes as 86400, for the end of a band.
    if (text.size() != 5 || text[2] != ':' || !All_Digits(text.substr(0, 2)) || !All_Digits(text.substr(3))) return -1;
    const int hour = (text[0] - '0') * 10 + (text[1] - '0'), minute = (text[3] - '0') * 10 + (text[4] - '0');
    if (hour > 24 || minute > 59 || (hour == 24 && minute != 0)) return -1;
    return hour * 3600 + minute * 60;
  }

  // "22:00-07:00" becomes 79200 and 25200, a band over midnight. A cell without a dash gives -1
  // for both ends and so the same fault as a bad time.
  void Band(const std::string& cell, Alert_Rule& rule) {
    const size_t dash = cell.find('-');
    const int32_t from = dash == std::string::npos ? -1 : Clock(std::string_view(cell).substr(0, dash));
    const int32_t to = dash == std::string::npos ? -1 : Clock(std::string_view(cell).substr(dash + 1));
    // A band cannot start at 24:00, which keeps Band_From below 86400.
    if (from < 0 || to < 0 || from == 86400) {
      Fail("время", cell, "нужно ЧЧ:ММ-ЧЧ:ММ, например 22:00-07:00");
      return;
    }
    rule.Band_From = from;
    // An end at 24:00 is kept as 0: "22:00-24:00" runs up to midnight, and "00:00-24:00" gives
    // equal ends, the whole day.
    rule.Band_To = to == 86400 ? 0 : to;
  }

  void Days(const std::string& cell, Day_Set& days) {
    Day_Set::Parsed parsed = Day_Set::Parse(cell);
    // The problem text is Windows-1251 already, but Fail converts its reason from UTF-8, so it is
    // turned back first.
    if (parsed.Set)
      days = *parsed.Set;
    else
      Fail("дни", cell, Cp1251_To_Utf8(parsed.Problem));
  }

  int64_t Minutes(const char* what, const std::string& cell, int64_t least) {
    const std::optional<int64_t> n = Whole_Number(cell, Rule_Max_Minutes);
    if (!n) {
      Fail(what, cell,
           cell.empty()       ? "пусто, нужно целое число минут"
           : All_Digits(cell) ? "больше года"
                              : "не целое число минут");
      return 0;
    }
    // The value is still returned, but the fault recorded here keeps the rule from being used.
    if (*n < least) Fail(what, cell, "должно быть не меньше 1");
    return *n;
  }

  int64_t Count(const char* what, const std::string& cell) {
    const std::optional<int64_t> n = Whole_Number(cell, 1'000'000);
    if (!n || *n < 1) {
      Fail(what, cell, cell.empty() ? "пусто, нужно целое число от 1" : "нужно целое число от 1 до 1 000 000");
      return 0;
    }
    return *n;
  }

  // An amount in ten-thousandths (a factor, or rubles).
  int64_t Amount(const char* what, const std::string& cell) {
    const Amount_Parse amount = Parse_Amount(cell, 1'000'000);
    switch (amount.Problem) {
      case Amount_Parse::Fault::None:
        return amount.Ten_Thousandths;
      case Amount_Parse::Fault::Not_A_Number:
        Fail(what, cell, cell.empty() ? "пусто, нужно число" : "не число (нужно вида 1,5 или 1.5)");
        break;
      case Amount_Parse::Fault::Negative:
        Fail(what, cell, "отрицательное число");
        break;
      case Amount_Parse::Fault::Too_Many_Decimals:
        Fail(what, cell, "больше 4 знаков после запятой");
        break;
      case Amount_Parse::Fault::Too_Large:
        Fail(what, cell, "больше 1 000 000");
        break;
    }
    return 0;
  }

  const Sheet_Row& Row;
  std::vector<Sheet_Error>& Errors;
  bool Faulty = false;
};

}  // namespace

const char* Alert_Kind_Name(Alert_Kind kind) {
  for (const Kind_Cells& k : Rule_Kinds)
    if (k.Kind == kind) return k.Name;
  return "";
}

bool Alert_Rule::Fits(std::string_view number) const {
  if (Prefixes.empty()) return true;
  // substr shortens to what the number has, so a number shorter than the prefix compares unequal.
  for (const std::string& prefix : Prefixes)
    if (number.substr(0, prefix.size()) == prefix) return true;
  return false;
}

Rules_Read Parse_Alert_Rules(std::string_view text) {
  Rules_Read result;
  Sheet_Text sheet = Sheet_Rows(text);
  std::vector<Sheet_Error> errors = std::move(sheet.Errors);
  std::vector<Alert_Rule> rules;
  for (const Sheet_Row& row : sheet.Rows) {
    std::optional<Alert_Rule> rule = Rule_Reader(row, errors).Read();
    if (!rule) continue;
    bool repeated = false;
    // Only accepted rules are compared, so a name seen before on a faulty row is not a repeat.
    // Repeats are not added, hence at most one match.
    for (const Alert_Rule& before : rules)
      if (before.Name == rule->Name) {
        errors.push_back({row.Line, Utf8_To_1251("повторяется имя правила \"") + Escape_Control_Bytes(rule->Name) +
                                        Utf8_To_1251("\": оно уже есть в строке ") + std::to_string(before.Line)});
        repeated = true;
      }
    if (!repeated) rules.push_back(std::move(*rule));
  }
  // The sheet's own errors were put in before those of the rules, so the list is not yet in line
  // order.
  Sort_By_Line(errors);
  if (errors.empty() && rules.empty())
    errors.push_back({0, Utf8_To_1251("нет ни одного правила: после строки заголовка нет строк правил")});
  if (errors.empty()) result.Rules = std::move(rules);
  result.Errors = std::move(errors);
  return result;
}

Rules_Read Read_Alert_Rules(const std::string& path) { return Read_Sheet_File<Rules_Read>(path, Parse_Alert_Rules); }
