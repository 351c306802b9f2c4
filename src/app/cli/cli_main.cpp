#include "app/cli/cli_main.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli/cli_options.h"
#include "app/cli/headless_view.h"
#include "app/cli/streamed_rows.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "processing/tariff_core.h"
#include "processing/traffic.h"
#include "ui/qt/report_text_qt.h"
#include "ui/text/call_table_csv.h"
#include "ui/text/traffic_text.h"

namespace {

QByteArray Local(const QString& text) { return text.toLocal8Bit(); }

// Where the report's bytes go: standard output, or a file that appears only when it is
// complete. A device or a pipe named by --output is written directly, since it cannot
// be replaced; so is an existing file that can be written but beside which no new file
// can be made.
class Report_Output {
 public:
  Report_Output(std::ostream& out, Report_Encoding encoding, std::string_view line_end)
      : Out(out), Encoding(encoding), Line_End(line_end) {
    Buffer.resize(Buffer_Size);
  }

  // Opens --output; false with the reason when it cannot be.
  bool Open(const QString& path, QString& error) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) return Open_In_Place(path, error);
    auto file = std::make_unique<QSaveFile>(path);
    if (file->open(QIODevice::WriteOnly)) {
      File = std::move(file);
      return true;
    }
    error = file->errorString();
    if (!info.isFile()) return false;
    // The new file beside the old one could not be made. Say why the file itself cannot
    // be written, or, when it can, write it in place.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
      error = probe.errorString();
      return false;
    }
    probe.close();
    return Open_In_Place(path, error);
  }

  void Line(std::string_view line) {
    const bool utf8 = Encoding != Report_Encoding::Cp1251;
    const size_t room = (utf8 ? 3 * line.size() : line.size()) + Line_End.size();
    if (Buffer.size() - Used < room) {
      Flush();
      if (Buffer.size() < room) Buffer.resize(room);
    }
    char* w = Buffer.data() + Used;
    if (utf8) {
      w += Cp1251_Write_Utf8(line, w);
    } else {
      std::memcpy(w, line.data(), line.size());
      w += line.size();
    }
    std::memcpy(w, Line_End.data(), Line_End.size());
    Used = static_cast<size_t>(w - Buffer.data()) + Line_End.size();
  }

  // Drops what is not written yet; a file named by --output does not appear.
  void Cancel() {
    Used = 0;
    Failed = true;
    if (auto* save = dynamic_cast<QSaveFile*>(File.get())) save->cancelWriting();
  }

  // Writes what is left and completes the file; false with the reason on failure.
  bool Finish(QString& error) {
    Flush();
    if (File) {
      auto* save = dynamic_cast<QSaveFile*>(File.get());
      if (Failed) {
        error = Write_Error;
        if (save) save->cancelWriting();
        return false;
      }
      if (save) {
        if (!save->commit()) {
          error = save->errorString();
          return false;
        }
        return true;
      }
      File->close();
      if (File->error() != QFileDevice::NoError) {
        error = File->errorString();
        return false;
      }
      return true;
    }
    if (!Failed) {
      errno = 0;
      Out.flush();
      Failed = !Out;
      if (Failed) Stdout_Errno = errno;
    }
    if (Failed) {
      error = QStringLiteral("cannot write to standard output");
      if (Stdout_Errno != 0) error += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(Stdout_Errno));
      return false;
    }
    return true;
  }

 private:
  static constexpr size_t Buffer_Size = 1 << 18;

  // Unbuffered, so that every failed write shows at once with its reason.
  bool Open_In_Place(const QString& path, QString& error) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
      error = file->errorString();
      return false;
    }
    File = std::move(file);
    return true;
  }

  void Flush() {
    if (Used == 0) return;
    if (!Failed) {
      if (File) {
        Failed = File->write(Buffer.data(), static_cast<qint64>(Used)) != static_cast<qint64>(Used);
        if (Failed) Write_Error = File->errorString();
      } else {
        errno = 0;
        Out.write(Buffer.data(), static_cast<std::streamsize>(Used));
        Failed = !Out;
        if (Failed) Stdout_Errno = errno;
      }
    }
    Used = 0;
  }

  std::ostream& Out;
  Report_Encoding Encoding;
  std::string Line_End;
  std::unique_ptr<QFileDevice> File;
  std::string Buffer;  // its first Used bytes are waiting to be written
  size_t Used = 0;
  bool Failed = false;
  QString Write_Error;
  int Stdout_Errno = 0;  // the system's reason when standard output failed, if it gave one
};

