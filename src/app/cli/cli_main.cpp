#include "cli_main.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "cli_options.h"
#include "data/cp1251.h"
#include "data/date_time.h"
#include "headless_view.h"
#include "processing/tariff_core.h"
#include "processing/traffic.h"
#include "report_text_qt.h"
#include "streamed_rows.h"

namespace {

QByteArray Local(const QString& text) { return text.toLocal8Bit(); }

// Where the report's bytes go: standard output, or a file that appears only when it is
// complete (a device or a pipe named by --output is written directly, since it cannot
// be replaced).
class Report_Output {
 public:
  Report_Output(std::ostream& out, Report_Encoding encoding) : Out(out), Encoding(encoding) {
    Buffer.reserve(Buffer_Size + 512);
  }

  // Opens --output; false with the reason when it cannot be.
  bool Open(const QString& path, QString& error) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
      auto file = std::make_unique<QFile>(path);
      if (!file->open(QIODevice::WriteOnly)) {
        error = file->errorString();
        return false;
      }
      File = std::move(file);
    } else {
      auto file = std::make_unique<QSaveFile>(path);
      if (!file->open(QIODevice::WriteOnly)) {
        error = file->errorString();
        return false;
      }
      File = std::move(file);
    }
    return true;
  }

  void Line(std::string_view line) {
    if (Encoding == Report_Encoding::Cp1251) {
      Buffer.append(line);
      Buffer.append("\r\n", 2);
    } else {
      Buffer.append(Cp1251_To_Utf8(line));
      Buffer.push_back('\n');
    }
    if (Buffer.size() >= Buffer_Size) Flush();
  }

  // Drops what is not written yet; a file named by --output does not appear.
  void Cancel() {
    Buffer.clear();
    Failed = true;
    if (auto* save = dynamic_cast<QSaveFile*>(File.get())) save->cancelWriting();
  }

  // Writes what is left and completes the file; false with the reason on failure.
  bool Finish(QString& error) {
    Flush();
    if (File) {
      if (Failed) {
        if (auto* save = dynamic_cast<QSaveFile*>(File.get())) save->cancelWriting();
        error = File->errorString();
        return false;
      }
      if (auto* save = dynamic_cast<QSaveFile*>(File.get())) {
        if (!save->commit()) {
          error = save->errorString();
          return false;
        }
      } else {
        File->close();
      }
      return true;
    }
    Out.flush();
    if (Failed || !Out) {
      error = QStringLiteral("cannot write to standard output");
      return false;
    }
    return true;
  }

 private:
  static constexpr size_t Buffer_Size = 1 << 18;

  void Flush() {
    if (Buffer.empty()) return;
    if (!Failed) {
      if (File) {
        Failed = File->write(Buffer.data(), static_cast<qint64>(Buffer.size())) !=
                 static_cast<qint64>(Buffer.size());
      } else {
        Out.write(Buffer.data(), static_cast<std::streamsize>(Buffer.size()));
        Failed = !Out;
      }
    }
    Buffer.clear();
  }

  std::ostream& Out;
  Report_Encoding Encoding;
  std::unique_ptr<QFileDevice> File;
  std::string Buffer;
  bool Failed = false;
};

// Runs the started job tick by tick until it is idle.
void Run_Job(Tariff_Core& core, Headless_View& view, std::ostream& err, bool progress) {
  int day = 0;
  while (core.Job_State() != jsIdle) {
    const bool reads_day = (core.Job_State() == jsUpdate || core.Job_State() == jsFilter) &&
                           core.Cur_Date() <= core.End_Date();
    const double date = core.Cur_Date();
    core.Job_Wait();
    core.Job_Tick();
    if (progress && reads_day) {
      ++day;
      const QString line =
          QString::fromUtf8("%1  %2/%3  обработано записей: %4")
              .arg(QString::fromStdString(Format_Dd_Mm_Yyyy(date)))
              .arg(day)
              .arg(view.PB_Max)
              .arg(QString::fromStdString(view.Captions[L_Str_Read]));
      err << Local(line).toStdString() << std::endl;
    }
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

int Cli_Main(int argc, char** argv, std::ostream& out, std::ostream& err, bool err_is_terminal,
             const std::function<void()>& after_counting) {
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
  Report_Output output(out, options.Encoding);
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

  const bool progress = err_is_terminal && !options.Quiet;
  // Without grouping the rows are read from the day files a second time (the order
  // they were read in is the order of the rows), so no record is kept in memory.
  const bool streaming = !options.Any_Group && !options.Traffic;  // the traffic needs the records
  Day_Sizes counted;
  if (streaming) core.Set_Record_Sink(&counted);
  core.Job_Start(options.Any_Filter ? jsFilter : jsUpdate);
  Run_Job(core, view, err, progress);
  core.Set_Record_Sink(nullptr);
  if (options.Any_Group) {
    core.Job_Start(jsSort);
    Run_Job(core, view, err, false);
  }
  if (after_counting) after_counting();

  const QDateTime moment = options.At_Date ? QDateTime(*options.At_Date, options.At_Time)
                                           : QDateTime::currentDateTime();
  Report_Snapshot snapshot = Report_Take_Snapshot(core, view, view.Table, moment);
  if (options.Traffic) {
    // The traffic of the records in the table over the same period.
    const Traffic_Result traffic = Traffic_Compute(view.Table.Snapshot(), Traffic_Period_Of(view.Start, view.End));
    Traffic_Text_Lines(traffic, [&](std::string_view line) { output.Line(line); });
  }
  std::optional<Streamed_Rows> rows;
  if (streaming) {
    rows.emplace(counted, options.Any_Filter ? std::optional<Filter_Settings>(view.Filter) : std::nullopt);
    snapshot.Table = &*rows;
  }
  try {
    if (rows) rows->Check_Files();
    if (!options.Traffic) Report_Build_Lines(snapshot, [&](std::string_view line) { output.Line(line); });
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
  return Exit_Ok;
}
