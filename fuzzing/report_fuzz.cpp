// The report built from a table of fuzzed rows, fuzzed statistics captions and a
// fuzzed moment of building.
//
// Input: pieces separated by LF. Piece 0: byte 0 the six filter switches (bits 0-5)
// and whether there is a filter section (bit 7); bytes 1-4 the two picker dates
// (days after 1 January 2000); bytes 5-7 hour, minute and second of the moment of
// building. Pieces 1 to 12: the twelve statistics captions. Piece 13: the long time
// text. Every further piece is one table row: "<row number> <piece>", cut by Row_Split.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cells_rows.h"
#include "data/date_time.h"
#include "fuzz_support.h"
#include "output/text/call_table.h"
#include "output/text/report_text.h"

namespace {

constexpr size_t Max_Rows = 2000;
constexpr std::array<std::pair<int, size_t>, 12> Columns = {
    {{0, 6}, {1, 4}, {2, 4}, {3, 5}, {8, 12}, {9, 10}, {10, 13}, {11, 7}, {12, 9}, {13, 5}, {14, 7}, {15, 27}}};

uint8_t Byte(std::string_view s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Fail;
  std::string_view rest = fuzz_support::As_View(data, size);
  const std::string_view control = fuzz_support::Take(rest, '\n');

  Report_Snapshot snapshot;
  const uint8_t bits = Byte(control, 0);
  if (bits & 128) {
    Filter_Settings f;
    f.CB_F_Module = bits & 1;
    f.CB_F_State = bits & 2;
    f.CB_F_Out = bits & 4;
    f.CB_F_In = bits & 8;
    f.CB_F_Time = bits & 16;
    f.CB_F_Talk = bits & 32;
    snapshot.Filter = f;
  }
  const double base = Encode_Date(2000, 1, 1);
  snapshot.Period_Start = base + (Byte(control, 1) | Byte(control, 2) << 8) % 36500;
  snapshot.Period_End = base + (Byte(control, 3) | Byte(control, 4) << 8) % 36500;
  snapshot.Built_At = Decode_Date_Time(base + 9000);
  snapshot.Built_At.Hour = Byte(control, 5) % 24;
  snapshot.Built_At.Minute = Byte(control, 6) % 60;
  snapshot.Built_At.Second = Byte(control, 7) % 60;
  for (std::string& caption : snapshot.Captions) caption = std::string(fuzz_support::Take(rest, '\n'));
  snapshot.Long_Time = std::string(fuzz_support::Take(rest, '\n'));

  // The table's record rows; a table without records shows one empty row.
  std::vector<Row_Cells> table;
  while (!rest.empty() && table.size() < Max_Rows) {
    const std::string text = std::to_string(table.size() + 1) + " " + std::string(fuzz_support::Take(rest, '\n'));
    table.push_back(Row_Split(text));
  }
  if (table.empty()) table.emplace_back();

  std::vector<std::string> lines;
  test_files::Cells_Rows rows(table);
  Report_Build_Lines(snapshot, rows, [&](std::string_view line) { lines.emplace_back(line); });

  // Title, moment, period, [filter section], empty line, statistics title, five
  // statistics lines, empty line, two headings, one line per record row.
  size_t filter_lines = 0;
  if (snapshot.Filter) filter_lines = 2 + ((bits & 15) ? 1 : 0) + ((bits & 48) ? 1 : 0);
  const size_t table_rows = table.size();
  if (lines.size() != 13 + filter_lines + table_rows) Fail("wrong number of report lines");

  for (size_t r = 0; r < table_rows; ++r) {
    const Row_Cells& cells = table[r];
    const std::string& line = lines[lines.size() - table_rows + r];
    size_t expected = 1, at = 0;
    for (auto [column, width] : Columns) expected += std::max(width, cells[column].size());
    if (line.size() != expected) Fail("a row line has the wrong length");
    if (line.size() < 110) Fail("a row line shorter than 110 characters");
    for (size_t i = 0; i < Columns.size(); ++i) {
      const std::string& cell = cells[Columns[i].first];
      if (line.compare(at, cell.size(), cell) != 0) Fail("a cell is not where it belongs");
      at += std::max(Columns[i].second, cell.size()) + (i == 0 ? 1 : 0);
    }
  }
  return 0;
}
