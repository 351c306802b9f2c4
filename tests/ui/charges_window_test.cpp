// The window "Стоимость звонков": opened from the main window's menu with the files the
// settings remember, its tables against the core's charges of the table's records
// (the expected texts written out here from the core's figures), sorting, finding, a
// plan chosen (remembered, the other settings kept) or refused, the records read so far
// during a job, saving, the export to Excel, and Escape. Its parts' controls are found
// by their object names.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "common/pdf_pages.h"
#include "common/xlsx_sheets.h"
#include "data/date_time.h"
#include "data/days_off.h"
#include "data/settings.h"
#include "edge/call_table_model.h"
#include "edge/code_page.h"
#include "output/text/charges_text.h"
#include "processing/charges_compare.h"
#include "processing/charges_period.h"
#include "sample_days.h"
#include "windows/charges/charges_commands.h"
#include "windows/charges/charges_comparing.h"
#include "windows/charges/charges_files.h"
#include "windows/charges/charges_model.h"
#include "windows/charges/charges_tables.h"
#include "windows/charges/charges_window.h"
#include "windows/main/unit_main.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/speed_button.h"
#include "windows/shared/xlsx_export.h"

using namespace test_files;

namespace charges_window_test {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Kopecks as the window writes rubles: "1 234,56" (a blank between thousands).
QString Rubles(int64_t kopecks) {
  QString rubles = QString::number(kopecks / 100);
  for (qsizetype at = rubles.size() - 3; at > 0; at -= 3) rubles.insert(at, u' ');
  return rubles + QStringLiteral(",%1").arg(kopecks % 100, 2, 10, QChar(u'0'));
}

Charges_Table_Model& Model(Charges_Window& w, const char* name) { return *Child<Charges_Table_Model>(w, name); }
QTabWidget& Tabs(Charges_Window& w) { return *Child<QTabWidget>(w, "Tabs"); }
QTableView& Subscriber_View(Charges_Window& w) { return *Child<QTableView>(w, "Subscriber_View"); }
QPushButton& Button(Charges_Window& w, const char* name) { return *Child<QPushButton>(w, name); }
QLabel& Label(Charges_Window& w, const char* name) { return *Child<QLabel>(w, name); }

// The sample days' called numbers: long distance 8 and ten digits, city numbers of seven
// digits from 2 to 7. No default rate: the numbers from 6 on fit no rate.
const char* const Plan_Text =
    "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\r\n"
    "8;Межгород;3,00;60;3;0,25\r\n"
    "8495;Москва;2,5;30;0;0,10\r\n"
    "2;Город 2;0,50;60;5;0\r\n3;Город 3;0,50;60;5;0\r\n4;Город 4;0,55;60;5;0\r\n5;Город 5;0,60;1;0;0\r\n";

class Charges_Window_Test : public Main_Window_Test {
 protected:
  std::string Work;
  std::vector<QString> Errors;

  void SetUp() override {
    Main_Window_Test::SetUp();
    Work = (Temp.Path() / "work").string() + "/";
    Sample_Options options;
    options.Calls_Per_Day = 300;
    options.Seed = 7;
    Write_Sample_Days(Days, Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 3), options);
    Write_File(Work + "plan.csv", Plan_Text);
    Write_File(Work + "config.ini", "tariffdir=" + Days + "\r\ntariffplan=plan.csv\r\nsubscribers=subscribers.csv\r\n");
    Open_Form();
    Form->show();
    Set_Period(Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 3));
  }

  // A directory of every tenth number that calls out in the table, in three departments.
  void Write_Directory(const std::vector<const Record_Slot*>& records) {
    std::string text = "Номер;Имя;Отдел\n";
    int n = 0;
    for (const Record_Slot* slot : records) {
      const std::string number(Field_Text(slot->Text(), F_List_Out));
      if (Field_Text(slot->Text(), F_Type) != W("ис") || number.find(' ') != std::string::npos || n++ % 10 != 0 ||
          text.find("\n" + number + ";") != std::string::npos)
        continue;
      text += number + ";Сотрудник " + std::to_string(n) + "а;Отдел " + std::to_string(n % 3) + "\n";
    }
    Write_File(Work + "subscribers.csv", text);
  }

  Charges_Window* Open() {
    Child<QAction>(*Form, "N32")->trigger();
    Charges_Window* w = Form->Form_Charges();
    if (w) {
      w->Error_Box = [this](const QString& message) { Errors.push_back(message); };
      Wait(*w);
    }
    return w;
  }

  // Until the computation has ended and the window's posted events (a deferred message) ran.
  static void Wait(Charges_Window& w) {
    QCoreApplication::processEvents();
    for (int i = 0; i < 2000 && w.Computing(); ++i) QTest::qWait(5);
    w.Poll();
  }

  static std::shared_ptr<const Tariff_Plan> Plan_Of(const std::string& path) {
    return std::make_shared<const Tariff_Plan>(*Read_Tariff_Plan(path).Plan);
  }
};

