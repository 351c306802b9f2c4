#include "app/cli/cli_options.h"

#include <QLatin1String>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "app/cli/cli_main.h"
#include "data/date_time.h"
#include "edge/code_page.h"
#include "edge/filter_panel.h"
#include "processing/sort_columns.h"
#include "processing/traffic.h"

namespace {

// What is wrong with an option's value; nothing when the value is good.
using Problem = std::optional<QString>;

// --traffic over a period of more days than the traffic load is computed for.
Problem Traffic_Period_Problem(const Cli_Options& o) {
  if (!o.Traffic || Traffic_Period_Of(Encode_Date(o.From.year(), o.From.month(), o.From.day()),
                                      Encode_Date(o.To.year(), o.To.month(), o.To.day())))
    return std::nullopt;
  return QStringLiteral("--traffic: the period has more than %1 days, the most the traffic load is computed for")
      .arg(Traffic_Max_Days);
}

// --subscribers without --charges, or two reports asked for at once.
Problem Charges_Problem(const Cli_Options& o) {
  if (o.Charges && o.Traffic && !o.Alerts)
    return QStringLiteral("--charges and --traffic are two reports: ask for one");
  if (o.Alerts && o.Traffic) return QStringLiteral("--alerts and --traffic are two reports: ask for one");
  return std::nullopt;
}

// Fills `date` from "YYYY-MM-DD"; false when the text is not a calendar date.
bool Parse_Date(const QString& text, QDate& date) {
  static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  return date.isValid() && date.year() >= 1;
}

bool Parse_Moment(const QString& text, QDate& date, QTime& time) {
  static const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
  const auto m = re.match(text);
  if (!m.hasMatch() || !Parse_Date(m.captured(1), date)) return false;
  time = QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
  return time.isValid();
}

// "a", "a or b", "a, b or c".
QString One_Of(const QStringList& choices) {
  QString text;
  for (qsizetype i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
    text += choices[i];
  }
  return text;
}

Problem Not_One_Of(const QString& name, const QStringList& choices, const QString& value) {
  return QStringLiteral("--%1 takes %2, not \"%3\"").arg(name, One_Of(choices), value);
}

// The grouping boxes by name, in the order of the boxes (as Group_Columns).
constexpr std::array<std::string_view, Group_Columns.size()> Group_Names{
    "index", "module", "type", "state", "release", "date", "time", "calling", "called"};

// --format xlsx writes a file (a workbook is no stream of lines); the traffic load is
// a workbook or text, never CSV; --bom marks UTF-8.
Problem Format_Problem(const Cli_Options& o) {
  if (o.Format == Report_Format::Xlsx && !o.Output) return QStringLiteral("--format xlsx needs --output FILE");
  if (o.Traffic && o.Format == Report_Format::Csv) return QStringLiteral("--format csv does not go with --traffic");
  if (o.Bom && o.Encoding == Report_Encoding::Cp1251)
    return QStringLiteral("--bom marks UTF-8, not the --encoding cp1251 of the output");
  return std::nullopt;
}

// --- what the options do with their values ---

// Sets the option's value in the options, or says what is wrong with it. name: the
// option as given, without "--"; value: empty for a switch, as text; bytes: the value
// as the program was given it (for file names).
using Option_Set = Problem (*)(const QString& name, const QString& value, const std::string& bytes, Cli_Options& o);

template <bool Cli_Options::*Flag>
Problem Set_Switch(const QString&, const QString&, const std::string&, Cli_Options& o) {
  o.*Flag = true;
  return std::nullopt;
}

template <QDate Cli_Options::*Date>
Problem Set_Date(const QString& name, const QString& value, const std::string&, Cli_Options& o) {
  if (!Parse_Date(value, o.*Date)) return QStringLiteral("--%1: \"%2\" is not a date YYYY-MM-DD").arg(name, value);
  return std::nullopt;
}

Problem Set_Dir(const QString&, const QString&, const std::string& bytes, Cli_Options& o) {
  if (bytes.empty()) return QStringLiteral("--dir: empty directory");
  o.Dir = bytes;
  return std::nullopt;
}

// A masked edit of the filter panel: its text as typing the value gives it, and the
// box of its group switched on.
template <std::string Filter_Settings::*Text, bool Filter_Settings::*Box, QString (*Mask)()>
Problem Set_Edit(const QString& name, const QString& value, const std::string&, Cli_Options& o) {
  QString why;
  auto text = Filter_Panel::Edit_Text_Of(value, Mask(), why);
  if (!text) return QStringLiteral("--%1: %2").arg(name, why);
  o.Filter.*Text = std::move(*text);
  o.Filter.*Box = true;
  o.Any_Filter = true;
  return std::nullopt;
}

// A drop-down list of the filter panel: the item's text, its index where the panel
// keeps one, and the box of its group switched on.
template <std::string Filter_Settings::*Text, int Filter_Settings::*Index, bool Filter_Settings::*Box,
          Filter_Panel::List_Items (*Items)()>
Problem Set_List(const QString& name, const QString& value, const std::string&, Cli_Options& o) {
  const Filter_Panel::List_Items items = Items();
  const auto item = std::find(items.begin(), items.end(), value);
  if (item == items.end()) return Not_One_Of(name, QStringList(items.begin(), items.end()), value);
  if constexpr (Index != nullptr) o.Filter.*Index = static_cast<int>(item - items.begin());
  o.Filter.*Text = *To_1251_Exact(*item);
  o.Filter.*Box = true;
  o.Any_Filter = true;
  return std::nullopt;
}

Problem Set_Group(const QString&, const QString& value, const std::string&, Cli_Options& o) {
  for (const QString& col : value.split(u',')) {
    const auto g = std::find_if(Group_Names.begin(), Group_Names.end(), [&](std::string_view n) {
      return col == QLatin1String(n.data(), static_cast<qsizetype>(n.size()));
    });
    if (g == Group_Names.end()) return QStringLiteral("--group: unknown column \"%1\"").arg(col);
    o.Group[Group_Columns[g - Group_Names.begin()]] = true;
  }
  o.Any_Group = true;
  return std::nullopt;
}

Problem Set_At(const QString&, const QString& value, const std::string&, Cli_Options& o) {
  QDate date;
  if (!Parse_Moment(value, date, o.At_Time))
    return QStringLiteral("--at: \"%1\" is not a moment \"YYYY-MM-DD HH:MM:SS\"").arg(value);
  o.At_Date = date;
  return std::nullopt;
}

Problem Set_Encoding(const QString& name, const QString& value, const std::string&, Cli_Options& o) {
  if (value == QStringLiteral("cp1251"))
    o.Encoding = Report_Encoding::Cp1251;
  else if (value == QStringLiteral("utf-8"))
    o.Encoding = Report_Encoding::Utf8;
  else
    return Not_One_Of(name, {QStringLiteral("cp1251"), QStringLiteral("utf-8")}, value);
  return std::nullopt;
}

Problem Set_Format(const QString& name, const QString& value, const std::string&, Cli_Options& o) {
  if (value == QStringLiteral("text"))
    o.Format = Report_Format::Text;
  else if (value == QStringLiteral("csv"))
    o.Format = Report_Format::Csv;
  else if (value == QStringLiteral("xlsx"))
    o.Format = Report_Format::Xlsx;
  else
    return Not_One_Of(name, {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("xlsx")}, value);
  return std::nullopt;
}

Problem Set_Csv_Separator(const QString&, const QString& value, const std::string&, Cli_Options& o) {
  // One ASCII character that cannot be part of a field's own syntax.
  if (value.size() != 1 || value[0].unicode() > 0x7E || value[0] == u'"' || value[0] == u'\r' || value[0] == u'\n')
    return QStringLiteral(
               "--csv-separator takes one ASCII character other than a "
               "double quote or a line end, not \"%1\"")
        .arg(value);
  o.Csv_Separator = static_cast<char>(value[0].unicode());
  return std::nullopt;
}

// A file name: the bytes given, not empty.
template <std::optional<std::string> Cli_Options::*File>
Problem Set_File(const QString& name, const QString&, const std::string& bytes, Cli_Options& o) {
  if (bytes.empty()) return QStringLiteral("--%1: empty file name").arg(name);
  o.*File = bytes;
  return std::nullopt;
}

Problem Set_Period(const QString&, const QString& value, const std::string&, Cli_Options& o) {
  QDate from, to;
  if (!Named_Period(value, QDate(2000, 1, 1), from, to))
    return QStringLiteral("--period takes yesterday, today, last-week, this-month, last-month or YYYY-MM, not \"%1\"")
        .arg(value);
  o.Period = value;
  return std::nullopt;
}

Problem Set_Output(const QString&, const QString&, const std::string& bytes, Cli_Options& o) {
  if (bytes.empty()) return QStringLiteral("--output: empty file name");
  o.Output = bytes;
  return std::nullopt;
}

// --- the options ---

// The reports a run can write, one per run: the call report, the call table as CSV
// (--format csv) or as a workbook (--format xlsx), the traffic load (--traffic, as
// text or as a workbook), the charges (--charges, as text, as CSV or as a workbook).
enum Report_Kind : unsigned {
  For_Report = 1,
  For_Csv = 2,
  For_Xlsx = 4,
  For_Traffic = 8,
  For_Charges = 16,
  For_Charges_Csv = 32,
  For_Charges_Xlsx = 64,
  For_Alerts = 128,
  For_Alerts_Csv = 256,
  For_Alerts_Xlsx = 512,
  For_Any = 1023
};
constexpr unsigned Every_Charges = For_Charges | For_Charges_Csv | For_Charges_Xlsx;
constexpr unsigned Every_Alerts = For_Alerts | For_Alerts_Csv | For_Alerts_Xlsx;

// One option of the command line: its name without "--", the placeholder of its value
// in the usage (none for a switch, which takes no value), its line in the usage
// (UTF-8), what it does with its value, and the reports it goes with (given with
// another, it would do nothing, or add a second report to the output).
struct Cli_Option {
  const char* Name;
  const char* Value;
  const char* Help;
  Option_Set Set;
  unsigned Reports = For_Any;
};

using F = Filter_Settings;
namespace P = Filter_Panel;

// In the order of the usage.
// (The size comes from the list itself: no entry is left empty.)
constexpr auto Options = std::to_array<Cli_Option>({
    {"from", "YYYY-MM-DD", "first day of the period (required, or --period)", Set_Date<&Cli_Options::From>},
    {"to", "YYYY-MM-DD", "last day of the period (default: the first day)", Set_Date<&Cli_Options::To>},
    {"period", "NAME", "the period by name, from the local date or --at (below)", Set_Period},
    {"dir", "DIR", "directory of the day files (default: config.ini)", Set_Dir},
    {"module", "P", "filter: module (two positions)", Set_Edit<&F::ME_F_Module, &F::CB_F_Module, P::Module_Mask>},
    {"state", "S", "filter: call state (., - or +)", Set_List<&F::CB_F_Do, nullptr, &F::CB_F_State, P::State_Items>},
    {"calling-type", "T", "filter: calling line type (.., АК or ВК)",
     Set_List<&F::CB_F_TypeOut, &F::CB_F_TypeOut_Index, &F::CB_F_Out, P::Calling_Type_Items>},
    {"calling-line", "L", "filter: calling line number (three positions)",
     Set_Edit<&F::ME_F_LineOut, &F::CB_F_Out, P::Line_Mask>},
    {"calling-list", "N", "filter: calling list number (seven digits)",
     Set_Edit<&F::ME_F_ListOut, &F::CB_F_Out, P::Calling_List_Mask>},
    {"called-type", "T", "filter: called line type (.., АК or ИК)",
     Set_List<&F::CB_F_TypeIn, &F::CB_F_TypeIn_Index, &F::CB_F_In, P::Called_Type_Items>},
    {"called-line", "L", "filter: called line number (three positions)",
     Set_Edit<&F::ME_F_LineIn, &F::CB_F_In, P::Line_Mask>},
    {"called-list", "N", "filter: called list number (26 digits)",
     Set_Edit<&F::ME_F_ListIn, &F::CB_F_In, P::Called_List_Mask>},
    {"time-from", "HH:MM:SS", "filter: calls from this time of day",
     Set_Edit<&F::ME_F_BTime, &F::CB_F_Time, P::Time_Mask>},
    {"time-to", "HH:MM:SS", "filter: calls up to this time of day",
     Set_Edit<&F::ME_F_ETime, &F::CB_F_Time, P::Time_Mask>},
    {"talk-from", "DD:HH:MM:SS", "filter: talks at least this long",
     Set_Edit<&F::ME_F_BTalk, &F::CB_F_Talk, P::Talk_Mask>},
    {"talk-to", "DD:HH:MM:SS", "filter: talks at most this long",
     Set_Edit<&F::ME_F_ETalk, &F::CB_F_Talk, P::Talk_Mask>},
    {"group", "COL[,COL...]", "group (sort) the rows by these columns", Set_Group, For_Report | For_Csv | For_Xlsx},
    {"at", "\"YYYY-MM-DD HH:MM:SS\"", "the moment of building the report shows", Set_At,
     For_Report | For_Xlsx | For_Charges | For_Charges_Xlsx | Every_Alerts},
    {"encoding", "cp1251|utf-8", "encoding of the output (default: the locale's)", Set_Encoding},
    {"format", "text|csv|xlsx", "the report, or the call table's rows as CSV or as a workbook", Set_Format, For_Any},
    {"csv-separator", "C", "field separator of the CSV (default: \",\")", Set_Csv_Separator,
     For_Csv | For_Charges_Csv | For_Alerts_Csv},
    {"bom", nullptr, "a UTF-8 byte-order mark before the CSV, for spreadsheets", Set_Switch<&Cli_Options::Bom>,
     For_Csv | For_Charges_Csv | For_Alerts_Csv},
    {"traffic", nullptr, "the traffic load report, not the call report", Set_Switch<&Cli_Options::Traffic>},
    {"charges", "PLAN", "the call charges by the tariff plan PLAN, not the call report",
     Set_File<&Cli_Options::Charges>},
    {"subscribers", "FILE", "with --charges or --alerts: names and departments of the subscribers",
     Set_File<&Cli_Options::Subscribers>, Every_Charges | Every_Alerts},
    {"calendar", "FILE", "with --charges: the days off and working days of the production calendar",
     Set_File<&Cli_Options::Calendar>, Every_Charges},
    {"compare-from", "YYYY-MM-DD", "with --charges: first day of a period to compare with",
     Set_Date<&Cli_Options::Compare_From>, Every_Charges},
    {"compare-to", "YYYY-MM-DD", "with --compare-from: its last day (default: its first day)",
     Set_Date<&Cli_Options::Compare_To>, Every_Charges},
    {"alerts", "RULES", "the suspicious calls by the rules RULES (with --charges PLAN: costs)",
     Set_File<&Cli_Options::Alerts>},
    {"output", "FILE", "write to FILE instead of standard output", Set_Output},
    {"quiet", nullptr, "no progress line, no warning of missing days", Set_Switch<&Cli_Options::Quiet>},
    {"help", nullptr, "show this usage and exit", Set_Switch<&Cli_Options::Help>},
});

const Cli_Option* Find_Option(const QString& name) {
  for (const Cli_Option& option : Options)
    if (name == QLatin1String(option.Name)) return &option;
  return nullptr;
}

// The report of a run, and how the usage and the messages name the options that
// choose it.
Report_Kind Report_Of(const Cli_Options& o) {
  if (o.Traffic) return For_Traffic;
  if (o.Alerts)
    return o.Format == Report_Format::Csv    ? For_Alerts_Csv
           : o.Format == Report_Format::Xlsx ? For_Alerts_Xlsx
                                             : For_Alerts;
  if (o.Charges)
    return o.Format == Report_Format::Csv    ? For_Charges_Csv
           : o.Format == Report_Format::Xlsx ? For_Charges_Xlsx
                                             : For_Charges;
  if (o.Format == Report_Format::Xlsx) return For_Xlsx;
  return o.Format == Report_Format::Csv ? For_Csv : For_Report;
}
constexpr std::array<std::pair<Report_Kind, const char*>, 10> Report_Names{{
    {For_Report, "the call report"},
    {For_Csv, "--format csv"},
    {For_Xlsx, "--format xlsx"},
    {For_Charges, "--charges"},
    {For_Charges_Csv, "--charges --format csv"},
    {For_Charges_Xlsx, "--charges --format xlsx"},
    {For_Alerts, "--alerts"},
    {For_Alerts_Csv, "--alerts --format csv"},
    {For_Alerts_Xlsx, "--alerts --format xlsx"},
    {For_Traffic, "--traffic"},
}};

// "--name VALUE", as the usage shows an option.
QString Synopsis(const Cli_Option& option) {
  QString text = QStringLiteral("--") + QLatin1String(option.Name);
  if (option.Value) text += u' ' + QString::fromUtf8(option.Value);
  return text;
}

// The items joined by ", " and ended by ".", in lines of at most Usage_Width
// characters: the first line starts with `first`, the others with two blanks.
constexpr qsizetype Usage_Width = 79;
QString Wrapped(const QString& first, const QStringList& items) {
  QString text, line = first;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QString item = items[i] + (i + 1 == items.size() ? u'.' : u',');
    if (line != first && line.size() + 1 + item.size() > Usage_Width) {
      text += line + u'\n';
      line = QStringLiteral(" ");
    }
    line += u' ' + item;
  }
  return text + line + u'\n';
}

