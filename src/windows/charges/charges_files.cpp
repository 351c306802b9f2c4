/*
 * Lets the user pick the tariff plan, the subscriber directory and the days-off calendar, and
 * holds them as shared constant objects. Choose passes a picked name to one of the Load_ methods,
 * while Load_Remembered takes the names kept in the settings. Both go through the Read_ helpers,
 * which turn a core read result into either an object or a text of faults. The Load_ methods
 * change a path and its pointer after a successful read, whereas Load_Remembered may leave a path
 * without an object, which Show_Files marks in the label.
 */
#include "windows/charges/charges_files.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <vector>

#include "data/settings.h"
#include "edge/code_page.h"
#include "edge/failure_text.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/wait_cursor.h"

namespace {

// The settings keys of the plan, the directory and the calendar.
constexpr const char* Plan_Key = "tariffplan";
constexpr const char* Directory_Key = "subscribers";
constexpr const char* Calendar_Key = "calendar";

// The file system's bytes of a name, as the core opens files.
std::string File_Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The warning of a directory without a subscriber (it is loaded all the same).
QString Empty_Directory_Text(const QString& path) {
  return QStringLiteral(
             "В справочнике абонентов \"%1\" нет ни одного абонента (файл пуст или в нем только "
             "заголовок): стоимость считается без имен и отделов.")
      .arg(Native_Path(path));
}

// Remembers a file under its key (any name: Setting_Of_Name); what keeps it from being
// remembered (a settings file that cannot be written, or that the user may not), or
// nothing.
QString Remember(const std::string& config, const char* key, const QString& path) {
  if (const int error = Write_Setting(config, key, Setting_Of_Name(File_Bytes(path))); error != 0)
    return QStringLiteral("Выбор не запомнен: не удается записать файл настроек \"%1\". %2")
        .arg(Native_Path(QString::fromLocal8Bit(config)), System_Reason(error));
  // An empty text means the name was stored; the Load_ methods test for that before they tell
  // anything.
  return {};
}

// A plan, a directory or a calendar as read: the file, or its faults' text (and a directory
// without a subscriber's warning).
template <class File>
struct Read_File {
  // Null when the file had faults; the Read_ helpers then fill Fault, and otherwise leave it
  // empty.
  std::shared_ptr<const File> Loaded;
  QString Fault, Warning;
};

Read_File<Tariff_Plan> Read_Plan(const QString& path) {
  Plan_Read read = Read_Tariff_Plan(File_Bytes(path));
  if (!read.Plan) return {nullptr, Sheet_Faults_Text(path, read.Failure, read.Errors), {}};
  return {std::make_shared<const Tariff_Plan>(std::move(*read.Plan)), {}, {}};
}

Read_File<Subscriber_Directory> Read_Directory(const QString& path) {
  Directory_Read read = Read_Subscriber_Directory(File_Bytes(path));
  if (!read.Directory) return {nullptr, Sheet_Faults_Text(path, read.Failure, read.Errors), {}};
  // Emptiness is looked up before the next line moves the directory's contents away; after the
  // move Entries() could no longer be relied on.
  const QString warning = read.Directory->Entries().empty() ? Empty_Directory_Text(path) : QString();
  return {std::make_shared<const Subscriber_Directory>(std::move(*read.Directory)), {}, warning};
}

Read_File<Days_Off_Calendar> Read_Calendar(const QString& path) {
  Calendar_Read read = Read_Days_Off(File_Bytes(path));
  if (!read.Calendar) return {nullptr, Sheet_Faults_Text(path, read.Failure, read.Errors), {}};
  return {std::make_shared<const Days_Off_Calendar>(std::move(*read.Calendar)), {}, {}};
}

}  // namespace