// One line on a terminal's standard error that is rewritten in place: shown only once
// the run has lasted longer than the delay, at most ten times a second, and cleared
// before any message and at the end.
class Progress_Line {
 public:
  Progress_Line(std::ostream& err, bool enabled, int delay_ms)
      : Err(err), Enabled(enabled), Delay(std::chrono::milliseconds(delay_ms)), Started(Clock::now()) {}
  ~Progress_Line() { Clear(); }

  void Show(int day, int days, const std::string& records) {
    if (!Enabled) return;
    const auto now = Clock::now();
    if (now - Started < Delay) return;
    if (Shown_Length > 0 && now - Last_Shown < std::chrono::milliseconds(100) && day < days) return;
    Last_Shown = now;
    const std::string line =
        "tariff-report: day " + std::to_string(day) + " of " + std::to_string(days) + ", " + records + " records";
    std::string text = "\r" + line;
    if (line.size() < Shown_Length) text.append(Shown_Length - line.size(), ' ');
    Err << text << std::flush;
    Shown_Length = line.size();
    // The cursor stays at the end of the line; the next write starts with "\r".
  }

  void Clear() {
    if (Shown_Length == 0) return;
    Err << '\r' << std::string(Shown_Length, ' ') << '\r' << std::flush;
    Shown_Length = 0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& Err;
  bool Enabled;
  Clock::duration Delay;
  Clock::time_point Started;
  Clock::time_point Last_Shown{};
  size_t Shown_Length = 0;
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

}  // namespace

int Cli_Main(int argc, char** argv, std::ostream& out, std::ostream& err, const Cli_Terminal& terminal,
             const std::function<void()>& after_counting, const std::function<void(Tariff_Core&)>& core_ready) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

  Cli_Options options;
  const QString problem = Parse_Cli(args, options);
  if (!problem.isEmpty()) {
    err << "tariff-report: " << Local(problem).toStdString() << '\n' << Cli_Usage();
    return Exit_Bad_Arguments;
  }
  if (options.Help) {
    out << Cli_Usage();
    return Exit_Ok;
  }
  std::optional<std::string> dir;
  if (options.Dir) dir = Day_Directory(*options.Dir);

  // The output first: a report that cannot be written is not worth a month of reading.
  // The report's Windows-1251 is the window's saved file (CR LF); CSV records end with
  // CR LF in every encoding.
  const Report_Encoding encoding = options.Encoding.value_or(terminal.Locale_Encoding);
  const bool csv = options.Format == Report_Format::Csv;
  Report_Output output(out, encoding, csv || encoding == Report_Encoding::Cp1251 ? "\r\n" : "\n");
  if (options.Output) {
    QString why;
    if (!output.Open(*options.Output, why)) {
      err << "tariff-report: cannot create file \"" << Local(*options.Output).toStdString()
          << "\": " << Local(why).toStdString() << '\n';
      return Exit_Write_Failed;
    }
  }

  Headless_View view(err);
  Tariff_Core core(view);
  if (dir) {
    // The window's start without the settings file, whose directory --dir replaces.
    core.Set_Tariff_Dir(*dir);
    core.Stat_Reset();
  } else {
    core.Start("config.ini");
  }

