#include "app/cli/cli_main.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/cli_alerts.h"
#include "app/cli/cli_charges.h"
#include "app/cli/cli_options.h"
#include "app/cli/headless_view.h"
#include "app/cli/progress_line.h"
#include "app/cli/report_output.h"
#include "app/cli/report_rows.h"
#include "app/cli/streamed_rows.h"
#include "data/call_record.h"
#include "data/date_time.h"
#include "data/file_access.h"
#include "data/settings.h"
#include "edge/call_table_model.h"
#include "edge/report_text_qt.h"
#include "output/text/call_table_csv.h"
#include "output/text/report_text.h"
#include "output/text/traffic_text.h"
#include "output/xlsx/call_table_xlsx.h"
#include "output/xlsx/traffic_xlsx.h"
#include "output/xlsx/xlsx_book.h"
#include "processing/tariff_core.h"
#include "processing/traffic.h"

namespace {

// What a phase returns: the exit status when the run ends there, nothing when it goes on.
using Exit = std::optional<int>;

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// The encoding of the output: --encoding, or the locale's (UTF-8 with --bom).
Report_Encoding Encoding_Of(const Cli_Options& options, const Cli_Terminal& terminal) {
  if (options.Bom && !options.Encoding) return Report_Encoding::Utf8;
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
        Out(out),
        Err(err),
        Output(out, err, Encoding_Of(options, terminal), Line_End_Of(options, Encoding_Of(options, terminal))),
        View(err),
        Core(View),
        Streaming(!options.Any_Group && !options.Traffic && !options.Charges && !options.Alerts) {}

  const Cli_Options& Options;
  const Cli_Terminal& Terminal;
  std::ostream& Out;
  std::ostream& Err;
  Report_Output Output;
  Xlsx_Book Book;                         // --format xlsx: the workbook, written to --output when complete
  std::optional<Progress_Line> Progress;  // from the start of the counting job; outlives the view
  Headless_View View;
  Tariff_Core Core;
  // Without grouping the rows are read from the day files a second time (the order
  // they were read in is the order of the rows), so no record is kept in memory. The
  // traffic needs the records.
  bool Streaming;
  std::optional<Cli_Charges> Charges;  // --charges: rated during the counting job
  std::optional<Cli_Alerts> Alerts;    // --alerts: looked for during the counting job
  Day_Sizes Counted;                   // what the counting job found, when streaming
  Job_Period Period;                   // the days the counting job reads, made whole by the core
  bool No_Day_Files = false;
  size_t Unreadable = 0;                          // day files that exist but could not be read (or not to the end)
  std::optional<Day_File_Failure> Lanes_Failure;  // the day that ended the rows laid out on threads
};

// Runs the started job tick by tick until it is idle.
void Run_Job(Tariff_Core& core, Headless_View& view, Progress_Line* progress) {
  while (core.Job_State() != jsIdle) {
    const bool reads_day = core.Reads_Days() && core.Cur_Date() <= core.End_Date();
    core.Job_Wait();
    core.Job_Tick();
    // (A tick may read several days.)
    if (progress && reads_day)
      progress->Show(static_cast<int>(core.Cur_Date() - core.First_Date()), view.PB_Max, view.Captions[L_Str_Read]);
  }
}

// DIR with a separator at its end, as the core's Tariff_Dir: the core opens day files
// by the bytes of their names, and these are the bytes given.
std::string Day_Directory(std::string dir) {
#ifdef _WIN32
  if (dir.back() != '/' && dir.back() != '\\') dir += '\\';
#else
  if (dir.back() != '/') dir += '/';
#endif
  return dir;
}

// How messages name the output: its name as given, or standard output.
std::string Output_Name(const Report_Run& run) {
  return run.Options.Output ? '"' + *run.Options.Output + '"' : std::string("standard output");
}

// Ends a run whose report cannot be made: nothing is left at --output; what had
// already gone to a stream or a device is said to be incomplete.
int Not_Made(Report_Run& run, const std::string& why) {
  if (run.Progress) run.Progress->Clear();
  run.Output.Cancel();
  run.Book.Cancel();
  if (run.Output.Partly_Written())
    Tell(run.Err, why + "; the report written to " + Output_Name(run) + " is incomplete");
  else
    Tell(run.Err, why + "; no report was made");
  return Exit_Failed;
}

// --- the phases, in the order Cli_Main runs them ---

// The arguments. --help and bad arguments end the run here; filter values that can
// never be met are warned of.
Exit Read_Arguments(int argc, char** argv, std::ostream& out, std::ostream& err, Cli_Options& options) {
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (const std::optional<QString> problem = Parse_Cli(args, options)) {
    Tell(err, Local(*problem));
    err << Local(Cli_Usage());
    return Exit_Bad_Arguments;
  }
  if (options.Help) {
    out << Local(Cli_Usage());
    return Exit_Ok;
  }
  for (const QString& warning : Filter_Warnings(options)) Tell(err, "warning: " + Local(warning));
  // The window reads the start day alone then; asked here, it is a mistake.
  if (options.To < options.From) {
    Tell(err, "the period ends (--to " + Local(options.To.toString(Qt::ISODate)) + ") before it starts (--from " +
                  Local(options.From.toString(Qt::ISODate)) + ")");
    return Exit_Bad_Arguments;
  }
  return std::nullopt;
}

// The window's start (with --dir, without the settings file, whose directory --dir
// replaces), then the pickers, the filter panel and the grouping boxes. A directory
// that is none, or a settings file that is missing or cannot be read, ends the run:
// the report would be of the wrong days. The command line writes no settings file.
Exit Set_Up(Report_Run& run) {
  const Cli_Options& o = run.Options;
  if (o.Dir) {
    struct stat st {};
    const int error = ::stat(o.Dir->c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (error != 0) {
      Tell(run.Err, "cannot use --dir \"" + *o.Dir + "\": " + std::strerror(error));
      return Exit_Bad_Arguments;
    }
    run.Core.Set_Tariff_Dir(Day_Directory(*o.Dir));
    run.Core.Stat_Reset();
  } else {
    const Config_Read settings = Read_Config_File("config.ini", Missing_Settings::Leave);
    if (settings.Missing) {
      Tell(run.Err,
           "no directory of the day files: give it with --dir DIR, or as the line tariffdir=DIR of a settings "
           "file \"config.ini\" in the working directory");
      return Exit_Bad_Arguments;
    }
    if (settings.Problem) {
      Tell(run.Err, "cannot read the settings file \"config.ini\": " + Read_Failure_Text(*settings.Problem));
      return Exit_Bad_Arguments;
    }
    run.Core.Set_Tariff_Dir(settings.Tariff_Dir);
    run.Core.Stat_Reset();
  }
  run.View.Start = Encode_Date(o.From.year(), o.From.month(), o.From.day());
  run.View.End = Encode_Date(o.To.year(), o.To.month(), o.To.day());
  run.Period = Job_Period::Of(run.View.Start, run.View.End);
  run.View.Filter = o.Filter;
  run.View.Groups = o.Group;
  return std::nullopt;
}

// --output must not be a file that the report reads: the settings file read, the
// charges' plan or directory, or a day file of the period (by any name: a link,
// another hard link). It is left as it is.
Exit Refuse_Output_Over_Input(Report_Run& run) {
  const Cli_Options& o = run.Options;
  if (!o.Output) return std::nullopt;
  const std::optional<File_Stamp> output = File_Stamp_Of(*o.Output);
  if (!output) return std::nullopt;
  const auto refuse = [&](const std::string& what) {
    Tell(run.Err, "--output \"" + *o.Output + "\" is " + what + ", which the report reads; it is left as it is");
    return Exit_Bad_Arguments;
  };
  if (!o.Dir) {
    const std::optional<File_Stamp> settings = File_Stamp_Of("config.ini");
    if (settings && settings->Same_File(*output)) return refuse("the settings file \"config.ini\"");
  }
  for (const auto& [file, what] :
       {std::pair{&o.Charges, "the tariff plan"}, std::pair{&o.Subscribers, "the subscriber directory"},
        std::pair{&o.Calendar, "the days-off calendar"}, std::pair{&o.Alerts, "the rules of the suspicious calls"}}) {
    const std::optional<File_Stamp> stamp = *file ? File_Stamp_Of(**file) : std::nullopt;
    if (stamp && stamp->Same_File(*output)) return refuse(std::string(what) + " \"" + **file + '"');
  }
  for (double day = run.Period.First; day <= run.Period.Last; day += 1) {
    const std::string path = Day_File_Name(run.Core.Tariff_Dir(), day);
    const std::optional<File_Stamp> stamp = File_Stamp_Of(path);
    if (stamp && stamp->Same_File(*output)) return refuse("the day file \"" + path + '"');
  }
  return std::nullopt;
}

// True when the open descriptor fd is the file st describes.
bool Is_Stream_Of(int fd, const struct stat& st) {
  struct stat of_fd {};
  return ::fstat(fd, &of_fd) == 0 && of_fd.st_dev == st.st_dev && of_fd.st_ino == st.st_ino;
}

// The workbook's file: a terminal or another character device cannot take one. A file
// that is the program's own standard output or standard error (/dev/stdout appended
// to a log) gets the workbook through that stream, as the text report does: renamed
// over, the file behind it would lose what it held.
Exit Open_Workbook(Report_Run& run) {
  const std::string& output = *run.Options.Output;
  struct stat st {};
  const bool exists = ::stat(output.c_str(), &st) == 0;
  if (exists && S_ISCHR(st.st_mode)) {
    Tell(run.Err, "--format xlsx writes a file, not to the device \"" + output + '"');
    return Exit_Bad_Arguments;
  }
  std::ostream* stream = !exists                           ? nullptr
                         : Is_Stream_Of(STDOUT_FILENO, st) ? &run.Out
                         : Is_Stream_Of(STDERR_FILENO, st) ? &run.Err
                                                           : nullptr;
  if (const std::optional<std::string> why = stream ? run.Book.Open_Stream(*stream) : run.Book.Open(output)) {
    Tell(run.Err, "cannot create file \"" + output + "\": " + *why);
    return Exit_Failed;
  }
  return std::nullopt;
}

// The output next: a report that cannot be written is not worth a month of reading.
Exit Open_Output(Report_Run& run) {
  if (!run.Options.Output) return std::nullopt;
  if (run.Options.Format == Report_Format::Xlsx) return Open_Workbook(run);
  int error = 0;
  if (run.Output.Open(*run.Options.Output, error)) return std::nullopt;
  Tell(run.Err,
       "cannot create file \"" + *run.Options.Output + "\": " + std::strerror(error) + run.Output.Failure_Place());
  return Exit_Failed;
}

// What a day file did that ends the run (below).
std::string Failure_Text(const Day_File_Failure& failure);

// The update or filter job: the statistics, and the records or, when streaming, only
// the stamps of the files they came from. A failed memory request means records are
// missing: no report.
Exit Count(Report_Run& run) {
  Progress_Line& progress =
      run.Progress.emplace(run.Err, run.Terminal.Err_Is_Terminal && !run.Options.Quiet, run.Terminal.Progress_Delay_Ms);
  run.View.Before_Message = [&progress] { progress.Clear(); };
  if (run.Streaming) run.Core.Set_Record_Sink(&run.Counted);
  run.Core.Set_Day_Threads(std::min(run.Terminal.Processors, Max_Row_Lanes));
  if (run.Charges) {
    run.Core.Set_Record_Sink(&*run.Charges->Sink);
    run.Charges->Day_Threads = std::min(run.Terminal.Processors, Max_Row_Lanes);
    run.Charges->Sink->Tally.Use_Second_Thread(run.Charges->Day_Threads >= 2);
  }
  if (run.Alerts) run.Core.Set_Record_Sink(&*run.Alerts->Sink);
  run.Core.Job_Start(run.Options.Any_Filter ? jsFilter : jsUpdate, run.Period);
  Run_Job(run.Core, run.View, &progress);
  progress.Clear();
  run.Core.Set_Record_Sink(nullptr);
  if (run.Core.Ran_Short_Of_Memory()) return Not_Made(run, "not enough memory to read the day files");
  run.No_Day_Files = run.Core.Stats().Files_Read == 0;
  const std::vector<Unreadable_Day>& unreadable = run.Core.Problems().Unreadable;
  // A file shortened or replaced while it was read gave calls of no file as it stood.
  for (const Unreadable_Day& day : unreadable)
    if (day.Why.What == Read_Failure::Kind::Changed)
      return Not_Made(run, Failure_Text({Day_File_Failure::Kind::Changed, day.Path, day.Why}));
  run.Unreadable = unreadable.size();
  if (run.Streaming && !unreadable.empty()) {
    // A file whose reading failed part way gives the second reading the rows before it.
    std::vector<std::string> paths;
    paths.reserve(unreadable.size());
    for (const Unreadable_Day& day : unreadable) paths.push_back(day.Path);
    run.Counted.Cut_Short(paths);
  }
  return std::nullopt;
}

// The grouping's sort job. No screen shows the table while the order is computed: its
// rows go now, so that they and the job's own rows are never held at once. A job that
// ran short of memory has not grouped the rows: no report.
Exit Sort(Report_Run& run) {
  run.View.Table_Reset();
  run.Core.Job_Start(jsSort, {});
  Run_Job(run.Core, run.View, nullptr);
  if (run.Core.Ran_Short_Of_Memory()) return Not_Made(run, "not enough memory to group the calls");
  if (run.View.Table.Snapshot().empty()) run.View.Table_Fill(run.Core.List());
  return std::nullopt;
}

// What a day file did that ends the run.
std::string Failure_Text(const Day_File_Failure& failure) {
  if (failure.What == Day_File_Failure::Kind::Unreadable)
    return "cannot read day file \"" + failure.Path + "\": " + Read_Failure_Text(failure.Why);
  return "day file \"" + failure.Path +
         "\" changed while the report was made (replaced, shortened, rewritten or removed)";
}

// The streamed report's or CSV's rows laid out on threads, when there are processors
// for them: `lead` writes what comes before the rows, `layout` makes a row's line. False
// when they were not written so (nothing was written then).
bool Rows_On_Lanes(Report_Run& run, const Row_Layout& layout, const std::function<void()>& lead) {
  const int lanes = std::min(run.Terminal.Processors, Max_Row_Lanes);
  if (lanes < 2 || !Report_Rows_Can_Split(run.Counted)) return false;
  const std::optional<Filter_Settings> filter =
      run.Options.Any_Filter ? std::optional<Filter_Settings>(run.View.Filter) : std::nullopt;
  const Report_Rows_End end = Write_Report_Rows(run.Counted, filter, layout, run.Output, lanes, lead);
  if (!end.Started) return false;
  run.Lanes_Failure = end.Failure;
  return true;
}

bool Report_On_Lanes(Report_Run& run, const Report_Snapshot& snapshot) {
  return Rows_On_Lanes(run, Report_Row_Line,
                       [&] { Report_Lead_Lines(snapshot, [&run](std::string_view text) { run.Output.Line(text); }); });
}

// The title record, then the records laid out on threads.
bool Csv_On_Lanes(Report_Run& run) {
  const char separator = run.Options.Csv_Separator;
  return Rows_On_Lanes(
      run, [separator](const Row_Buffer& buffer, std::string& line) { return Csv_Row_Record(buffer, separator, line); },
      [&] {
        std::string title;
        run.Output.Line(Csv_Title_Record(separator, title));
      });
}

// The traffic, the charges, the CSV, the workbook or the report into the output. When streaming, a
// day file that changed since the counting job or cannot be read again ends the run:
// the rows would not be those counted.
Exit Write(Report_Run& run) {
  const Cli_Options& o = run.Options;
  const auto line = [&run](std::string_view text) { run.Output.Line(text); };
  if (o.Bom) run.Output.Bytes("\xEF\xBB\xBF");
  if (o.Traffic) {
    // The traffic of the records in the table over the same period.
    const Traffic_Result traffic =
        Traffic_Compute(run.View.Table.Snapshot(), *Traffic_Period_Of(run.View.Start, run.View.End));
    if (o.Format == Report_Format::Xlsx) {
      Traffic_Xlsx_Sheets(run.Book, traffic);
      return std::nullopt;
    }
    Traffic_Text_Lines(traffic, Text_Decimal_Point, line);
    return std::nullopt;
  }
  const QDateTime moment = o.At_Date ? QDateTime(*o.At_Date, o.At_Time) : QDateTime::currentDateTime();
  const Report_Snapshot snapshot = Report_Take_Snapshot(run.Core, run.View.Start, run.View.End, moment);
  if (run.Alerts) {
    Write_Cli_Alerts(*run.Alerts, run.Charges, snapshot, o, run.Err, line, run.Book);
    return std::nullopt;
  }
  if (run.Charges) {
    if (const std::optional<std::string> why = Write_Cli_Charges(*run.Charges, snapshot, o, run.Err, line, run.Book))
      return Not_Made(run, *why);
    return std::nullopt;
  }
  Call_Table_Rows table_rows(run.View.Table);
  std::optional<Streamed_Rows> streamed;
  if (run.Streaming)
    streamed.emplace(run.Counted, o.Any_Filter ? std::optional<Filter_Settings>(run.View.Filter) : std::nullopt);
  Row_Source& rows = streamed ? static_cast<Row_Source&>(*streamed) : table_rows;
  if (!streamed || streamed->Check_Files()) {
    if (o.Format == Report_Format::Csv) {
      if (!streamed || !Csv_On_Lanes(run)) Table_Csv_Records(rows, o.Csv_Separator, line);
    } else if (o.Format == Report_Format::Xlsx) {
      Table_Xlsx_Sheets(run.Book, rows, snapshot);
    } else if (!streamed || !Report_On_Lanes(run, snapshot)) {
      Report_Build_Lines(snapshot, rows, line);
    }
  }
  if (streamed && streamed->Failure()) return Not_Made(run, Failure_Text(*streamed->Failure()));
  if (run.Lanes_Failure) return Not_Made(run, Failure_Text(*run.Lanes_Failure));
  return std::nullopt;
}

// What is left of the output written, and a file named by --output completed.
Exit Complete_Output(Report_Run& run) {
  if (run.Options.Format == Report_Format::Xlsx) {
    const std::optional<std::string> failed = run.Book.Close();
    if (!failed) return std::nullopt;
    std::string text = "cannot write the workbook to " + Output_Name(run) + ": " + *failed;
    if (run.Book.Partly_Written()) text += "; the workbook written to " + Output_Name(run) + " is incomplete";
    Tell(run.Err, text);
    return Exit_Failed;
  }
  int error = 0;
  if (run.Output.Finish(error)) return std::nullopt;
  std::string text = "cannot write the report to " + Output_Name(run);
  if (error != 0) text += std::string(": ") + std::strerror(error) + run.Output.Failure_Place();
  if (run.Output.Partly_Written())
    text += "; the report written to " + Output_Name(run) + " is incomplete";
  else
    text += "; no report was made";
  Tell(run.Err, text);
  return Exit_Failed;
}

// The days of the period without a day file, when some had one: named as ranges
// when they are few.
void Warn_Of_Missing_Days(const Report_Run& run) {
  const Missing_Days& missing = run.Core.Days_Without_File();
  if (run.Options.Quiet || run.No_Day_Files || missing.Empty()) return;
  const std::string days = std::to_string(missing.Days) + " of " +
                           std::to_string(static_cast<int64_t>(run.Period.Last - run.Period.First) + 1) + " days";
  const std::string named = Local(QString::fromUtf8(missing.Named_Text("\u2013")));
  std::string text = "warning: no day files in " + run.Core.Tariff_Dir() + " for ";
  if (missing.All_Named())
    text += named + " (" + days + ")";
  else
    text += days + " (" + std::to_string(missing.Ranges) + " ranges), the first: " + named + ", ...";
  Tell(run.Err, text);
}

// The status of a run whose output is complete.
int Written_Status(const Report_Run& run) {
  Warn_Of_Missing_Days(run);
  if (run.Unreadable > 0) {
    Tell(run.Err, "the report is incomplete: " + std::to_string(run.Unreadable) +
                      (run.Unreadable == 1 ? " day file" : " day files") + " could not be read");
    return Exit_Incomplete;
  }
  if (!run.No_Day_Files) return Exit_Ok;
  if (!run.Options.Quiet) {
    // The days the job looked for: the start day alone when the end lies before it.
    QString period = QString::fromStdString(Format_Dd_Mm_Yyyy(run.Period.First));
    if (run.Period.Last > run.Period.First)
      period += u'\u2013' + QString::fromStdString(Format_Dd_Mm_Yyyy(run.Period.Last));
    Tell(run.Err, "no day files in " + run.Core.Tariff_Dir() + " for " + Local(period));
  }
  return Exit_No_Day_Files;
}

// The phases after the arguments.
int Run_Phases(Report_Run& run, const std::function<void()>& after_counting,
               const std::function<void(Tariff_Core&)>& core_ready) {
  if (const Exit bad = Set_Up(run)) return *bad;
  if (const Exit bad = Refuse_Output_Over_Input(run)) return *bad;
  if (const Exit bad = Read_Cli_Charges(run.Options, run.Err, run.Charges)) return *bad;
  if (const Exit bad =
          Read_Cli_Alerts(run.Options, run.Charges, run.Period.First, run.Period.Last, run.Err, run.Alerts))
    return *bad;
  if (const Exit failed = Open_Output(run)) return *failed;
  if (core_ready) core_ready(run.Core);
  if (const Exit failed = Count(run)) return *failed;
  if (run.Charges)
    if (const std::optional<std::string> why =
            Count_Cli_Comparison(*run.Charges, run.Options, run.Core.Tariff_Dir(), run.Err))
      return Not_Made(run, *why);
  if (run.Options.Any_Group)
    if (const Exit failed = Sort(run)) return *failed;
  if (after_counting) after_counting();
  if (const Exit failed = Write(run)) return *failed;
  if (const Exit failed = Complete_Output(run)) return *failed;
  return Written_Status(run);
}

}  // namespace

int Cli_Main(int argc, char** argv, std::ostream& out, std::ostream& err, const Cli_Terminal& terminal,
             const std::function<void()>& after_counting, const std::function<void(Tariff_Core&)>& core_ready) {
  // A failed memory request anywhere (storing, sorting, the table, the traffic, the
  // writing) is a message and status 1, never a signal, and never a report short of
  // calls: what the core's own operations catch, they report (Ran_Short_Of_Memory).
  try {
    Cli_Options options;
    if (const Exit done = Read_Arguments(argc, argv, out, err, options)) return *done;
    Report_Run run(options, out, err, terminal);
    try {
      return Run_Phases(run, after_counting, core_ready);
    } catch (const std::bad_alloc&) {
      return Not_Made(run, "not enough memory");
    }
  } catch (const std::bad_alloc&) {
    err << "tariff-report: not enough memory; no report was made\n";
    return Exit_Failed;
  }
}
