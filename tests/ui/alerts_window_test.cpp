// The window "Подозрительные звонки": opened from the main window's menu with the rules
// the settings remember, its list by rule against the core's findings of the table's
// records, the jump from a finding to its row in the main table (also after a grouping
// sort), a period without findings, faulty rules sheets refused, and the worker stopped
// before the store is freed. Its controls are found by their object names.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "data/date_time.h"
#include "data/settings.h"
#include "edge/call_table_model.h"
#include "edge/code_page.h"
#include "processing/alerts_job.h"
#include "processing/tariff_core.h"
#include "sample_days.h"
#include "windows/alerts/alerts_commands.h"
#include "windows/alerts/alerts_model.h"
#include "windows/alerts/alerts_window.h"
#include "windows/main/unit_main.h"
#include "windows/shared/speed_button.h"

using namespace test_files;

namespace alerts_window_test {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The example sheet's rules without a plan's: each finds something on the sample's
// Wednesday.
const char* const Rules_Text =
    "Правило;Вид;Параметры\n"
    "Ночной межгород;time;8, 810;22:00-07:00;\n"
    "Долгий разговор;long;;90\n"
    "Серия звонков;burst;8;5;10\n"
    "Много минут за день;volume;180;мин\n";

class Alerts_Window_Test : public Main_Window_Test {
 protected:
  std::string Work;
  std::vector<QString> Errors;

  void SetUp() override {
    Main_Window_Test::SetUp();
    Work = (Temp.Path() / "work").string() + "/";
    Sample_Options options;
    options.Calls_Per_Day = 200;
    options.Seed = 5;
    options.Suspicious = true;
    // 6 March 2024 is a Wednesday.
    Write_Sample_Days(Days, Encode_Date(2024, 3, 5), Encode_Date(2024, 3, 7), options);
    Write_File(Work + "rules.csv", Rules_Text);
    Write_File(Work + "config.ini", "tariffdir=" + Days + "\r\nalertrules=rules.csv\r\n");
    Open_Form();
    Form->show();
    Set_Period(Encode_Date(2024, 3, 5), Encode_Date(2024, 3, 7));
  }

  void Update() {
    Child<Speed_Button>(*Form, "SB_Update")->click();
    Tick_To_Idle();
  }

  Alerts_Window* Open() {
    Child<QAction>(*Form, "N33")->trigger();
    Alerts_Window* w = Form->Form_Alerts();
    if (w) {
      w->Error_Box = [this](const QString& message) { Errors.push_back(message); };
      Wait(*w);
    }
    return w;
  }

  static void Wait(Alerts_Window& w) {
    QCoreApplication::processEvents();
    for (int i = 0; i < 2000 && w.Computing(); ++i) QTest::qWait(5);
    w.Poll();
    QCoreApplication::processEvents();
  }

  // The core's findings of the table's records over the period, with these rules.
  Alerts_Result Expected(const std::string& rules_path) const {
    const std::vector<Alert_Rule> rules = *Read_Alert_Rules(rules_path).Rules;
    return Alerts_Compute(Form->Table_Model().Snapshot(), rules, nullptr, static_cast<int64_t>(Encode_Date(2024, 3, 5)),
                          static_cast<int64_t>(Encode_Date(2024, 3, 7)), nullptr);
  }

  // The slot of the main table's current row (null without one).
  const Record_Slot* Current_Record() const {
    const QModelIndex current = Child<QTableView>(*Form, "SG_Call")->currentIndex();
    if (!current.isValid()) return nullptr;
    return Form->Table_Model().Snapshot()[static_cast<size_t>(current.row())];
  }

  // The first row of the list whose finding has a call behind it.
  static int Row_With_Call(Alerts_Window& w) {
    for (int row = 0; row < w.Model().rowCount(); ++row)
      if (const Alert_Finding* f = w.Model().Finding_At(row); f && !f->Behind.empty()) return row;
    return -1;
  }
};

TEST_F(Alerts_Window_Test, List_Groups_The_Core_Findings_By_Rule_With_Counts) {
  Update();
  Alerts_Window* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Errors.empty());
  ASSERT_TRUE(w->Shown().Has);
  const Alerts_Result expected = Expected(Work + "rules.csv");
  const Alerts_Result& shown = w->Shown().Outcome.Result;
  EXPECT_EQ(shown.Counts, expected.Counts);
  ASSERT_EQ(shown.Findings.size(), expected.Findings.size());
  for (int64_t count : expected.Counts) EXPECT_GT(count, 0) << "the sample trips every rule";

