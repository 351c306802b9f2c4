// The window's report against tariff-report's: the window is driven as an operator
// drives it (period, filter panel, grouping boxes, "Фильтр"/"Обновить", "Сортировать",
// "&Отчет", "Сохранить как...") and its saved file must equal, byte for byte, what
// the command-line program writes for the same period, options and moment.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <memory>

#include "common/day_files.h"
#include "common/find_child.h"
#include "data/date_time.h"
#include "sample_days.h"
#include "windows/main/unit_main.h"
#include "windows/report/unit_print.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/masked_edit.h"
#include "windows/shared/speed_button.h"

using namespace test_files;

namespace report_identity_test {
namespace {

// One run of the comparison, with the same selection given twice: Options for the command line and
// Set for the window. The two have to be changed together, or the two reports differ for a reason
// that lies in the test.
struct Identity_Case {
  const char* Name;
  QStringList Options;                   // what tariff-report is given besides the period
  std::function<void(TForm_Main&)> Set;  // the same, set in the window
  // Chooses the button that starts the first job: SB_Filter when true, SB_Update when false.
  // Sort_Job adds a click on SB_Sort once that job is idle.
  bool Filter_Job = false;
  bool Sort_Job = false;
};

// Keeps the event loop turning in 5 ms waits, so the form's own timers and events go on while the
// job runs. A job still busy after 30 seconds fails the assertion instead of hanging the test.
void Wait_For_Idle(TForm_Main& form) {
  QElapsedTimer clock;
  clock.start();
  while (form.Core().Job_State() != jsIdle && clock.elapsed() < 30000) QTest::qWait(5);
  ASSERT_EQ(form.Core().Job_State(), jsIdle);
}

TEST(Report_Identity, Window_Saves_What_The_Command_Line_Writes) {
  Temp_Dir temp;
  std::filesystem::create_directories(temp.Path() / "days");
  std::filesystem::create_directories(temp.Path() / "work");
  // The same string goes to the sample writer, config.ini and --dir, so the window and the command
  // line are pointed at the same files.
  const std::string days = (temp.Path() / "days").string() + "/";
  Sample_Options sample;
  sample.Calls_Per_Day = 300;
  sample.Seed = 11;
  sample.Irregular_Permille = 20;
  Write_Sample_Days(days, Encode_Date(2024, 5, 1), Encode_Date(2024, 5, 3), sample);
  Write_File((temp.Path() / "work" / "config.ini").string(), "tariffdir=" + days + "\r\n");
  const QString old_dir = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString((temp.Path() / "work").string()));

  // Must stay equal to the --at argument below, since the form's clock is fixed to this moment.
  const QDateTime moment(QDate(2024, 6, 1), QTime(14, 30, 5));
  const Identity_Case cases[] = {
      {"update", {}, [](TForm_Main&) {}},
      {"filter and group",
       {QStringLiteral("--module"), QStringLiteral("0"), QStringLiteral("--group"), QStringLiteral("module,type")},
       [](TForm_Main& f) {
         Child<QCheckBox>(f, "CB_F_Module")->setChecked(true);
         auto* module = Child<Masked_Edit>(f, "ME_F_Module");
         module->setFocus();
         // The digit has to land in the first position of the pattern, so the cursor is put there
         // before typing.
         module->setCursorPosition(0);
         QTest::keyClicks(module, QStringLiteral("0"));
         Child<QCheckBox>(f, "CB_G_Module")->setChecked(true);
         Child<QCheckBox>(f, "CB_G_Type")->setChecked(true);
       },
       true,
       true},
  };
  for (const Identity_Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new form for each case, so boxes checked by one case do not carry over into the next.
    auto form = std::make_unique<TForm_Main>();
    form->Set_Quit_On_Close(false);
    form->Set_Clock([moment] { return moment; });
    form->Form_Print();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Child<Date_Picker>(*form, "DTP_Start")->Set_Value(Encode_Date(2024, 5, 1));
    Child<Date_Picker>(*form, "DTP_End")->Set_Value(Encode_Date(2024, 5, 3));
    c.Set(*form);
    QTest::mouseClick(Child<Speed_Button>(*form, c.Filter_Job ? "SB_Filter" : "SB_Update"), Qt::LeftButton);
    Wait_For_Idle(*form);
    // The sort is started only after the first job has gone idle, and is waited for in its turn
    // before the report is made.
    if (c.Sort_Job) {
      QTest::mouseClick(Child<Speed_Button>(*form, "SB_Sort"), Qt::LeftButton);
      Wait_For_Idle(*form);
    }
    Child<QAction>(*form, "N21")->trigger();
    const QString saved = QString::fromStdString((temp.Path() / "window.txt").string());
    ASSERT_TRUE(form->Form_Print().Save_Text(saved));

    QProcess cli;
    cli.start(QStringLiteral(TARIFF_REPORT_EXE),
              QStringList{QStringLiteral("--from"), QStringLiteral("2024-05-01"), QStringLiteral("--to"),
                          QStringLiteral("2024-05-03"), QStringLiteral("--dir"), QString::fromStdString(days),
                          QStringLiteral("--at"), QStringLiteral("2024-06-01 14:30:05"), QStringLiteral("--encoding"),
                          QStringLiteral("cp1251")} +
                  c.Options);
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const std::string expected = cli.readAllStandardOutput().toStdString();
    const std::string got = Read_File(saved.toStdString());
    // Keeps two empty or nearly empty reports from passing as equal.
    EXPECT_GT(expected.size(), 2000u);
    // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not both whole
    // reports.
    EXPECT_TRUE(got == expected) << "the window saved " << got.size() << " bytes, tariff-report wrote "
                                 << expected.size();
    form->close();
  }
  // The process leaves the work folder before temp, which holds it, goes out of scope.
  QDir::setCurrent(old_dir);
}

}  // namespace
}  // namespace report_identity_test
