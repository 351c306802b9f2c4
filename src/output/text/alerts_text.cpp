/*
 * Renders the findings of a call check as a readable report or as CSV records, handing each line
 * to a callback. Alerts_Text_Lines writes the head, the result of each rule and then the findings
 * through Finding_Lines, whose Put_ helpers append to one string; Alerts_Csv_Records walks the
 * same findings with the same name lookups. Both expect the rule index of a finding to point into
 * the report's rules. Line buffers are reused, so a callback that keeps a line must copy it.
 */
#include "output/text/alerts_text.h"

#include <algorithm>
#include <array>

#include "data/cp1251.h"
#include "data/date_time.h"
#include "output/text/call_table_csv.h"
#include "processing/statistics.h"

namespace {

// The text's own words, converted once from the UTF-8 of this source.
struct Alerts_Texts {
  std::string Title = Utf8_To_1251("Подозрительные звонки");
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
  std::string No_Time = Utf8_To_1251("--:--:--");
  std::string No_Duration = Utf8_To_1251("не распознана");
  // The order must match Machine_Titles and the order in which Alerts_Csv_Records writes its
  // cells, since one index picks the title from either array.
  std::array<std::string, 12> Csv_Titles = {
      Utf8_To_1251("Правило"), Utf8_To_1251("Вид"),      Utf8_To_1251("Абонент"),         Utf8_To_1251("Имя"),
      Utf8_To_1251("Отдел"),   Utf8_To_1251("Дата"),     Utf8_To_1251("Время"),           Utf8_To_1251("Номер"),
      Utf8_To_1251("Звонков"), Utf8_To_1251("Время, с"), Utf8_To_1251("Стоимость, руб."), Utf8_To_1251("Запись")};
};

const Alerts_Texts& Alerts_Words() {
  // Built on first use, which C++ makes thread-safe, so the conversion does not depend on the
  // order in which other static objects are set up.
  static const Alerts_Texts texts;
  return texts;
}

const std::string& Empty_Text() {
  // The lookups return references, so their empty answer needs an object that outlives the call.
  static const std::string empty;
  return empty;
}

// Two decimal digits of 0..99 appended.
void Put_Two(std::string& s, int64_t value) {
  // Hundreds are dropped, 123 giving "23"; a caller with larger values has to write them itself,
  // as Put_Duration does.
  s += static_cast<char>('0' + value / 10 % 10);
  s += static_cast<char>('0' + value % 10);
}

// A time of day "HH:MM:SS" appended ("--:--:--" without one).
void Put_Clock(std::string& s, int32_t seconds) {
  if (seconds < 0) {
    s += Alerts_Words().No_Time;
    return;
  }
  // Hours are not wrapped at 24, which lets Put_Duration use this for up to 99 hours.
  Put_Two(s, seconds / 3600);
  s += ':';
  Put_Two(s, seconds / 60 % 60);
  s += ':';
  Put_Two(s, seconds % 60);
}

std::string Clock_Text(int32_t seconds) {
  std::string s;
  Put_Clock(s, seconds);
  return s;
}

// A duration as the records write it, hours beyond a day included: "HH:MM:SS".
void Put_Duration(std::string& s, int32_t seconds) {
  if (seconds < 0) {
    s += Alerts_Words().No_Duration;
    return;
  }
  // Hours from the hundreds up are written first, the rest goes through Put_Clock. 445506 seconds
  // are 123:45:06: "1" is written here, then 2706 + 23 * 3600 = 85506 gives "23:45:06".
  if (seconds / 3600 >= 100) s += std::to_string(seconds / 3600 / 100);
  Put_Clock(s, seconds % 3600 + seconds / 3600 % 100 * 3600);
}

std::string Duration_Text(int32_t seconds) {
  std::string s;
  Put_Duration(s, seconds);
  return s;
}

// A day "dd.mm.yyyy" appended; the last one is kept, as the findings come by day.
void Put_Day(std::string& s, int64_t day) {
  // Each thread has its own last day and text, so the cache needs no lock.
  static thread_local int64_t last_day = -1;
  static thread_local std::string last_text;
  if (day != last_day) {
    last_text = Format_Dd_Mm_Yyyy(static_cast<double>(day));
    last_day = day;
  }
  s += last_text;
}

// A text from the files appended with its control bytes as \xNN.
void Put_Shown(std::string& s, std::string_view text) {
  // Text without control bytes is appended directly, sparing the escaped copy. The cast to
  // unsigned matters: where char is signed, Cyrillic bytes are negative and would pass for control
  // bytes.
  if (std::none_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
      }))
    s += text;
  else
    s += Escape_Control_Bytes(text);
}

// A finding's subscriber: "абонент 1234567 Имя (Отдел)".
void Put_Subscriber(std::string& s, const Alerts_Report& report, const Alert_Finding& f) {
  s += Alerts_Words().Subscriber;
  Put_Shown(s, f.Subscriber);
  const std::string& name = Finding_Name(report, f);
  const std::string& department = Finding_Department(report, f);
  // Each part brings its own blank or brackets, so an unknown subscriber leaves no empty "()"
  // behind.
  if (!name.empty()) {
    s += ' ';
    Put_Shown(s, name);
  }
  if (!department.empty()) {
    s += " (";
    Put_Shown(s, department);
    s += ')';
  }
}

