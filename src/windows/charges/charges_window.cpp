#include "windows/charges/charges_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "data/cp1251.h"
#include "data/settings.h"
#include "edge/call_table_model.h"
#include "edge/code_page.h"
#include "edge/failure_text.h"
#include "output/text/charges_text.h"
#include "output/xlsx/charges_xlsx.h"
#include "processing/statistics.h"
#include "processing/tariff_core.h"
#include "windows/charges/charges_model.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/save_folders.h"
#include "windows/shared/saving_file.h"
#include "windows/shared/wait_cursor.h"
#include "windows/shared/window_fonts.h"
#include "windows/shared/window_keys.h"
#include "windows/shared/xlsx_export.h"

namespace {

// The settings keys of the plan and the directory.
constexpr const char* Plan_Key = "tariffplan";
constexpr const char* Directory_Key = "subscribers";

QString Native(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// The file system's bytes of a name, as the core opens files.
std::string File_Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A Windows-1251 text of the text layer.
QString T(const std::string& bytes) { return From_1251(bytes); }

// The faults of a plan or directory file as the message box lists them (at most 20).
QString Faults_Text(const QString& path, const std::optional<Read_Failure>& failure,
                    const std::vector<Sheet_Error>& errors) {
  if (failure)
    return QStringLiteral("Не удается прочитать файл \"%1\". %2").arg(Native(path), Read_Failure_Reason(*failure));
  QStringList lines;
  lines << QStringLiteral("В файле \"%1\" ошибки, он не загружен:").arg(Native(path));
  constexpr size_t Shown_Faults = 20;
  for (size_t i = 0; i < errors.size() && i < Shown_Faults; ++i)
    lines << (errors[i].Line > 0 ? QStringLiteral("строка %1: %2").arg(errors[i].Line).arg(From_1251(errors[i].Reason))
                                 : From_1251(errors[i].Reason));
  if (errors.size() > Shown_Faults) lines << QStringLiteral("... и еще %1").arg(errors.size() - Shown_Faults);
  return lines.join(u'\n');
}

// The warning of a directory without a subscriber (it is loaded all the same).
QString Empty_Directory_Text(const QString& path) {
  return QStringLiteral(
             "В справочнике абонентов \"%1\" нет ни одного абонента (файл пуст или в нем только "
             "заголовок): стоимость считается без имен и отделов.")
      .arg(Native(path));
}

QString Count_Text(int64_t n) { return QString::number(n); }

QString Computing_Purpose() { return QStringLiteral("расчета стоимости звонков"); }
QString Money(int64_t kopecks) { return T(Rubles_Text(kopecks, Money_Form::Russian)); }
QString Time(int64_t seconds) { return T(Sec_To_Dur(seconds)); }

}  // namespace

Charges_Window::Charges_Window(std::string config_path, QWidget* owner)
    : QWidget(owner, Qt::Window), Config_Path(std::move(config_path)) {
  setWindowTitle(QStringLiteral("Стоимость звонков"));
  setObjectName(QStringLiteral("Charges_Window"));
  Build();
  Close_On_Escape(*this);
  Poll_Timer = new QTimer(this);
  Poll_Timer->setInterval(30);
  connect(Poll_Timer, &QTimer::timeout, this, &Charges_Window::Poll);
  Show_Files();
}

Charges_Window::~Charges_Window() {
  Worker.Stop();
  Export_Xlsx->Stop();
  if (Core) Core->Remove_Reader(*this);
}

QTableView* Charges_Window::New_Table(Charges_Table_Model* model, const char* name) {
  auto* view = new QTableView(this);
  view->setObjectName(QString::fromLatin1(name));
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setWordWrap(false);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  view->setSortingEnabled(true);
  view->horizontalHeader()->setSectionsClickable(true);
  view->horizontalHeader()->setStretchLastSection(true);
  return view;
}

void Charges_Window::Build() {
  auto* files = new QGridLayout;
  Plan_Label = new QLabel(this);
  Plan_Label->setObjectName(QStringLiteral("Plan_Label"));
  Directory_Label = new QLabel(this);
  Directory_Label->setObjectName(QStringLiteral("Directory_Label"));
  for (QLabel* label : {Plan_Label, Directory_Label}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);  // a file's name is no markup
  }
  Plan_Button = new QPushButton(QStringLiteral("Тарифный план..."), this);
  Plan_Button->setObjectName(QStringLiteral("Plan_Button"));
  Directory_Button = new QPushButton(QStringLiteral("Справочник абонентов..."), this);
  Directory_Button->setObjectName(QStringLiteral("Directory_Button"));
  files->addWidget(Plan_Label, 0, 0);
  files->addWidget(Plan_Button, 0, 1);
  files->addWidget(Directory_Label, 1, 0);
  files->addWidget(Directory_Button, 1, 1);
  files->setColumnStretch(0, 1);