// The names of the reports of a set, "--charges" once when it holds all of its forms,
// "--charges (text)" for the text alone; the same for "--alerts".
QStringList Report_Names_Of(unsigned reports) {
  const bool all_charges = (reports & Every_Charges) == Every_Charges;
  const bool all_alerts = (reports & Every_Alerts) == Every_Alerts;
  QStringList names;
  for (const auto& [kind, report] : Report_Names) {
    if ((reports & kind) == 0 || (all_charges && (kind == For_Charges_Csv || kind == For_Charges_Xlsx)) ||
        (all_alerts && (kind == For_Alerts_Csv || kind == For_Alerts_Xlsx)))
      continue;
    if (kind == For_Charges && !all_charges)
      names << QStringLiteral("--charges (text)");
    else if (kind == For_Alerts && !all_alerts)
      names << QStringLiteral("--alerts (text)");
    else
      names << QLatin1String(report);
  }
  return names;
}

// The options that go with some reports only, those of one kind in one line, with the
// shorter of the two lists: "  --subscribers: only with --charges." or
// "  --group: not with --charges or --traffic."
QString Combinations() {
  QString text;
  std::vector<unsigned> done;
  for (const Cli_Option& first : Options) {
    const unsigned reports = first.Reports;
    if (reports == For_Any || std::find(done.begin(), done.end(), reports) != done.end()) continue;
    done.push_back(reports);
    QStringList names;
    for (const Cli_Option& option : Options)
      if (option.Reports == reports) names << QStringLiteral("--") + QLatin1String(option.Name);
    const QStringList with = Report_Names_Of(reports), without = Report_Names_Of(For_Any & ~reports);
    text += QStringLiteral("  ") + names.join(QStringLiteral(", ")) + QStringLiteral(": ") +
            (with.size() < without.size() ? QStringLiteral("only with ") + with.join(QStringLiteral(" or "))
                                          : QStringLiteral("not with ") + without.join(QStringLiteral(" or "))) +
            QStringLiteral(".\n");
  }
  return text;
}

