// The manual page and --help list the same options, so that neither can drift.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/cli/cli_main.h"
#include "app/cli/cli_options.h"

namespace cli_manual_test {
namespace {

std::set<std::string> Option_Names(const std::string& text) {
  std::set<std::string> names;
  static const std::regex option("--([a-z][a-z-]*[a-z])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// The page as it reads: roff's "\-" is a hyphen, font escapes are dropped.
std::string Manual_Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string roff = buffer.str();
  roff = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
  roff = std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), "");
  return roff;
}

TEST(Cli_Manual, Lists_The_Options_Of_Help) {
  const std::string page = Manual_Text(TARIFF_MAN_DIR "/tariff-report.1");
  ASSERT_FALSE(page.empty());
  std::ostringstream out, err;
  char name[] = "tariff-report";
  char help[] = "--help";
  char* argv[] = {name, help};
  ASSERT_EQ(Cli_Main(2, argv, out, err), Exit_Ok);
  const std::set<std::string> from_help = Option_Names(out.str());
  EXPECT_GE(from_help.size(), 20u);
  EXPECT_EQ(Option_Names(page), from_help);

  // Each option has its own entry in the OPTIONS section (".BI --name" or ".B --name").
  const std::string options =
      page.substr(page.find(".SH OPTIONS"), page.find(".SH EXIT STATUS") - page.find(".SH OPTIONS"));
  for (const std::string& o : from_help)
    EXPECT_TRUE(std::regex_search(options, std::regex("\n\\.(B|BI|BR) --" + o + "( |\n)"))) << o;

  // The exit statuses of the page are those of the program.
  for (int status : {Exit_Ok, Exit_Failed, Exit_Bad_Arguments, Exit_No_Day_Files, Exit_Incomplete})
    EXPECT_NE(page.find(".B " + std::to_string(status) + "\n"), std::string::npos) << status;
}

}  // namespace
}  // namespace cli_manual_test