  auto* state = new QHBoxLayout;
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("Progress"));
  Progress->setRange(0, 1000);
  Progress->setMaximumWidth(260);
  Progress->hide();
  Status = new QLabel(this);
  Status->setObjectName(QStringLiteral("Status"));
  Recompute_Button = new QPushButton(QStringLiteral("Пересчитать"), this);
  Recompute_Button->setObjectName(QStringLiteral("Recompute_Button"));
  state->addWidget(Progress);
  state->addWidget(Status, 1);
  state->addWidget(Recompute_Button);

  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setWordWrap(true);
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

  Subscriber_Model = new Charges_Table_Model(this);
  Direction_Model = new Charges_Table_Model(this);
  Department_Model = new Charges_Table_Model(this);
  Unrated_Model = new Charges_Table_Model(this);
  Subscriber_View = New_Table(Subscriber_Model, "Subscriber_View");
  Direction_View = New_Table(Direction_Model, "Direction_View");
  Department_View = New_Table(Department_Model, "Department_View");
  Unrated_View = New_Table(Unrated_Model, "Unrated_View");

  Find_Edit = new QLineEdit(this);
  Find_Edit->setObjectName(QStringLiteral("Find_Edit"));
  Find_Edit->setPlaceholderText(QStringLiteral("номер или имя; Enter - следующий"));
  Find_Edit->setClearButtonEnabled(true);
  connect(Find_Edit, &QLineEdit::textEdited, this, [this](const QString& text) {
    // A new text searches from the top of the table.
    Subscriber_View->setCurrentIndex(QModelIndex());
    Find_Next(text);
  });
  connect(Find_Edit, &QLineEdit::returnPressed, this, [this] { Find_Next(Find_Edit->text()); });

  auto* subscribers = new QWidget(this);
  auto* subscribers_layout = new QVBoxLayout(subscribers);
  auto* find = new QHBoxLayout;
  find->addWidget(new QLabel(QStringLiteral("Найти:"), subscribers));
  find->addWidget(Find_Edit, 1);
  subscribers_layout->addLayout(find);
  subscribers_layout->addWidget(Subscriber_View, 1);

  auto* unrated = new QWidget(this);
  auto* unrated_layout = new QVBoxLayout(unrated);
  auto* hint = new QLabel(QStringLiteral("Номера, которым не подходит ни один тариф: их звонки не оценены. "
                                         "Добавьте в тарифный план их префиксы или тариф по умолчанию "
                                         "(пустой префикс)."),
                          unrated);
  hint->setWordWrap(true);
  unrated_layout->addWidget(hint);
  unrated_layout->addWidget(Unrated_View, 1);

  Tabs = new QTabWidget(this);
  Tabs->setObjectName(QStringLiteral("Tabs"));
  Tabs->addTab(subscribers, QStringLiteral("Абоненты"));
  Tabs->addTab(Direction_View, QStringLiteral("Направления"));
  Tabs->addTab(Department_View, QStringLiteral("Отделы"));
  Tabs->addTab(unrated, QStringLiteral("Без тарифа"));

  auto* commands = new QHBoxLayout;
  Copy_Button = new QPushButton(QStringLiteral("Копировать"), this);
  Copy_Button->setObjectName(QStringLiteral("Copy_Button"));
  Print_Button = new QPushButton(QStringLiteral("Печать..."), this);
  Print_Button->setObjectName(QStringLiteral("Print_Button"));
  Pdf_Button = new QPushButton(QStringLiteral("Сохранить как PDF..."), this);
  Pdf_Button->setObjectName(QStringLiteral("Pdf_Button"));
  Save_Pdf = new Pdf_Export(this, QStringLiteral("стоимость.pdf"));
  Save_Pdf->Error_Box = [this](const QString& message) { Tell(message); };
  Save_Button = new QPushButton(QStringLiteral("Сохранить как..."), this);
  Save_Button->setObjectName(QStringLiteral("Save_Button"));
  Xlsx_Button = new QPushButton(QStringLiteral("Экспорт в Excel..."), this);
  Xlsx_Button->setObjectName(QStringLiteral("Xlsx_Button"));
  Export_Xlsx = new Xlsx_Export(this, QStringLiteral("стоимость.xlsx"));
  commands->addStretch(1);
  commands->addWidget(Copy_Button);
  commands->addWidget(Print_Button);
  commands->addWidget(Pdf_Button);
  commands->addWidget(Save_Button);
  commands->addWidget(Xlsx_Button);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(files);
  layout->addLayout(state);
  layout->addWidget(Summary);
  layout->addWidget(Tabs, 1);
  layout->addLayout(commands);

  connect(Plan_Button, &QPushButton::clicked, this, &Charges_Window::Plan_Click);
  connect(Directory_Button, &QPushButton::clicked, this, &Charges_Window::Directory_Click);
  connect(Recompute_Button, &QPushButton::clicked, this, &Charges_Window::Recompute);
  connect(Copy_Button, &QPushButton::clicked, this, &Charges_Window::Copy_Click);
  connect(Print_Button, &QPushButton::clicked, this, &Charges_Window::Print_Click);
  connect(Pdf_Button, &QPushButton::clicked, this, &Charges_Window::Pdf_Click);
  connect(Save_Button, &QPushButton::clicked, this, &Charges_Window::Save_Click);
  connect(Xlsx_Button, &QPushButton::clicked, this, &Charges_Window::Xlsx_Click);
  resize(960, 680);
}

