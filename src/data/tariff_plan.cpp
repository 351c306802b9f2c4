#include "data/tariff_plan.h"

#include <limits>
#include <utility>

#include "data/cp1251.h"

namespace {

constexpr size_t Plan_Cells = 6;

// One rate's cells, the faults of each added to errors.
class Rate_Reader {
 public:
  Rate_Reader(const Sheet_Row& row, std::vector<Sheet_Error>& errors) : Row(row), Errors(errors) {}

  std::optional<Tariff_Rate> Read() {
    const std::vector<std::string>& c = Row.Cells;
    if (c.size() < Plan_Cells) {
      Fail("не хватает ячеек: их " + std::to_string(c.size()) +
           ", а нужно 6 (префикс; направление; цена за минуту, руб.; шаг, с; бесплатно, с; соединение, руб.)");
      return std::nullopt;
    }
    for (size_t i = Plan_Cells; i < c.size(); ++i)
      if (!c[i].empty()) Fail("лишняя ячейка " + std::to_string(i + 1), c[i], "в строке тарифа 6 ячеек");
    Tariff_Rate rate;
    rate.Line = Row.Line;
    rate.Prefix = c[0];
    if (!All_Digits(rate.Prefix)) Fail("префикс", rate.Prefix, "только цифры (пустой префикс - тариф по умолчанию)");
    rate.Name = c[1];
    Amount("цена за минуту", c[2], rate.Price);
    Seconds("шаг", c[3], 1, rate.Step);
    Seconds("бесплатные секунды", c[4], 0, rate.Free);
    Amount("плата за соединение", c[5], rate.Connection);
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
        Fail(what, cell, "больше 1 000 000 руб.");
        return;
    }
  }

  void Seconds(const char* what, const std::string& cell, int32_t least, int32_t& value) {
    const std::optional<int64_t> n = Whole_Number(cell, std::numeric_limits<int32_t>::max());
    if (!n) {
      if (!cell.empty() && All_Digits(cell))
        Fail(what, cell, "слишком большое число");
      else
        Fail(what, cell, cell.empty() ? "пусто, нужно целое число секунд" : "не целое число секунд");
    } else if (*n < least) {
      Fail(what, cell, "должно быть не меньше 1 секунды");
    } else {
      value = static_cast<int32_t>(*n);
    }
  }

  const Sheet_Row& Row;
  std::vector<Sheet_Error>& Errors;
  bool Faulty = false;
};

}  // namespace

bool Tariff_Plan::Add(Tariff_Rate rate) {
  if (Rate_Of_Prefix(rate.Prefix) >= 0) return false;
  int32_t node = 0;
  for (char c : rate.Prefix) {
    const auto digit = static_cast<size_t>(c - '0');
    if (Nodes[static_cast<size_t>(node)].Next[digit] == 0) {
      Nodes[static_cast<size_t>(node)].Next[digit] = static_cast<int32_t>(Nodes.size());
      Nodes.emplace_back();
    }
    node = Nodes[static_cast<size_t>(node)].Next[digit];
  }
  Nodes[static_cast<size_t>(node)].Rate = static_cast<int32_t>(All.size());
  All.push_back(std::move(rate));
  return true;
}

int Tariff_Plan::Rate_Of_Prefix(std::string_view prefix) const {
  int32_t node = 0;
  for (char c : prefix) {
    const unsigned digit = static_cast<unsigned char>(c) - 48u;
    if (digit > 9) return -1;
    node = Nodes[static_cast<size_t>(node)].Next[digit];
    if (node == 0) return -1;
  }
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
    if (const int first = plan.Rate_Of_Prefix(rate->Prefix); first >= 0) {
      const std::string shown = rate->Prefix.empty() ? Utf8_To_1251("пустой префикс (тариф по умолчанию)")
                                                     : Utf8_To_1251("префикс ") + "\"" + rate->Prefix + "\"";
      errors.push_back({row.Line, Utf8_To_1251("повторяется ") + shown + Utf8_To_1251(": он уже есть в строке ") +
                                      std::to_string(plan.Rates()[static_cast<size_t>(first)].Line)});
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
