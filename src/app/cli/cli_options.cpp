#include "app/cli/cli_options.h"

#include <QLatin1String>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "app/cli/cli_main.h"
#include "data/date_time.h"
#include "processing/sort_columns.h"
#include "processing/traffic.h"
#include "ui/qt/code_page.h"
#include "ui/qt/filter_panel.h"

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
  if (o.Subscribers && !o.Charges)
    return QStringLiteral("--subscribers is the directory of --charges, which is missing");
  if (o.Charges && o.Traffic) return QStringLiteral("--charges and --traffic are two reports: ask for one");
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

// --- what the options do with their values ---

// Sets the option's value in the options, or says what is wrong with it. name: the
// option as given, without "--"; value: empty for a switch.
using Option_Set = Problem (*)(const QString& name, const QString& value, Cli_Options& o);

template <bool Cli_Options::*Flag>
Problem Set_Switch(const QString&, const QString&, Cli_Options& o) {
  o.*Flag = true;
  return std::nullopt;
}

template <QDate Cli_Options::*Date>
Problem Set_Date(const QString& name, const QString& value, Cli_Options& o) {
  if (!Parse_Date(value, o.*Date)) return QStringLiteral("--%1: \"%2\" is not a date YYYY-MM-DD").arg(name, value);
  return std::nullopt;
}

Problem Set_Dir(const QString&, const QString& value, Cli_Options& o) {
  if (value.isEmpty()) return QStringLiteral("--dir: empty directory");
  o.Dir = value;
  return std::nullopt;
}

