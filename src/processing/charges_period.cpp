/*
 * Drives a separate Tariff_Core on the calling thread and turns its records into one charges
 * result. Period_View stands in for the window, passing messages, problems and progress to the
 * report's callbacks and ignoring the table calls. Records go from the core to a Charges_Sink,
 * whose tally is finished only when the job ended without a stop, a memory shortage or a changed
 * file.
 */
#include "processing/charges_period.h"

#include "processing/core_view.h"
#include "processing/tariff_core.h"

namespace {

// The core's view of a reading without a window: no table, the filter given, the
// messages and progress handed on.
class Period_View : public Core_View {
 public:
  Period_View(const Period_Charges_Request& request, const Period_Charges_Report& report)
      : Request(request), Report(report) {}
  void Show_Progress(int min, int max, int position) override {
    if (Report.Progress) Report.Progress(min, max, position);
  }
  void Set_Job_Running(bool) override {}
  void Show_Stats(const Stat_Captions&) override {}
  void Table_Reset() override {}
  void Table_Fill(const Call_List&) override {}
  Filter_Settings Filter_Values() override { return Request.Filter.value_or(Filter_Settings{}); }
  std::array<bool, 16> Group_Checks() override { return {}; }
  void Message_Box(const std::string& text) override {
    if (Report.Message) Report.Message(text);
  }
  void Show_Day_Problems(const Day_Problems& problems) override {
    if (Report.Problems) Report.Problems(problems);
  }

 private:
  const Period_Charges_Request& Request;
  // Both members are references, so the request and the report must outlive the view.
  const Period_Charges_Report& Report;
};

}  // namespace

Period_Charges Read_Period_Charges(const Period_Charges_Request& request, const std::atomic<bool>& stop,
                                   const Period_Charges_Report& report) {
  Period_Charges out;
  Period_View view(request, report);
  Tariff_Core core(view);
  core.Set_Tariff_Dir(request.Dir);
  core.Stat_Reset();
  core.Set_Day_Threads(request.Day_Threads);
  Charges_Sink sink(*request.Plan, request.Calendar);
  sink.Tally.Use_Second_Thread(request.Day_Threads >= 2);
  core.Set_Record_Sink(&sink);
  core.Job_Start(request.Filter ? jsFilter : jsUpdate, request.Period);
  while (core.Job_State() != jsIdle) {
    // Tested before each wait and tick, so a stop takes effect only once the current tick has
    // returned.
    if (stop.load(std::memory_order_relaxed)) {
      core.Job_Finish();
      // The sink is declared after the core and so destroyed before it; detaching it leaves the
      // core no dangling pointer.
      core.Set_Record_Sink(nullptr);
      out.Why = Period_Charges::Failure::Stopped;
      return out;
    }
    core.Job_Wait();
    core.Job_Tick();
  }
  core.Set_Record_Sink(nullptr);
  if (core.Ran_Short_Of_Memory()) {
    out.Why = Period_Charges::Failure::Out_Of_Memory;
    return out;
  }
  // One changed file voids the whole result, and the first such path is reported; days unreadable
  // for other reasons are only counted.
  for (const Unreadable_Day& day : core.Problems().Unreadable)
    if (day.Why.What == Read_Failure::Kind::Changed) {
      out.Why = Period_Charges::Failure::Changed;
      out.Changed_Path = day.Path;
      return out;
    }
  out.Unreadable_Days = core.Problems().Unreadable.size();
  out.Files_Read = core.Stats().Files_Read;
  out.Without_File = core.Days_Without_File();
  out.Result = sink.Tally.Finish(request.Directory);
  return out;
}
