// The main window's exports (CSV and Excel) as jobs on their own thread: the command
// returns while the file is written, the box shows the progress bar and "Остановить",
// and an export stopped by the button, by closing its box or by a new update job
// (the table is reset and its records freed) leaves no file: the old one stays, as it
// does when memory runs short on the export's thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "data/date_time.h"
#include "windows/main/unit_main.h"
#include "windows/shared/csv_export.h"
#include "windows/shared/export_job.h"
#include "windows/shared/xlsx_export.h"

using namespace test_files;

namespace export_job_test {
namespace {

struct Export_Kind {
  const char* Name;
  const char* Action;  // the menu item
  const char* File;
  std::function<Export_Job&(TForm_Main&)> Job;
  // The command's dialog and error box replaced.
  std::function<void(TForm_Main&, std::function<bool(QFileDialog&)>, std::function<void(const QString&)>)> Hook;
};

const Export_Kind Kinds[] = {
    {"Csv", "N22", "calls.csv", [](TForm_Main& f) -> Export_Job& { return *f.Export_Csv().Job; },
     [](TForm_Main& f, auto run, auto box) {
       f.Export_Csv().Dialog_Run = std::move(run);
       f.Export_Csv().Error_Box = std::move(box);
     }},
    {"Xlsx", "N23", "calls.xlsx", [](TForm_Main& f) -> Export_Job& { return *f.Export_Xlsx().Job; },
     [](TForm_Main& f, auto run, auto box) {
       f.Export_Xlsx().Dialog_Run = std::move(run);
       f.Export_Xlsx().Error_Box = std::move(box);
     }},
};

class Export_Job_Window : public Main_Window_Test, public testing::WithParamInterface<Export_Kind> {
 protected:
  std::atomic<bool> Release{false};
  std::string Path;
  std::vector<QString> Errors;  // what the error box showed

  void SetUp() override {
    Main_Window_Test::SetUp();
    std::string day;
    for (int i = 0; i < 300; ++i) day += Make_Record(Record_Fields{}) + "\r\n";
    Write_File(Days + "20240201.txt", day);
    Open_Form();
    Set_Period(Encode_Date(2024, 2, 1), Encode_Date(2024, 2, 1));
    Form->Core().Job_Start(jsUpdate, Job_Period::Of(Form->Period_Start(), Form->Period_End()));
    Tick_To_Idle();

    Path = Temp.File(GetParam().File);
    Write_File(Path, "old file");
    GetParam().Hook(
        *Form,
        [this](QFileDialog& dialog) {
          dialog.selectFile(QString::fromStdString(Path));
          return true;
        },
        [this](const QString& message) { Errors.push_back(message); });
    // The work waits until the test lets it go or the job is to stop.
    Job().Before_Work = [this](const Export_Progress& progress) {
      while (!Release && !progress.Stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  }

  Export_Job& Job() { return GetParam().Job(*Form); }

  void Wait_For_End() {
    for (int i = 0; i < 20000 && Job().Running(); ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(Job().Running());
    QCoreApplication::processEvents();  // what the job's end tells
  }

  // Only the file named, nothing left beside it.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Temp.Path()))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_P(Export_Job_Window, The_Command_Returns_While_The_File_Is_Written) {
  Child<QAction>(*Form, GetParam().Action)->trigger();
  ASSERT_TRUE(Job().Running());
  ASSERT_TRUE(Job().Box->isVisible());
  EXPECT_EQ(Job().Box->windowModality(), Qt::WindowModal);
  EXPECT_EQ(Job().Box->Stop_Button->text(), QString::fromUtf8("Остановить"));
  EXPECT_TRUE(Job().Box->File->text().contains(QString::fromStdString(GetParam().File)));
  EXPECT_EQ(Read_File(Path), "old file");  // nothing in place before it is complete
  // A second start while it runs is not taken.
  Child<QAction>(*Form, GetParam().Action)->trigger();

  Release = true;
  Wait_For_End();
  EXPECT_FALSE(Job().Box->isVisible());
  const std::string written = Read_File(Path);
  EXPECT_TRUE(written.starts_with(GetParam().Name == std::string("Csv") ? "\xEF\xBB\xBF" : "PK"))
      << written.substr(0, 8);
  if (GetParam().Name == std::string("Csv")) {
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 301);  // the titles and every row
  }
  EXPECT_EQ(Names().size(), 1u);
  EXPECT_TRUE(Errors.empty());
}

TEST_P(Export_Job_Window, A_Stopped_Export_Leaves_No_File) {
  const struct {
    const char* Way;
    std::function<void(Export_Job&, TForm_Main&)> Stop;
    bool Told;  // the operator did not stop it: told why there is no file
  } ways[] = {
      {"button", [](Export_Job& job, TForm_Main&) { job.Box->Stop_Button->click(); }, false},
      {"box closed", [](Export_Job& job, TForm_Main&) { job.Box->reject(); }, false},
      // A new update job frees the records the export reads: the table's reset stops
      // and joins it first.
      {"update job",
       [](Export_Job&, TForm_Main& form) {
         form.Core().Job_Start(jsUpdate, Job_Period::Of(form.Period_Start(), form.Period_End()));
       },
       true},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    Errors.clear();
    Child<QAction>(*Form, GetParam().Action)->trigger();
    ASSERT_TRUE(Job().Running());
    way.Stop(Job(), *Form);
    Wait_For_End();
    Tick_To_Idle();
    EXPECT_EQ(Read_File(Path), "old file");
    EXPECT_EQ(Names(), std::vector<std::string>{GetParam().File});
    if (way.Told) {
      ASSERT_EQ(Errors.size(), 1u);
      EXPECT_TRUE(Errors[0].startsWith(QString::fromUtf8("Экспорт прерван: "))) << Errors[0].toStdString();
      EXPECT_TRUE(Errors[0].contains(QString::fromStdString(GetParam().File)));
    } else {
      EXPECT_TRUE(Errors.empty());
    }
  }
}

// A failed memory request on the export's thread ends the export with the memory
// message once the thread is joined; the old file stays.
TEST_P(Export_Job_Window, Too_Little_Memory_Is_Told_And_Leaves_No_File) {
  Job().Before_Work = [](const Export_Progress&) { throw std::bad_alloc(); };
  Child<QAction>(*Form, GetParam().Action)->trigger();
  Wait_For_End();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].startsWith(QString::fromUtf8("Недостаточно памяти для экспорта в ")))
      << Errors[0].toStdString();
  EXPECT_EQ(Read_File(Path), "old file");
  EXPECT_EQ(Names(), std::vector<std::string>{GetParam().File});
}

INSTANTIATE_TEST_SUITE_P(Exports, Export_Job_Window, testing::ValuesIn(Kinds),
                         [](const testing::TestParamInfo<Export_Kind>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace export_job_test