TEST_F(Charges_Window_Test, Tables_Hold_The_Core_Charges_Of_The_Table) {
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  const std::vector<const Record_Slot*>& records = Form->Table_Model().Snapshot();
  ASSERT_GE(records.size(), 900u);
  Write_Directory(records);

  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), Q("Стоимость звонков"));
  EXPECT_EQ(w->windowModality(), Qt::NonModal);
  EXPECT_TRUE(Errors.empty());
  ASSERT_NE(w->Shown(), nullptr);

  const auto plan = Plan_Of(Work + "plan.csv");
  const Directory_Read directory = Read_Subscriber_Directory(Work + "subscribers.csv");
  ASSERT_TRUE(directory.Directory.has_value());
  const Charges_Result expected = Charges_Compute(records, *plan, &*directory.Directory);
  ASSERT_GT(expected.Unrated_Calls, 0);
  ASSERT_GT(expected.Departments.size(), 2u);
  const auto name_of = [&](const Subscriber_Charges& e) {
    return e.Entry >= 0 ? directory.Directory->Entries()[static_cast<size_t>(e.Entry)].Name : std::string();
  };
  const auto department_of = [&](const Subscriber_Charges& e) {
    return e.Entry >= 0 ? directory.Directory->Entries()[static_cast<size_t>(e.Entry)].Department : std::string();
  };

  // Subscribers: one row each in the order of their numbers, then the totals.
  const Charges_Table_Model& s = Model(*w, "Subscriber_Model");
  ASSERT_EQ(s.rowCount(), static_cast<int>(expected.Subscribers.size()) + 1);
  int named = 0;
  for (size_t i = 0; i < expected.Subscribers.size(); ++i) {
    const Subscriber_Charges& e = expected.Subscribers[i];
    const int row = static_cast<int>(i);
    ASSERT_EQ(s.index(row, Sc_Number).data().toString(), From_1251(e.Number)) << i;
    EXPECT_EQ(s.index(row, Sc_Name).data().toString(), From_1251(name_of(e))) << i;
    named += e.Entry >= 0;
    EXPECT_EQ(s.index(row, Sc_Calls).data().toString(), QString::number(e.Calls)) << i;
    EXPECT_EQ(s.index(row, Sc_Cost).data().toString(), Rubles(e.Kopecks)) << i;
  }
  EXPECT_GT(named, 0);
  const int totals = s.rowCount() - 1;
  EXPECT_EQ(s.index(totals, Sc_Calls).data().toString(), QString::number(expected.Calls));
  EXPECT_EQ(s.index(totals, Sc_Cost).data().toString(), Rubles(expected.Kopecks));
  ASSERT_GE(expected.Kopecks, 100000) << "a blank between thousands is shown";
  EXPECT_TRUE(s.index(totals, Sc_Cost).data().toString().contains(u' '));

  // Directions, departments, the numbers without a rate.
  const Charges_Table_Model& directions = Model(*w, "Direction_Model");
  ASSERT_EQ(directions.rowCount(), static_cast<int>(plan->Rates().size()) + 1);
  EXPECT_EQ(directions.index(1, 4).data().toString(), Rubles(expected.Directions[1].Kopecks));
  EXPECT_EQ(Model(*w, "Department_Model").rowCount(), static_cast<int>(expected.Departments.size()) + 1);
  EXPECT_TRUE(Tabs(*w).isTabEnabled(2));
  const Charges_Table_Model& unrated = Model(*w, "Unrated_Model");
  ASSERT_EQ(unrated.rowCount(), static_cast<int>(expected.Unrated.size()) + 1);
  EXPECT_EQ(unrated.index(0, 0).data().toString(), From_1251(expected.Unrated[0].Number));
  EXPECT_EQ(Tabs(*w).tabText(3), Q("Без тарифа (%1)").arg(expected.Unrated_Calls));

  // A click on a title sorts by it, the totals row stays last; again, the other way.
  QHeaderView* header = Subscriber_View(*w).horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(Sc_Cost) + 5, header->height() / 2));
  const auto cost_at = [&](int row) { return expected.Subscribers[static_cast<size_t>(s.Data_Row(row))].Kopecks; };
  const int64_t first = cost_at(0), last = cost_at(totals - 1);
  EXPECT_NE(first, last);
  Subscriber_View(*w).sortByColumn(Sc_Cost, first < last ? Qt::DescendingOrder : Qt::AscendingOrder);
  EXPECT_GE(cost_at(0), cost_at(1));
  for (int row = 1; row < totals; ++row) ASSERT_LE(cost_at(row), cost_at(row - 1)) << row;
  EXPECT_EQ(s.index(totals, Sc_Calls).data().toString(), QString::number(expected.Calls));
  // The directions by cost, as the worker ordered them.
  Child<QTableView>(*w, "Direction_View")->sortByColumn(4, Qt::AscendingOrder);
  for (int row = 1; row < directions.rowCount() - 1; ++row)
    ASSERT_LE(expected.Directions[static_cast<size_t>(directions.Data_Row(row - 1))].Kopecks,
              expected.Directions[static_cast<size_t>(directions.Data_Row(row))].Kopecks)
        << row;

  // Finding a name (letter case aside) and a number's start.
  const Subscriber_Entry& someone = directory.Directory->Entries()[1];
  const int found = w->Tables().Find_Next(From_1251(someone.Name).toUpper());
  ASSERT_GE(found, 0);
  EXPECT_EQ(Subscriber_View(*w).currentIndex().row(), found);
  EXPECT_EQ(s.index(found, Sc_Number).data().toString(), From_1251(someone.Number));
  EXPECT_EQ(w->Tables().Find_Next(From_1251(someone.Number).left(6)) >= 0, true);
  EXPECT_EQ(w->Tables().Find_Next(Q("нет такого")), -1);

  // Saved as CSV, as the main window's CSV for a spreadsheet under Russian settings:
  // Russian titles, ";" between fields, the cost with a decimal comma, UTF-8 with a
  // byte-order mark; one record a subscriber.
  std::string csv = "\xEF\xBB\xBFАбонент;Имя;Отдел;Звонков;Время, с;Стоимость, руб.\r\n";
  for (const Subscriber_Charges& e : expected.Subscribers) {
    char figures[80];
    std::snprintf(figures, sizeof figures, ";%lld;%lld;%lld,%02lld\r\n", static_cast<long long>(e.Calls),
                  static_cast<long long>(e.Seconds), static_cast<long long>(e.Kopecks / 100),
                  static_cast<long long>(e.Kopecks % 100));
    csv +=
        Cp1251_To_Utf8(e.Number) + ";" + Cp1251_To_Utf8(name_of(e)) + ";" + Cp1251_To_Utf8(department_of(e)) + figures;
  }
  ASSERT_TRUE(w->Commands().Save_Report(QString::fromStdString(Work + "charges.csv")));
  EXPECT_EQ(Read_File(Work + "charges.csv"), csv);
  // Saved as text: the report as the command line writes it, Windows-1251 with CR LF.
  ASSERT_TRUE(w->Commands().Save_Report(QString::fromStdString(Work + "charges.txt")));
  const std::string text = Read_File(Work + "charges.txt");
  EXPECT_NE(text.find(W("Тарифный план: plan.csv\r\n")), std::string::npos);
  EXPECT_NE(text.find(W("Без тарифа: звонков ") + std::to_string(expected.Unrated_Calls)), std::string::npos);
  EXPECT_EQ(w->Commands().Report_Lines().size(), static_cast<qsizetype>(std::count(text.begin(), text.end(), '\n')));

  // Escape closes it.
  QTest::keyClick(&Subscriber_View(*w), Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
}

