// What the window tells the operator about files it could not use: the day files of
// a job (one warning at the job's end naming every file that could not be read, with
// the system's reason, and every file with durations that did not convert), a settings
// file that is not a regular file or cannot be read (a warning once the window is open;
// the default directory is used), the choices it writes there (any name in one line,
// found again after a restart; a settings file that may not be written is told and
// left as it is), negative talk times shown as the core writes them, and the one error
// box of the tool windows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "common/message_boxes.h"
#include "data/date_time.h"
#include "data/file_access.h"
#include "data/settings.h"
#include "edge/call_table_model.h"
#include "edge/failure_text.h"
#include "windows/charges/charges_files.h"
#include "windows/charges/charges_window.h"
#include "windows/main/data_folder.h"
#include "windows/main/unit_main.h"
#include "windows/report/unit_print.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/error_box.h"

using namespace test_files;

namespace window_messages_test {
namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

class Window_Messages : public Main_Window_Test {
 protected:
  // The window, shown; the boxes it shows on opening are returned.
  std::vector<Box_Seen> Open() {
    return Boxes_During([&] {
      Open_Form();
      Form->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
      QTest::qWait(50);
    });
  }

  // An update job over the period, driven tick by tick; the boxes it showed.
  std::vector<Box_Seen> Update(int y1, int m1, int d1, int y2, int m2, int d2) {
    Child<Date_Picker>(*Form, "DTP_Start")->Set_Value(Encode_Date(y1, m1, d1));
    Child<Date_Picker>(*Form, "DTP_End")->Set_Value(Encode_Date(y2, m2, d2));
    return Boxes_During([&] {
      Form->Core().Job_Start(jsUpdate, Job_Period::Of(Form->Period_Start(), Form->Period_End()));
      while (Form->Core().Job_State() != jsIdle) Form->Timer_Do_Timer();
    });
  }
};

// February 2024: every day file has a record whose duration does not convert (on the
// 10th with an escape byte in it), and the 15th is a directory.
TEST_F(Window_Messages, One_Warning_At_The_End_Names_Every_File) {
  for (int d = 1; d <= 29; ++d) {
    const std::string path = Days + Stamp(2024, 2, d) + ".txt";
    if (d == 15) {
      std::filesystem::create_directory(path);
      continue;
    }
    Record_Fields bad;
    bad.Talk_Dur = d == 10 ? "\x1b[31m:01:05" : "xx:00:01:05";
    Write_File(path, Make_Record(Record_Fields{}) + "\r\n" + Make_Record(bad) + "\r\n");
  }
  ASSERT_TRUE(Open().empty());
  const std::vector<Box_Seen> boxes = Update(2024, 2, 1, 2024, 2, 29);

  ASSERT_EQ(boxes.size(), 1u);
  const Box_Seen& box = boxes[0];
  EXPECT_EQ(box.Title, QStringLiteral("Предупреждение"));
  EXPECT_EQ(box.Icon, QMessageBox::Warning);
  EXPECT_EQ(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_TRUE(box.Details.isEmpty()) << "a month fits into the message";
  const QString& text = box.Text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось прочитать файлы данных"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString(Days) + "20240215.txt: " + Reason(EISDIR))) << text.toStdString();
  for (int d = 1; d <= 29; ++d) {
    if (d == 15) continue;
    const QString line = QString::fromStdString(Days + Stamp(2024, 2, d) + ".txt") +
                         QStringLiteral(": строк 1, первая — строка 2, «%1»")
                             .arg(d == 10 ? QStringLiteral("\\x1b[31m:01:05") : QStringLiteral("xx:00:01:05"));
    EXPECT_TRUE(text.contains(line)) << line.toStdString();
  }
  EXPECT_FALSE(text.contains(QChar(0x1b)));
  EXPECT_EQ(Form->Table_Model().rowCount(), 56) << "every record is in the table";
}

// A day file that another program shortens while the job reads it (here after the
// first block): the records read stay, and the warning names the file.
std::string Shortened_Path;
void Shorten_Once() {
  Byte_Reader::After_Reads(nullptr);
  std::filesystem::resize_file(Shortened_Path, 10);
}

TEST_F(Window_Messages, A_Day_File_Shortened_While_Read_Is_Told) {
  const std::string line = Make_Record(Record_Fields{}) + "\r\n";
  Write_File(Days + Stamp(2024, 3, 1) + ".txt", line);
  Shortened_Path = Days + Stamp(2024, 3, 2) + ".txt";
  Write_File(Shortened_Path, line + line);
  ASSERT_TRUE(Open().empty());
  Child<Date_Picker>(*Form, "DTP_Start")->Set_Value(Encode_Date(2024, 3, 2));
  Child<Date_Picker>(*Form, "DTP_End")->Set_Value(Encode_Date(2024, 3, 2));
  const std::vector<Box_Seen> boxes = Boxes_During([&] {
    Form->Core().Job_Start(jsUpdate, Job_Period::Of(Form->Period_Start(), Form->Period_End()));
    Byte_Reader::After_Reads(Shorten_Once);
    while (Form->Core().Job_State() != jsIdle) Form->Timer_Do_Timer();
  });
  Byte_Reader::After_Reads(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Text.startsWith(
      QStringLiteral("Файлы данных изменились во время чтения (учтены записи, прочитанные до изменения):\n")));
  EXPECT_TRUE(boxes[0].Text.contains(QString::fromStdString(Shortened_Path) +
                                     QStringLiteral(": укорочен или заменён во время чтения")))
      << boxes[0].Text.toStdString();
  // Unchanged files read as before (the hook is gone).
  EXPECT_TRUE(Update(2024, 3, 1, 2024, 3, 1).empty());
}

// A longer period: the message names the first files and counts the rest; the box's
// details name them all.
TEST_F(Window_Messages, Many_Files_Are_Counted_And_Listed_In_The_Details) {
  Record_Fields bad;
  bad.Talk_Dur = "xx:00:01:05";
  for (int d = 1; d <= 31; ++d) Write_File(Days + Stamp(2024, 1, d) + ".txt", Make_Record(bad) + "\r\n");
  for (int d = 1; d <= 9; ++d) Write_File(Days + Stamp(2024, 2, d) + ".txt", Make_Record(bad) + "\r\n");
  ASSERT_TRUE(Open().empty());
  const std::vector<Box_Seen> boxes = Update(2024, 1, 1, 2024, 2, 9);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Text.contains(QStringLiteral("… и еще файлов: 8"))) << boxes[0].Text.toStdString();
  EXPECT_TRUE(boxes[0].Text.contains(QString::fromStdString(Days) + "20240201.txt"));
  EXPECT_FALSE(boxes[0].Text.contains(QString::fromStdString(Days) + "20240202.txt"));
  for (int d = 1; d <= 9; ++d)
    EXPECT_TRUE(boxes[0].Details.contains(QString::fromStdString(Days + Stamp(2024, 2, d) + ".txt"))) << d;
}

// --- the settings file ---

struct Settings_Case {
  const char* Name;
  void (*Make)(const std::string& path);
  QString (*Why)();
};

class Settings_Problem : public Window_Messages, public ::testing::WithParamInterface<Settings_Case> {};

TEST_P(Settings_Problem, Is_Told_Once_The_Window_Is_Open_And_The_Default_Is_Used) {
  std::filesystem::remove("config.ini");
  GetParam().Make("config.ini");
  const std::vector<Box_Seen> boxes = Open();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, QStringLiteral("Предупреждение"));
  EXPECT_EQ(boxes[0].Icon, QMessageBox::Warning);
  const QString name = QDir::current().absoluteFilePath(QStringLiteral("config.ini"));
  EXPECT_EQ(boxes[0].Text, QStringLiteral("Не удалось прочитать файл настроек \"%1\": %2.\nИспользуется каталог "
                                          "файлов данных по умолчанию: c:\\tariff\\")
                               .arg(name, GetParam().Why()));
  EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral("   c:\\tariff\\")));
  // The file is left as it was, and the window works.
  EXPECT_FALSE(std::filesystem::is_regular_file("config.ini"));
  EXPECT_TRUE(Update(2024, 2, 1, 2024, 2, 1).empty());
}