  view.Start = Encode_Date(options.From.year(), options.From.month(), options.From.day());
  view.End = Encode_Date(options.To.year(), options.To.month(), options.To.day());
  view.Filter = options.Filter;
  view.Groups = options.Group;

  if (core_ready) core_ready(core);
  Progress_Line progress(err, terminal.Err_Is_Terminal && !options.Quiet, terminal.Progress_Delay_Ms);
  view.Before_Message = [&] { progress.Clear(); };
  // Without grouping the rows are read from the day files a second time (the order
  // they were read in is the order of the rows), so no record is kept in memory.
  const bool streaming = !options.Any_Group && !options.Traffic;  // the traffic needs the records
  Day_Sizes counted;
  if (streaming) core.Set_Record_Sink(&counted);
  core.Job_Start(options.Any_Filter ? jsFilter : jsUpdate);
  const double first_day = core.Cur_Date(), last_day = core.End_Date();
  Run_Job(core, view, &progress);
  progress.Clear();
  core.Set_Record_Sink(nullptr);
  const bool no_day_files = core.Stats().Files_Read == 0;
  if (options.Any_Group) {
    // No screen shows the table while the order is computed: its rows go now, so that
    // they and the job's own rows are never held at once. A job that fails leaves the
    // list's order as it was, and the table takes it again.
    view.Table_Reset();
    core.Job_Start(jsSort);
    Run_Job(core, view, nullptr);
    if (view.Table.Snapshot().empty()) view.Table_Fill(core.List());
  }
  if (after_counting) after_counting();

  const QDateTime moment =
      options.At_Date ? QDateTime(*options.At_Date, options.At_Time) : QDateTime::currentDateTime();
  Report_Snapshot snapshot = Report_Take_Snapshot(core, view, view.Table, moment);
  if (options.Traffic) {
    // The traffic of the records in the table over the same period.
    const Traffic_Result traffic = Traffic_Compute(view.Table.Snapshot(), *Traffic_Period_Of(view.Start, view.End));
    Traffic_Text_Lines(traffic, '.', [&](std::string_view line) { output.Line(line); });
  }
  std::optional<Streamed_Rows> rows;
  if (streaming) {
    rows.emplace(counted, options.Any_Filter ? std::optional<Filter_Settings>(view.Filter) : std::nullopt);
    snapshot.Table = &*rows;
  }
  try {
    if (rows) rows->Check_Files();
    if (csv) {
      Table_Csv_Records(*snapshot.Table, options.Csv_Separator, [&](std::string_view record) { output.Line(record); });
    } else if (!options.Traffic) {
      Report_Build_Lines(snapshot, [&](std::string_view line) { output.Line(line); });
    }
    if (rows) rows->Check_End();
  } catch (const Day_File_Changed& changed) {
    output.Cancel();
    err << "tariff-report: day file \"" << changed.Path
        << "\" changed while the report was written (it became shorter or was removed); "
           "no report was made\n";
    return Exit_Day_File_Changed;
  } catch (const std::bad_alloc&) {  // the read buffer of the second reading
    output.Cancel();
    err << "tariff-report: not enough memory to read the day files; no report was made\n";
    return Exit_Write_Failed;
  }

  QString why;
  if (!output.Finish(why)) {
    err << "tariff-report: cannot write the report";
    if (options.Output) err << " to \"" << Local(*options.Output).toStdString() << '"';
    err << ": " << Local(why).toStdString() << '\n';
    return Exit_Write_Failed;
  }
  if (no_day_files) {
    if (!options.Quiet) {
      // The days the job looked for: the start day alone when the end lies before it.
      QString period = QString::fromStdString(Format_Dd_Mm_Yyyy(first_day));
      if (last_day > first_day) period += u'\u2013' + QString::fromStdString(Format_Dd_Mm_Yyyy(last_day));
      err << "tariff-report: no day files in " << core.Tariff_Dir() << " for " << Local(period).toStdString() << '\n';
    }
    return Exit_No_Day_Files;
  }
  return Exit_Ok;
}