// "Экспорт в Excel...": the sections as sheets, amounts as numbers (read back by
// openpyxl; without it the test shows as skipped).
TEST_F(Charges_Window_Test, Excel_Export_Holds_The_Sections_As_Sheets) {
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  const std::vector<const Record_Slot*>& records = Form->Table_Model().Snapshot();
  Write_Directory(records);
  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Shown(), nullptr);
  const Charges_Result& expected = w->Shown()->Result;
  ASSERT_EQ(expected.Kopecks, Charges_Compute(records, *Plan_Of(Work + "plan.csv"), &*w->Shown()->Directory).Kopecks);

  QString offered;
  w->Commands().Export_Xlsx->Dialog_Run = [&](QFileDialog& dialog) {
    offered = dialog.selectedFiles().value(0);
    dialog.selectFile(QString::fromStdString(Work + "charges.xlsx"));
    return true;
  };
  w->Commands().Export_Xlsx->Error_Box = [this](const QString& message) { Errors.push_back(message); };
  w->Commands().Export_Xlsx->Job->Wait_For_End = true;
  EXPECT_EQ(Button(*w, "Xlsx_Button").text(), Q("Экспорт в Excel..."));
  Button(*w, "Xlsx_Button").click();
  EXPECT_EQ(QFileInfo(offered).fileName(), Q("стоимость.xlsx"));
  EXPECT_TRUE(Errors.empty());
  std::string why;
  bool skip = false;
  const auto sheets = Xlsx_Read(Work + "charges.xlsx", why, skip);
  if (skip) GTEST_SKIP() << why;
  ASSERT_TRUE(sheets.has_value()) << why;
  std::vector<std::string> names;
  for (const Xlsx_Sheet& sheet : *sheets) names.push_back(sheet.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Абоненты", "Направления", "Отделы", "Итого", "Без тарифа"}));
  const Xlsx_Sheet& subscribers = (*sheets)[0];
  ASSERT_EQ(subscribers.Rows.size(), expected.Subscribers.size() + 2);
  for (size_t i = 0; i < expected.Subscribers.size(); ++i) {  // numbers as text, in order
    const std::string number = Cp1251_To_Utf8(expected.Subscribers[i].Number);
    if (!number.empty()) {
      ASSERT_EQ(subscribers.Rows[i + 1][0], (std::pair<std::string, std::string>{"text", number})) << i;
    }
  }
  const auto& total = subscribers.Rows.back();
  EXPECT_EQ(total[0].second, "Итого");
  ASSERT_EQ(total.size(), 6u);
  EXPECT_EQ(total[5].first, "number");
  double rubles = -1;  // the text as openpyxl gives it, whatever the locale
  std::from_chars(total[5].second.data(), total[5].second.data() + total[5].second.size(), rubles);
  EXPECT_EQ(std::llround(rubles * 100), expected.Kopecks);
  EXPECT_EQ((*sheets)[4].Rows.size(), expected.Unrated.size() + 2);
}