const Settings_Case Settings_Cases[] = {
    {"named_pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
     [] { return QStringLiteral("не является обычным файлом"); }},
    {"directory", [](const std::string& path) { std::filesystem::create_directory(path); },
     [] { return Reason(EISDIR); }},
};

INSTANTIATE_TEST_SUITE_P(Files, Settings_Problem, ::testing::ValuesIn(Settings_Cases),
                         [](const ::testing::TestParamInfo<Settings_Case>& info) {
                           return std::string(info.param.Name);
                         });

// --- the choices written to the settings file ---

// Runs the action as an ordinary user where the tests run as root, whom no permission
// stops (the effective user only, given back afterwards); false when that cannot be.
bool As_Ordinary_User(const std::function<void()>& action) {
  const bool root = ::geteuid() == 0;
  if (root && (::setegid(65534) != 0 || ::seteuid(65534) != 0)) return false;
  action();
  if (root && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  return true;
}

// The data folder and the tariff plan chosen in the window, by names that Windows-1251
// holds as text, that it cannot hold, and that hold a line end: each choice is one line
// of config.ini and is found again after a restart. A config.ini of mode 444 is not
// replaced, whatever its folder allows: the window tells why and keeps the file.
TEST_F(Window_Messages, Chosen_Names_Are_One_Line_Each_And_A_Read_Only_File_Is_Kept) {
  const struct {
    const char* Name;  // UTF-8, as the dialogs give it
    bool Read_Only;
  } cases[] = {
      {"Звонки", false},
      {"通话", false},
      {"a\ntariffdir=/x/\r\nb", false},
      {"days2", true},
  };
  using std::filesystem::perms;
  constexpr perms read_only = perms::owner_read | perms::group_read | perms::others_read;
  const std::string plan_text = "h\n8;a;1;60;0;0\n";
  std::filesystem::permissions(Temp.Path(), perms::all);
  std::filesystem::permissions(".", perms::all);
  for (const auto& c : cases) {
    const std::string folder = (Temp.Path() / c.Name).string(), plan = folder + ".csv";
    std::filesystem::create_directories(folder);
    Write_File(folder + "/" + Stamp(2024, 2, 1) + ".txt", Make_Record({}) + "\r\n");
    Write_File(plan, plan_text);
    const std::string before = "tariffdir=" + Days + "\r\n";
    Write_File("config.ini", before);
    if (c.Read_Only) std::filesystem::permissions("config.ini", read_only);
    Open();
    std::vector<QString> told;
    Form->Folder_Command().Dialog_Run = [&](const QString&) { return QString::fromStdString(folder); };
    Form->Folder_Command().Error_Box = [&](const QString& text) { told.push_back(text); };
    Child<QAction>(*Form, "N32")->trigger();
    Charges_Window* charges = Form->Form_Charges();
    ASSERT_NE(charges, nullptr);
    charges->Error_Box = [&](const QString& text) { told.push_back(text); };
    charges->Files().Open_Dialog_Run = [&](const QString&, const QString&) { return QString::fromStdString(plan); };
    const auto choose = [&] {
      Child<QAction>(*Form, "N24")->trigger();
      Child<QPushButton>(*charges, "Plan_Button")->click();
    };
    const bool ran = c.Read_Only ? As_Ordinary_User(choose) : (choose(), true);
    if (!ran) GTEST_SKIP() << "no ordinary user to choose as";
    EXPECT_EQ(Form->Core().Tariff_Dir(), folder + "/") << c.Name << ": used while the program runs";

    if (c.Read_Only) {
      ASSERT_EQ(told.size(), 2u) << c.Name;
      for (const QString& text : told) EXPECT_TRUE(text.contains(Reason(EACCES))) << text.toStdString();
      EXPECT_EQ(Read_File("config.ini"), before);
      EXPECT_EQ(std::filesystem::status("config.ini").permissions() & perms::all, read_only);
      continue;
    }
    EXPECT_TRUE(told.empty()) << c.Name << ": " << (told.empty() ? "" : told[0].toStdString());
    // Two lines, each ended by CR LF, one for each choice.
    const std::string written = Read_File("config.ini");
    const size_t end = written.find("\r\n");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
    EXPECT_TRUE(written.starts_with("tariffdir=") && written.ends_with("\r\n")) << written;
    EXPECT_EQ(written.substr(end, 13), "\r\ntariffplan=") << written;

    // After a restart: the days of the chosen folder and the chosen plan.
    Form.reset();
    Open();
    EXPECT_EQ(Form->Core().Tariff_Dir(), folder + "/") << c.Name;
    EXPECT_TRUE(Update(2024, 2, 1, 2024, 2, 1).empty());
    EXPECT_EQ(Form->Table_Model().rowCount(), 1) << c.Name;
    Child<QAction>(*Form, "N32")->trigger();
    // The label shows the name as the boxes do: a line feed in it written as \x0a.
    EXPECT_EQ(Child<QLabel>(*Form->Form_Charges(), "Plan_Label")->text(),
              QStringLiteral("Тарифный план: ") + Shown_Text(QString::fromStdString(plan)))
        << c.Name;
    Form.reset();
  }
}

// --- negative talk times ---

// A duration of "00:00:00:-1" counts -1 s: the statistics panel and the report write
// it "-0:00:00:01".
TEST_F(Window_Messages, A_Negative_Talk_Time_Is_Shown_With_Its_Sign) {
  Record_Fields r;
  r.Talk_Dur = "00:00:00:-1";
  Write_File(Days + "20240201.txt", Make_Record(r) + "\r\n");
  ASSERT_TRUE(Open().empty());
  ASSERT_TRUE(Update(2024, 2, 1, 2024, 2, 1).empty());
  EXPECT_EQ(Child<QLabel>(*Form, "L_Inner_T")->text(), QStringLiteral("-0:00:00:01"));
  EXPECT_EQ(Child<QLabel>(*Form, "L_Str_Find_T")->text(), QStringLiteral("-0:00:00:01"));
  ASSERT_TRUE(Boxes_During([&] { Child<QAction>(*Form, "N21")->trigger(); }).empty());
  const QString report = Form->Form_Print().RE_Print->toPlainText();
  EXPECT_GE(report.count(QStringLiteral("-0:00:00:01")), 2) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("00:00:00:-1"))) << "the record's own field";
}

