/*
 * Turns a finished alerts report into Windows-1251 output, either as a readable text or as CSV
 * records, handing each line to the caller's callback. The text goes from Alerts_Text_Lines
 * through Finding_Lines, which takes a finding's summary and its calls from the smaller helpers.
 * The CSV side writes its cells directly and shares the name, department and clock lookups. A
 * finding refers to its rule and directory entry by index, so the report's rules, counts and
 * directory must belong together. Negative times, durations and costs stand for unknown values,
 * and each output decides whether to show a placeholder, a zero or nothing.
 */
#include "ui/text/alerts_text.h"

#include <array>

#include "data/cp1251.h"
#include "data/date_time.h"
#include "processing/statistics.h"
#include "ui/text/call_table_csv.h"

namespace {

// The text's own words, converted once from the UTF-8 of this source.
struct Alerts_Texts {
  std::string Title = Utf8_To_1251("Подозрительные звонки");
  // The fragments carry their own spaces and punctuation, so the code that joins them adds none
  // around them.
  std::string Rules = Utf8_To_1251("Правила: ");
  std::string Plan = Utf8_To_1251("Тарифный план: ");
  std::string Directory = Utf8_To_1251("Справочник абонентов: ");
  std::string Found = Utf8_To_1251("найдено: ");
  std::string Not_Checked_Spike = Utf8_To_1251("не проверялось: период короче 7 дней");
  std::string Not_Checked_Rubles = Utf8_To_1251("не проверялось: нет тарифного плана");
  std::string Undated = Utf8_To_1251("Звонков без даты и времени (проверены только правилами long): ");
  std::string Subscriber = Utf8_To_1251("абонент ");
  std::string Calls = Utf8_To_1251("звонков: ");
  std::string Minutes = Utf8_To_1251(" мин");
  std::string Rubles = Utf8_To_1251(" руб.");
  std::string Mean = Utf8_To_1251(" при среднем ");
  std::string Within = Utf8_To_1251(" за ");
  std::string Record = Utf8_To_1251("запись ");
  // As wide as "HH:MM:SS", so the columns after an unknown time stay aligned.
  std::string No_Time = Utf8_To_1251("--:--:--");
  std::string No_Duration = Utf8_To_1251("не распознана");
  // In the order in which Alerts_Csv_Records writes its cells; the machine titles there follow the
  // same order.
  std::array<std::string, 12> Csv_Titles = {
      Utf8_To_1251("Правило"), Utf8_To_1251("Вид"),      Utf8_To_1251("Абонент"),         Utf8_To_1251("Имя"),
      Utf8_To_1251("Отдел"),   Utf8_To_1251("Дата"),     Utf8_To_1251("Время"),           Utf8_To_1251("Номер"),
      Utf8_To_1251("Звонков"), Utf8_To_1251("Время, с"), Utf8_To_1251("Стоимость, руб."), Utf8_To_1251("Запись")};
};

// Built on the first call, so the conversion does not run at program start; the reference stays
// valid afterwards.
const Alerts_Texts& Alerts_Words() {
  static const Alerts_Texts texts;
  return texts;
}

// Gives the functions that return a reference something lasting to refer to when there is no name
// or department.
const std::string& Empty_Text() {
  static const std::string empty;
  return empty;
}

// A negative time is an unknown one and gives the placeholder. 83700 gives "23:15:00": 23 hours,
// then 1395 minutes % 60 = 15.
std::string Clock_Text(int32_t seconds) {
  if (seconds < 0) return Alerts_Words().No_Time;
  return Two_Digits(seconds / 3600) + ':' + Two_Digits(seconds / 60 % 60) + ':' + Two_Digits(seconds % 60);
}

// A duration as the records write it, hours beyond a day included: "HH:MM:SS".
std::string Duration_Text(int32_t seconds) {
  if (seconds < 0) return Alerts_Words().No_Duration;
  // The tens of hours are written as a number of their own, so three-digit hours keep all digits:
  // 363600 s is 101 hours, "10" and "1", giving "101:00:00", while 3900 s gives "01:05:00".
  return std::to_string(seconds / 3600 / 10) + std::to_string(seconds / 3600 % 10) + ':' +
         Two_Digits(seconds / 60 % 60) + ':' + Two_Digits(seconds % 60);
}

// A finding's subscriber: "абонент 1234567 Имя (Отдел)".
std::string Subscriber_Text(const Alerts_Report& report, const Alert_Finding& f) {
  std::string s = Alerts_Words().Subscriber + Escape_Control_Bytes(f.Subscriber);
  const std::string& name = Finding_Name(report, f);
  const std::string& department = Finding_Department(report, f);
  // Name and department are left out separately, so a subscriber without a directory entry shows
  // just the number.
  if (!name.empty()) s += ' ' + Escape_Control_Bytes(name);
  if (!department.empty()) s += " (" + Escape_Control_Bytes(department) + ')';
  return s;
}

// A call's number, duration, cost and record: "84951234567  00:05:00  12,50 руб.  запись 17".
std::string Call_Text(const Alert_Call& c) {
  const Alerts_Texts& t = Alerts_Words();
  // The number is escaped before it is padded, so the padding counts the characters that are
  // really shown.
  std::string s = Pad_Right(Escape_Control_Bytes(c.Number), 16) + "  " + Duration_Text(c.Seconds);
  // A cost of zero is still printed; just a negative, unknown one is left out.
  if (c.Kopecks >= 0) s += "  " + Rubles_Text(c.Kopecks, Money_Form::Russian) + t.Rubles;
  // Records are counted from 0 inside and from 1 for the reader: Record 16 is shown as 17.
  return s + "  " + t.Record + std::to_string(c.Record + 1);
}

// The lines of a finding. A call of a time or long rule is one line:
// "  02.01.2027 23:15:00  абонент 1234567 Имя (Отдел)  84951234567  01:05:00  запись 17";
// another finding a line of its day, subscriber and summary, then its calls.
void Finding_Lines(const Alerts_Report& report, const Alert_Finding& f,
                   const std::function<void(std::string_view)>& line) {
  const Alert_Kind kind = report.Rules[f.Rule].Kind;
  // The one-line form takes everything from the single call. With no call or several, even a time
  // or long finding gets the general form below.
  if ((kind == Alert_Kind::Time || kind == Alert_Kind::Long) && f.Behind.size() == 1) {
    const Alert_Call& c = f.Behind.front();
    line("  " + Format_Dd_Mm_Yyyy(static_cast<double>(c.Day)) + ' ' + Clock_Text(c.Time) + "  " +
         Subscriber_Text(report, f) + "  " + Call_Text(c));
    return;
  }
  line("  " + Format_Dd_Mm_Yyyy(static_cast<double>(f.Day)) + "  " + Subscriber_Text(report, f) + ": " +
       Finding_Summary(report, f));
  for (const Alert_Call& c : f.Behind) {
    std::string s = "      ";
    // The date is repeated just for a call on another day than the finding's, for example when the
    // calls run past midnight.
    if (c.Day != f.Day) s += Format_Dd_Mm_Yyyy(static_cast<double>(c.Day)) + ' ';
    line(s + Clock_Text(c.Time) + "  " + Call_Text(c));
  }
}

}  // namespace