// Reads no settings and no files: the owner calls Load_Remembered for that. Loaded and
// Open_Dialog_Run may stay unset, since both are tested before use.
Charges_Files::Charges_Files(std::string config_path, Charges_Tell tell, QWidget* parent)
    : QWidget(parent), Config_Path(std::move(config_path)), Tell(std::move(tell)) {
  auto* files = new QGridLayout(this);
  files->setContentsMargins(0, 0, 0, 0);
  Plan_Label = new QLabel(this);
  Plan_Label->setObjectName(QStringLiteral("Plan_Label"));
  Directory_Label = new QLabel(this);
  Directory_Label->setObjectName(QStringLiteral("Directory_Label"));
  Calendar_Label = new QLabel(this);
  Calendar_Label->setObjectName(QStringLiteral("Calendar_Label"));
  for (QLabel* label : {Plan_Label, Directory_Label, Calendar_Label}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);  // a file's name is no markup
  }
  Plan_Button = new QPushButton(QStringLiteral("Тарифный план..."), this);
  Plan_Button->setObjectName(QStringLiteral("Plan_Button"));
  Directory_Button = new QPushButton(QStringLiteral("Справочник абонентов..."), this);
  Directory_Button->setObjectName(QStringLiteral("Directory_Button"));
  Calendar_Button = new QPushButton(QStringLiteral("Календарь..."), this);
  Calendar_Button->setObjectName(QStringLiteral("Calendar_Button"));
  files->addWidget(Plan_Label, 0, 0);
  files->addWidget(Plan_Button, 0, 1);
  files->addWidget(Directory_Label, 1, 0);
  files->addWidget(Directory_Button, 1, 1);
  files->addWidget(Calendar_Label, 2, 0);
  files->addWidget(Calendar_Button, 2, 1);
  files->setColumnStretch(0, 1);
  connect(Plan_Button, &QPushButton::clicked, this, [this] { Choose(File_Kind::Plan); });
  connect(Directory_Button, &QPushButton::clicked, this, [this] { Choose(File_Kind::Directory); });
  connect(Calendar_Button, &QPushButton::clicked, this, [this] { Choose(File_Kind::Calendar); });
  Show_Files();
}

// Collects the faults of up to three files instead of stopping at the first, so a faulty plan does
// not keep the directory or the calendar from loading. The Loaded callback is not run here, so a
// caller that wants the charges computed has to start that itself.
void Charges_Files::Load_Remembered() {
  if (Remembered_Read) return;
  // Set before the reading, so a call after a failed one does not read the files again.
  Remembered_Read = true;
  QStringList faults;
  QString warning;
  Run_Command(
      QStringLiteral("чтения тарифного плана"),
      [&] {
        // A missing key gives an empty path, which skips that file below. Name_Of_Setting is the
        // counterpart of Setting_Of_Name in Remember.
        const auto remembered = [this](const char* key) {
          const std::optional<std::string> value = Read_Setting(Config_Path, key);
          return value ? QFile::decodeName(QByteArray::fromStdString(Name_Of_Setting(*value))) : QString();
        };
        const QString plan = remembered(Plan_Key), directory = remembered(Directory_Key),
                      calendar = remembered(Calendar_Key);
        if (!plan.isEmpty()) {
          Read_File<Tariff_Plan> read = Read_Plan(plan);
          // The path is kept even when the file has faults, so the label can name it and the
          // dialog starts from it next time; Plan_Loaded is null then.
          Plan_File = plan;
          Plan_Loaded = std::move(read.Loaded);
          if (!read.Fault.isEmpty()) faults << read.Fault;
        }
        if (!directory.isEmpty()) {
          Read_File<Subscriber_Directory> read = Read_Directory(directory);
          Directory_File = directory;
          Directory_Loaded = std::move(read.Loaded);
          if (!read.Fault.isEmpty()) faults << read.Fault;
          warning = read.Warning;
        }
        if (!calendar.isEmpty()) {
          Read_File<Days_Off_Calendar> read = Read_Calendar(calendar);
          Calendar_File = calendar;
          Calendar_Loaded = std::move(read.Loaded);
          if (!read.Fault.isEmpty()) faults << read.Fault;
        }
      },
      [&faults](const QString& message) { faults << message; });
  Show_Files();
  // Told once the window is up, over it.
  if (!faults.isEmpty() || !warning.isEmpty())
    QTimer::singleShot(0, this, [this, faults, warning] {
      // The texts are captured by value because Load_Remembered has returned by the time the timer
      // fires. With the widget as the timer's context, the call is dropped if the widget is gone
      // first.
      for (const QString& fault : faults) Tell(fault, false);
      if (!warning.isEmpty()) Tell(warning, true);
    });
}

// A label has three cases: no path gives the text for none, a path with an object gives the path,
// and a path without one adds the mark. Call it after changing a path or a pointer, as the labels
// do not follow by themselves.
void Charges_Files::Show_Files() {
  const auto shown = [](const QString& path, bool loaded, const QString& none) {
    if (path.isEmpty()) return none;
    return Shown_Text(Native_Path(path)) + (loaded ? QString() : QStringLiteral(" (не загружен: ошибки)"));
  };
  Plan_Label->setText(QStringLiteral("Тарифный план: ") +
                      shown(Plan_File, Plan_Loaded != nullptr, QStringLiteral("не выбран")));
  Directory_Label->setText(QStringLiteral("Справочник абонентов: ") +
                           shown(Directory_File, Directory_Loaded != nullptr, QStringLiteral("не выбран")));
  Calendar_Label->setText(
      QStringLiteral("Календарь выходных: ") +
      shown(Calendar_File, Calendar_Loaded != nullptr, QStringLiteral("не выбран (рабочие дни: пн-пт)")));
}