TEST_F(Charges_Window_Test, A_Chosen_Plan_Is_Remembered_A_Faulty_One_Refused) {
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  Write_File(Work + "config.ini", "tariffdir=" + Days + "\r\nname=kept\r\n");  // nothing remembered yet
  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Shown(), nullptr);
  EXPECT_TRUE(Label(*w, "Status").text().contains(Q("Выберите тарифный план")));
  EXPECT_FALSE(Tabs(*w).isTabEnabled(2) && Model(*w, "Department_Model").rowCount() > 0);

  // Chosen in the dialog: loaded, computed, remembered beside the other lines.
  Write_File(Work + "other.csv", std::string(Plan_Text) + ";Прочие;1;60;0;0\r\n");
  w->Files().Open_Dialog_Run = [&](const QString&, const QString&) {
    return QString::fromStdString(Work + "other.csv");
  };
  Button(*w, "Plan_Button").click();
  Wait(*w);
  ASSERT_NE(w->Shown(), nullptr);
  EXPECT_EQ(w->Shown()->Result.Unrated_Calls, 0) << "the default rate fits the rest";
  EXPECT_EQ(Read_File(Work + "config.ini"),
            "tariffdir=" + Days + "\r\nname=kept\r\ntariffplan=" + Work + "other.csv\r\n");
  EXPECT_TRUE(Errors.empty());
  const int64_t kopecks = w->Shown()->Result.Kopecks;

  // A faulty plan is told with its lines and changes nothing.
  Write_File(Work + "bad.csv", "h\n8;a;1,23456;60;0;0\n8;b;1;0;0;0\n");
  w->Files().Open_Dialog_Run = [&](const QString&, const QString&) { return QString::fromStdString(Work + "bad.csv"); };
  Button(*w, "Plan_Button").click();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].contains(Q("строка 2: цена за минуту \"1,23456\": больше 4 знаков после запятой")))
      << Errors[0].toStdString();
  EXPECT_TRUE(Errors[0].contains(Q("строка 3: шаг \"0\"")));
  EXPECT_EQ(Read_Setting(Work + "config.ini", "tariffplan"), Work + "other.csv");
  EXPECT_EQ(w->Shown()->Result.Kopecks, kopecks);
}

