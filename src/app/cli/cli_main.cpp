#include "app/cli/cli_main.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli/cli_charges.h"
#include "app/cli/cli_options.h"
#include "app/cli/headless_view.h"
#include "app/cli/progress_line.h"
#include "app/cli/report_output.h"
#include "app/cli/streamed_rows.h"
#include "data/date_time.h"
#include "processing/tariff_core.h"
#include "processing/traffic.h"
#include "ui/qt/call_table_model.h"
#include "ui/qt/report_text_qt.h"
#include "ui/text/call_table_csv.h"
#include "ui/text/report_text.h"
#include "ui/text/traffic_text.h"

namespace {

// What a phase returns: the exit status when the run ends there, nothing when it goes on.
using Exit = std::optional<int>;

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// The encoding of the output: --encoding, or the locale's.
Report_Encoding Encoding_Of(const Cli_Options& options, const Cli_Terminal& terminal) {
  return options.Encoding.value_or(terminal.Locale_Encoding);
}

// The report's Windows-1251 is the window's saved file (CR LF); CSV records end with
// CR LF in every encoding.
std::string_view Line_End_Of(const Cli_Options& options, Report_Encoding encoding) {
  return options.Format == Report_Format::Csv || encoding == Report_Encoding::Cp1251 ? "\r\n" : "\n";
}

// What the phases of one run share.
struct Report_Run {
  Report_Run(const Cli_Options& options, std::ostream& out, std::ostream& err, const Cli_Terminal& terminal)
      : Options(options),
        Terminal(terminal),
        Err(err),
        Output(out, Encoding_Of(options, terminal), Line_End_Of(options, Encoding_Of(options, terminal))),
        View(err),
        Core(View),
        Streaming(!options.Any_Group && !options.Traffic && !options.Charges) {}

  const Cli_Options& Options;
  const Cli_Terminal& Terminal;
  std::ostream& Err;
  Report_Output Output;
  std::optional<Progress_Line> Progress;  // from the start of the counting job; outlives the view
  Headless_View View;
  Tariff_Core Core;
  // Without grouping the rows are read from the day files a second time (the order
  // they were read in is the order of the rows), so no record is kept in memory. The
  // traffic needs the records.
  bool Streaming;
  std::optional<Cli_Charges> Charges;  // --charges: rated during the counting job
  Day_Sizes Counted;                   // what the counting job found, when streaming
  double First_Day = 0, Last_Day = 0;  // the days the counting job looked for
  bool No_Day_Files = false;
};

// Runs the started job tick by tick until it is idle.
void Run_Job(Tariff_Core& core, Headless_View& view, Progress_Line* progress) {
  int day = 0;
  while (core.Job_State() != jsIdle) {
    const bool reads_day =
        (core.Job_State() == jsUpdate || core.Job_State() == jsFilter) && core.Cur_Date() <= core.End_Date();
    core.Job_Wait();
    core.Job_Tick();
    if (progress && reads_day) progress->Show(++day, view.PB_Max, view.Captions[L_Str_Read]);
  }
}

// DIR with a separator at its end, as the core's Tariff_Dir: the core opens day files
// by the bytes of their names, so these are the file system's bytes of DIR.
std::string Day_Directory(QString dir) {
#ifdef _WIN32
  if (!dir.endsWith(u'/') && !dir.endsWith(u'\\')) dir += u'\\';
#else
  if (!dir.endsWith(u'/')) dir += u'/';
#endif
  return QFile::encodeName(dir).toStdString();
}

// --- the phases, in the order Cli_Main runs them ---

// The arguments. --help and bad arguments end the run here.
Exit Read_Arguments(int argc, char** argv, std::ostream& out, std::ostream& err, Cli_Options& options) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  if (const std::optional<QString> problem = Parse_Cli(args, options)) {
    err << "tariff-report: " << Local(*problem) << '\n' << Local(Cli_Usage());
    return Exit_Bad_Arguments;
  }
  if (options.Help) {
    out << Local(Cli_Usage());
    return Exit_Ok;
  }
  return std::nullopt;
}

// The output first: a report that cannot be written is not worth a month of reading.
Exit Open_Output(Report_Run& run) {
  if (!run.Options.Output) return std::nullopt;
  QString why;
  if (run.Output.Open(*run.Options.Output, why)) return std::nullopt;
  run.Err << "tariff-report: cannot create file \"" << Local(*run.Options.Output) << "\": " << Local(why) << '\n';
  return Exit_Write_Failed;
}

// The window's start (with --dir, without the settings file, whose directory --dir
// replaces), then the pickers, the filter panel and the grouping boxes.
void Set_Up(Report_Run& run) {
  const Cli_Options& o = run.Options;
  if (o.Dir) {
    run.Core.Set_Tariff_Dir(Day_Directory(*o.Dir));
    run.Core.Stat_Reset();
  } else {
    run.Core.Start("config.ini");
  }
  run.View.Start = Encode_Date(o.From.year(), o.From.month(), o.From.day());
  run.View.End = Encode_Date(o.To.year(), o.To.month(), o.To.day());
  run.View.Filter = o.Filter;
  run.View.Groups = o.Group;
}

