// The command line: option values as the filter panel's controls take them, the
// grouping names, and the arguments that end the run with status 2.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_main.h"
#include "app/cli/cli_options.h"
#include "common/day_files.h"
#include "edge/filter_panel.h"

using test_files::W;

namespace cli_options_test {
namespace {

// The literals in the tests are UTF-8, so they must be read as UTF-8 before they reach a QString.
// W, by contrast, gives the Windows-1251 bytes that the edits and the report hold.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// For arguments that must parse. EXPECT rather than ASSERT, as the helper returns a value. On a
// refusal the test is marked failed and gets the options as far as Parse_Cli filled them. The
// message after << is evaluated only on failure, so problem is dereferenced only when it holds a
// text.
Cli_Options Parsed(const std::vector<std::string>& args) {
  Cli_Options options;
  const std::optional<QString> problem = Parse_Cli(args, options);
  EXPECT_FALSE(problem.has_value()) << problem->toStdString();
  return options;
}

// Runs Cli_Main within the test process and hands back its status, with standard error in err; the
// report text in out is dropped. The arguments are taken by value because the program's name is
// put in front and argv needs writable characters. The insert has to come before the pointers are
// collected: it moves the strings, and pointers taken earlier could dangle. argv gets no closing
// null pointer, so only the count says where it ends.
int Run_Cli(std::vector<std::string> args, std::string& err) {
  args.insert(args.begin(), "tariff-report");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, errs;
  const int status = Cli_Main(static_cast<int>(argv.size()), argv.data(), out, errs);
  err = errs.str();
  return status;
}

// A value shorter than its mask is filled up with "." on the right: "123" in seven positions
// becomes "123....". A "." in the value stands for a position left empty and keeps its place, so
// ".5" in three positions becomes ".5." and does not move to the left.
TEST(Cli_Masked_Edit, Values_Become_The_Edit_Text) {
  struct Case {
    const char* value;
    const char* mask;
    bool upper;
    const char* text;  // UTF-8
  } cases[] = {
      {"a1", "aa", true, "A1"},
      {"1", "aa", true, "1."},
      {"", "aa", true, ".."},
      {"ж", "aa", true, "Ж."},
      {"12", "aaa", true, "12."},
      {".5", "aaa", true, ".5."},
      {"123", "9999999", true, "123...."},
      {"10:00:00", "90:00:00", false, "10:00:00"},
      {".9:30:00", "90:00:00", false, ".9:30:00"},
      {"01:02:03:04", "00:00:00:00", false, "01:02:03:04"},
  };
  for (const Case& c : cases) {
    QString why;
    // The leading ">" asks for capitals and is left out for the time masks; the last character of
    // the tail is the one that shows an empty position. An upper case of "aa" gives ">aa;1;.".
    const QString mask = (c.upper ? QStringLiteral(">") : QString()) + Q(c.mask) + QStringLiteral(";1;.");
    const auto text = Filter_Panel::Edit_Text_Of(Q(c.value), mask, why);
    // ASSERT, because *text is read next; a refused value ends the test and the cases after it are
    // not run.
    ASSERT_TRUE(text.has_value()) << c.value << ": " << why.toStdString();
    EXPECT_EQ(*text, W(c.text)) << c.value;
  }
}

TEST(Cli_Masked_Edit, Refused_Values) {
  struct Case {
    const char* value;
    const char* mask;
  } cases[] = {
      {"123", "aa"},             // longer than the edit
      {"a-", "aa"},              // not a letter or digit
      {"a", "9999999"},          // a digit edit
      {"α1", "aa"},              // a letter without a Windows-1251 byte
      {"1:00:00", "90:00:00"},   // separator out of place
      {"10-00-00", "90:00:00"},  // wrong separator
      {"10:.0:00", "90:00:00"},  // required position left empty
      {"10:00", "90:00:00"},     // required positions missing
      {".0:00:00:00", "00:00:00:00"},
      {"µ", "aa"},  // µ is byte 0xB5, but its capital has no Windows-1251 byte
  };
  for (const Case& c : cases) {
    // Declared anew for each case, so that a reason left by the case before cannot satisfy the
    // check that this refusal gave one.
    QString why;
    const QString mask = QStringLiteral(">") + Q(c.mask) + QStringLiteral(";1;.");
    EXPECT_FALSE(Filter_Panel::Edit_Text_Of(Q(c.value), mask, why).has_value()) << c.value;
    EXPECT_FALSE(why.isEmpty()) << c.value;
  }
  // The letter itself has a byte, so the reason must speak of its capital. A message saying that
  // "µ" has no byte would be untrue and would send the user looking for the wrong mistake.
  QString why;
  Filter_Panel::Edit_Text_Of(Q("µ"), Filter_Panel::Module_Mask(), why);
  EXPECT_TRUE(why.contains(Q("capital"))) << why.toStdString();
  EXPECT_FALSE(why.contains(Q("\"µ\" has no"))) << why.toStdString();
}

TEST(Cli_Options, Filter_Options_Set_Their_Controls) {
  // Both spellings, "--name value" and "--name=value", are mixed on purpose, and the "-" after
  // --state must be taken as its value, not as the start of another option.
  const Cli_Options o = Parsed({"--from", "2024-05-01", "--module=a1", "--state", "-", "--calling-type", "АК",
                                "--called-list=42", "--talk-to", "00:01:00:00", "--quiet"});
  EXPECT_EQ(o.From, QDate(2024, 5, 1));
  // Without --to the period is the single day of --from.
  EXPECT_EQ(o.To, o.From);
  EXPECT_TRUE(o.Any_Filter);
  EXPECT_TRUE(o.Quiet);
  const Filter_Settings& f = o.Filter;
  EXPECT_TRUE(f.CB_F_Module);
  EXPECT_EQ(f.ME_F_Module, "A1");
  EXPECT_TRUE(f.CB_F_State);
  EXPECT_EQ(f.CB_F_Do, "-");
  EXPECT_TRUE(f.CB_F_Out);
  EXPECT_EQ(f.CB_F_TypeOut_Index, 1);
  EXPECT_EQ(f.CB_F_TypeOut, W("АК"));
  EXPECT_EQ(f.ME_F_LineOut, "...");  // not given: the start value
  // One option of a group is enough to switch the group on: --called-list alone checks CB_F_In,
  // while the type beside it stays at index 0, its start value.
  EXPECT_TRUE(f.CB_F_In);
  EXPECT_EQ(f.CB_F_TypeIn_Index, 0);
  // The list edit has 26 positions: the two digits given and 24 empty ones.
  EXPECT_EQ(f.ME_F_ListIn, "42" + std::string(24, '.'));
  EXPECT_FALSE(f.CB_F_Time);
  EXPECT_TRUE(f.CB_F_Talk);
  // Only --talk-to was given; the lower bound keeps its start value.
  EXPECT_EQ(f.ME_F_BTalk, "00:00:00:00");
  EXPECT_EQ(f.ME_F_ETalk, "00:01:00:00");

  // Parse_Cli does not object to a period that ends before it starts; the run itself refuses it
  // later with Exit_Bad_Arguments. The two dates alone must leave the filter equal to a default
  // one, or a plain run would count as a filtered one.
  const Cli_Options plain = Parsed({"--to=2024-04-30", "--from=2024-05-01"});
  EXPECT_FALSE(plain.Any_Filter);
  EXPECT_EQ(plain.Filter, Filter_Settings{});
  EXPECT_EQ(plain.To, QDate(2024, 4, 30));  // kept as given
  EXPECT_EQ(Parsed({"--from", "2024-05-01", "--called-type", "ИК"}).Filter.CB_F_TypeIn_Index, 2);
}

TEST(Cli_Options, Group_Names_Give_Columns) {
  const Cli_Options o = Parsed(
      {"--from", "2024-05-01", "--group", "index,module,type,state,release", "--group=date,time,calling,called"});
  // A second --group adds to the first instead of replacing it: five names and four names set nine
  // of the 16 flags. The flags hold no order, so the order in which names are typed is lost here.
  std::array<bool, 16> expected{};
  for (int c : {0, 1, 2, 3, 4, 8, 9, 11, 14}) expected[c] = true;
  EXPECT_TRUE(o.Any_Group);
  EXPECT_EQ(o.Group, expected);
}

TEST(Cli_Arguments, Errors_End_With_Status_2_And_Usage) {
  // Apart from the cases about --from itself, each begins with a good --from, so that the fault
  // after it is what ends the run.
  const std::vector<std::vector<std::string>> cases{
      {"--from", "2024-05-01", "--colour", "red"},
      {"--to", "2024-05-01"},
      {"--from", "2024-02-30"},
      {"--from", "1.5.2024"},
      {"--from", "2024-05-01", "--to", "2024-5-1"},
      {"--from", "2024-05-01", "--module", "123"},
      {"--from", "2024-05-01", "--calling-list", "12a"},
      {"--from", "2024-05-01", "--calling-type", "AK"},  // Latin letters
      {"--from", "2024-05-01", "--state", "x"},
      {"--from", "2024-05-01", "--time-to", "24:00"},
      {"--from", "2024-05-01", "--group", "module,colour"},
      {"--from", "2024-05-01", "--group", "module,"},
      {"--from", "2024-05-01", "--encoding", "koi8-r"},
      {"--from", "2024-05-01", "--at", "2024-05-01"},
      {"--from", "2024-05-01", "--at", "2024-05-01 25:00:00"},
      {"--from", "2024-05-01", "--output"},
      {"--from", "2024-05-01", "stray"},
      {"--from", "2024-05-01", "--quiet=yes"},
      {"--from", "2024-05-01", "--format", "xls"},
      {"--from", "2024-05-01", "--csv-separator"},
      // One report per run; an option that would do nothing in it is refused.
      {"--from", "2024-05-01", "--traffic", "--format", "csv"},
      {"--from", "2024-05-01", "--traffic", "--group", "type"},
      {"--from", "2024-05-01", "--format", "csv", "--at", "2024-05-01 10:00:00"},
      {"--from", "2024-05-01", "--csv-separator", ";"},
  };
  for (const auto& args : cases) {
    std::string err;
    EXPECT_EQ(Run_Cli(args, err), Exit_Bad_Arguments) << args.back();
    EXPECT_NE(err.find("usage: tariff-report"), std::string::npos) << args.back();
  }
}

TEST(Cli_Arguments, A_Letter_Whose_Capital_Has_No_Windows_1251_Byte) {
  // The module edit shows capitals: "µ" has a byte of its own, its capital has none.
  std::string err;
  EXPECT_EQ(Run_Cli({"--from", "2024-05-01", "--module", "µ"}, err), Exit_Bad_Arguments);
  // The quoted capital is the Greek letter U+039C, which looks just like a Latin M. Retyped as
  // Latin it would no longer match.
  EXPECT_NE(err.find("capital \"Μ\" has no Windows-1251 form"), std::string::npos) << err;
  EXPECT_EQ(err.find("\"µ\" has no Windows-1251 form"), std::string::npos) << err;
}

TEST(Cli_Arguments, Options_That_Do_Not_Go_Together) {
  const struct {
    std::vector<std::string> args;
    // The whole message expected from Parse_Cli, or null when the options go together. What is
    // allowed can depend on report and format at once: --at goes with --charges as text or xlsx,
    // but not with --charges --format csv.
    const char* problem;
  } cases[] = {
      {{"--traffic", "--format", "csv"}, "--format csv does not go with --traffic"},
      {{"--format=text", "--traffic"}, nullptr},
      {{"--traffic", "--format", "xlsx", "--output", "t.xlsx"}, nullptr},
      {{"--format", "xlsx", "--output", "t.xlsx", "--csv-separator", ";"},
       "--csv-separator does not go with --format xlsx"},
      {{"--bom"}, "--bom needs --format csv"},
      {{"--subscribers", "s.csv"}, "--subscribers needs --charges or --alerts"},
      {{"--alerts", "r.csv", "--group", "type"}, "--group does not go with --alerts"},
      {{"--alerts", "r.csv", "--charges", "p.csv", "--subscribers", "s.csv", "--at", "2024-05-01 10:00:00"}, nullptr},
      {{"--alerts", "r.csv", "--traffic"}, "--alerts and --traffic are two reports: ask for one"},
      {{"--charges", "p.csv", "--group", "type"}, "--group does not go with --charges"},
      {{"--charges", "p.csv", "--format", "xlsx", "--output", "c.xlsx", "--subscribers", "s.csv"}, nullptr},
      {{"--charges", "p.csv", "--format", "xlsx"}, "--format xlsx needs --output FILE"},
      {{"--charges", "p.csv", "--format", "xlsx", "--output", "c.xlsx", "--at", "2024-05-01 10:00:00"}, nullptr},
      {{"--charges", "p.csv", "--format", "xlsx", "--output", "c.xlsx", "--bom"},
       "--bom does not go with --charges --format xlsx"},
      {{"--traffic", "--group", "type"}, "--group does not go with --traffic"},
      {{"--traffic", "--at", "2024-05-01 10:00:00"}, "--at does not go with --traffic"},
      {{"--format", "csv", "--at", "2024-05-01 10:00:00"}, "--at does not go with --format csv"},
      {{"--charges", "p.csv", "--format", "csv", "--at", "2024-05-01 10:00:00"},
       "--at does not go with --charges --format csv"},
      {{"--charges", "p.csv", "--at", "2024-05-01 10:00:00"}, nullptr},
      {{"--charges", "p.csv", "--compare-from", "2024-04-01", "--compare-to", "2024-04-30"}, nullptr},
      {{"--charges", "p.csv", "--compare-from", "2024-04-30", "--compare-to", "2024-04-01"},
       "the period to compare with ends (--compare-to 2024-04-01) before it starts (--compare-from 2024-04-30)"},
      {{"--csv-separator", ";"}, "--csv-separator needs --format csv"},
      {{"--format", "csv", "--csv-separator", ";", "--group", "type"}, nullptr},
      {{"--traffic", "--module", "01", "--encoding", "utf-8", "--quiet"}, nullptr},
  };
  for (const auto& c : cases) {
    // --from is put in front of each case, as a missing one would be a problem of its own and hide
    // the one looked for.
    std::vector<std::string> args{"--from", "2024-05-01"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Cli_Options options;
    const std::optional<QString> problem = Parse_Cli(args, options);
    if (c.problem)
      EXPECT_EQ(problem.value_or(QString()).toStdString(), c.problem);
    else
      EXPECT_FALSE(problem.has_value()) << problem->toStdString();
  }
  // The usage says which options go with which report, as the checks above have it;
  // every line of an option names one.
  const QString usage = Cli_Usage();
  // The sentences are matched up to the full stop and line end, so a report added to or dropped
  // from a list fails the test.
  EXPECT_TRUE(usage.contains(QStringLiteral("  --group: not with --charges or --alerts or --traffic.\n")));
  EXPECT_TRUE(usage.contains(QStringLiteral(
      "  --csv-separator, --bom: only with --format csv or --charges --format csv or --alerts --format csv.\n")));
  EXPECT_TRUE(
      usage.contains(QStringLiteral("  --at: not with --format csv or --charges --format csv or --traffic.\n")));
  // A line that is a bare "--", or starts with "-- " once trimmed, would be an option printed with
  // an empty name.
  for (const QString& line : usage.split(u'\n'))
    EXPECT_FALSE(line.trimmed() == QStringLiteral("--") || line.trimmed().startsWith(QStringLiteral("-- ")))
        << line.toStdString();
}

// --dir and --output are the bytes given, whatever the terminal's encoding makes of them.
TEST(Cli_Options, File_Names_Stay_Bytes) {
  // The bytes FE and FF occur in no valid UTF-8 text, so a name that went through a QString on the
  // way would come out changed.
  const Cli_Options o = Parsed({"--from", "2024-05-01", "--dir", "d\xfe", "--output=\xff.txt"});
  EXPECT_EQ(o.Dir, std::optional<std::string>("d\xfe"));
  EXPECT_EQ(o.Output, std::optional<std::string>("\xff.txt"));
}

TEST(Cli_Options, Filter_Values_That_No_Call_Meets_Are_Warned_Of) {
  // These values fit their masks, so Parse_Cli accepts them and Filter_Warnings reports them. A
  // bound that was not given takes part with its start value: "24:00:00" is no time of day and
  // also lies after 23:59:59, hence two warnings, whereas "12:60:00" still sorts after 00:00:00
  // and gets one.
  const struct {
    std::vector<std::string> args;
    QStringList warnings;
  } cases[] = {
      {{"--time-from", "08:00:00", "--time-to", "17:59:59", "--talk-to", "00:01:00:00"}, {}},
      {{"--time-from", "24:00:00"},
       {"--time-from 24:00:00 is not a time of day (hour 24)",
        "--time-from 24:00:00 comes after --time-to 23:59:59: no call can be selected"}},
      {{"--time-to", "12:60:00"}, {"--time-to 12:60:00 is not a time of day (minute 60)"}},
      {{"--time-to", "12:00:75"}, {"--time-to 12:00:75 is not a time of day (second 75)"}},
      {{"--time-from", "18:00:00", "--time-to", "08:00:00"},
       {"--time-from 18:00:00 comes after --time-to 08:00:00: no call can be selected"}},
      {{"--time-to", ".9:00:00"},  // an open first position sorts before every digit
       {"--time-from 00:00:00 comes after --time-to .9:00:00: no call can be selected"}},
      {{"--talk-from", "00:00:02:00", "--talk-to", "00:00:01:00"},
       {"--talk-from 00:00:02:00 is longer than --talk-to 00:00:01:00: no call can be selected"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--from", "2024-05-01"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Comparing whole lists also checks the number and order of the warnings, and that the first
    // case gives none.
    EXPECT_EQ(Filter_Warnings(Parsed(args)), c.warnings) << c.args[0];
  }
  // The program writes them on standard error, and the run goes on.
  std::string err;
  // Reaching Exit_No_Day_Files shows that the run went past the warning to the search for day
  // files. This relies on the working directory holding no file for 2024-05-01.
  EXPECT_EQ(Run_Cli({"--from", "2024-05-01", "--dir", ".", "--time-to", "12:60:00", "--quiet"}, err),
            Exit_No_Day_Files);
  // --quiet silences the message about missing day files but not this warning, so it is the only
  // line on standard error.
  EXPECT_EQ(err, "tariff-report: warning: --time-to 12:60:00 is not a time of day (minute 60)\n");
}

}  // namespace
}  // namespace cli_options_test