// ---------------------------------------------------------------- the files

void Charges_Window::Load_Remembered() {
  Remembered_Read = true;
  QStringList faults;
  QString warning;
  Run_Command(
      QStringLiteral("чтения тарифного плана"),
      [&] {
        const auto remembered = [this](const char* key) {
          const std::optional<std::string> value = Read_Setting(Config_Path, key);
          return value ? QFile::decodeName(QByteArray::fromStdString(Name_Of_Setting(*value))) : QString();
        };
        const QString plan = remembered(Plan_Key), directory = remembered(Directory_Key);
        if (!plan.isEmpty()) {
          Plan_Read read = Read_Tariff_Plan(File_Bytes(plan));
          Plan_Path = plan;
          if (read.Plan)
            Plan = std::make_shared<const Tariff_Plan>(std::move(*read.Plan));
          else
            faults << Faults_Text(plan, read.Failure, read.Errors);
        }
        if (!directory.isEmpty()) {
          Directory_Read read = Read_Subscriber_Directory(File_Bytes(directory));
          Directory_Path = directory;
          if (read.Directory) {
            if (read.Directory->Entries().empty()) warning = Empty_Directory_Text(directory);
            Directory = std::make_shared<const Subscriber_Directory>(std::move(*read.Directory));
          } else
            faults << Faults_Text(directory, read.Failure, read.Errors);
        }
      },
      [&faults](const QString& message) { faults << message; });
  Show_Files();
  // Told once the window is up, over it.
  if (!faults.isEmpty() || !warning.isEmpty())
    QTimer::singleShot(0, this, [this, faults, warning] {
      for (const QString& fault : faults) Tell(fault);
      if (!warning.isEmpty()) Tell(warning, true);
    });
}

void Charges_Window::Show_Files() {
  const auto shown = [](const QString& path, bool loaded, const QString& none) {
    if (path.isEmpty()) return none;
    return Shown_Text(Native(path)) + (loaded ? QString() : QStringLiteral(" (не загружен: ошибки)"));
  };
  Plan_Label->setText(QStringLiteral("Тарифный план: ") +
                      shown(Plan_Path, Plan != nullptr, QStringLiteral("не выбран")));
  Directory_Label->setText(QStringLiteral("Справочник абонентов: ") +
                           shown(Directory_Path, Directory != nullptr, QStringLiteral("не выбран")));
}

namespace {
// Remembers a file under its key (any name: Setting_Of_Name); what keeps it from being
// remembered (a settings file that cannot be written, or that the user may not), or
// nothing.
QString Remember(const std::string& config, const char* key, const QString& path) {
  if (const int error = Write_Setting(config, key, Setting_Of_Name(File_Bytes(path))); error != 0)
    return QStringLiteral("Выбор не запомнен: не удается записать файл настроек \"%1\". %2")
        .arg(Native(QString::fromLocal8Bit(config)), System_Reason(error));
  return {};
}
}  // namespace

bool Charges_Window::Load_Plan(const QString& path) {
  Plan_Read read;
  const bool read_through = Run_Command(
      QStringLiteral("чтения тарифного плана"),
      [&] {
        const Wait_Cursor wait;
        read = Read_Tariff_Plan(File_Bytes(path));
      },
      [this](const QString& message) { Tell(message); });
  if (!read_through) return false;
  if (!read.Plan) {
    Tell(Faults_Text(path, read.Failure, read.Errors));
    return false;
  }
  Plan_Path = path;
  Plan = std::make_shared<const Tariff_Plan>(std::move(*read.Plan));
  Show_Files();
  if (const QString problem = Remember(Config_Path, Plan_Key, path); !problem.isEmpty()) Tell(problem);
  Recompute();
  return true;
}