// Each option given that does not go with the run's report.
Problem Combination_Problem(const Cli_Options& o, const std::array<bool, Options.size()>& given) {
  const Report_Kind report = Report_Of(o);
  for (size_t i = 0; i < Options.size(); ++i) {
    if (!given[i] || (Options[i].Reports & report) != 0) continue;
    const unsigned reports = Options[i].Reports;
    if ((report == For_Report || report == For_Charges || report == For_Alerts) &&
        (reports & ~(For_Csv | For_Charges_Csv | For_Alerts_Csv)) == 0)
      return QStringLiteral("--%1 needs --format csv").arg(QLatin1String(Options[i].Name));
    if ((reports & ~(Every_Charges | Every_Alerts)) == 0)
      return QStringLiteral("--%1 needs --charges or --alerts").arg(QLatin1String(Options[i].Name));
    const auto name =
        std::find_if(Report_Names.begin(), Report_Names.end(), [&](const auto& n) { return n.first == report; });
    return QStringLiteral("--%1 does not go with %2").arg(QLatin1String(Options[i].Name), QLatin1String(name->second));
  }
  return std::nullopt;
}

// A value "HH:MM:SS" of a time edit: the first field beyond 23, 59 and 59 (with an
// open first position the hour is one digit), as "hour 25"; nothing when it is a
// time of day.
std::optional<QString> Not_A_Time_Of_Day(const std::string& text) {
  const std::array<std::pair<const char*, int>, 3> fields{{{"hour", 23}, {"minute", 59}, {"second", 59}}};
  for (size_t f = 0; f < fields.size(); ++f) {
    const std::string digits = text.substr(3 * f, 2);
    if (digits.size() != 2 || digits[1] < '0' || digits[1] > '9') continue;
    const int value = (digits[0] >= '0' && digits[0] <= '9' ? 10 * (digits[0] - '0') : 0) + (digits[1] - '0');
    if (value > fields[f].second) return QStringLiteral("%1 %2").arg(QLatin1String(fields[f].first)).arg(value);
  }
  return std::nullopt;
}

}  // namespace

