// The report text: its lines from a snapshot of the statistics, the filter values,
// the pickers and the call table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/day_files.h"
#include "common/fake_view.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "edge/report_text_qt.h"
#include "output/text/report_text.h"
#include "processing/tariff_core.h"
#include "report_fixture.h"

namespace report_text_test {
namespace {

using test_files::W;

// A call table of given record rows (cells in Windows-1251); no rows means the one
// empty row of a table that holds no records.
using Table_Rows = std::vector<Row_Cells>;

Stat_Captions Captions_Of(Stat_Counters stats) { return Stat_Texts(stats); }

// The report's lines as bytes.
std::vector<std::string> Byte_Lines(const Report_Snapshot& s, const Table_Rows& table = {}) {
  test_files::Cells_Rows rows(table);
  std::vector<std::string> lines;
  // The builder hands each line over as a view, so it is copied into a string of its own, which
  // stays valid whatever the builder does with its buffer afterwards.
  Report_Build_Lines(s, rows, [&](std::string_view l) { lines.emplace_back(l); });
  return lines;
}

// The report's lines, decoded to UTF-8 for readable comparisons.
std::vector<std::string> Lines(const Report_Snapshot& s, const Table_Rows& table = {}) {
  std::vector<std::string> lines = Byte_Lines(s, table);
  // Decoding comes after the report is built, so these strings hold UTF-8, where a Cyrillic letter
  // takes two bytes. Checks of widths and byte positions must therefore use Byte_Lines; this form
  // serves comparisons with the literals of this source.
  for (std::string& line : lines) line = Cp1251_To_Utf8(line);
  return lines;
}

const std::string Heading_1 =
    "№      мод тип сост дата        время     продолжит.   № лин. № сипс.  АОН  № лин. № спис.";
const std::string Heading_2 = "                    разговора   разговора разговора    вызывающего          вызываемого";

// A record row as Row_Split gives it for a complete record.
Row_Cells Full_Row(const std::string& number) {
  // Sixteen cells, counted from 0. The report lines below show cells 0 to 3 and 8 to 15; cells 4
  // to 7 do not appear. The times 14:00:00 in cell 6 and 14:00:07 in cell 9 differ, so a line that
  // took the wrong group of cells would not match.
  return {number,       "01",       W("вн"),       "+",        "1",       "12.05.2006", "14:00:00", "00:00:00:07",
          "12.05.2006", "14:00:07", "00:00:01:05", W("АК123"), "4567890", "7",          W("ИК045"), "84951234567"};
}

TEST(Pad_Right, Pads_And_Never_Shortens) {
  EXPECT_EQ(Pad_Right("", 3), "   ");
  EXPECT_EQ(Pad_Right("ab", 4), "ab  ");
  EXPECT_EQ(Pad_Right("abcd", 4), "abcd");
  EXPECT_EQ(Pad_Right("abcdef", 4), "abcdef");
  // A blank already at the end counts towards the width, so two letters and a blank are left alone
  // at width 2.
  EXPECT_EQ(Pad_Right("ab ", 2), "ab ");
  // The same two letters in UTF-8 would be four bytes, already wider than 3, and would get no
  // padding at all.
  EXPECT_EQ(Pad_Right(W("вн"), 3), W("вн") + " ");  // one byte per character
}

TEST(Report_Text, Before_Any_Job) {
  const auto lines = Lines(Snapshot());
  // Fourteen lines, which fix the indexes the other tests rely on: 0 to 2 the title, moment and
  // period, 5 to 9 the statistics, 11 and 12 the headings, 13 onwards the rows. The last line is
  // the one empty row, padded to 110 blanks.
  const std::vector<std::string> expected = {
      "Тарификация АТСКЭ \"Эльтор\"",
      "12.05.2006 14:30:05",
      "Данные за период: 01.05.2006-12.05.2006",
      "",
      "Статистика состоявшихся разговоров",
      "внутренние соединения: 0         продолжительность: 0:00:00:00",
      "исходящие соединения:  0         продолжительность: 0:00:00:00",
      "входящие соединения:   0         продолжительность: 0:00:00:00",
      "транзитные соединения: 0         продолжительность: 0:00:00:00",
      "всего соединений:      0         продолжительность: 0:00:00:00",
      "",
      Heading_1,
      Heading_2,
      std::string(110, ' '),
  };
  EXPECT_EQ(lines, expected);

  // Character counts as the report's bytes: headings 90 and 87, the texts before
  // the counts 23 each.
  const auto bytes = Byte_Lines(Snapshot());
  EXPECT_EQ(bytes[11].size(), 90u);
  EXPECT_EQ(bytes[12].size(), 87u);
  // The first zero in each of these lines is the count itself, so its position is the length of
  // the text before it.
  for (int i = 5; i <= 9; ++i) EXPECT_EQ(bytes[i].find('0'), 23u) << i;
}

TEST(Report_Text, Literal_Texts_Are_Windows1251) {
  const auto bytes = Byte_Lines(Snapshot());
  // Compared without decoding, so the expected bytes do not depend on Cp1251_To_Utf8 being right.
  EXPECT_EQ(bytes[0], "\xD2\xE0\xF0\xE8\xF4\xE8\xEA\xE0\xF6\xE8\xFF \xC0\xD2\xD1\xCA\xDD \"\xDD\xEB\xFC\xF2\xEE\xF0\"");
  EXPECT_EQ(bytes[11].substr(0, 1), "\xB9");  // "№"
}

TEST(Report_Text, Statistics_Lines_In_Panel_Order) {
  // Only the four kinds are set; the last line must be their sum. Counts: 3 + 12 + 1 + 1 = 17.
  // Times: 120 + 65 + 86400 + 3600 = 90185 s, which is one day and 3785 s, written 1:01:03:05. The
  // kinds have different values so that two swapped lines would be noticed.
  Stat_Counters stats;
  stats.Inner_Count = 3;
  stats.Inner_Time = 30 + 40 + 50;
  stats.Out_Count = 12;
  stats.Out_Time = 65;
  stats.In_Count = 1;
  stats.In_Time = 86400;
  stats.Outer_Count = 1;
  stats.Outer_Time = 3600;
  Report_Snapshot s = Snapshot();
  s.Captions = Captions_Of(stats);
  const auto lines = Lines(s);
  EXPECT_EQ(lines[5], "внутренние соединения: 3         продолжительность: 0:00:02:00");
  EXPECT_EQ(lines[6], "исходящие соединения:  12        продолжительность: 0:00:01:05");
  EXPECT_EQ(lines[7], "входящие соединения:   1         продолжительность: 1:00:00:00");
  EXPECT_EQ(lines[8], "транзитные соединения: 1         продолжительность: 0:01:00:00");
  EXPECT_EQ(lines[9], "всего соединений:      17        продолжительность: 1:01:03:05");
}

TEST(Report_Text, Count_Of_Ten_Characters_Or_More_Is_Followed_Directly) {
  Report_Snapshot s = Snapshot();
  // The captions are texts, so they are replaced directly instead of through counters. The count's
  // column is 10 characters wide: ten digits leave no blank before the next word, and eleven push
  // it one place to the right without losing a digit.
  s.Captions[L_Inner] = "1234567890";
  s.Captions[L_Str_Find] = "12345678901";
  const auto lines = Lines(s);
  EXPECT_EQ(lines[5], "внутренние соединения: 1234567890продолжительность: 0:00:00:00");
  EXPECT_EQ(lines[9], "всего соединений:      12345678901продолжительность: 0:00:00:00");
}

TEST(Report_Text, Moment_At_Midnight_Is_Only_The_Date) {
  Report_Snapshot s = Snapshot();
  s.Built_At = Civil_Date_Time{2006, 5, 2, 0, 0, 0, 999};  // milliseconds do not count
  s.Long_Time = "0:00:00";
  EXPECT_EQ(Lines(s)[1], "02.05.2006");
  // One second past midnight is enough to bring the time back. Long_Time deliberately still says
  // 0:00:00, which shows that the printed time is this text and is not worked out from Built_At.
  s.Built_At.Second = 1;
  EXPECT_EQ(Lines(s)[1], "02.05.2006 0:00:00");  // the caller's long time text
}

TEST(Report_Text, Period_As_Set_Even_When_End_Is_Before_Start) {
  Report_Snapshot s = Snapshot();
  // The fractions stand for 18:00 and 06:00. The day must be cut down, not rounded: 0.75 rounded
  // up would print 13.05.2006. The two ends are not swapped into order either.
  s.Period_Start = Encode_Date(2006, 5, 12) + 0.75;  // time of day is not shown
  s.Period_End = Encode_Date(2006, 5, 1) + 0.25;
  EXPECT_EQ(Lines(s)[2], "Данные за период: 12.05.2006-01.05.2006");
}

struct Filter_Case {
  const char* Name;
  // A plain function pointer, so the lambdas given for it cannot capture anything. Each one
  // changes a fresh Filter_Settings, and what it does not set keeps its default.
  void (*Set)(Filter_Settings&);
  std::vector<std::string> Section;  // the lines after "Данные за период"
};

class Report_Filter_Section : public testing::TestWithParam<Filter_Case> {};

TEST_P(Report_Filter_Section, Lines) {
  Report_Snapshot s = Snapshot();
  Filter_Settings f;
  GetParam().Set(f);
  s.Filter = f;
  const auto lines = Lines(s);
  const auto& section = GetParam().Section;
  // The section starts at index 3, after the title, moment and period, and two more lines are read
  // behind it. The assertion stops the test before a short report could be indexed past its end.
  ASSERT_GE(lines.size(), 3 + section.size() + 2);
  for (size_t i = 0; i < section.size(); ++i) EXPECT_EQ(lines[3 + i], section[i]) << i;
  // The blank line and the statistics heading must follow at once, so an extra line in the section
  // fails here even when all the expected ones are present.
  EXPECT_EQ(lines[3 + section.size()], "");
  EXPECT_EQ(lines[4 + section.size()], "Статистика состоявшихся разговоров");
}

// Filter values with no switch on still give the section's heading; the section is absent only
// when the snapshot has no filter values at all. The module entry keeps its three separating
// blanks even when nothing follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Report_Filter_Section,
    testing::Values(Filter_Case{"NoSwitch", [](Filter_Settings&) {}, {"", "Параметры выборки"}},
                    Filter_Case{"ModuleOnly",
                                [](Filter_Settings& f) {
                                  f.CB_F_Module = true;
                                  f.ME_F_Module = "01";
                                },
                                {"", "Параметры выборки", "модуль: 01   "}},
                    Filter_Case{"TalkOnly",
                                [](Filter_Settings& f) {
                                  f.CB_F_Talk = true;
                                  // Only the lower bound is set, so the upper bound in the
                                  // expected line, 99:23:59:59, is the default of Filter_Settings.
                                  f.ME_F_BTalk = "00:00:01:00";
                                },
                                {"", "Параметры выборки", "продолжительность: 00:00:01:00-99:23:59:59"}},
                    Filter_Case{"AllSix",
                                [](Filter_Settings& f) {
                                  // With everything switched on, the module, state, caller and
                                  // called party share one line, and the two time ranges go on a
                                  // second one. Masks are written with their dots, as entered.
                                  f.CB_F_Module = f.CB_F_State = f.CB_F_Out = f.CB_F_In = true;
                                  f.CB_F_Time = f.CB_F_Talk = true;
                                  f.ME_F_Module = "0.";
                                  f.CB_F_Do = "+";
                                  f.CB_F_TypeOut = W("АК");
                                  f.ME_F_LineOut = "12.";
                                  f.ME_F_ListOut = "456....";
                                  f.CB_F_TypeIn = W("ИК");
                                  f.ME_F_LineIn = "045";
                                  f.ME_F_ListIn = "8495......................";
                                  f.ME_F_BTime = "08:00:00";
                                  f.ME_F_ETime = "18:00:00";
                                  f.ME_F_BTalk = "00:00:00:10";
                                  f.ME_F_ETalk = "00:01:00:00";
                                },
                                {"", "Параметры выборки",
                                 "модуль: 0.   состояние: +   вызывающий: АК 12. 456....   "
                                 "вызываемый: ИК 045 8495......................",
                                 "время звонка: 08:00:00-18:00:00   продолжительность: 00:00:00:10-00:01:00:00"}}),
    [](const testing::TestParamInfo<Filter_Case>& info) { return std::string(info.param.Name); });

TEST(Report_Text, No_Filter_Section_Without_Filter_Values) {
  // Snapshot sets no filter, unlike the NoSwitch case above, where values are present but none is
  // switched on.
  for (const auto& line : Lines(Snapshot())) EXPECT_NE(line, "Параметры выборки");
}

TEST(Report_Text, Row_Lines_Use_The_Report_Columns) {
  Table_Rows table = {Full_Row("1"), Full_Row("1234567"), Full_Row("2")};
  // The cell is 3 characters too wide, so the next one follows it without a blank and starts at 59
  // instead of 56.
  table[2][10] = "00:00:00:00:0000";  // 16 characters in a column of 13
  const auto lines = Lines(Snapshot(), table);
  ASSERT_EQ(lines.size(), 16u);
  // Column starts 1, 8, 12, 16, 21, 33, 43, 56, 63, 72, 77, 84; at least 110 characters.
  EXPECT_EQ(lines[13],
            "1      01  вн  +    12.05.2006  14:00:07  00:00:01:05  АК123  4567890  7    ИК045  "
            "84951234567                ");
  // The eleven columns before the last take 83 characters and the last is padded to 27, which
  // makes 110. Counted on the bytes, because the decoded line is longer.
  EXPECT_EQ(Byte_Lines(Snapshot(), table)[13].size(), 110u);
  // A seven-character number keeps its blank; the rest moves one to the right.
  EXPECT_EQ(lines[14],
            "1234567 01  вн  +    12.05.2006  14:00:07  00:00:01:05  АК123  4567890  7    ИК045  "
            "84951234567                ");
  // A wide cell is written whole and moves the rest of its line by the excess.
  EXPECT_EQ(lines[15],
            "2      01  вн  +    12.05.2006  14:00:07  00:00:00:00:0000АК123  4567890  7    ИК045  "
            "84951234567                ");
}

// A regular record is written by its fields' fixed places: the same line as from its
// cells, for numbers of any width and records of every kind.
TEST(Report_Text, Records_Give_The_Lines_Of_Their_Cells) {
  test_files::Record_Fields f;
  f.Type = "ис";
  const std::string regular = test_files::Make_Record(f);
  // Variants of one record that each disturb its regular layout in one way: a tab in place of a
  // character, a length of 97, a blank inside a field, extra text at the end. With the
  // control-byte tail, the empty record and the tiny one, they check that records without the
  // regular layout also come out as their cells do.
  std::string tabs = regular, short_last = regular, blank_field = regular, long_tail = regular;
  tabs[2] = '\t';
  short_last.resize(97);
  blank_field[3] = ' ';
  long_tail += "   x";
  std::string trailing = regular.substr(0, 100) + std::string(22, '\x1f');
  const std::string records[] = {regular, tabs, short_last, blank_field, long_tail, trailing, "", "5 6"};
  std::vector<std::pair<int, std::string>> rows;
  Table_Rows cells;
  // Widths of 5, 6, 7 and 10 digits lie around the 7-character number column, where the rest of
  // the line begins to move; 2147483647 is the largest 32-bit int. Five numbers with eight records
  // make 40 rows.
  for (const int number : {1, 99999, 999999, 1234567, 2147483647}) {
    for (const std::string& record : records) {
      rows.emplace_back(number, record);
      char text[Row_Text_Bytes];
      // The same number and record go into both lists in the same order, so line n of one report
      // answers to line n of the other. The buffer lives for one pass of the loop, so the cells
      // must hold their own text.
      cells.push_back(Row_Split(Make_Row_Text(number, record, text)));
    }
  }
  test_files::Record_Rows by_records(rows);
  std::vector<std::string> lines;
  Report_Build_Lines(Snapshot(), by_records, [&](std::string_view l) { lines.emplace_back(l); });
  // One side is built from whole records, the other from cells already split; any difference
  // between the two ways of writing a row shows up here.
  EXPECT_EQ(lines, Byte_Lines(Snapshot(), cells));
}

TEST(Report_Text, Cells_Are_Taken_As_They_Stand) {
  // The cells not set below are empty and come out as blanks of their column's width, which keeps
  // the later cells in place.
  Row_Cells row{};
  row[0] = " 5";
  row[1] = "a b";
  row[15] = std::string(40, 'x') + "  ";
  row[4] = "not in the report";
  const auto bytes = Byte_Lines(Snapshot(), {row});
  // The number and module take 7 + 4 characters and the nine empty columns 72, so the last cell
  // starts after 83. Its 42 characters exceed the 27 of its column and are written whole, its own
  // two blanks included.
  EXPECT_EQ(bytes.back(),
            " 5     a b " + std::string(4 + 5 + 12 + 10 + 13 + 7 + 9 + 5 + 7, ' ') + std::string(40, 'x') + "  ");
}

// The filter section follows the core's Report_Filter: the current values while a
// filter job runs, the values at its end once it has ended, none after an update job.
TEST(Report_Text, Filter_Section_During_And_After_A_Filter_Job) {
  // An empty folder, so the jobs have no day files to read and end within a few ticks; what is
  // tested depends only on the view's filter values and the job's state.
  test_files::Temp_Dir dir;
  Fake_View view;
  view.Start = Encode_Date(2006, 5, 1);
  view.End = Encode_Date(2006, 5, 2);
  Tariff_Core core(view);
  core.Set_Tariff_Dir(dir.Prefix());
  auto section_of = [&] {
    Report_Snapshot s = Snapshot();
    s.Filter = core.Report_Filter();
    std::vector<std::string> section;
    const auto lines = Lines(s);
    for (size_t i = 3; i < lines.size() && lines[i + 1] != "Статистика состоявшихся разговоров"; ++i)
      section.push_back(lines[i]);
    return section;
  };
  const std::vector<std::string> none = {};

  view.Filter.CB_F_Module = true;
  view.Filter.ME_F_Module = "01";
  core.Job_Start(jsFilter, view.Period());
  // No tick has run yet, so the job is still active and the section follows the view.
  EXPECT_EQ(section_of(), (std::vector<std::string>{"", "Параметры выборки", "модуль: 01   "}));
  view.Filter.ME_F_Module = "02";  // the operator edits while the job runs
  EXPECT_EQ(section_of(), (std::vector<std::string>{"", "Параметры выборки", "модуль: 02   "}));
  // The limit of 10 ticks makes a job that never ends fail the assertion below instead of hanging
  // the test.
  for (int i = 0; i < 10 && core.Job_State() != jsIdle; ++i) core.Job_Tick();
  ASSERT_EQ(core.Job_State(), jsIdle);
  view.Filter.ME_F_Module = "03";  // after the job: the values at its end
  // Still 02: the values were fixed when the job ended, so the report goes on describing the
  // filter that was applied, not a later edit.
  EXPECT_EQ(section_of(), (std::vector<std::string>{"", "Параметры выборки", "модуль: 02   "}));

  core.Job_Start(jsUpdate, view.Period());
  for (int i = 0; i < 10 && core.Job_State() != jsIdle; ++i) core.Job_Tick();
  ASSERT_EQ(core.Job_State(), jsIdle);
  // The view still has its module switch on; the update job alone makes the section disappear.
  EXPECT_EQ(section_of(), none);
}

TEST(Report_Set_Moment, Date_Time_And_Long_Time_Without_Zone) {
  Report_Snapshot s;
  const QDateTime local(QDate(2006, 5, 12), QTime(14, 30, 5, 120));
  Report_Set_Moment(s, local);
  EXPECT_EQ(s.Built_At.Year, 2006);
  EXPECT_EQ(s.Built_At.Month, 5);
  EXPECT_EQ(s.Built_At.Day, 12);
  EXPECT_EQ(s.Built_At.Hour, 14);
  EXPECT_EQ(s.Built_At.Minute, 30);
  EXPECT_EQ(s.Built_At.Second, 5);
  EXPECT_EQ(s.Built_At.Msec, 120);
  // The locale's long time format, its time-zone part left out.
  const QString zone = local.timeZoneAbbreviation();
  EXPECT_NE(s.Long_Time.find("30"), std::string::npos) << s.Long_Time;
  // Searching for an empty text succeeds at position 0, so without this condition the check would
  // fail wherever the zone has no abbreviation.
  if (!zone.isEmpty()) {
    EXPECT_EQ(s.Long_Time.find(zone.toStdString()), std::string::npos) << s.Long_Time;
  }
  // Cutting the zone out must also take the blank that separated it from the time.
  EXPECT_NE(s.Long_Time.back(), ' ');
}

// The moment line is written in Russian formats under every locale: the locale's
// own when it is Russian, Russian otherwise; the hours without a leading zero.
TEST(Report_Set_Moment, Russian_Long_Time_Under_Every_Locale) {
  // Holds the default locale, which is global to the process and changed in the loop. The checks
  // in between are EXPECT, which do not leave the test on a failure, so the restoring call at the
  // end is still reached.
  const QLocale saved;
  const struct {
    const char* locale;
    const char* interface_locale;
  } locales[] = {{"ru_RU", "ru_RU"}, {"ru_UA", "ru_UA"}, {"C", "ru_RU"}, {"en_US", "ru_RU"}, {"de_DE", "ru_RU"}};
  const struct {
    QTime time;
    // The last case has 999 ms, which must be dropped: rounding up would move it to midnight.
    const char* written;
  } times[] = {{QTime(9, 5, 7), "9:05:07"},
               {QTime(14, 30, 5), "14:30:05"},
               {QTime(0, 0, 1), "0:00:01"},
               {QTime(23, 59, 59, 999), "23:59:59"}};
  for (const auto& l : locales) {
    QLocale::setDefault(QLocale(QString::fromLatin1(l.locale)));
    EXPECT_EQ(Interface_Locale().name(), QString::fromLatin1(l.interface_locale)) << l.locale;
    EXPECT_EQ(Long_Time_Format(Interface_Locale()), QStringLiteral("H:mm:ss")) << l.locale;
    for (const auto& t : times) {
      Report_Snapshot s;
      Report_Set_Moment(s, QDateTime(QDate(2006, 5, 12), t.time));
      EXPECT_EQ(s.Long_Time, t.written) << l.locale;
    }
  }
  QLocale::setDefault(saved);
}

TEST(Report_Set_Moment, Long_Time_Format_Drops_The_Zone_And_Keeps_Other_Locales) {
  // These locales go straight to Long_Time_Format, without Interface_Locale, so German keeps its
  // two-digit hour and American English its AM/PM mark. The change to Russian happens in
  // Interface_Locale, not here.
  const struct {
    QLocale locale;
    const char* format;
  } cases[] = {
      {QLocale(QLocale::Russian, QLocale::Russia), "H:mm:ss"},
      {QLocale(QLocale::German, QLocale::Germany), "HH:mm:ss"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "h:mm:ss AP"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Long_Time_Format(c.locale), QString::fromLatin1(c.format)) << c.locale.name().toStdString();
}

}  // namespace
}  // namespace report_text_test
