// Day_Load of fuzzed bytes as a day file, during a filter job with fuzzed filter values.
//
// Input: an optional first line (up to the first LF within the first 400 bytes) holds
// the filter panel: byte 0 gives the six switches (bits 0-5) and whether the type
// lists of the calling and called side have an item other than ".." (bits 6, 7); the
// rest of that line is up to twelve texts separated by "|": module, state, calling
// type, calling line, calling list, called type, called line, called list, time from,
// time to, duration from, duration to. Without such a line every switch is off. The
// bytes after it are the day file.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "processing/tariff_core.h"

namespace {

class Minimal_View : public Core_View {
 public:
  Filter_Settings Filter;
  int Memory_Messages = 0;
  int Other_Messages = 0;

  void Show_Progress(int, int, int) override {}
  void Set_Job_Running(bool) override {}
  void Show_Stats(const Stat_Captions&) override {}
  void Table_Reset() override {}
  void Table_Fill(const Call_List&) override {}
  Filter_Settings Filter_Values() override { return Filter; }
  std::array<bool, 16> Group_Checks() override { return {}; }
  void Message_Box(const std::string& text) override {
    if (text == Memory_Message())
      ++Memory_Messages;
    else
      ++Other_Messages;
  }
};

bool Parse_Header(std::string_view& input, Filter_Settings& f) {
  size_t lf = input.substr(0, 400).find('\n');
  if (lf == std::string_view::npos || lf == 0) return false;
  std::string_view header = input.substr(0, lf);
  input.remove_prefix(lf + 1);

  const auto bits = static_cast<uint8_t>(header[0]);
  header.remove_prefix(1);
  f.CB_F_Module = bits & 1;
  f.CB_F_State = bits & 2;
  f.CB_F_Out = bits & 4;
  f.CB_F_In = bits & 8;
  f.CB_F_Time = bits & 16;
  f.CB_F_Talk = bits & 32;
  f.CB_F_TypeOut_Index = (bits & 64) ? 1 : 0;
  f.CB_F_TypeIn_Index = (bits & 128) ? 1 : 0;
  std::string* texts[] = {&f.ME_F_Module,  &f.CB_F_Do,     &f.CB_F_TypeOut, &f.ME_F_LineOut,
                          &f.ME_F_ListOut, &f.CB_F_TypeIn, &f.ME_F_LineIn,  &f.ME_F_ListIn,
                          &f.ME_F_BTime,   &f.ME_F_ETime,  &f.ME_F_BTalk,   &f.ME_F_ETalk};
  for (std::string* text : texts) {
    if (header.empty()) break;
    *text = std::string(fuzz_support::Take(header, '|'));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Fail;
  std::string_view input = fuzz_support::As_View(data, size);

  Minimal_View view;
  const bool any_switch =
      Parse_Header(input, view.Filter) && (view.Filter.CB_F_Module || view.Filter.CB_F_State || view.Filter.CB_F_Out ||
                                           view.Filter.CB_F_In || view.Filter.CB_F_Time || view.Filter.CB_F_Talk);

  static const std::string dir = fuzz_support::Scratch_Dir() + "/";
  fuzz_support::Write_File(dir + "20240101.txt", input);

  Tariff_Core core(view);
  core.Set_Tariff_Dir(dir);
  core.Job_Start(jsFilter, Job_Period::Of(45000, 45000));
  core.Day_Load("20240101");

  // The store's invariants.
  int64_t reachable = 0;
  if (!core.List().In_Read_Order()) Fail("the list presents an order of its own after loading");
  core.List().Walk([&](const Record_Slot* slot) {
    ++reachable;
    if (slot->Length() > 127) Fail("slot length above 127");
    for (char c : slot->Text())
      if (c == '\n' || c == '\r') Fail("stored record holds a CR or LF");
  });
  if (reachable != core.List().Count) Fail("Count differs from the records walked");

  // The counters.
  const Stat_Counters& s = core.Stats();
  if (s.Files_Read != 1) Fail("Files_Read is not 1 for an existing file");
  if (s.Lines_Read < core.List().Count) Fail("Lines_Read below Count");
  if (!any_switch && s.Lines_Read != core.List().Count) Fail("a line was dropped with every switch off");
  int64_t line_ends = 0;
  for (char c : input) line_ends += c == '\n';
  if (s.Lines_Read > line_ends + 1) Fail("more lines than line feeds + 1");
  if (s.Inner_Count + s.In_Count + s.Out_Count + s.Outer_Count > core.List().Count)
    Fail("more typed records than records stored");
  if (view.Memory_Messages != 0) Fail("the memory message without a memory failure");
  if (view.Other_Messages > 1) Fail("more than one message for one day file");

  core.Store_Free();
  int64_t left = 0;
  core.List().Walk([&](const Record_Slot*) { ++left; });
  if (left || core.List().Count) Fail("the store is not empty after Call_List_Free");
  return 0;
}