bool Charges_Window::Load_Directory(const QString& path) {
  Directory_Read read;
  const bool read_through = Run_Command(
      QStringLiteral("чтения справочника абонентов"),
      [&] {
        const Wait_Cursor wait;
        read = Read_Subscriber_Directory(File_Bytes(path));
      },
      [this](const QString& message) { Tell(message); });
  if (!read_through) return false;
  if (!read.Directory) {
    Tell(Faults_Text(path, read.Failure, read.Errors));
    return false;
  }
  Directory_Path = path;
  if (read.Directory->Entries().empty()) Tell(Empty_Directory_Text(path), true);
  Directory = std::make_shared<const Subscriber_Directory>(std::move(*read.Directory));
  Show_Files();
  if (const QString problem = Remember(Config_Path, Directory_Key, path); !problem.isEmpty()) Tell(problem);
  Recompute();
  return true;
}

void Charges_Window::Plan_Click() {
  const QString path = Open_Dialog_Run
                           ? Open_Dialog_Run(QStringLiteral("Тарифный план"), Plan_Path)
                           : QFileDialog::getOpenFileName(this, QStringLiteral("Тарифный план"), Plan_Path,
                                                          QStringLiteral("Таблицы CSV (*.csv *.txt);;Все файлы (*)"));
  if (!path.isEmpty()) Load_Plan(path);
}

void Charges_Window::Directory_Click() {
  const QString path = Open_Dialog_Run
                           ? Open_Dialog_Run(QStringLiteral("Справочник абонентов"), Directory_Path)
                           : QFileDialog::getOpenFileName(this, QStringLiteral("Справочник абонентов"), Directory_Path,
                                                          QStringLiteral("Таблицы CSV (*.csv *.txt);;Все файлы (*)"));
  if (!path.isEmpty()) Load_Directory(path);
}

// ---------------------------------------------------------------- computing

void Charges_Window::Open(Tariff_Core& core, const Call_Table_Model& table, std::function<Report_Snapshot()> snapshot) {
  if (Core != &core) {
    if (Core) Core->Remove_Reader(*this);
    Core = &core;
    Core->Add_Reader(*this);
  }
  Take_Snapshot = std::move(snapshot);
  if (Table != &table) {
    if (Table) disconnect(Table, nullptr, this, nullptr);
    Table = &table;
    connect(Table, &QAbstractItemModel::modelReset, this, &Charges_Window::Table_Was_Reset);
  }
  show();
  raise();
  activateWindow();
  if (!Remembered_Read) Load_Remembered();
  Recompute();
}

void Charges_Window::Recompute() {
  Stop();
  if (!Core || !Table) return;
  if (!Plan) {
    Status->setText(Plan_Path.isEmpty() ? QStringLiteral("Выберите тарифный план: кнопка \"Тарифный план...\".")
                                        : QStringLiteral("Тарифный план не загружен: исправьте его и выберите снова."));
    return;
  }
  const bool started = Run_Command(
      Computing_Purpose(),
      [&] {
        // The records of the table, or while an update or filter job reads the days,
        // those read so far.
        std::vector<std::span<const uint8_t>> stored = Core->Stored_Now();
        Computed_Snapshot = Take_Snapshot ? Take_Snapshot() : Report_Snapshot{};
        Computed_Plan_Name = To_1251(QFileInfo(Plan_Path).fileName());
        Computed_Directory_Name = Directory ? To_1251(QFileInfo(Directory_Path).fileName()) : std::string();
        Worker.Start(std::move(stored), Plan, Directory);
      },
      [this](const QString& message) { Tell(message); });
  if (!started) return;
  Restart_Pending = false;
  Progress->setValue(0);
  Progress->show();
  Status->setText(Core->Reads_Days() ? QStringLiteral("Расчет по записям, прочитанным к этому моменту...")
                                     : QStringLiteral("Расчет..."));
  Poll_Timer->start();
  Poll();
}

void Charges_Window::Stop() {
  if (Worker.Result() == Charges_Worker::Outcome::Running) Worker.Stop();
  Poll_Timer->stop();
  Progress->hide();
}

bool Charges_Window::Computing() const { return Worker.Result() == Charges_Worker::Outcome::Running; }