// A days-off calendar chosen in the dialog rates the days it lists by the plan's
// "выходные" lines and is remembered; a faulty one, or a folder in its place, is told
// and the one in force stays.
TEST_F(Charges_Window_Test, A_Chosen_Calendar_Rates_Its_Days_Off_A_Faulty_One_Refused) {
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  // The city numbers of 2 cost less on days off; Friday 1 March is made one.
  std::string banded = Plan_Text;
  const std::string city = "2;Город 2;0,50;60;5;0\r\n";
  banded.replace(banded.find(city), city.size(),
                 "2;Город 2;0,50;60;5;0;рабочие\r\n2;Город 2, выходные;0,10;60;5;0;выходные\r\n");
  Write_File(Work + "banded.csv", banded);
  Write_File(Work + "config.ini", "tariffdir=" + Days + "\r\ntariffplan=" + Work + "banded.csv\r\n");
  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Shown(), nullptr) << Label(*w, "Status").text().toStdString()
                                 << (Errors.empty() ? "" : Errors[0].toStdString());
  EXPECT_TRUE(Label(*w, "Calendar_Label").text().contains(Q("не выбран")))
      << Label(*w, "Calendar_Label").text().toStdString();
  const std::shared_ptr<const Tariff_Plan> plan = Plan_Of(Work + "banded.csv");
  const int64_t weekdays = Charges_Compute(Form->Table_Model().Snapshot(), *plan, nullptr).Kopecks;
  EXPECT_EQ(w->Shown()->Result.Kopecks, weekdays);

  Write_File(Work + "Календарь.csv", "Дата;Вид\r\n01.03.2024;выходной\r\n");
  const Days_Off_Calendar calendar = *Read_Days_Off(Work + "Календарь.csv").Calendar;
  const int64_t holiday = Charges_Compute(Form->Table_Model().Snapshot(), *plan, nullptr, &calendar).Kopecks;
  ASSERT_LT(holiday, weekdays) << "the sample days call numbers of 2 on the Friday";
  QString title;
  w->Files().Open_Dialog_Run = [&](const QString& asked, const QString&) {
    title = asked;
    return QString::fromStdString(Work + "Календарь.csv");
  };
  Button(*w, "Calendar_Button").click();
  Wait(*w);
  EXPECT_EQ(title, Q("Календарь выходных"));
  EXPECT_TRUE(Errors.empty());
  ASSERT_NE(w->Shown(), nullptr);
  EXPECT_EQ(w->Shown()->Result.Kopecks, holiday);
  EXPECT_NE(w->Shown()->Calendar, nullptr);
  EXPECT_TRUE(Label(*w, "Calendar_Label").text().contains(Q("Календарь.csv")));
  EXPECT_EQ(Name_Of_Setting(Read_Setting(Work + "config.ini", "calendar").value_or("")), Work + "Календарь.csv");

  // Faults, each told in the box; the calendar in force and the charges stay.
  std::filesystem::create_directories(Work + "folder.csv");
  const struct {
    const char* What;
    std::string Name, Text;
    const char* Told;
  } cases[] = {
      {"a day that is not", "bad.csv", "Дата;Вид\n31.02.2024;выходной\n01.05.2024;праздник\n", "строка 3: вид дня"},
      {"a folder in its place", "folder.csv", "", "Не удается прочитать файл"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Errors.clear();
    if (!c.Text.empty()) Write_File(Work + c.Name, c.Text);
    w->Files().Open_Dialog_Run = [&](const QString&, const QString&) { return QString::fromStdString(Work + c.Name); };
    Button(*w, "Calendar_Button").click();
    Wait(*w);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].contains(Q(c.Told))) << Errors[0].toStdString();
    EXPECT_EQ(Name_Of_Setting(Read_Setting(Work + "config.ini", "calendar").value_or("")), Work + "Календарь.csv");
    EXPECT_EQ(w->Shown()->Result.Kopecks, holiday);
  }

  // Remembered: a new window reads it.
  w->close();
  delete w;
  Errors.clear();
  Charges_Window* again = Open();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->Shown(), nullptr);
  EXPECT_EQ(again->Shown()->Result.Kopecks, holiday);
}

// "Сравнить с периодом..." reads the period before (by default) on a thread of its own
// and adds its calls and cost and the change to the subscribers' table and to the
// report; "Без сравнения" drops it.
// A period to compare with that ends before it starts is refused, not read as its
// first day alone.
TEST_F(Charges_Window_Test, A_Reversed_Period_To_Compare_With_Is_Refused) {
  Write_Sample_Days(Days, Encode_Date(2024, 2, 27), Encode_Date(2024, 2, 27), Sample_Options{});
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  Errors.clear();
  w->Comparing().Period_Dialog_Run = [](const Day_Period& suggested) {
    return std::optional<Day_Period>(Day_Period{suggested.Last, suggested.First - 3});
  };
  Button(*w, "Compare_Button").click();
  EXPECT_FALSE(w->Comparing().Reading());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].contains(Q("раньше его начала"))) << Errors[0].toStdString();
  EXPECT_FALSE(Label(*w, "Compare_State").text().contains(Q("Сравнение с периодом")));
}