// Entry is used as an index without a bounds check, so it must come from the same directory that
// the report holds. A negative Entry, or no directory, gives an empty name.
const std::string& Finding_Name(const Alerts_Report& report, const Alert_Finding& finding) {
  if (!report.Directory || finding.Entry < 0) return Empty_Text();
  return report.Directory->Entries()[static_cast<size_t>(finding.Entry)].Name;
}

const std::string& Finding_Department(const Alerts_Report& report, const Alert_Finding& finding) {
  if (!report.Directory || finding.Entry < 0) return Empty_Text();
  return report.Directory->Entries()[static_cast<size_t>(finding.Entry)].Department;
}

std::string Finding_Summary(const Alerts_Report& report, const Alert_Finding& f) {
  const Alerts_Texts& t = Alerts_Words();
  const Alert_Rule& rule = report.Rules[f.Rule];
  std::string s;
  switch (rule.Kind) {
    case Alert_Kind::Time:
    case Alert_Kind::Long:
      // Without a call, -1 makes Duration_Text return its "not recognised" wording.
      s = Duration_Text(f.Behind.empty() ? -1 : f.Behind.front().Seconds);
      break;
    case Alert_Kind::Burst:
      // The rule's window is shown in whole minutes: 12 calls with a window of 600 s give
      // "звонков: 12 за 10 мин".
      s = t.Calls + std::to_string(f.Calls) + t.Within + std::to_string(rule.Seconds / 60) + t.Minutes;
      break;
    case Alert_Kind::Volume:
      s = t.Calls + std::to_string(f.Calls) + ", " + Minutes_Text(f.Seconds) + t.Minutes;
      break;
    case Alert_Kind::Spike:
      s = Minutes_Text(f.Seconds) + t.Minutes + t.Mean + Minutes_Text(f.Mean_Seconds) + t.Minutes;
      break;
  }
  if (f.Kopecks >= 0) s += ", " + Rubles_Text(f.Kopecks, Money_Form::Russian) + t.Rubles;
  return s;
}