QString Cli_Usage() {
  QString usage = QStringLiteral("usage: tariff-report ") + Synopsis(Options[0]) + QStringLiteral(" [OPTION...]\n") +
                  QStringLiteral("       tariff-report --period NAME [OPTION...]\n") +
                  QStringLiteral("       tariff-report --help\n");
  qsizetype width = 0;
  for (const Cli_Option& option : Options) width = std::max(width, Synopsis(option).size());
  for (const Cli_Option& option : Options)
    usage += QStringLiteral("  ") + Synopsis(option).leftJustified(width + 2) + QString::fromUtf8(option.Help) + u'\n';
  QStringList columns;
  for (std::string_view name : Group_Names) columns << QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
  usage += QStringLiteral("  COL: ") + columns.join(QStringLiteral(", ")) + u'\n';
  usage += QStringLiteral(
      "  NAME: yesterday, today, last-week (Monday to Sunday), this-month (to the day),\n"
      "    last-month or YYYY-MM; not with --from or --to.\n");
  usage += QStringLiteral("  Every option that takes a value also takes it as --NAME=VALUE.\n");
  usage += Combinations();
  usage += QStringLiteral("  --format xlsx: needs --output. --traffic: with --format text or xlsx only.\n");
  const std::array<std::pair<int, const char*>, 5> statuses{{
      {Exit_Ok, "the report is complete"},
      {Exit_Failed, "the report could not be made or written (nothing is left at --output)"},
      {Exit_Bad_Arguments, "bad arguments, a bad file named by them (such as --charges) or no readable config.ini"},
      {Exit_No_Day_Files, "not one day file of the period exists (the report is still written)"},
      {Exit_Incomplete, "the report is written but some day files could not be read"},
  }};
  QStringList exits;
  for (const auto& [status, meaning] : statuses) exits << QString::number(status) + u' ' + QLatin1String(meaning);
  return usage + Wrapped(QStringLiteral("Exit status:"), exits);
}

