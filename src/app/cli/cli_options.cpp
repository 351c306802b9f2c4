#include "app/cli/cli_options.h"

#include <QRegularExpression>

#include <map>

#include "data/date_time.h"
#include "processing/sort_columns.h"
#include "processing/traffic.h"
#include "ui/qt/code_page.h"
#include "ui/qt/filter_panel.h"

namespace {

const QString Dots_7(7, u'.');
const QString Dots_26(26, u'.');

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

// The three items of a drop-down list; the index is the item's position.
bool List_Item(const QString& value, const std::array<QString, 3>& items, int& index, std::string& text) {
  for (int i = 0; i < 3; ++i) {
    if (value == items[i]) {
      index = i;
      text = *To_1251_Exact(items[i]);
      return true;
    }
  }
  return false;
}

// --traffic over a period of more days than the traffic load is computed for.
QString Traffic_Period_Problem(const Cli_Options& o) {
  if (!o.Traffic || Traffic_Period_Of(Encode_Date(o.From.year(), o.From.month(), o.From.day()),
                                      Encode_Date(o.To.year(), o.To.month(), o.To.day())))
    return {};
  return QStringLiteral("--traffic: the period has more than %1 days, the most the traffic load is computed for")
      .arg(Traffic_Max_Days);
}

enum Option_Id {
  O_From,
  O_To,
  O_Dir,
  O_Module,
  O_State,
  O_Calling_Type,
  O_Calling_Line,
  O_Calling_List,
  O_Called_Type,
  O_Called_Line,
  O_Called_List,
  O_Time_From,
  O_Time_To,
  O_Talk_From,
  O_Talk_To,
  O_Group,
  O_At,
  O_Encoding,
  O_Format,
  O_Csv_Separator,
  O_Output,
  O_Quiet,
  O_Help,
  O_Traffic
};

const std::map<QString, Option_Id>& Option_Names() {
  static const std::map<QString, Option_Id> names{{"from", O_From},
                                                  {"to", O_To},
                                                  {"dir", O_Dir},
                                                  {"module", O_Module},
                                                  {"state", O_State},
                                                  {"calling-type", O_Calling_Type},
                                                  {"calling-line", O_Calling_Line},
                                                  {"calling-list", O_Calling_List},
                                                  {"called-type", O_Called_Type},
                                                  {"called-line", O_Called_Line},
                                                  {"called-list", O_Called_List},
                                                  {"time-from", O_Time_From},
                                                  {"time-to", O_Time_To},
                                                  {"talk-from", O_Talk_From},
                                                  {"talk-to", O_Talk_To},
                                                  {"group", O_Group},
                                                  {"at", O_At},
                                                  {"encoding", O_Encoding},
                                                  {"format", O_Format},
                                                  {"csv-separator", O_Csv_Separator},
                                                  {"output", O_Output},
                                                  {"quiet", O_Quiet},
                                                  {"help", O_Help},
                                                  {"traffic", O_Traffic}};
  return names;
}

// The grouping boxes by name, with their call-table columns.
const std::map<QString, int>& Group_Names() {
  static const std::map<QString, int> names{
      {"index", Group_Columns[0]}, {"module", Group_Columns[1]},  {"type", Group_Columns[2]},
      {"state", Group_Columns[3]}, {"release", Group_Columns[4]}, {"date", Group_Columns[5]},
      {"time", Group_Columns[6]},  {"calling", Group_Columns[7]}, {"called", Group_Columns[8]}};
  return names;
}

}  // namespace

const char* Cli_Usage() {
  return "usage: tariff-report --from YYYY-MM-DD [--to YYYY-MM-DD] [--dir DIR]\n"
         "         [--module P] [--state S]\n"
         "         [--calling-type T] [--calling-line L] [--calling-list N]\n"
         "         [--called-type T] [--called-line L] [--called-list N]\n"
         "         [--time-from HH:MM:SS] [--time-to HH:MM:SS]\n"
         "         [--talk-from DD:HH:MM:SS] [--talk-to DD:HH:MM:SS]\n"
         "         [--group COL[,COL...]] [--at \"YYYY-MM-DD HH:MM:SS\"]\n"
         "         [--encoding cp1251|utf-8] [--format text|csv] [--csv-separator C]\n"
         "         [--traffic] [--output FILE] [--quiet] [--help]\n"
         "  COL: index, module, type, state, release, date, time, calling, called\n"
         "  --traffic: the traffic load report instead of the call report\n"
         "Exit status: 0 done, 1 the output could not be written, 2 bad arguments,\n"
         "  3 no day file of the period exists (the report is still written).\n";
}

