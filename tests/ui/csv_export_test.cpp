// "Экспорт в CSV..." of the main window: its place in the menu, the file it writes
// (";", UTF-8 with a byte-order mark, CR LF, the table's cells), the name offered
// again, a file that cannot be written, and the file read back by LibreOffice Calc.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <filesystem>
#include <memory>

#include "common/csv_records.h"
#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "data/date_time.h"
#include "edge/call_table_model.h"
#include "windows/main/unit_main.h"
#include "windows/shared/csv_export.h"
#include "windows/shared/date_picker.h"

using namespace test_files;

namespace csv_export_test {
namespace {

class Csv_Export_Window : public Main_Window_Test {
 protected:
  QString Chosen;               // the name the dialog returns
  QString Offered;              // the name the dialog offered
  std::vector<QString> Errors;  // what the error box showed

  void SetUp() override {
    Main_Window_Test::SetUp();

    // Two regular records, and one whose quoted items hold the separator and quotes.
    Record_Fields a, b;
    b.Module = "07";
    b.Type = "ис";
    std::string odd = Make_Record(a);
    odd.replace(0, 2, "\"x;y\"");
    odd.replace(odd.size() - 26, 26, "\"say \"\"hi\"\"\"");
    Write_File(Days + "20240201.txt", Make_Record(a) + "\r\n" + Make_Record(b) + "\r\n" + odd + "\r\n");

    Open_Form();
    Set_Period(Encode_Date(2024, 2, 1), Encode_Date(2024, 2, 1));
    Form->Core().Job_Start(jsUpdate, Job_Period::Of(Form->Period_Start(), Form->Period_End()));
    while (Form->Core().Job_State() != jsIdle) Form->Core().Job_Tick();

    Form->Export_Csv().Dialog_Run = [this](QFileDialog& dialog) {
      Offered = dialog.selectedFiles().value(0);
      if (Chosen.isEmpty()) return false;
      dialog.selectFile(Chosen);
      return true;
    };
    Form->Export_Csv().Error_Box = [this](const QString& message) { Errors.push_back(message); };
    Form->Export_Csv().Job->Wait_For_End = true;
  }

  std::string Export(const std::string& name) {
    Chosen = QString::fromStdString(Temp.File(name));
    Child<QAction>(*Form, "N22")->trigger();
    return Read_File(Temp.File(name));
  }
};

TEST_F(Csv_Export_Window, Sits_After_The_Report) {
  const QList<QAction*> actions = Child<QMenu>(*Form, "N1")->actions();
  ASSERT_GE(actions.size(), 3);
  EXPECT_EQ(actions[0], Child<QAction>(*Form, "N21"));
  EXPECT_EQ(actions[1], Child<QAction>(*Form, "N22"));
  EXPECT_EQ(actions.back(), Child<QAction>(*Form, "N20"));
  EXPECT_EQ(Child<QAction>(*Form, "N22")->text(), QString::fromUtf8("&Экспорт в CSV..."));
  EXPECT_EQ(Form->Export_Csv().Dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_TRUE(Form->Export_Csv().Dialog->nameFilters().value(0).contains(QStringLiteral("*.csv")));
  EXPECT_EQ(Form->Export_Csv().Dialog->windowTitle(), QString::fromUtf8("Экспорт в CSV"));
}

TEST_F(Csv_Export_Window, Writes_The_Table_For_A_Spreadsheet) {
  const std::string bytes = Export("calls.csv");
  ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  bool well_formed = false;
  const auto records = Csv_Records(bytes.substr(3), ';', well_formed);
  EXPECT_TRUE(well_formed);
  EXPECT_EQ(records, Table_Cells());
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[2][1], "07");
  EXPECT_EQ(records[2][2], "ис");
  EXPECT_EQ(records[3][1], "x;y");
  EXPECT_EQ(records[3][15], "say \"hi\"");
  EXPECT_NE(bytes.find(";\"x;y\";"), std::string::npos);
  EXPECT_TRUE(Errors.empty());

  // The next export offers the name chosen last; cancelling writes nothing.
  Chosen.clear();
  Child<QAction>(*Form, "N22")->trigger();
  EXPECT_EQ(Offered, QString::fromStdString(Temp.File("calls.csv")));
}

TEST_F(Csv_Export_Window, A_File_That_Cannot_Be_Written_Is_Reported) {
  Export("no-such-folder/calls.csv");
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("calls.csv"))) << Errors[0].toStdString();
  EXPECT_FALSE(std::filesystem::exists(Temp.File("no-such-folder")));
}

TEST_F(Csv_Export_Window, LibreOffice_Reads_The_Cells_Back) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  Export("calls.csv");

  // Calc opens the file as a spreadsheet under a Russian locale would: ";" between the
  // fields, UTF-8, every column as text, and saves it again with "," and UTF-8.
  std::string columns;
  for (int c = 1; c <= 16; ++c) columns += (c > 1 ? "/" : "") + std::to_string(c) + "/2";
  const QString out_dir = QString::fromStdString(Temp.File("calc"));
  QProcess calc;
  calc.setProcessChannelMode(QProcess::MergedChannels);
  calc.start(soffice, {QStringLiteral("-env:UserInstallation=") +
                           QUrl::fromLocalFile(QString::fromStdString(Temp.File("profile"))).toString(),
                       QStringLiteral("--headless"),
                       QStringLiteral("--infilter=CSV:59,34,76,1,") + QString::fromStdString(columns),
                       QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                       QStringLiteral("--outdir"), out_dir, QString::fromStdString(Temp.File("calls.csv"))});
  ASSERT_TRUE(calc.waitForFinished(180000)) << "LibreOffice did not finish";
  const std::string log = calc.readAll().toStdString();
  ASSERT_EQ(calc.exitCode(), 0) << log;
  const std::string back = Read_File((out_dir + QStringLiteral("/calls.csv")).toStdString());
  ASSERT_FALSE(back.empty()) << log;

  bool well_formed = false;
  const auto cells = Csv_Records(back, ',', well_formed, back.find("\r\n") != std::string::npos ? "\r\n" : "\n");
  EXPECT_TRUE(well_formed);
  EXPECT_EQ(cells, Table_Cells());
}

}  // namespace
}  // namespace csv_export_test