void Charges_Window::Store_Freeing() {
  // The worker must not read the records that go.
  if (!Computing()) return;
  Stop();
  Restart_Pending = true;
}

void Charges_Window::Table_Was_Reset() {
  if (!isVisible() || (!Restart_Pending && !Has_Outcome)) return;
  if (!Table->Snapshot().empty()) {
    Recompute();
    return;
  }
  Restart_Pending = true;
  Status->setText(QStringLiteral("Таблица обновляется: стоимость будет пересчитана, когда она заполнится."));
}

void Charges_Window::Poll() {
  switch (Worker.Result()) {
    case Charges_Worker::Outcome::Running: {
      const uint64_t total = Worker.Bytes_Total();
      Progress->setValue(total ? static_cast<int>(Worker.Bytes_Done() * 1000 / total) : 0);
      return;
    }
    case Charges_Worker::Outcome::Done:
      Poll_Timer->stop();
      Progress->hide();
      Run_Command(
          Computing_Purpose(),
          [this] {
            // No table nor export refers to the outcome that goes.
            for (Charges_Table_Model* model : {Subscriber_Model, Direction_Model, Department_Model, Unrated_Model})
              model->Clear();
            Has_Outcome = false;
            Export_Xlsx->Stop();
            Outcome = Worker.Take();
            Shown_Snapshot = Computed_Snapshot;
            Shown_Plan_Name = Computed_Plan_Name;
            Shown_Directory_Name = Computed_Directory_Name;
            Has_Outcome = true;
            Show_Outcome();
          },
          [this](const QString& message) { Tell(message); });
      return;
    case Charges_Worker::Outcome::Out_Of_Memory:
      Poll_Timer->stop();
      Progress->hide();
      Worker.Take();
      Status->setText(QString());
      Tell(Memory_Short_Text(Computing_Purpose()));
      return;
    default:
      Poll_Timer->stop();
      Progress->hide();
      return;
  }
}

// ---------------------------------------------------------------- showing

void Charges_Window::Show_Outcome() {
  Show_Subscribers();
  Show_Directions();
  Show_Departments();
  Show_Unrated();
  const Charges_Result& r = Outcome.Result;
  const Subscriber_Directory* directory = Outcome.Directory.get();
  Tabs->setTabEnabled(2, directory != nullptr);
  Tabs->setTabText(
      3, r.Unrated_Calls > 0 ? QStringLiteral("Без тарифа (%1)").arg(r.Unrated_Calls) : QStringLiteral("Без тарифа"));
  QString summary = QStringLiteral(
                        "Исходящих звонков: %1; тарифицировано: %2 (бесплатных: %3); без тарифа: %4; "
                        "продолжительность не распознана: %5. Время разговоров: %6. Стоимость: %7 руб.")
                        .arg(r.Calls)
                        .arg(r.Rated_Calls)
                        .arg(r.Free_Calls)
                        .arg(r.Unrated_Calls)
                        .arg(r.Unconverted_Calls)
                        .arg(Time(r.Seconds), Money(r.Kopecks));
  if (r.Too_Large)
    summary =
        QStringLiteral("Суммы превысили предел счета, стоимость неверна: проверьте цены тарифного плана. ") + summary;
  Summary->setText(summary);
  Status->setText(
      QStringLiteral("Записей: %1.").arg(r.Records) +
      (r.Unrated_Calls > 0 ? QStringLiteral(" Есть звонки без тарифа: см. вкладку \"Без тарифа\".") : QString()));
}

void Charges_Window::Show_Subscribers() {
  const Charges_Result& r = Outcome.Result;
  const Subscriber_Directory* directory = Outcome.Directory.get();
  const auto entry = [directory](const Subscriber_Charges& s) -> const Subscriber_Entry* {
    return directory && s.Entry >= 0 ? &directory->Entries()[static_cast<size_t>(s.Entry)] : nullptr;
  };

  std::vector<std::vector<uint32_t>> orders(std::make_move_iterator(Outcome.Subscriber_Order.begin()),
                                            std::make_move_iterator(Outcome.Subscriber_Order.end()));
  Subscriber_Model->Set_Table({{QStringLiteral("Абонент")},
                               {QStringLiteral("Имя")},
                               {QStringLiteral("Отдел")},
                               {QStringLiteral("Звонков"), true},
                               {QStringLiteral("Время разговоров"), true},
                               {QStringLiteral("Стоимость, руб."), true}},
                              r.Subscribers.size(),
                              [&r, entry](size_t row, int column) -> QString {
                                const Subscriber_Charges& s = r.Subscribers[row];
                                switch (column) {
                                  case Sc_Number:
                                    return T(s.Number);
                                  case Sc_Name:
                                    return entry(s) ? T(entry(s)->Name) : QString();
                                  case Sc_Department:
                                    return entry(s) ? T(entry(s)->Department) : QString();
                                  case Sc_Calls:
                                    return Count_Text(s.Calls);
                                  case Sc_Seconds:
                                    return Time(s.Seconds);
                                  default:
                                    return Money(s.Kopecks);
                                }
                              },
                              std::move(orders),
                              {QStringLiteral("Итого: %1").arg(r.Subscribers.size()),
                               {},
                               {},
                               Count_Text(r.Calls),
                               Time(r.Seconds),
                               Money(r.Kopecks)});
}

