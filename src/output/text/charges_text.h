#pragma once
// The charges report as text (title, moment, period and filter section as the call
// report has them, then the subscribers, the directions, the departments, the totals,
// the calls without a rate and those whose duration did not convert) and as CSV (one
// record per subscriber). Plain functions of the computed charges; the lines and
// records are Windows-1251 bytes without line ends. The command line writes them, and
// the window copies, prints and saves the same.
//
// The text is read on a terminal, a screen or paper: the texts that come from the
// files (numbers, names, departments, directions, the files' names) are written with
// their control bytes as \xNN, and a table's text column is at most
// Charges_Text_Column_Max characters wide, a longer cell cut with "…" as its last
// character. The CSV and the workbook keep every text whole.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output/text/report_text.h"
#include "processing/charges.h"
#include "processing/charges_compare.h"

struct Charges_Report {
  const Charges_Result& Result;
  const Tariff_Plan& Plan;
  const Subscriber_Directory* Directory = nullptr;  // none: no names, no departments
  std::string Plan_Name;                            // the plan file's name (Windows-1251)
  std::string Directory_Name;                       // the directory file's name, with a directory
  // With a comparison: the other period's charges beside these, and that period
  // ("дд.мм.гггг–дд.мм.гггг", Windows-1251).
  const Charges_Comparison* Comparison = nullptr;
  std::string Other_Period{};
};

// The widest a text column of the charges text grows.
inline constexpr size_t Charges_Text_Column_Max = 40;

// Kopecks as rubles with two decimals: Russian, "1 234,56" (a blank between thousands,
// a decimal comma), Plain, "1234.56" (the machine CSV's), or Comma, "1234,56" (the
// spreadsheet CSV's, a number under Russian settings).
enum class Money_Form { Russian, Plain, Comma };
std::string Rubles_Text(int64_t kopecks, Money_Form form);
// Seconds as minutes with two decimals, rounded half up, in the Russian form ("1 234,50").
std::string Minutes_Text(int64_t seconds);

// The texts of the table cells that are not plain numbers (Windows-1251): a rate's
// prefix ("по умолчанию" for the default rate), a department's name ("без отдела",
// "нет в справочнике"), a subscriber's name and department (empty when unknown).
std::string Prefix_Text(const Tariff_Rate& rate);
std::string Department_Text(const Department_Charges& department);
const std::string& Subscriber_Name(const Charges_Report& report, const Subscriber_Charges& subscriber);
const std::string& Subscriber_Department(const Charges_Report& report, const Subscriber_Charges& subscriber);

// Where a table of the charges report stands among its lines (counted from 0): its line
// of column titles, and the line after its totals row.
struct Charges_Table_Lines {
  size_t Titles = 0;
  size_t End = 0;
};

// Hands every line of the charges report to `line`, in order; with tables, also says
// where its tables stand (the printed pages repeat their titles).
void Charges_Text_Lines(const Report_Snapshot& snapshot, const Charges_Report& report,
                        const std::function<void(std::string_view)>& line,
                        std::vector<Charges_Table_Lines>* tables = nullptr);

// A change in tenths of a percent as "+12,3" or "-4,0" ("0,0" for none); empty for
// nothing (the other period had no calls or cost nothing).
std::string Percent_Change_Text(const std::optional<int64_t>& tenths);

// The CSV's two conventions. Machine (the command line's): the title record
// "subscriber,name,department,calls,seconds,cost" with the given separator, the cost
// in Plain rubles. Spreadsheet (the window's, as its call table's CSV): Russian titles
// ("Абонент", "Имя", "Отдел", "Звонков", "Время, с", "Стоимость, руб."), the cost in
// Comma rubles, so that a spreadsheet under Russian settings reads numbers.
enum class Charges_Csv_Form { Machine, Spreadsheet };

// The comparison's CSV, in either convention: Machine, the title record
// "subscriber,name,department,calls,cost,other_calls,other_cost,change,change_percent"
// with the rubles Plain and the percent with a point; Spreadsheet, the window's tables'
// Russian titles ("Абонент", "Имя", "Отдел", "Звонков", "Стоимость, руб.", "Звонков там",
// "Стоимость там, руб.", "Изменение, руб.", "Изменение, %") with Comma rubles and the
// percent with a comma. One record per subscriber of either period, ordered by number.
void Comparison_Csv_Records(const Charges_Report& report, Charges_Csv_Form form, char separator,
                            const std::function<void(std::string_view)>& record);

// The CSV: the title record, then one record per subscriber, ordered by number.
// Seconds are the sum of the durations that converted.
void Charges_Csv_Records(const Charges_Report& report, Charges_Csv_Form form, char separator,
                         const std::function<void(std::string_view)>& record);
