// The window while it exports a call table of generated records: "Экспорт в CSV..."
// and "Экспорт в Excel..." run through their commands (Csv_Export, Xlsx_Export, the
// export's job and its box), and a 1 ms timer on the interface thread notes how long
// the window's event loop was kept from it. Prints, for each export, the wall time
// until the file is in place, the longest gap of the event loop, and how many gaps
// were over the 50 ms a tick may take. The files go to TMPDIR (or /tmp); BENCH_KEEP=1
// keeps them there.
//   QT_QPA_PLATFORM=offscreen bench_export_window [rows (1000000)]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "output/xlsx/call_table_xlsx.h"
#include "sample_table.h"
#include "windows/shared/csv_export.h"
#include "windows/shared/xlsx_export.h"

namespace {

std::string Out_File(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return (std::filesystem::path(dir && *dir ? dir : "/tmp") / name).string();
}

// Runs start(), then the event loop until the job has ended, timing the loop's gaps.
void Measure(const char* what, Export_Job& job, const std::function<void()>& start, const std::string& path) {
  QElapsedTimer wall, gap;
  qint64 longest = 0, last = 0;
  int over = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = gap.nsecsElapsed();
    const qint64 d = now - last;
    last = now;
    longest = std::max(longest, d);
    if (d > 50'000'000) ++over;
  });
  wall.start();
  start();  // the dialog is skipped: it returns at once
  gap.start();
  probe.start(1);
  while (job.Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  probe.stop();
  std::printf("%-6s %8.2f s  longest gap %6.1f ms  gaps over 50 ms %d  file %.1f MB\n", what, wall.nsecsElapsed() / 1e9,
              longest / 1e6, over,
              std::filesystem::exists(path) ? double(std::filesystem::file_size(path)) / 1e6 : 0.0);
  if (!std::getenv("BENCH_KEEP")) std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const Sample_Table& table = Table_Of(rows, 20000);
  QWidget window;
  window.show();
  const auto choose = [](const std::string& path) {
    return [path](QFileDialog& dialog) {
      dialog.selectFile(QString::fromStdString(path));
      return true;
    };
  };

  const std::string csv = Out_File("bench-export-window.csv");
  Csv_Export csv_export(&window);
  csv_export.Dialog_Run = choose(csv);
  Measure(
      "csv", *csv_export.Job, [&] { csv_export.Run(table.Model); }, csv);

  const std::string xlsx = Out_File("bench-export-window.xlsx");
  Xlsx_Export xlsx_export(&window);
  xlsx_export.Dialog_Run = choose(xlsx);
  const Report_Snapshot snapshot = Sample_Snapshot();
  Measure(
      "xlsx", *xlsx_export.Job,
      [&] {
        xlsx_export.Run(
            [&](Xlsx_Book& book, Export_Progress& progress) {
              Call_Table_Rows source = table.Rows();
              Export_Rows counted(source, progress);
              Table_Xlsx_Sheets(book, counted, snapshot);
            },
            &table.Model);
      },
      xlsx);
  return 0;
}