void Alerts_Text_Lines(const Report_Snapshot& snapshot, const Alerts_Report& report,
                       const std::function<void(std::string_view)>& line) {
  const Alerts_Result& result = report.Result;
  // Without findings nothing is written, not even the report head, so a caller can take no lines
  // as no findings.
  if (result.Findings.empty()) return;
  const Alerts_Texts& t = Alerts_Words();
  Report_Head_Lines(snapshot, line);
  line("");
  line(t.Title);
  line(t.Rules + Escape_Control_Bytes(report.Rules_Name));
  if (!report.Plan_Name.empty()) line(t.Plan + Escape_Control_Bytes(report.Plan_Name));
  if (report.Directory) line(t.Directory + Escape_Control_Bytes(report.Directory_Name));
  line("");
  size_t width = 0;
  // Measured on the escaped names, because those are printed and escaping can change their length.
  for (const Alert_Rule& rule : report.Rules) width = std::max(width, Escape_Control_Bytes(rule.Name).size());
  for (size_t r = 0; r < report.Rules.size(); ++r) {
    const Alert_Rule& rule = report.Rules[r];
    std::string s =
        Pad_Right(Escape_Control_Bytes(rule.Name), width) + "  " + Pad_Right(Alert_Kind_Name(rule.Kind), 6) + "  ";
    // Not_Checked and Counts run parallel to the rules. A skipped spike rule is put down to a
    // short period, any other skipped rule to the missing tariff plan.
    if (result.Not_Checked[r])
      s += rule.Kind == Alert_Kind::Spike ? t.Not_Checked_Spike : t.Not_Checked_Rubles;
    else
      s += t.Found + std::to_string(result.Counts[r]);
    line(s);
  }
  if (result.Undated > 0) {
    line("");
    line(t.Undated + std::to_string(result.Undated));
  }
  // One past the last index equals no finding's rule, so the first finding always gets a heading.
  // A heading is written whenever the rule changes, so findings of one rule must stand together to
  // share one.
  size_t rule = report.Rules.size();
  for (const Alert_Finding& f : result.Findings) {
    if (f.Rule != rule) {
      rule = f.Rule;
      line("");
      line(Escape_Control_Bytes(report.Rules[rule].Name) + " (" + Alert_Kind_Name(report.Rules[rule].Kind) +
           "): " + std::to_string(result.Counts[rule]));
    }
    Finding_Lines(report, f, line);
  }
}

// The form chooses the titles and the way money is written; the columns and their order are the
// same in both.
void Alerts_Csv_Records(const Alerts_Report& report, Charges_Csv_Form form, char separator,
                        const std::function<void(std::string_view)>& record) {
  static constexpr std::array<std::string_view, 12> Machine_Titles = {"rule",       "kind",    "subscriber", "name",
                                                                      "department", "date",    "time",       "number",
                                                                      "calls",      "seconds", "cost",       "record"};
  const bool machine = form == Charges_Csv_Form::Machine;
  const Money_Form money = machine ? Money_Form::Plain : Money_Form::Comma;
  std::string s;
  for (size_t c = 0; c < Machine_Titles.size(); ++c) {
    if (c > 0) s += separator;
    Csv_Field(s, machine ? Machine_Titles[c] : std::string_view(Alerts_Words().Csv_Titles[c]), separator);
  }
  record(s);
  // Writes one record of 12 cells, from the call when there is one, otherwise from the finding's
  // own totals. Every separator is written even beside an empty cell, so the columns never shift.
  const auto put = [&](const Alert_Finding& f, const Alert_Call* c) {
    s.clear();
    const Alert_Rule& rule = report.Rules[f.Rule];
    for (std::string_view cell :
         {std::string_view(rule.Name), std::string_view(Alert_Kind_Name(rule.Kind)), std::string_view(f.Subscriber),
          std::string_view(Finding_Name(report, f)), std::string_view(Finding_Department(report, f))}) {
      Csv_Field(s, cell, separator);
      s += separator;
    }
    s += Format_Dd_Mm_Yyyy(static_cast<double>(c ? c->Day : f.Day)) + separator;
    // An unknown time leaves the cell empty here, not the placeholder that the text shows.
    if (c && c->Time >= 0) s += Clock_Text(c->Time);
    s += separator;
    if (c) Csv_Field(s, c->Number, separator);
    s += separator;
    s += std::to_string(c ? 1 : f.Calls) + separator;
    // An unrecognised duration is negative and is written as 0, so the column stays numeric.
    s += std::to_string(c ? std::max(c->Seconds, 0) : f.Seconds) + separator;
    const int64_t kopecks = c ? c->Kopecks : f.Kopecks;
    if (kopecks >= 0) s += Rubles_Text(kopecks, money);
    s += separator;
    if (c) s += std::to_string(c->Record + 1);
    record(s);
  };
  for (const Alert_Finding& f : report.Result.Findings) {
    // A finding without calls still gets one record; otherwise each call gets its own, with the
    // rule and subscriber repeated.
    if (f.Behind.empty()) put(f, nullptr);
    for (const Alert_Call& c : f.Behind) put(f, &c);
  }
}