std::optional<QString> Parse_Cli(const std::vector<std::string>& args, Cli_Options& o) {
  o = Cli_Options{};
  std::array<bool, Options.size()> given{};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0)
      return QStringLiteral("unexpected argument \"%1\"").arg(QString::fromLocal8Bit(arg));
    const size_t eq = arg.find('=');
    const QString name = QString::fromLocal8Bit(arg.substr(2, eq == std::string::npos ? eq : eq - 2));
    std::optional<std::string> bytes;
    if (eq != std::string::npos) bytes = arg.substr(eq + 1);
    const Cli_Option* option = Find_Option(name);
    if (!option) return QStringLiteral("unknown option \"--%1\"").arg(name);
    given[static_cast<size_t>(option - Options.data())] = true;
    if (!option->Value) {
      if (bytes) return QStringLiteral("--%1 takes no value").arg(name);
      bytes.emplace();
    } else if (!bytes) {
      if (i + 1 >= args.size()) return QStringLiteral("--%1 needs a value").arg(name);
      bytes = args[++i];
    }
    if (Problem problem = option->Set(name, QString::fromLocal8Bit(*bytes), *bytes, o)) return problem;
  }
  if (o.Help) return std::nullopt;
  if (o.Period) {
    if (!o.From.isNull() || !o.To.isNull()) return QStringLiteral("--period does not go with --from or --to");
    Named_Period(*o.Period, o.At_Date.value_or(QDate::currentDate()), o.From, o.To);
  }
  if (o.From.isNull()) return QStringLiteral("--from or --period is required");
  if (o.To.isNull()) o.To = o.From;
  if (!o.Compare_To.isNull() && o.Compare_From.isNull()) return QStringLiteral("--compare-to needs --compare-from");
  if (o.Compare_To.isNull()) o.Compare_To = o.Compare_From;
  if (o.Compare_To < o.Compare_From)
    return QStringLiteral("the period to compare with ends (--compare-to %1) before it starts (--compare-from %2)")
        .arg(o.Compare_To.toString(Qt::ISODate), o.Compare_From.toString(Qt::ISODate));
  if (Problem problem = Charges_Problem(o)) return problem;
  if (Problem problem = Combination_Problem(o, given)) return problem;
  if (Problem problem = Format_Problem(o)) return problem;
  return Traffic_Period_Problem(o);
}