void Charges_Window::Show_Directions() {
  const Charges_Result& r = Outcome.Result;
  const Tariff_Plan& plan = *Outcome.Plan;
  const auto direction_less = [&r, &plan](int column) {
    return [&r, &plan, column](size_t a, size_t b) {
      const Tariff_Rate &x = plan.Rates()[a], &y = plan.Rates()[b];
      const Direction_Charges &p = r.Directions[a], &q = r.Directions[b];
      switch (column) {
        case 0:
          return x.Prefix < y.Prefix;
        case 1:
          return Cp1251_Less(x.Name, y.Name);
        case 2:
          return p.Calls < q.Calls;
        case 3:
          return p.Billed_Seconds < q.Billed_Seconds;
        default:
          return p.Kopecks < q.Kopecks;
      }
    };
  };
  std::vector<std::vector<uint32_t>> direction_orders;
  direction_orders.reserve(5);
  for (int c = 0; c < 5; ++c)
    direction_orders.push_back(Charges_Table_Model::Order_Of(r.Directions.size(), direction_less(c)));
  int64_t billed = 0;
  for (const Direction_Charges& d : r.Directions) billed += d.Billed_Seconds;
  Direction_Model->Set_Table(
      {{QStringLiteral("Префикс")},
       {QStringLiteral("Направление")},
       {QStringLiteral("Звонков"), true},
       {QStringLiteral("Минут"), true},
       {QStringLiteral("Стоимость, руб."), true}},
      r.Directions.size(),
      [&r, &plan](size_t row, int column) -> QString {
        const Direction_Charges& d = r.Directions[row];
        switch (column) {
          case 0:
            return T(Prefix_Text(plan.Rates()[row]));
          case 1:
            return T(plan.Rates()[row].Name);
          case 2:
            return Count_Text(d.Calls);
          case 3:
            return T(Minutes_Text(d.Billed_Seconds));
          default:
            return Money(d.Kopecks);
        }
      },
      std::move(direction_orders),
      {QStringLiteral("Итого"), {}, Count_Text(r.Rated_Calls), T(Minutes_Text(billed)), Money(r.Kopecks)});
}

void Charges_Window::Show_Departments() {
  const Charges_Result& r = Outcome.Result;
  const Subscriber_Directory* directory = Outcome.Directory.get();
  const auto department_less = [&r](int column) {
    return [&r, column](size_t a, size_t b) {
      const Department_Charges &p = r.Departments[a], &q = r.Departments[b];
      switch (column) {
        case 0:
          return a < b;  // the departments come by name, the subscribers the directory does not know last
        case 1:
          return p.Subscribers < q.Subscribers;
        case 2:
          return p.Calls < q.Calls;
        case 3:
          return p.Seconds < q.Seconds;
        default:
          return p.Kopecks < q.Kopecks;
      }
    };
  };
  std::vector<std::vector<uint32_t>> department_orders;
  department_orders.reserve(5);
  for (int c = 0; c < 5; ++c)
    department_orders.push_back(Charges_Table_Model::Order_Of(r.Departments.size(), department_less(c)));
  Department_Model->Set_Table(
      {{QStringLiteral("Отдел")},
       {QStringLiteral("Абонентов"), true},
       {QStringLiteral("Звонков"), true},
       {QStringLiteral("Время разговоров"), true},
       {QStringLiteral("Стоимость, руб."), true}},
      r.Departments.size(),
      [&r](size_t row, int column) -> QString {
        const Department_Charges& d = r.Departments[row];
        switch (column) {
          case 0:
            return T(Department_Text(d));
          case 1:
            return Count_Text(d.Subscribers);
          case 2:
            return Count_Text(d.Calls);
          case 3:
            return Time(d.Seconds);
          default:
            return Money(d.Kopecks);
        }
      },
      std::move(department_orders),
      directory ? QStringList{QStringLiteral("Итого"), Count_Text(static_cast<int64_t>(r.Subscribers.size())),
                              Count_Text(r.Calls), Time(r.Seconds), Money(r.Kopecks)}
                : QStringList{});
}