  // A rule row, then its findings: as many rows as rules and findings, each rule's
  // count in its row.
  Alerts_Model& model = w->Model();
  ASSERT_EQ(model.rowCount(), static_cast<int>(expected.Counts.size() + expected.Findings.size()));
  const char* const names[] = {"Ночной межгород", "Долгий разговор", "Серия звонков", "Много минут за день"};
  for (size_t rule = 0; rule < expected.Counts.size(); ++rule) {
    const int row = model.Rule_Row(rule);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(model.index(row, 0).data().toString().startsWith(Q(names[rule])));
    EXPECT_EQ(model.index(row, 6).data().toString(), QString::number(expected.Counts[rule]));
    for (int64_t k = 1; k <= expected.Counts[rule]; ++k)
      EXPECT_EQ(model.Finding_At(row + static_cast<int>(k))->Rule, rule);
  }
  const Alert_Finding& first = *model.Finding_At(model.Rule_Row(0) + 1);
  EXPECT_EQ(model.index(model.Rule_Row(0) + 1, 0).data().toString(), From_1251(first.Subscriber));
  EXPECT_EQ(model.index(model.Rule_Row(0) + 1, 3).data().toString(),
            first.Day == static_cast<int64_t>(Encode_Date(2024, 3, 5)) ? Q("05.03.2024") : Q("06.03.2024"))
      << first.Day;

  // Find: the next row holding the text.
  EXPECT_TRUE(w->Find_Next(Q("серия")));
  EXPECT_EQ(w->List().currentIndex().row(), model.Rule_Row(2));
  EXPECT_FALSE(w->Find_Next(Q("нет такого текста")));

  // Copy: the report's text, each rule with its count.
  QApplication::clipboard()->clear();
  Child<QPushButton>(w->Commands(), "Copy_Button")->click();
  const QString copied = QApplication::clipboard()->text();
  for (const char* name : names) EXPECT_TRUE(copied.contains(Q(name))) << name;