// A masked edit of the filter panel: its text as typing the value gives it, and the
// box of its group switched on.
template <std::string Filter_Settings::*Text, bool Filter_Settings::*Box, QString (*Mask)()>
Problem Set_Edit(const QString& name, const QString& value, Cli_Options& o) {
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
Problem Set_List(const QString& name, const QString& value, Cli_Options& o) {
  const Filter_Panel::List_Items items = Items();
  const auto item = std::find(items.begin(), items.end(), value);
  if (item == items.end()) return Not_One_Of(name, QStringList(items.begin(), items.end()), value);
  if constexpr (Index != nullptr) o.Filter.*Index = static_cast<int>(item - items.begin());
  o.Filter.*Text = *To_1251_Exact(*item);
  o.Filter.*Box = true;
  o.Any_Filter = true;
  return std::nullopt;
}

Problem Set_Group(const QString&, const QString& value, Cli_Options& o) {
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

Problem Set_At(const QString&, const QString& value, Cli_Options& o) {
  QDate date;
  if (!Parse_Moment(value, date, o.At_Time))
    return QStringLiteral("--at: \"%1\" is not a moment \"YYYY-MM-DD HH:MM:SS\"").arg(value);
  o.At_Date = date;
  return std::nullopt;
}

Problem Set_Encoding(const QString& name, const QString& value, Cli_Options& o) {
  if (value == QStringLiteral("cp1251"))
    o.Encoding = Report_Encoding::Cp1251;
  else if (value == QStringLiteral("utf-8"))
    o.Encoding = Report_Encoding::Utf8;
  else
    return Not_One_Of(name, {QStringLiteral("cp1251"), QStringLiteral("utf-8")}, value);
  return std::nullopt;
}

Problem Set_Format(const QString& name, const QString& value, Cli_Options& o) {
  if (value == QStringLiteral("text"))
    o.Format = Report_Format::Text;
  else if (value == QStringLiteral("csv"))
    o.Format = Report_Format::Csv;
  else
    return Not_One_Of(name, {QStringLiteral("text"), QStringLiteral("csv")}, value);
  return std::nullopt;
}

Problem Set_Csv_Separator(const QString&, const QString& value, Cli_Options& o) {
  // One ASCII character that cannot be part of a field's own syntax.
  if (value.size() != 1 || value[0].unicode() > 0x7E || value[0] == u'"' || value[0] == u'\r' || value[0] == u'\n')
    return QStringLiteral(
               "--csv-separator takes one ASCII character other than a "
               "double quote or a line end, not \"%1\"")
        .arg(value);
  o.Csv_Separator = static_cast<char>(value[0].unicode());
  return std::nullopt;
}

// A file name: not empty.
template <std::optional<QString> Cli_Options::*File>
Problem Set_File(const QString& name, const QString& value, Cli_Options& o) {
  if (value.isEmpty()) return QStringLiteral("--%1: empty file name").arg(name);
  o.*File = value;
  return std::nullopt;
}

Problem Set_Output(const QString&, const QString& value, Cli_Options& o) {
  if (value.isEmpty()) return QStringLiteral("--output: empty file name");
  o.Output = value;
  return std::nullopt;
}

// --- the options ---

// One option of the command line: its name without "--", the placeholder of its value
// in the usage (none for a switch, which takes no value), its line in the usage
// (UTF-8), and what it does with its value.
struct Cli_Option {
  const char* Name;
  const char* Value;
  const char* Help;
  Option_Set Set;
};

using F = Filter_Settings;
namespace P = Filter_Panel;

// In the order of the usage.
constexpr std::array<Cli_Option, 26> Options{{
    {"from", "YYYY-MM-DD", "first day of the period (required)", Set_Date<&Cli_Options::From>},
    {"to", "YYYY-MM-DD", "last day of the period (default: the first day)", Set_Date<&Cli_Options::To>},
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
    {"group", "COL[,COL...]", "group (sort) the rows by these columns", Set_Group},
    {"at", "\"YYYY-MM-DD HH:MM:SS\"", "the moment of building the report shows", Set_At},
    {"encoding", "cp1251|utf-8", "encoding of the output (default: the locale's)", Set_Encoding},
    {"format", "text|csv", "the report, or the call table's rows as CSV", Set_Format},
    {"csv-separator", "C", "field separator of the CSV (default: \",\")", Set_Csv_Separator},
    {"traffic", nullptr, "the traffic load report, not the call report", Set_Switch<&Cli_Options::Traffic>},
    {"charges", "PLAN", "the call charges by the tariff plan PLAN, not the call report",
     Set_File<&Cli_Options::Charges>},
    {"subscribers", "FILE", "with --charges: names and departments of the subscribers",
     Set_File<&Cli_Options::Subscribers>},
    {"output", "FILE", "write to FILE instead of standard output", Set_Output},
    {"quiet", nullptr, "no progress line, no warning of missing days", Set_Switch<&Cli_Options::Quiet>},
    {"help", nullptr, "show this usage and exit", Set_Switch<&Cli_Options::Help>},
}};

const Cli_Option* Find_Option(const QString& name) {
  for (const Cli_Option& option : Options)
    if (name == QLatin1String(option.Name)) return &option;
  return nullptr;
}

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

}  // namespace

QString Cli_Usage() {
  QString usage = QStringLiteral("usage: tariff-report ") + Synopsis(Options[0]) + QStringLiteral(" [OPTION...]\n") +
                  QStringLiteral("       tariff-report --help\n");
  qsizetype width = 0;
  for (const Cli_Option& option : Options) width = std::max(width, Synopsis(option).size());
  for (const Cli_Option& option : Options)
    usage += QStringLiteral("  ") + Synopsis(option).leftJustified(width + 2) + QString::fromUtf8(option.Help) + u'\n';
  QStringList columns;
  for (std::string_view name : Group_Names) columns << QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
  usage += QStringLiteral("  COL: ") + columns.join(QStringLiteral(", ")) + u'\n';
  usage += QStringLiteral("  Every option that takes a value also takes it as --NAME=VALUE.\n");
  const std::array<std::pair<int, const char*>, 4> statuses{{
      {Exit_Ok, "done"},
      {Exit_Write_Failed, "the output could not be written"},
      {Exit_Bad_Arguments, "bad arguments (a faulty --charges or --subscribers file too)"},
      {Exit_No_Day_Files, "no day file of the period exists (the report is still written)"},
  }};
  QStringList exits;
  for (const auto& [status, meaning] : statuses) exits << QString::number(status) + u' ' + QLatin1String(meaning);
  return usage + Wrapped(QStringLiteral("Exit status:"), exits);
}

std::optional<QString> Parse_Cli(const QStringList& args, Cli_Options& o) {
  o = Cli_Options{};
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (!arg.startsWith(QStringLiteral("--")) || arg.size() == 2)
      return QStringLiteral("unexpected argument \"%1\"").arg(arg);
    QString name = arg.mid(2);
    std::optional<QString> value;
    if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
      value = name.mid(eq + 1);
      name = name.left(eq);
    }
    const Cli_Option* option = Find_Option(name);
    if (!option) return QStringLiteral("unknown option \"--%1\"").arg(name);
    if (!option->Value) {
      if (value) return QStringLiteral("--%1 takes no value").arg(name);
      value.emplace();
    } else if (!value) {
      if (i + 1 >= args.size()) return QStringLiteral("--%1 needs a value").arg(name);
      value = args[++i];
    }
    if (Problem problem = option->Set(name, *value, o)) return problem;
  }
  if (o.Help) return std::nullopt;
  if (o.From.isNull()) return QStringLiteral("--from is required");
  if (o.To.isNull()) o.To = o.From;
  if (Problem problem = Charges_Problem(o)) return problem;
  return Traffic_Period_Problem(o);
}
