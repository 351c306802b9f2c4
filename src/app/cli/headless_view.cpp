/*
 * Turns what the core reports into lines on the stream given to the constructor. Messages and day
 * problems both raise Messages_Shown; whatever is written runs Before_Message first, when set, and
 * then goes out through Tell.
 */
#include "app/cli/headless_view.h"

#include "data/cp1251.h"
#include "edge/code_page.h"
#include "processing/tariff_core.h"

Headless_View::Headless_View(std::ostream& messages) : Messages(messages) { Table.Table_Setup(); }

void Headless_View::Show_Progress(int min, int max, int position) {
  PB_Min = min;
  PB_Max = max;
  PB_Position = position;
}

void Headless_View::Message_Box(const std::string& text) {
  ++Messages_Shown;
  // Already counted, so Messages_Shown rises for this message too, though the hook does not run.
  if (text == Memory_Message()) return;
  if (Before_Message) Before_Message();
  Tell(Messages, Cp1251_To_Terminal(text));
}

void Headless_View::Show_Day_Problems(const Day_Problems& problems) {
  ++Messages_Shown;
  if (Before_Message) Before_Message();
  for (const Unreadable_Day& day : problems.Unreadable)
    Tell(Messages, "cannot read day file \"" + day.Path + "\": " + Read_Failure_Text(day.Why));
  // Only First_Text is converted from Windows-1251; the path goes out as its own bytes.
  for (const Bad_Duration_Day& day : problems.Bad_Durations)
    Tell(Messages, "warning: day file \"" + day.Path + "\": talk duration not recognised in " +
                       std::to_string(day.Count) + (day.Count == 1 ? " record" : " records") +
                       " (counted without it), the first on line " + std::to_string(day.First_Line) + ": \"" +
                       Cp1251_To_Terminal(day.First_Text) + '"');
}

std::string Cp1251_To_Terminal(const std::string& text) { return From_1251_To_Local(text); }

void Tell(std::ostream& err, std::string_view text) {
  std::string line = "tariff-report: ";
  // Cut at line ends before escaping, so that they survive it: "a\nb" gives "tariff-report: a" and
  // then "b" without the prefix.
  for (size_t from = 0;;) {
    const size_t end = text.find('\n', from);
    line += Escape_Control_Bytes(text.substr(from, end == std::string_view::npos ? end : end - from));
    line += '\n';
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  err << line << std::flush;
}