void Charges_Window::Show_Unrated() {
  const Charges_Result& r = Outcome.Result;
  std::vector<std::vector<uint32_t>> unrated_orders(std::make_move_iterator(Outcome.Unrated_Order.begin()),
                                                    std::make_move_iterator(Outcome.Unrated_Order.end()));
  Unrated_Model->Set_Table(
      {{QStringLiteral("Номер")}, {QStringLiteral("Звонков"), true}}, r.Unrated.size(),
      [&r](size_t row, int column) -> QString {
        return column == 0 ? T(r.Unrated[row].Number) : Count_Text(r.Unrated[row].Calls);
      },
      std::move(unrated_orders),
      r.Unrated.empty() ? QStringList{} : QStringList{QStringLiteral("Итого"), Count_Text(r.Unrated_Calls)});
}

int Charges_Window::Find_Next(const QString& text) {
  if (!Has_Outcome) return -1;
  const std::string needle = Cp1251_Lower(To_1251(text.trimmed()));
  if (needle.empty()) return -1;
  const std::vector<Subscriber_Charges>& subscribers = Outcome.Result.Subscribers;
  const Subscriber_Directory* directory = Outcome.Directory.get();
  const int rows = static_cast<int>(subscribers.size());
  const QModelIndex current = Subscriber_View->currentIndex();
  const int from = current.isValid() ? current.row() + 1 : 0;
  for (int k = 0; k < rows; ++k) {
    const int row = (from + k) % rows;
    const Subscriber_Charges& s = subscribers[static_cast<size_t>(Subscriber_Model->Data_Row(row))];
    bool match = Cp1251_Lower(s.Number).starts_with(needle);
    if (!match && directory && s.Entry >= 0)
      match = Cp1251_Lower(directory->Entries()[static_cast<size_t>(s.Entry)].Name).find(needle) != std::string::npos;
    if (!match) continue;
    const QModelIndex index = Subscriber_Model->index(row, 0);
    Subscriber_View->setCurrentIndex(index);
    Subscriber_View->scrollTo(index);
    return row;
  }
  return -1;
}

// ---------------------------------------------------------------- the report

template <class F>
void Charges_Window::With_Report(F&& f) const {
  if (!Has_Outcome) return;
  const Charges_Report report{Outcome.Result, *Outcome.Plan, Outcome.Directory.get(), Shown_Plan_Name,
                              Shown_Directory_Name};
  f(report);
}

QStringList Charges_Window::Report_Lines() const {
  QStringList lines;
  With_Report([&](const Charges_Report& report) {
    Charges_Text_Lines(Shown_Snapshot, report, [&lines](std::string_view line) { lines << From_1251(line); });
  });
  return lines;
}

QString Charges_Window::Report_Csv() const {
  QString csv;
  With_Report([&](const Charges_Report& report) {
    Charges_Csv_Records(report, Charges_Csv_Form::Spreadsheet, ';',
                        [&csv](std::string_view record) { csv += From_1251(record) + QStringLiteral("\r\n"); });
  });
  return csv;
}

bool Charges_Window::Save_Report(const QString& path) {
  QByteArray bytes;
  bool saved = false;
  Run_Command(
      QStringLiteral("сохранения отчета о стоимости звонков"),
      [&] {
        const Wait_Cursor wait;
        if (QFileInfo(path).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) {
          bytes = QByteArray("\xEF\xBB\xBF") + Report_Csv().toUtf8();
        } else {
          With_Report([&](const Charges_Report& report) {
            Charges_Text_Lines(Shown_Snapshot, report, [&bytes](std::string_view line) {
              bytes.append(line.data(), static_cast<qsizetype>(line.size()));
              bytes.append("\r\n");
            });
          });
        }
        Saving_File file(path);
        if (!file.Open()) {
          Tell(QStringLiteral("Не удается создать файл \"%1\". %2").arg(Native(path), file.Reason()));
        } else if (!file.Write(bytes.constData(), bytes.size()) || !file.Commit()) {
          Tell(QStringLiteral("Не удается записать файл \"%1\". %2").arg(Native(path), file.Reason()));
        } else {
          saved = true;
        }
      },
      [this](const QString& message) { Tell(message); });
  return saved;
}