// Closing the window stops the other period's reading, which nobody waits for then.
TEST_F(Charges_Window_Test, Closing_The_Window_Stops_A_Comparison_Being_Read) {
  Write_Sample_Days(Days, Encode_Date(2024, 2, 27), Encode_Date(2024, 2, 27), Sample_Options{});
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  w->Comparing().Period_Dialog_Run = [](const Day_Period& suggested) {
    return std::optional<Day_Period>(Day_Period{suggested.First - 60, suggested.Last});
  };
  Button(*w, "Compare_Button").click();
  ASSERT_TRUE(w->Comparing().Reading());
  w->close();
  EXPECT_FALSE(w->Comparing().Reading());
  EXPECT_TRUE(Label(*w, "Compare_State").text().contains(Q("Без сравнения")))
      << Label(*w, "Compare_State").text().toStdString();
}

TEST_F(Charges_Window_Test, A_Comparison_With_The_Period_Before_Is_Shown_Reported_And_Dropped) {
  Sample_Options options;
  options.Calls_Per_Day = 200;
  options.Seed = 11;
  Write_Sample_Days(Days, Encode_Date(2024, 2, 27), Encode_Date(2024, 2, 29), options);
  // A folder in the place of one of its days: told, and the other days compared.
  std::filesystem::remove(Days + "20240228.txt");
  std::filesystem::create_directory(Days + "20240228.txt");
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Shown(), nullptr);
  const int plain_columns = Model(*w, "Subscriber_Model").columnCount();
  Errors.clear();  // the setup's directory is missing: told on opening

  std::optional<Day_Period> asked;
  w->Comparing().Period_Dialog_Run = [&](const Day_Period& suggested) {
    asked = suggested;
    return std::optional<Day_Period>(suggested);
  };
  Button(*w, "Compare_Button").click();
  for (int i = 0; i < 2000 && w->Comparing().Reading(); ++i) {
    QTest::qWait(5);
    w->Comparing().Poll();
  }
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->First, static_cast<int64_t>(Encode_Date(2024, 2, 27)));
  EXPECT_EQ(asked->Last, static_cast<int64_t>(Encode_Date(2024, 2, 29)));
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].startsWith(Q("Другой период: ")) && Errors[0].contains(Q("20240228.txt")))
      << Errors[0].toStdString();

  // The other period as the core reads it, beside the shown one.
  Period_Charges_Request request;
  request.Dir = Days;
  request.Period = Job_Period::Of(Encode_Date(2024, 2, 27), Encode_Date(2024, 2, 29));
  request.Plan = w->Shown()->Plan.get();
  const std::atomic<bool> stop{false};
  const Period_Charges other = Read_Period_Charges(request, stop);
  ASSERT_TRUE(other.Result);
  EXPECT_EQ(other.Unreadable_Days, 1u);
  const Charges_Comparison expected = Compare_Charges(w->Shown()->Result, *other.Result);
  Charges_Table_Model& subscribers = Model(*w, "Subscriber_Model");
  ASSERT_EQ(subscribers.columnCount(), 9);
  ASSERT_EQ(subscribers.rowCount(), static_cast<int>(expected.Subscribers.size()) + 1);
  const int totals = subscribers.rowCount() - 1;
  const auto cell = [&](int column) { return subscribers.index(totals, column).data().toString(); };
  EXPECT_EQ(cell(3), QString::number(expected.Totals.Calls));
  EXPECT_EQ(cell(4), Rubles(expected.Totals.Kopecks));
  EXPECT_EQ(cell(5), QString::number(expected.Totals.Other_Calls));
  EXPECT_EQ(cell(6), Rubles(expected.Totals.Other_Kopecks));
  EXPECT_EQ(cell(8), QString::fromStdString(Percent_Change_Text(expected.Totals.Change_Tenths_Percent())));
  EXPECT_TRUE(Label(*w, "Compare_State").text().contains(Q("27.02.2024–29.02.2024")));
  const QStringList lines = w->Commands().Report_Lines();
  EXPECT_TRUE(lines.contains(Q("Сравнение с периодом 27.02.2024–29.02.2024"))) << lines.join(u'\n').toStdString();
  // The window's CSV is for a spreadsheet under Russian settings, with the comparison too.
  const QString csv = w->Commands().Report_Csv();
  EXPECT_TRUE(
      csv.startsWith(Q("Абонент;Имя;Отдел;Звонков;Стоимость, руб.;Звонков там;Стоимость там, руб.;"
                       "Изменение, руб.;Изменение, %\r\n")))
      << csv.left(200).toStdString();
  EXPECT_FALSE(csv.contains(QRegularExpression(QStringLiteral("\\d\\.\\d\\d(;|\r)")))) << "rubles with a point";
  // The workbook gains the comparison's sheet.
  w->Commands().Export_Xlsx->Dialog_Run = [&](QFileDialog& dialog) {
    dialog.selectFile(QString::fromStdString(Work + "compared.xlsx"));
    return true;
  };
  w->Commands().Export_Xlsx->Error_Box = [this](const QString& message) { Errors.push_back(message); };
  w->Commands().Export_Xlsx->Job->Wait_For_End = true;
  Button(*w, "Xlsx_Button").click();
  std::string why;
  bool skip = false;
  if (const auto sheets = Xlsx_Read(Work + "compared.xlsx", why, skip); !skip) {
    ASSERT_TRUE(sheets.has_value()) << why;
    EXPECT_TRUE(std::any_of(sheets->begin(), sheets->end(), [&](const Xlsx_Sheet& sheet) {
      return sheet.Name == "Сравнение" && sheet.Rows.size() == expected.Subscribers.size() + 2;
    }));
  }
  // Sorted by the change: the model's order holds every row once.
  subscribers.sort(7, Qt::DescendingOrder);
  EXPECT_EQ(subscribers.rowCount(), static_cast<int>(expected.Subscribers.size()) + 1);

  Button(*w, "Drop_Compare_Button").click();
  EXPECT_EQ(Model(*w, "Subscriber_Model").columnCount(), plain_columns);
  EXPECT_FALSE(w->Commands().Report_Lines().contains(Q("Сравнение с периодом 27.02.2024–29.02.2024")));
  EXPECT_FALSE(Button(*w, "Drop_Compare_Button").isEnabled());
}