// A call's number, duration, cost and record: "84951234567  00:05:00  12,50 руб.  запись 17".
void Put_Call(std::string& s, const Alert_Call& c) {
  const Alerts_Texts& t = Alerts_Words();
  // The padding is measured from here because s already holds the start of the line. An
  // 11-character number gets 5 blanks; one of 16 or more, counted after escaping, is neither
  // padded nor cut.
  const size_t start = s.size();
  Put_Shown(s, c.Number);
  if (s.size() - start < 16) s.append(16 - (s.size() - start), ' ');
  s += "  ";
  Put_Duration(s, c.Seconds);
  // A negative cost means there is none to show; zero is a real cost and is printed.
  if (c.Kopecks >= 0) {
    s += "  ";
    s += Rubles_Text(c.Kopecks, Money_Form::Russian);
    s += t.Rubles;
  }
  s += "  ";
  s += t.Record;
  // Record counts from zero, the printed number from one: 16 is shown as 17.
  s += std::to_string(c.Record + 1);
}

// The lines of a finding. A call of a time or long rule is one line:
// "  02.01.2027 23:15:00  абонент 1234567 Имя (Отдел)  84951234567  01:05:00  запись 17";
// another finding a line of its day, subscriber and summary, then its calls.
void Finding_Lines(const Alerts_Report& report, const Alert_Finding& f,
                   const std::function<void(std::string_view)>& line) {
  // The buffer keeps its capacity from one finding to the next. The callback must not come back
  // into this function on the same thread while it still uses its line.
  static thread_local std::string s;
  const Alert_Kind kind = report.Rules[f.Rule].Kind;
  s.assign("  ");
  // The short form needs exactly one call; with another number of calls, even these kinds take the
  // general form below.
  if ((kind == Alert_Kind::Time || kind == Alert_Kind::Long) && f.Behind.size() == 1) {
    const Alert_Call& c = f.Behind.front();
    Put_Day(s, c.Day);
    s += ' ';
    Put_Clock(s, c.Time);
    s += "  ";
    Put_Subscriber(s, report, f);
    s += "  ";
    Put_Call(s, c);
    line(s);
    return;
  }
  Put_Day(s, f.Day);
  s += "  ";
  Put_Subscriber(s, report, f);
  s += ": ";
  s += Finding_Summary(report, f);
  line(s);
  for (const Alert_Call& c : f.Behind) {
    s.assign("      ");
    // The date is written just for calls on another day than the finding's, as when a group of
    // calls runs past midnight.
    if (c.Day != f.Day) {
      Put_Day(s, c.Day);
      s += ' ';
    }
    Put_Clock(s, c.Time);
    s += "  ";
    Put_Call(s, c);
    line(s);
  }
}

}  // namespace

const std::string& Finding_Name(const Alerts_Report& report, const Alert_Finding& finding) {
  // A negative Entry means the subscriber was not found. Any other value must be an index into
  // this same directory, and the returned reference lives no longer than the directory does.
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
      // With no call behind the finding, -1 makes Duration_Text give the words for an unrecognized
      // duration.
      s = Duration_Text(f.Behind.empty() ? -1 : f.Behind.front().Seconds);
      break;
    case Alert_Kind::Burst:
      // The rule's window is shown in whole minutes: 600 seconds give "10".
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
  // Widths are taken from the escaped names, as those are what gets padded; one control byte grows
  // to four characters.
  for (const Alert_Rule& rule : report.Rules) width = std::max(width, Escape_Control_Bytes(rule.Name).size());
  for (size_t r = 0; r < report.Rules.size(); ++r) {
    const Alert_Rule& rule = report.Rules[r];
    std::string s =
        Pad_Right(Escape_Control_Bytes(rule.Name), width) + "  " + Pad_Right(Alert_Kind_Name(rule.Kind), 6) + "  ";
    // Not_Checked and Counts run parallel to the rules. A rule that was not checked shows its
    // reason instead of a count, so it cannot be mistaken for one that found nothing.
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
  // One past the last rule, an index no finding has, so the first finding prints a heading too. A
  // heading appears at each change of rule, so findings must come grouped by rule or headings
  // repeat.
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
  // Writes one record: for a single call when c is given, for the finding as a whole when it is
  // null. Cells without a value stay empty but keep their separators, so each record has twelve
  // fields like the title.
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
    if (c && c->Time >= 0) s += Clock_Text(c->Time);
    s += separator;
    if (c) Csv_Field(s, c->Number, separator);
    s += separator;
    s += std::to_string(c ? 1 : f.Calls) + separator;
    // An unrecognized duration, negative in the call, is written as 0 to keep the column numeric;
    // the text report puts words there.
    s += std::to_string(c ? std::max(c->Seconds, 0) : f.Seconds) + separator;
    const int64_t kopecks = c ? c->Kopecks : f.Kopecks;
    // A missing cost leaves the cell empty, which keeps it apart from a cost of zero.
    if (kopecks >= 0) s += Rubles_Text(kopecks, money);
    s += separator;
    if (c) s += std::to_string(c->Record + 1);
    record(s);
  };
  for (const Alert_Finding& f : report.Result.Findings) {
    // A finding with calls gets no record of its own, so its total does not stand in the same
    // columns as its parts.
    if (f.Behind.empty()) put(f, nullptr);
    for (const Alert_Call& c : f.Behind) put(f, &c);
  }
}