// --- the tool windows' one box ---

// The report, traffic and charges windows tell through one box: modal over the window
// (over its owner while the window is hidden), with the window's title or the one
// given, the text plain with its control bytes written out; a hook set in its place
// takes that text and no box shows.
TEST(Tool_Window_Box, Plain_Text_Over_The_Window_Or_Its_Owner_Or_To_The_Hook) {
  QWidget owner;
  QWidget window(&owner, Qt::Window);
  window.setWindowTitle(QStringLiteral("Стоимость звонков"));
  owner.show();
  const QString message = QStringLiteral("Файл \"a\x1b.csv\" <b>не</b> прочитан");
  const QString shown = QStringLiteral("Файл \"a\\x1b.csv\" <b>не</b> прочитан");
  const struct {
    const char* What;
    bool Visible;
    Box_Form Form;
    QMessageBox::Icon Icon;
    const QWidget* Over;
    QString Title;
  } cases[] = {
      {"an error over the window", true, {}, QMessageBox::Critical, &window, QStringLiteral("Стоимость звонков")},
      {"a warning over the owner of a hidden window",
       false,
       {true, {}},
       QMessageBox::Warning,
       &owner,
       QStringLiteral("Стоимость звонков")},
      {"a title of its own",
       true,
       {false, QStringLiteral("Отчет")},
       QMessageBox::Critical,
       &window,
       QStringLiteral("Отчет")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    window.setVisible(c.Visible);
    const QWidget* over = nullptr;
    Qt::TextFormat format = Qt::AutoText;
    const std::vector<Box_Seen> boxes = Boxes_During([&] {
      QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          over = box->parentWidget();
          format = box->textFormat();
        }
      });
      Tell(window, {}, message, c.Form);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, shown);
    EXPECT_EQ(boxes[0].Title, c.Title);
    EXPECT_EQ(boxes[0].Icon, c.Icon);
    EXPECT_EQ(over, c.Over);
    EXPECT_EQ(format, Qt::PlainText);
  }
  std::vector<QString> told;
  EXPECT_TRUE(Boxes_During([&] {
                Tell(
                    window, [&](const QString& text) { told.push_back(text); }, message);
              }).empty());
  EXPECT_EQ(told, std::vector<QString>{shown});
}

}  // namespace
}  // namespace window_messages_test