// The update or filter job: the statistics, and the records or, when streaming, only
// the sizes of the files they came from.
void Count(Report_Run& run) {
  Progress_Line& progress =
      run.Progress.emplace(run.Err, run.Terminal.Err_Is_Terminal && !run.Options.Quiet, run.Terminal.Progress_Delay_Ms);
  run.View.Before_Message = [&progress] { progress.Clear(); };
  if (run.Streaming) run.Core.Set_Record_Sink(&run.Counted);
  if (run.Charges) run.Core.Set_Record_Sink(&*run.Charges->Sink);
  run.Core.Job_Start(run.Options.Any_Filter ? jsFilter : jsUpdate);
  run.First_Day = run.Core.Cur_Date();
  run.Last_Day = run.Core.End_Date();
  Run_Job(run.Core, run.View, &progress);
  progress.Clear();
  run.Core.Set_Record_Sink(nullptr);
  run.No_Day_Files = run.Core.Stats().Files_Read == 0;
}

// The grouping's sort job. No screen shows the table while the order is computed: its
// rows go now, so that they and the job's own rows are never held at once. A job that
// fails leaves the list's order as it was, and the table takes it again.
void Sort(Report_Run& run) {
  run.View.Table_Reset();
  run.Core.Job_Start(jsSort);
  Run_Job(run.Core, run.View, nullptr);
  if (run.View.Table.Snapshot().empty()) run.View.Table_Fill(run.Core.List());
}

// The traffic, the CSV or the report into the output. When streaming, a day file that
// changed since the counting job, or too little memory for reading it again, ends the
// run, and nothing is written.
Exit Write(Report_Run& run) {
  const Cli_Options& o = run.Options;
  const QDateTime moment = o.At_Date ? QDateTime(*o.At_Date, o.At_Time) : QDateTime::currentDateTime();
  const Report_Snapshot snapshot = Report_Take_Snapshot(run.Core, run.View, moment);
  const auto line = [&run](std::string_view text) { run.Output.Line(text); };
  if (run.Charges) return Write_Cli_Charges(*run.Charges, snapshot, o, run.Err, line);
  if (o.Traffic) {
    // The traffic of the records in the table over the same period.
    const Traffic_Result traffic =
        Traffic_Compute(run.View.Table.Snapshot(), *Traffic_Period_Of(run.View.Start, run.View.End));
    Traffic_Text_Lines(traffic, '.', line);
  }
  Call_Table_Rows table_rows(run.View.Table);
  std::optional<Streamed_Rows> streamed;
  if (run.Streaming)
    streamed.emplace(run.Counted, o.Any_Filter ? std::optional<Filter_Settings>(run.View.Filter) : std::nullopt);
  Row_Source& rows = streamed ? static_cast<Row_Source&>(*streamed) : table_rows;
  try {
    if (!streamed || streamed->Check_Files()) {
      if (o.Format == Report_Format::Csv)
        Table_Csv_Records(rows, o.Csv_Separator, line);
      else if (!o.Traffic)
        Report_Build_Lines(snapshot, rows, line);
    }
  } catch (const std::bad_alloc&) {  // the read buffer of the second reading
    run.Output.Cancel();
    run.Err << "tariff-report: not enough memory to read the day files; no report was made\n";
    return Exit_Write_Failed;
  }
  if (streamed && streamed->Failure()) {
    run.Output.Cancel();
    run.Err << "tariff-report: day file \"" << streamed->Failure()->Path
            << "\" changed while the report was written (it became shorter or was removed); "
               "no report was made\n";
    return Exit_Day_File_Changed;
  }
  return std::nullopt;
}

// What is left of the output written, and a file named by --output completed.
Exit Complete_Output(Report_Run& run) {
  QString why;
  if (run.Output.Finish(why)) return std::nullopt;
  run.Err << "tariff-report: cannot write the report";
  if (run.Options.Output) run.Err << " to \"" << Local(*run.Options.Output) << '"';
  run.Err << ": " << Local(why) << '\n';
  return Exit_Write_Failed;
}

// The status of a run whose output is complete.
int Written_Status(const Report_Run& run) {
  if (!run.No_Day_Files) return Exit_Ok;
  if (!run.Options.Quiet) {
    // The days the job looked for: the start day alone when the end lies before it.
    QString period = QString::fromStdString(Format_Dd_Mm_Yyyy(run.First_Day));
    if (run.Last_Day > run.First_Day) period += u'\u2013' + QString::fromStdString(Format_Dd_Mm_Yyyy(run.Last_Day));
    run.Err << "tariff-report: no day files in " << run.Core.Tariff_Dir() << " for " << Local(period) << '\n';
  }
  return Exit_No_Day_Files;
}

}  // namespace

int Cli_Main(int argc, char** argv, std::ostream& out, std::ostream& err, const Cli_Terminal& terminal,
             const std::function<void()>& after_counting, const std::function<void(Tariff_Core&)>& core_ready) {
  Cli_Options options;
  if (const Exit done = Read_Arguments(argc, argv, out, err, options)) return *done;
  try {
    Report_Run run(options, out, err, terminal);
    if (const Exit failed = Read_Cli_Charges(options, err, run.Charges)) return *failed;
    if (const Exit failed = Open_Output(run)) return *failed;
    Set_Up(run);
    if (core_ready) core_ready(run.Core);
    Count(run);
    if (options.Any_Group && !run.Charges) Sort(run);
    if (after_counting) after_counting();
    if (const Exit failed = Write(run)) return *failed;
    if (const Exit failed = Complete_Output(run)) return *failed;
    return Written_Status(run);
  } catch (const std::bad_alloc&) {  // what the core's own operations do not catch
    err << "tariff-report: not enough memory; no report was made\n";
    return Exit_Write_Failed;
  }
}