// Reads into a local and touches the members after both checks have passed, so on false the former
// plan, its path and the remembered name still hold. Run_Command reports a read that did not get
// through with its own message; a file read with faults is told from Fault.
bool Charges_Files::Load_Plan(const QString& path) {
  Read_File<Tariff_Plan> read;
  const bool read_through = Run_Command(
      QStringLiteral("чтения тарифного плана"),
      [&] {
        // Ends with the lambda, before Tell can be called with the faults.
        const Wait_Cursor wait;
        read = Read_Plan(path);
      },
      [this](const QString& message) { Tell(message, false); });
  if (!read_through) return false;
  if (!read.Loaded) {
    Tell(read.Fault, false);
    return false;
  }
  Plan_File = path;
  Plan_Loaded = std::move(read.Loaded);
  Show_Files();
  // A name that cannot be remembered is told but does not undo the load: the plan is in use and
  // the result is still true.
  if (const QString problem = Remember(Config_Path, Plan_Key, path); !problem.isEmpty()) Tell(problem, false);
  // Comes last, so the callback finds the new plan and path in the getters.
  if (Loaded) Loaded();
  return true;
}

// Works as Load_Plan does, with one more outcome: a directory without subscribers is told as a
// warning, yet it is kept, remembered and answered with true.
bool Charges_Files::Load_Directory(const QString& path) {
  Read_File<Subscriber_Directory> read;
  const bool read_through = Run_Command(
      QStringLiteral("чтения справочника абонентов"),
      [&] {
        const Wait_Cursor wait;
        read = Read_Directory(path);
      },
      [this](const QString& message) { Tell(message, false); });
  if (!read_through) return false;
  if (!read.Loaded) {
    Tell(read.Fault, false);
    return false;
  }
  Directory_File = path;
  if (!read.Warning.isEmpty()) Tell(read.Warning, true);
  Directory_Loaded = std::move(read.Loaded);
  Show_Files();
  if (const QString problem = Remember(Config_Path, Directory_Key, path); !problem.isEmpty()) Tell(problem, false);
  if (Loaded) Loaded();
  return true;
}

// Takes the same steps as Load_Plan. The pointer is replaced and the old object is not altered, so
// whoever still shares the former calendar keeps it intact.
bool Charges_Files::Load_Calendar(const QString& path) {
  Read_File<Days_Off_Calendar> read;
  const bool read_through = Run_Command(
      QStringLiteral("чтения календаря выходных"),
      [&] {
        const Wait_Cursor wait;
        read = Read_Calendar(path);
      },
      [this](const QString& message) { Tell(message, false); });
  if (!read_through) return false;
  if (!read.Loaded) {
    Tell(read.Fault, false);
    return false;
  }
  Calendar_File = path;
  Calendar_Loaded = std::move(read.Loaded);
  Show_Files();
  if (const QString problem = Remember(Config_Path, Calendar_Key, path); !problem.isEmpty()) Tell(problem, false);
  if (Loaded) Loaded();
  return true;
}

// Hands the chosen file to the loader of its kind. The loader's result is not needed here, because
// it has told the user of a failure itself.
void Charges_Files::Choose(File_Kind kind) {
  const QString title = kind == File_Kind::Plan        ? QStringLiteral("Тарифный план")
                        : kind == File_Kind::Directory ? QStringLiteral("Справочник абонентов")
                                                       : QStringLiteral("Календарь выходных");
  const QString& current = kind == File_Kind::Plan        ? Plan_File
                           : kind == File_Kind::Directory ? Directory_File
                                                          : Calendar_File;
  const QString path = Open_Dialog_Run
                           ? Open_Dialog_Run(title, current)
                           : QFileDialog::getOpenFileName(parentWidget(), title, current,
                                                          QStringLiteral("Таблицы CSV (*.csv *.txt);;Все файлы (*)"));
  if (path.isEmpty()) return;
  if (kind == File_Kind::Plan)
    Load_Plan(path);
  else if (kind == File_Kind::Directory)
    Load_Directory(path);
  else
    Load_Calendar(path);
}