QStringList Charges_Window::Report_Pages(std::vector<Text_Table_Span>& tables) const {
  QStringList lines;
  With_Report([&](const Charges_Report& report) {
    std::vector<Charges_Table_Lines> spans;
    Charges_Text_Lines(
        Shown_Snapshot, report, [&lines](std::string_view line) { lines << From_1251(line); }, &spans);
    for (const Charges_Table_Lines& span : spans) tables.push_back({int(span.Titles), 1, int(span.End)});
  });
  return lines;
}

bool Charges_Window::Print_Report(QPrinter& printer) {
  std::vector<Text_Table_Span> tables;
  const QStringList lines = Report_Pages(tables);
  const String_List_Text text(lines);
  switch (Print_Pages(printer, text, {QStringLiteral("Стоимость звонков"), Mono_Font(), Print_Layout, tables, {}})) {
    case Print_Outcome::Printed:
      return true;
    case Print_Outcome::Memory_Short:
      Tell(Memory_Short_Text(QStringLiteral("печати отчета о стоимости звонков")));
      return false;
    case Print_Outcome::Printer_Unusable:
      Tell(QStringLiteral("Печать не удалась: принтер недоступен."));
      return false;
    default:
      Tell(QStringLiteral("Печать не удалась."));
      return false;
  }
}

QString Charges_Window::Write_Pdf_File(const QString& path) {
  std::vector<Text_Table_Span> tables;
  const QStringList lines = Report_Pages(tables);
  const String_List_Text text(lines);
  return Write_Pdf(path, text, {QStringLiteral("Стоимость звонков"), Mono_Font(), Page_Layout::Laid_Out, tables, {}});
}

void Charges_Window::Copy_Click() {
  if (!Has_Outcome) return;
  Run_Command(
      QStringLiteral("копирования отчета о стоимости звонков"),
      [this] { QGuiApplication::clipboard()->setText(Report_Lines().join(u'\n') + u'\n'); },
      [this](const QString& message) { Tell(message); });
}

void Charges_Window::Print_Click() {
  if (!Has_Outcome) return;
  QPrinter printer;
  bool ok = false;
  if (Print_Dialog_Run) {
    ok = Print_Dialog_Run(printer);
  } else {
    QPrintDialog dialog(&printer, this);
    const QCheckBox* laid_out = Add_Layout_Choice(dialog, Print_Layout);
    ok = dialog.exec() == QDialog::Accepted;
    if (ok) Print_Layout = Layout_Chosen(*laid_out);
  }
  if (!ok) return;
  Run_Command(
      QStringLiteral("печати отчета о стоимости звонков"), [&] { Print_Report(printer); },
      [this](const QString& message) { Tell(message); });
}

void Charges_Window::Pdf_Click() {
  if (!Has_Outcome) return;
  Save_Pdf->Run([this](const QString& path) { return Write_Pdf_File(path); });
}

void Charges_Window::Xlsx_Click() {
  if (!Has_Outcome) return;
  // The shown outcome stays until the export has ended (a new one stops it first).
  Export_Xlsx->Run([this](Xlsx_Book& book, Export_Progress&) {
    With_Report([&book, this](const Charges_Report& report) { Charges_Xlsx_Sheets(book, Shown_Snapshot, report); });
  });
}

void Charges_Window::Save_Click() {
  if (!Has_Outcome) return;
  QString path;
  if (Save_Dialog_Run) {
    path = Save_Dialog_Run();
  } else {
    QFileDialog dialog(this, QStringLiteral("Сохранить как"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Текст (*.txt)"), QStringLiteral("Таблица CSV (*.csv)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    Start_In_Save_Folder(dialog, QStringLiteral("txt"), QStringLiteral("стоимость.txt"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
      dialog.setDefaultSuffix(filter.contains(QStringLiteral("csv")) ? QStringLiteral("csv") : QStringLiteral("txt"));
    });
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return;
  Note_Save_Folder(path, QStringLiteral("txt"));
  Save_Report(path);
}

void Charges_Window::Tell(const QString& message, bool warning) {
  const QString shown = Shown_Text(message);
  if (Error_Box) {
    Error_Box(shown);
    return;
  }
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Critical, windowTitle(), shown, QMessageBox::Ok,
                  isVisible() || !parentWidget() ? this : parentWidget());
  box.setTextFormat(Qt::PlainText);  // a name from a file is no markup
  box.exec();
}

void Charges_Window::closeEvent(QCloseEvent* event) {
  Stop();
  Restart_Pending = false;
  QWidget::closeEvent(event);
}