bool Named_Period(const QString& name, const QDate& today, QDate& from, QDate& to) {
  if (name == QStringLiteral("today") || name == QStringLiteral("yesterday")) {
    from = to = name == QStringLiteral("today") ? today : today.addDays(-1);
  } else if (name == QStringLiteral("last-week")) {
    from = today.addDays(-(today.dayOfWeek() - 1) - 7);
    to = from.addDays(6);
  } else if (name == QStringLiteral("this-month")) {
    from = QDate(today.year(), today.month(), 1);
    to = today;
  } else if (name == QStringLiteral("last-month")) {
    from = QDate(today.year(), today.month(), 1).addMonths(-1);
    to = from.addDays(from.daysInMonth() - 1);
  } else {
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = re.match(name);
    if (!m.hasMatch()) return false;
    from = QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1);
    if (!from.isValid() || from.year() < 1) return false;
    to = from.addDays(from.daysInMonth() - 1);
  }
  return from.isValid() && to.isValid();
}

QStringList Filter_Warnings(const Cli_Options& o) {
  const Filter_Settings& f = o.Filter;
  QStringList warnings;
  if (f.CB_F_Time) {
    for (const auto& [name, text] : {std::pair{"time-from", &f.ME_F_BTime}, std::pair{"time-to", &f.ME_F_ETime}})
      if (const std::optional<QString> beyond = Not_A_Time_Of_Day(*text))
        warnings << QStringLiteral("--%1 %2 is not a time of day (%3)")
                        .arg(QLatin1String(name), QLatin1String(*text), *beyond);
    if (Compare_Bytes(f.ME_F_BTime, f.ME_F_ETime) > 0)
      warnings << QStringLiteral("--time-from %1 comes after --time-to %2: no call can be selected")
                      .arg(QLatin1String(f.ME_F_BTime), QLatin1String(f.ME_F_ETime));
  }
  if (f.CB_F_Talk && Compare_Bytes(f.ME_F_BTalk, f.ME_F_ETalk) > 0)
    warnings << QStringLiteral("--talk-from %1 is longer than --talk-to %2: no call can be selected")
                    .arg(QLatin1String(f.ME_F_BTalk), QLatin1String(f.ME_F_ETalk));
  return warnings;
}
