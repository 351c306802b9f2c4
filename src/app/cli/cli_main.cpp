#include "cli_main.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>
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
  while (core.Job_State != jsIdle) {
    const bool reads_day = (core.Job_State == jsUpdate || core.Job_State == jsFilter) &&
                           core.Cur_Date <= core.End_Date;
    const double date = core.Cur_Date;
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

int Cli_Main(int argc, char** argv, std::ostream& out, std::ostream& err, bool err_is_terminal) {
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
    core.Tariff_Dir = *dir;
    core.Stat_Reset();
  } else {
    core.Start("config.ini");
  }

  view.Start = Encode_Date(options.From.year(), options.From.month(), options.From.day());
  view.End = Encode_Date(options.To.year(), options.To.month(), options.To.day());
  view.Filter = options.Filter;
  view.Groups = options.Group;

  const bool progress = err_is_terminal && !options.Quiet;
  core.Job_Start(options.Any_Filter ? jsFilter : jsUpdate);
  Run_Job(core, view, err, progress);
  if (options.Any_Group) {
    core.Job_Start(jsSort);
    Run_Job(core, view, err, false);
  }

  Report_Snapshot snapshot;
  const QDateTime moment = options.At_Date ? QDateTime(*options.At_Date, options.At_Time)
                                           : QDateTime::currentDateTime();
  Report_Set_Moment(snapshot, moment);
  snapshot.Period_Start = view.Start;
  snapshot.Period_End = view.End;
  snapshot.Filter = core.Report_Filter();
  snapshot.Captions = view.Captions;
  snapshot.Table = &view.Table;
  if (options.Traffic) {
    // The traffic of the records in the table over the same period.
    const Traffic_Result traffic = Traffic_Compute(view.Table.Snapshot(), Traffic_Period_Of(view.Start, view.End));
    Traffic_Text_Lines(traffic, [&](std::string_view line) { output.Line(line); });
  } else {
    Report_Build_Lines(snapshot, [&](std::string_view line) { output.Line(line); });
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