// Above the complexity limit on purpose: one flat switch over the options.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
QString Parse_Cli(const QStringList& args, Cli_Options& o) {
  o = Cli_Options{};
  bool have_from = false, have_to = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (!arg.startsWith(QStringLiteral("--")) || arg.size() == 2)
      return QStringLiteral("unexpected argument \"%1\"").arg(arg);
    QString name = arg.mid(2);
    std::optional<QString> inline_value;
    if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
      inline_value = name.mid(eq + 1);
      name = name.left(eq);
    }
    const auto found = Option_Names().find(name);
    if (found == Option_Names().end()) return QStringLiteral("unknown option \"--%1\"").arg(name);
    const Option_Id id = found->second;

    if (id == O_Traffic) {
      if (inline_value) return QStringLiteral("--%1 takes no value").arg(name);
      o.Traffic = true;
      continue;
    }
    if (id == O_Quiet || id == O_Help) {
      if (inline_value) return QStringLiteral("--%1 takes no value").arg(name);
      (id == O_Quiet ? o.Quiet : o.Help) = true;
      continue;
    }
    QString value;
    if (inline_value) {
      value = *inline_value;
    } else {
      if (i + 1 >= args.size()) return QStringLiteral("--%1 needs a value").arg(name);
      value = args[++i];
    }

    auto edit = [&](std::string& target, const QString& mask, bool& group) -> QString {
      QString why;
      auto text = Filter_Panel::Edit_Text_Of(value, mask, why);
      if (!text) return QStringLiteral("--%1: %2").arg(name, why);
      target = *text;
      group = true;
      o.Any_Filter = true;
      return {};
    };
    auto type_list = [&](const std::array<QString, 3>& items, int& index, std::string& text, bool& group) -> QString {
      if (!List_Item(value, items, index, text))
        return QStringLiteral("--%1 takes %2, %3 or %4, not \"%5\"").arg(name, items[0], items[1], items[2], value);
      group = true;
      o.Any_Filter = true;
      return {};
    };

    Filter_Settings& f = o.Filter;
    QString why;
    switch (id) {
      case O_From:
      case O_To: {
        QDate& date = id == O_From ? o.From : o.To;
        if (!Parse_Date(value, date)) return QStringLiteral("--%1: \"%2\" is not a date YYYY-MM-DD").arg(name, value);
        (id == O_From ? have_from : have_to) = true;
        break;
      }
      case O_Dir:
        if (value.isEmpty()) return QStringLiteral("--dir: empty directory");
        o.Dir = value;
        break;
      case O_Module:
        why = edit(f.ME_F_Module, Filter_Panel::Module_Mask(), f.CB_F_Module);
        break;
      case O_State: {
        int index = 0;
        why = type_list(Filter_Panel::State_Items(), index, f.CB_F_Do, f.CB_F_State);
        break;
      }
      case O_Calling_Type:
        why = type_list(Filter_Panel::Calling_Type_Items(), f.CB_F_TypeOut_Index, f.CB_F_TypeOut, f.CB_F_Out);
        break;
      case O_Called_Type:
        why = type_list(Filter_Panel::Called_Type_Items(), f.CB_F_TypeIn_Index, f.CB_F_TypeIn, f.CB_F_In);
        break;
      case O_Calling_Line:
        why = edit(f.ME_F_LineOut, Filter_Panel::Line_Mask(), f.CB_F_Out);
        break;
      case O_Called_Line:
        why = edit(f.ME_F_LineIn, Filter_Panel::Line_Mask(), f.CB_F_In);
        break;
      case O_Calling_List:
        why = edit(f.ME_F_ListOut, Filter_Panel::Calling_List_Mask(), f.CB_F_Out);
        break;
      case O_Called_List:
        why = edit(f.ME_F_ListIn, Filter_Panel::Called_List_Mask(), f.CB_F_In);
        break;
      case O_Time_From:
        why = edit(f.ME_F_BTime, Filter_Panel::Time_Mask(), f.CB_F_Time);
        break;
      case O_Time_To:
        why = edit(f.ME_F_ETime, Filter_Panel::Time_Mask(), f.CB_F_Time);
        break;
      case O_Talk_From:
        why = edit(f.ME_F_BTalk, Filter_Panel::Talk_Mask(), f.CB_F_Talk);
        break;
      case O_Talk_To:
        why = edit(f.ME_F_ETalk, Filter_Panel::Talk_Mask(), f.CB_F_Talk);
        break;
      case O_Group:
        for (const QString& col : value.split(u',')) {
          const auto g = Group_Names().find(col);
          if (g == Group_Names().end()) return QStringLiteral("--group: unknown column \"%1\"").arg(col);
          o.Group[g->second] = true;
        }
        o.Any_Group = true;
        break;
      case O_At: {
        QDate date;
        if (!Parse_Moment(value, date, o.At_Time))
          return QStringLiteral("--at: \"%1\" is not a moment \"YYYY-MM-DD HH:MM:SS\"").arg(value);
        o.At_Date = date;
        break;
      }
      case O_Encoding:
        if (value == QStringLiteral("cp1251"))
          o.Encoding = Report_Encoding::Cp1251;
        else if (value == QStringLiteral("utf-8"))
          o.Encoding = Report_Encoding::Utf8;
        else
          return QStringLiteral("--encoding takes cp1251 or utf-8, not \"%1\"").arg(value);
        break;
      case O_Format:
        if (value == QStringLiteral("text"))
          o.Format = Report_Format::Text;
        else if (value == QStringLiteral("csv"))
          o.Format = Report_Format::Csv;
        else
          return QStringLiteral("--format takes text or csv, not \"%1\"").arg(value);
        break;
      case O_Csv_Separator:
        // One ASCII character that cannot be part of a field's own syntax.
        if (value.size() != 1 || value[0].unicode() > 0x7E || value[0] == u'"' || value[0] == u'\r' ||
            value[0] == u'\n')
          return QStringLiteral(
                     "--csv-separator takes one ASCII character other than a "
                     "double quote or a line end, not \"%1\"")
              .arg(value);
        o.Csv_Separator = static_cast<char>(value[0].unicode());
        break;
      case O_Output:
        if (value.isEmpty()) return QStringLiteral("--output: empty file name");
        o.Output = value;
        break;
      case O_Quiet:
      case O_Help:
      case O_Traffic:
        break;
    }
    if (!why.isEmpty()) return why;
  }
  if (o.Help) return {};
  if (!have_from) return QStringLiteral("--from is required");
  if (!have_to) o.To = o.From;
  return Traffic_Period_Problem(o);
}