// Files without a row, line ends of any kind and names with control bytes, as the
// operator chooses them: a plan without a rate is refused, a directory without a
// subscriber loaded with a warning, and what a box says holds no control character.
TEST_F(Charges_Window_Test, Files_Without_Rows_Line_Ends_And_Control_Bytes) {
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  Write_File(Work + "config.ini", "tariffdir=" + Days + "\r\n");
  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  std::string cr_plan = Plan_Text;
  for (size_t at; (at = cr_plan.find("\r\n")) != std::string::npos;) cr_plan.erase(at + 1, 1);
  const int64_t kopecks = Charges_Compute(Form->Table_Model().Snapshot(), *Plan_Of(Work + "plan.csv"), nullptr).Kopecks;
  ASSERT_GT(kopecks, 0);
  const struct {
    const char* What;
    std::string Name, Text;
    bool Plan, Loaded;
    const char* Told;  // in the box; empty: no box
  } cases[] = {
      {"an empty plan", "empty.csv", "", true, false, "нет ни одного тарифа"},
      {"a plan of its header only", "header.csv", "Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\r\n", true, false,
       "нет ни одного тарифа"},
      {"a plan with CR line ends", "cr.csv", cr_plan, true, true, ""},
      {"a directory of its header only", "none.csv", "Номер;Имя;Отдел\r", false, true, "нет ни одного абонента"},
      {"a faulty plan named with control bytes", "bad\x1b[2J\b.csv", "h\n8;a;x;60;0;0\n", true, false,
       "bad\\x1b[2J\\x08.csv\" ошибки"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Errors.clear();
    Write_File(Work + c.Name, c.Text);
    w->Files().Open_Dialog_Run = [&](const QString&, const QString&) { return QString::fromStdString(Work + c.Name); };
    Button(*w, c.Plan ? "Plan_Button" : "Directory_Button").click();
    Wait(*w);
    ASSERT_EQ(Errors.size(), *c.Told ? 1u : 0u);
    if (*c.Told) {
      EXPECT_TRUE(Errors[0].contains(Q(c.Told))) << Errors[0].toStdString();
      EXPECT_FALSE(Errors[0].contains(Q("строка 0")));
      EXPECT_TRUE(std::none_of(Errors[0].begin(), Errors[0].end(), [](QChar ch) { return ch < u' ' && ch != u'\n'; }));
    }
    const QLabel* label = &Label(*w, c.Plan ? "Plan_Label" : "Directory_Label");
    EXPECT_EQ(label->text().contains(QString::fromStdString(c.Name)), c.Loaded) << label->text().toStdString();
  }
  EXPECT_EQ(Label(*w, "Plan_Label").textFormat(), Qt::PlainText);  // a name with "<b>" in it is no markup
  // The plan read with CR line ends is the plan: the same charges.
  ASSERT_NE(w->Shown(), nullptr);
  EXPECT_EQ(w->Shown()->Result.Kopecks, kopecks);
  EXPECT_NE(w->Shown()->Directory, nullptr);
}

TEST_F(Charges_Window_Test, During_An_Update_The_Records_Read_So_Far_Then_The_Table) {
  Form->Core().Set_Tick_Budget(std::chrono::microseconds(0));  // one day a tick
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Form->Timer_Do_Timer();
  Form->Timer_Do_Timer();
  ASSERT_EQ(Form->Core().Job_State(), jsUpdate);
  const int32_t read = Form->Core().List().Count;
  ASSERT_GT(read, 0);
  ASSERT_TRUE(Form->Table_Model().Snapshot().empty());
  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Shown(), nullptr);
  EXPECT_EQ(w->Shown()->Result.Records, read);
  // The remembered directory is not there: told, and the charges come without it.
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].contains(Q("subscribers.csv"))) << Errors[0].toStdString();
  EXPECT_EQ(w->Shown()->Directory, nullptr);

  // The job's end fills the table, and the window computes again over all of it.
  Tick_To_Idle();
  Wait(*w);
  const std::vector<const Record_Slot*>& records = Form->Table_Model().Snapshot();
  ASSERT_GT(records.size(), static_cast<size_t>(read));
  EXPECT_EQ(w->Shown()->Result.Records, static_cast<int64_t>(records.size()));
  EXPECT_EQ(w->Shown()->Result.Kopecks, Charges_Compute(records, *Plan_Of(Work + "plan.csv"), nullptr).Kopecks);

  // A new update empties the table and frees the store while the window stays open.
  Child<Speed_Button>(*Form, "SB_Update")->click();
  EXPECT_FALSE(w->Computing());
  Tick_To_Idle();
  Wait(*w);
  EXPECT_EQ(w->Shown()->Result.Records, static_cast<int64_t>(Form->Table_Model().Snapshot().size()));
}