  // Saved as CSV: a record per call behind a finding, a title record first.
  ASSERT_TRUE(w->Commands().Save_Report(QString::fromStdString(Work + "found.csv")));
  QFile csv(QString::fromStdString(Work + "found.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_TRUE(csv.readAll().startsWith("\xEF\xBB\xBF"));
}

TEST_F(Alerts_Window_Test, A_Double_Click_Makes_The_Call_The_Current_Row_Also_After_A_Sort) {
  Update();
  Alerts_Window* w = Open();
  ASSERT_NE(w, nullptr);
  const int row = Row_With_Call(*w);
  ASSERT_GE(row, 0);
  const Alert_Finding& finding = *w->Model().Finding_At(row);
  const Record_Slot* slot = w->Shown().Outcome.Slots[static_cast<size_t>(finding.Behind.front().Record)];
  const QRect cell = w->List().visualRect(w->Model().index(row, 0));
  // A double-click is a press, then the second press on the same row.
  QTest::mousePress(w->List().viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(w->List().viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(w->List().viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Current_Record(), slot);
  EXPECT_EQ(Form->Table_Model().Snapshot()[static_cast<size_t>(finding.Behind.front().Record)], slot);

  // A grouping sort presents the records in another order: the same call is found.
  Child<QCheckBox>(*Form, "CB_G_Type")->setChecked(true);
  Child<Speed_Button>(*Form, "SB_Sort")->click();
  for (int i = 0; i < 4000 && Form->Core().Job_State() != jsIdle; ++i) QTest::qWait(5);
  ASSERT_EQ(Form->Core().Job_State(), jsIdle);
  ASSERT_NE(Form->Table_Model().Snapshot()[static_cast<size_t>(finding.Behind.front().Record)], slot);
  EXPECT_TRUE(w->Jump(row));
  EXPECT_EQ(Current_Record(), slot);

  // A volume finding is the whole day's: no single call to go to.
  const int volume = w->Model().Rule_Row(3) + 1;
  ASSERT_NE(w->Model().Finding_At(volume), nullptr);
  EXPECT_FALSE(w->Jump(volume));
  EXPECT_FALSE(w->Jump(w->Model().Rule_Row(0)));
}

TEST_F(Alerts_Window_Test, A_Period_Without_Findings_Says_So) {
  Write_File(Work + "quiet.csv", "Правило;Вид;Параметры\nОчень долгий;long;;100000\n");
  Update();
  Alerts_Window* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Load_Rules(QString::fromStdString(Work + "quiet.csv")));
  Wait(*w);
  ASSERT_TRUE(w->Shown().Has);
  EXPECT_TRUE(w->Shown().Outcome.Result.Findings.empty());
  EXPECT_TRUE(w->Status_Text().startsWith(Q("Подозрительных звонков не найдено"))) << w->Status_Text().toStdString();
  EXPECT_EQ(w->Model().rowCount(), 1);  // the rule's row, its count 0
  EXPECT_EQ(w->Model().index(0, 6).data().toString(), Q("0"));
  EXPECT_EQ(w->Commands().Report_Lines(), QStringList{Q("Подозрительных звонков не найдено.")});
  // The choice is remembered.
  EXPECT_EQ(Name_Of_Setting(*Read_Setting(Work + "config.ini", "alertrules")), Work + "quiet.csv");
}

TEST_F(Alerts_Window_Test, Faulty_Rules_Are_Refused_And_The_Old_Ones_Stay) {
  Update();
  Alerts_Window* w = Open();
  ASSERT_NE(w, nullptr);
  const size_t findings = w->Shown().Outcome.Result.Findings.size();
  std::filesystem::create_directory(Work + "folder.csv");
  const struct {
    const char* name;
    std::string text;  // nothing: not written
    const char* told;
  } cases[] = {
      {"empty.csv", "", ""},
      {"header.csv", "Правило;Вид;Параметры\r\n", ""},
      {"kind.csv", "Правило;Вид;Параметры\r\nЧто-то;нет;1\r\n", "строка 2"},
      {"control.csv", "Правило;Вид;Параметры\nДолгий\x01;long;;x\n", "строка 2"},
      {"folder.csv", "", ""},
      {"missing.csv", "", ""},
      {"правила.csv", "Правило;Вид;Параметры\r\nНочь;time;8;25:00-07:00;\r\n", "строка 2"},
  };
  for (const auto& c : cases) {
    if (!c.text.empty()) Write_File(Work + c.name, c.text);
    if (std::string(c.name) == "empty.csv") Write_File(Work + c.name, "");
    Errors.clear();
    EXPECT_FALSE(w->Load_Rules(QString::fromStdString(Work + c.name))) << c.name;
    ASSERT_EQ(Errors.size(), 1u) << c.name;
    EXPECT_TRUE(Errors[0].contains(Q(c.name))) << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].contains(Q(c.told))) << Errors[0].toStdString();
    EXPECT_EQ(Name_Of_Setting(*Read_Setting(Work + "config.ini", "alertrules")), "rules.csv") << c.name;
  }
  EXPECT_EQ(w->Shown().Outcome.Result.Findings.size(), findings);
  // A good sheet of a Cyrillic name, CR line ends: loaded and remembered.
  Write_File(Work + "ночь.csv", "Правило;Вид;Параметры\rДолгий;long;;90\r");
  EXPECT_TRUE(w->Load_Rules(QString::fromStdString(Work + "ночь.csv")));
  EXPECT_EQ(Name_Of_Setting(*Read_Setting(Work + "config.ini", "alertrules")), Work + "ночь.csv");
}

TEST_F(Alerts_Window_Test, The_Worker_Stops_Before_The_Store_Is_Freed) {
  Update();
  // The worker alone: it stops at its next batch when told, the records untouched after.
  {
    Alerts_Worker worker;
    std::atomic<bool> in_batch{false};
    worker.Batch_Hook = [&in_batch](const std::atomic<bool>& cancel) {
      in_batch = true;
      while (!cancel.load()) std::this_thread::yield();
    };
    const auto rules = std::make_shared<const std::vector<Alert_Rule>>(*Read_Alert_Rules(Work + "rules.csv").Rules);
    worker.Start(Form->Core().Stored_Now(), rules, nullptr, nullptr, 0, 0);
    while (!in_batch) std::this_thread::yield();
    EXPECT_EQ(worker.Result(), Alerts_Worker::Outcome::Running);
    worker.Stop();
    EXPECT_EQ(worker.Result(), Alerts_Worker::Outcome::Cancelled);
  }
  // The window: a new update frees the store; the list stays but leads nowhere until
  // the filled table has it computed again.
  Alerts_Window* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_GE(Row_With_Call(*w), 0);
  w->Recompute();
  Form->Core().Set_Tick_Budget(std::chrono::microseconds(0));  // one day a tick
  Child<Speed_Button>(*Form, "SB_Update")->click();
  EXPECT_FALSE(w->Computing());
  EXPECT_TRUE(w->Shown().Outcome.Slots.empty());
  EXPECT_FALSE(w->Jump(Row_With_Call(*w)));
  Tick_To_Idle();
  Wait(*w);
  EXPECT_EQ(w->Shown().Outcome.Result.Records, static_cast<int64_t>(Form->Table_Model().Snapshot().size()));
  EXPECT_TRUE(w->Jump(Row_With_Call(*w)));
}

TEST_F(Alerts_Window_Test, During_An_Update_The_Records_Read_So_Far) {
  Form->Core().Set_Tick_Budget(std::chrono::microseconds(0));  // one day a tick
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Form->Timer_Do_Timer();
  Form->Timer_Do_Timer();
  ASSERT_EQ(Form->Core().Job_State(), jsUpdate);
  const int32_t read = Form->Core().List().Count;
  ASSERT_GT(read, 0);
  Alerts_Window* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Shown().Has);
  EXPECT_EQ(w->Shown().Outcome.Result.Records, read);
  EXPECT_EQ(w->Shown().Outcome.Slots.size(), static_cast<size_t>(read));
}

}  // namespace
}  // namespace alerts_window_test