// "Сохранить как PDF..." and "Печать...": the report on laid-out pages, numbered, each
// table's titles at the top of every page it goes on to; the print dialog can choose
// the whole printable area instead.
TEST_F(Charges_Window_Test, Pdf_And_Print_Repeat_Each_Tables_Titles) {
  if (!Pdf_Tools_Installed()) GTEST_SKIP() << "pdftotext or pdfinfo is not installed";
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  Write_Directory(Form->Table_Model().Snapshot());
  Charges_Window* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Shown(), nullptr);

  const QString pdf = QString::fromStdString(Work + "стоимость за март.pdf");
  QString offered;
  w->Commands().Save_Pdf->Dialog_Run = [&](QFileDialog& dialog) {
    offered = dialog.selectedFiles().value(0);
    dialog.selectFile(pdf);
    return true;
  };
  EXPECT_EQ(Button(*w, "Pdf_Button").text(), Q("Сохранить как PDF..."));
  Button(*w, "Pdf_Button").click();
  EXPECT_EQ(QFileInfo(offered).fileName(), Q("стоимость.pdf"));
  ASSERT_TRUE(Errors.empty()) << Errors[0].toStdString();

  // The tables: from the line after a section's caption to its totals row.
  QStringList text;
  for (const QString& line : w->Commands().Report_Lines()) text << line.simplified();
  std::vector<Text_Table_Span> tables;
  for (const char* caption : {"Абоненты", "Направления", "Отделы", "Без тарифа: звонков"}) {
    int at = 0;
    while (at < text.size() && !text[at].startsWith(Q(caption))) ++at;
    int end = at + 2;
    while (end < text.size() && !text[end].startsWith(Q("Итого"))) ++end;
    ASSERT_LT(end, text.size()) << caption;
    tables.push_back({at + 1, 1, end + 1});
  }
  const auto expect_laid_out = [&](const QString& file) {
    const Pdf_Read read = Read_Pdf(file, true);
    EXPECT_EQ(read.Title, Q("Стоимость звонков"));
    ASSERT_GE(read.Pages, 2);
    int repeated = 0;
    EXPECT_EQ(Paging_Fault(read.Page_Texts, text, tables, repeated), "");
    EXPECT_GE(repeated, 1);
  };
  expect_laid_out(pdf);

  const QString printed = QString::fromStdString(Work + "printed.pdf");
  w->Commands().Print_Dialog_Run = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return true;
  };
  EXPECT_EQ(w->Commands().Print_Layout, Page_Layout::Laid_Out);
  Button(*w, "Print_Button").click();
  expect_laid_out(printed);
  w->Commands().Print_Layout = Page_Layout::Full_Area;
  Button(*w, "Print_Button").click();
  for (const Pdf_Page& page : Read_Pdf(printed, false).Page_Texts)
    EXPECT_FALSE(page.Body.back().startsWith(Q("стр. ")));
  EXPECT_TRUE(Errors.empty());
}

}  // namespace
}  // namespace charges_window_test
