/*
 * Runs the search for suspicious calls on a worker and lists what it finds. Open attaches the core
 * and the table, loads the remembered rules once and calls Recompute, which stops the last run,
 * gathers the inputs and starts Worker. A timer then drives Poll until Show_Done moves the result
 * into Current, which the model and the commands read by reference. The Computed_ fields hold the
 * head of the run under way, so Current keeps matching the list meanwhile. Store_Freeing stops a
 * run before its records go, and the table's next filled reset starts it again.
 */
#include "windows/alerts/alerts_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "edge/call_table_model.h"
#include "edge/code_page.h"
#include "edge/failure_text.h"
#include "processing/job_period.h"
#include "processing/tariff_core.h"
#include "windows/alerts/alerts_commands.h"
#include "windows/alerts/alerts_files.h"
#include "windows/alerts/alerts_model.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/wait_cursor.h"
#include "windows/shared/window_keys.h"
#include "windows/shared/worker_progress.h"

namespace {
QString Computing_Purpose() { return QStringLiteral("поиска подозрительных звонков"); }
// The name without its folders, in Windows-1251 as Alerts_Shown keeps it for the report.
std::string File_Name(const QString& path) { return To_1251(QFileInfo(path).fileName()); }
}  // namespace

Alerts_Window::Alerts_Window(std::string config_path, QWidget* owner)
    : QWidget(owner, Qt::Window), Config_Path(std::move(config_path)) {
  setWindowTitle(QStringLiteral("Подозрительные звонки"));
  setObjectName(QStringLiteral("Alerts_Window"));
  const Alerts_Tell tell = [this](const QString& message, bool warning) { Tell(message, warning); };

  auto* files = new QGridLayout;
  Rules_Label = new QLabel(this);
  Rules_Label->setObjectName(QStringLiteral("Rules_Label"));
  Files_Label = new QLabel(this);
  Files_Label->setObjectName(QStringLiteral("Files_Label"));
  for (QLabel* label : {Rules_Label, Files_Label}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);  // a file's name is no markup
  }
  auto* rules_button = new QPushButton(QStringLiteral("Правила проверки..."), this);
  rules_button->setObjectName(QStringLiteral("Rules_Button"));
  files->addWidget(Rules_Label, 0, 0);
  files->addWidget(rules_button, 0, 1);
  files->addWidget(Files_Label, 1, 0, 1, 2);
  files->setColumnStretch(0, 1);
  connect(rules_button, &QPushButton::clicked, this, &Alerts_Window::Choose_Rules);

  auto* state = new QHBoxLayout;
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("Progress"));
  Progress->setRange(0, 1000);
  Progress->setMaximumWidth(260);
  Progress->hide();
  Status = new QLabel(this);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setTextFormat(Qt::PlainText);
  Find_Edit = new QLineEdit(this);
  Find_Edit->setObjectName(QStringLiteral("Find_Edit"));
  Find_Edit->setPlaceholderText(QStringLiteral("Найти: номер, имя, правило"));
  Find_Edit->setMaximumWidth(240);
  auto* recompute = new QPushButton(QStringLiteral("Пересчитать"), this);
  recompute->setObjectName(QStringLiteral("Recompute_Button"));
  state->addWidget(Progress);
  state->addWidget(Status, 1);
  state->addWidget(Find_Edit);
  state->addWidget(recompute);
  connect(recompute, &QPushButton::clicked, this, &Alerts_Window::Recompute);
  connect(Find_Edit, &QLineEdit::returnPressed, this, [this] {
    // Find_Next is also false for an empty text, and pressing Enter in an empty field should not
    // report a failed search.
    if (!Find_Next(Find_Edit->text()) && !Find_Edit->text().isEmpty())
      Status->setText(QStringLiteral("Не найдено: ") + Find_Edit->text());
  });

  // The model and, below, the commands keep a reference to Current, so it is refilled in place and
  // has to outlive them.
  List_Model = new Alerts_Model(Current, this);
  List_View = new QTableView(this);
  List_View->setObjectName(QStringLiteral("Alerts_List"));
  List_View->setModel(List_Model);
  List_View->setSelectionBehavior(QAbstractItemView::SelectRows);
  List_View->setSelectionMode(QAbstractItemView::SingleSelection);
  List_View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List_View->verticalHeader()->hide();
  List_View->verticalHeader()->setDefaultSectionSize(20);
  List_View->horizontalHeader()->setStretchLastSection(true);
  const int widths[] = {110, 190, 150, 90, 80, 120, 70};
  // Seven widths for eight columns: the last one stretches over what is left.
  for (int column = 0; column < 7; ++column) List_View->setColumnWidth(column, widths[column]);
  connect(List_View, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { Jump(index.row()); });

  Commands_Part = new Alerts_Commands(Current, tell, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(files);
  layout->addLayout(state);
  layout->addWidget(List_View, 1);
  layout->addWidget(Commands_Part);
  resize(1180, 640);
  // Comes after both labels exist. The rules are not read yet, so the label says that none are
  // chosen until Load_Remembered runs.
  Show_Files();

  Close_On_Escape(*this);
  Poll_Timer = new QTimer(this);
  Poll_Timer->setInterval(30);
  connect(Poll_Timer, &QTimer::timeout, this, &Alerts_Window::Poll);
}

Alerts_Window::~Alerts_Window() {
  // The worker and the export stop first, while the data they read still exists. Leaving the
  // core's readers then keeps it from calling a window that is gone; the core itself must still be
  // alive here.
  Worker.Stop();
  Commands_Part->Stop_Export();
  if (Core) Core->Remove_Reader(*this);
}

// The leading :: picks the shared function; the plain name would find this member.
void Alerts_Window::Tell(const QString& message, bool warning) { ::Tell(*this, Error_Box, message, {warning, {}}); }

QString Alerts_Window::Status_Text() const { return Status->text(); }

// ---------------------------------------------------------------- the rules

void Alerts_Window::Show_Files() {
  // A name in Rules_File with null Rules means that the remembered sheet was read and had faults.
  Rules_Label->setText(QStringLiteral("Правила проверки: ") +
                       (Rules_File.isEmpty() ? QStringLiteral("не выбраны")
                                             : Shown_Text(Native_Path(Rules_File)) +
                                                   (Rules ? QString() : QStringLiteral(" (не загружены: ошибки)"))));
  // Asked from the settings at each call, because another window chooses these two files and does
  // not report a change here.
  const QString plan = Alerts_Remembered(Config_Path, "tariffplan");
  const QString directory = Alerts_Remembered(Config_Path, "subscribers");
  Files_Label->setText(QStringLiteral("Тарифный план: ") +
                       (plan.isEmpty() ? QStringLiteral("не выбран") : Shown_Text(Native_Path(plan))) +
                       QStringLiteral("; справочник абонентов: ") +
                       (directory.isEmpty() ? QStringLiteral("не выбран") : Shown_Text(Native_Path(directory))) +
                       QStringLiteral(" (выбираются в окне \"Стоимость звонков\")"));
}

void Alerts_Window::Load_Remembered() {
  if (Remembered_Read) return;
  // Set before the reading, so that a sheet with faults is reported once and not at each Open.
  Remembered_Read = true;
  const QString path = Alerts_Remembered(Config_Path, Alert_Rules_Key);
  if (path.isEmpty()) return;
  QString fault;
  Run_Command(
      QStringLiteral("чтения правил проверки"),
      [&] {
        Alerts_File<std::vector<Alert_Rule>> read = Alerts_Read_Rules(path);
        // The name is kept even when nothing was loaded, so the label can show which sheet has the
        // faults. If the reading is broken off, for want of memory say, this is not reached and
        // the rules count as not chosen.
        Rules_File = path;
        Rules = std::move(read.Loaded);
        fault = read.Fault;
      },
      [&fault](const QString& message) { fault = message; });
  Show_Files();
  // Told once the window is up, over it.
  if (!fault.isEmpty()) QTimer::singleShot(0, this, [this, fault] { Tell(fault, false); });
}

bool Alerts_Window::Load_Rules(const QString& path) {
  // Read into a local first: only a sheet that loaded replaces Rules and Rules_File, so after a
  // fault the old rules and the list stay as they were.
  Alerts_File<std::vector<Alert_Rule>> read;
  const bool read_through = Run_Command(
      QStringLiteral("чтения правил проверки"),
      [&] {
        const Wait_Cursor wait;
        read = Alerts_Read_Rules(path);
      },
      [this](const QString& message) { Tell(message, false); });
  if (!read_through) return false;
  if (!read.Loaded) {
    Tell(read.Fault, false);
    return false;
  }
  Rules_File = path;
  Rules = std::move(read.Loaded);
  // Keeps a later Open from reading the remembered sheet over the one just chosen.
  Remembered_Read = true;
  Show_Files();
  // Failing to remember the choice does not undo it: the user is told, and the new rules are used
  // for this session.
  if (const QString problem = Alerts_Remember_Rules(Config_Path, path); !problem.isEmpty()) Tell(problem, false);
  Recompute();
  return true;
}

void Alerts_Window::Choose_Rules() {
  const QString path = Open_Dialog_Run
                           ? Open_Dialog_Run(Rules_File)
                           : QFileDialog::getOpenFileName(this, QStringLiteral("Правила проверки"), Rules_File,
                                                          QStringLiteral("Таблицы CSV (*.csv *.txt);;Все файлы (*)"));
  if (!path.isEmpty()) Load_Rules(path);
}

// ---------------------------------------------------------------- computing

void Alerts_Window::Open(Tariff_Core& core, const Call_Table_Model& table, Main_Parts parts) {
  // The window is registered once with a core however often it is opened, and leaves the former
  // core before joining another.
  if (Core != &core) {
    if (Core) Core->Remove_Reader(*this);
    Core = &core;
    Core->Add_Reader(*this);
  }
  if (Table != &table) {
    // Drops the connection to the former table, whose resets would otherwise still start searches.
    // The outer check keeps the same table from being connected twice, which would run Recompute
    // twice for one reset.
    if (Table) disconnect(Table, nullptr, this, nullptr);
    Table = &table;
    connect(Table, &QAbstractItemModel::modelReset, this, &Alerts_Window::Table_Was_Reset);
  }
  // Replaced at each Open, even with the same core and table, so the callbacks are those of the
  // latest caller.
  Parts = std::move(parts);
  show();
  raise();
  activateWindow();
  Load_Remembered();
  Recompute();
}

void Alerts_Window::Recompute() {
  // The last run ends before the Computed_ fields are overwritten; otherwise its result could be
  // shown under the new run's head.
  Stop();
  Show_Files();
  if (!Core || !Table) return;
  // Without rules only the status changes; an outcome already listed stays.
  if (!Rules) {
    Status->setText(Rules_File.isEmpty()
                        ? QStringLiteral("Выберите правила проверки: кнопка \"Правила проверки...\".")
                        : QStringLiteral("Правила проверки не загружены: исправьте их и выберите снова."));
    return;
  }
  QString unloaded;
  // While the core is still reading days, the search covers only the records read so far, and the
  // status below says so.
  const bool reading = Core->Reads_Days();
  // Worker.Start is the last step inside, so if anything before it fails no search begins. Current
  // is not touched, and the list stays as it was.
  const bool started = Run_Command(
      Computing_Purpose(),
      [&] {
        const Wait_Cursor wait;
        // The plan and the directory the charges window chose; one with faults is left
        // out (the charges window lists them).
        const QString plan_path = Alerts_Remembered(Config_Path, "tariffplan");
        const QString directory_path = Alerts_Remembered(Config_Path, "subscribers");
        Alerts_File<Tariff_Plan> plan;
        Alerts_File<Subscriber_Directory> directory;
        if (!plan_path.isEmpty()) plan = Alerts_Read_Plan(plan_path);
        if (!directory_path.isEmpty()) directory = Alerts_Read_Directory(directory_path);
        // A faulty sheet does not stop the search. The note begins with a space because it is
        // appended to the status text.
        if (!plan.Fault.isEmpty() || !directory.Fault.isEmpty())
          unloaded = QStringLiteral(" Тарифный план или справочник с ошибками: без них.");
        // Spans own nothing: the worker reads the core's own records, which is why Store_Freeing
        // has to stop it before they go.
        std::vector<std::span<const uint8_t>> stored = Core->Stored_Now();
        Computed_Snapshot = Parts.Snapshot ? Parts.Snapshot() : Report_Snapshot{};
        const auto [start, end] = Parts.Period ? Parts.Period() : std::pair<double, double>{0, 0};
        const Job_Period period = Job_Period::Of(start, end);
        Computed_Rules_Name = File_Name(Rules_File);
        Computed_Plan_Name = plan.Loaded ? File_Name(plan_path) : std::string();
        Computed_Directory_Name = directory.Loaded ? File_Name(directory_path) : std::string();
        // Rules is passed without a move because the window needs it for the next run; the plan
        // and the directory are read anew each time and can be given away.
        Worker.Start(std::move(stored), Rules, std::move(plan.Loaded), std::move(directory.Loaded),
                     static_cast<int64_t>(period.First), static_cast<int64_t>(period.Last));
      },
      [this](const QString& message) { Tell(message, false); });
  if (!started) return;
  // Cleared only once a run has started: after a failure the request stays, and the table's next
  // filled reset tries again.
  Restart_Pending = false;
  Progress->setValue(0);
  Progress->show();
  Status->setText(
      (reading ? QStringLiteral("Поиск по записям, прочитанным к этому моменту...") : QStringLiteral("Поиск...")) +
      unloaded);
  Poll_Timer->start();
  // The first look is taken at once, without waiting 30 ms for the timer.
  Poll();
}

void Alerts_Window::Stop() {
  // Only a running worker is stopped, so the method can be called at any time. With the timer
  // stopped as well, Poll brings nothing more from that run until Recompute starts a new one.
  if (Worker.Result() == Alerts_Worker::Outcome::Running) Worker.Stop();
  Poll_Timer->stop();
  Progress->hide();
}

bool Alerts_Window::Computing() const { return Worker.Result() == Alerts_Worker::Outcome::Running; }

void Alerts_Window::Store_Freeing() {
  // The worker must not read the records that go, and the list no longer leads to them.
  if (Computing() || Current.Has) Restart_Pending = true;
  // Comes after the flag is set: once stopped, Computing() is false, and a first run broken off
  // here would not be taken up again.
  if (Computing()) Stop();
  // The findings stay readable in the list, but Jump now finds every record number past the end of
  // Slots and asks for a new search instead of leading to a freed place.
  Current.Outcome.Slots.clear();
  if (Restart_Pending)
    Status->setText(QStringLiteral("Таблица обновляется: находки будут найдены снова, когда она заполнится."));
}

void Alerts_Window::Table_Was_Reset() {
  // A reset that leaves the table empty is passed over, since the wait is for the refilled one. A
  // hidden window does not search either; Open calls Recompute anyway.
  if (!Restart_Pending || !isVisible() || Table->Snapshot().empty()) return;
  Recompute();
}

void Alerts_Window::Poll() {
  Poll_Computation(
      Worker, *Progress, *Poll_Timer, *Status, Computing_Purpose(), [this] { Show_Done(); },
      [this](const QString& message) { Tell(message, false); });
}

void Alerts_Window::Show_Done() {
  // No list nor export refers to the outcome that goes.
  Commands_Part->Stop_Export();
  // The order matters: the first Reset drops the rows that index the old findings before Take
  // replaces them, and the second builds rows for the new ones.
  Current.Has = false;
  List_Model->Reset();
  Current.Outcome = Worker.Take();
  // The head saved when the run started, since the period or the chosen files may have changed
  // while it ran.
  Current.Snapshot = Computed_Snapshot;
  Current.Rules_Name = Computed_Rules_Name;
  Current.Plan_Name = Computed_Plan_Name;
  Current.Directory_Name = Computed_Directory_Name;
  Current.Has = true;
  List_Model->Reset();
  // A rule row's name and kind over the columns up to the count.
  List_View->clearSpans();
  // Six columns from 0 to 5 are joined, so column 6 with the count and column 7 with the note stay
  // visible.
  for (size_t rule = 0; rule < Current.Outcome.Rules->size(); ++rule)
    if (const int row = List_Model->Rule_Row(rule); row >= 0) List_View->setSpan(row, 0, 1, 6);
  const Alerts_Result& r = Current.Outcome.Result;
  QString text =
      r.Findings.empty()
          ? No_Findings_Text()
          : QStringLiteral("Находок: %1 (двойной щелчок показывает звонок в таблице).").arg(r.Findings.size());
  text += QStringLiteral(" Записей: %1.").arg(r.Records);
  if (!Current.Outcome.Plan) text += QStringLiteral(" Без тарифного плана: стоимость не считается.");
  Status->setText(text);
}

// Leads from the row to its finding, to the first call behind it, to that record's slot, and hands
// the slot to Show_Record. A rule row does nothing; each later step that fails explains itself in
// the status.
bool Alerts_Window::Jump(int row) {
  const Alert_Finding* finding = List_Model->Finding_At(row);
  if (!finding) return false;
  if (finding->Behind.empty()) {
    Status->setText(QStringLiteral("Эта находка за весь день: у нее нет отдельного звонка."));
    return false;
  }
  const auto record = static_cast<size_t>(finding->Behind.front().Record);
  // Record 5 needs at least six slots. A negative number turns into a huge one in the cast and is
  // caught here too.
  if (record >= Current.Outcome.Slots.size()) {
    Status->setText(QStringLiteral("Таблица обновилась: нажмите \"Пересчитать\"."));
    return false;
  }
  // A missing callback is treated like a call that the table does not show.
  if (!Parts.Show_Record || !Parts.Show_Record(Current.Outcome.Slots[record])) {
    Status->setText(QStringLiteral("Этого звонка нет в таблице: нажмите \"Пересчитать\"."));
    return false;
  }
  return true;
}

bool Alerts_Window::Find_Next(const QString& text) {
  const int rows = List_Model->rowCount();
  if (text.isEmpty() || rows == 0) return false;
  // Starts after the current row so that repeated Enter walks through the matches. With five rows
  // and row 3 current the order is 4, 0, 1, 2, 3: the current row comes last, and a sole match is
  // found again.
  const int from = List_View->currentIndex().isValid() ? List_View->currentIndex().row() + 1 : 0;
  for (int step = 0; step < rows; ++step) {
    const int row = (from + step) % rows;
    // Compares the text as displayed, in all eight columns, so a date, a kind of rule or a summary
    // can be found as well, and rule rows match too.
    for (int column = 0; column < Alerts_Model::Column_Count; ++column)
      if (List_Model->index(row, column).data().toString().contains(text, Qt::CaseInsensitive)) {
        List_View->setCurrentIndex(List_Model->index(row, 0));
        List_View->selectRow(row);
        List_View->scrollTo(List_Model->index(row, 0));
        return true;
      }
  }
  return false;
}

void Alerts_Window::closeEvent(QCloseEvent* event) {
  // A closed window neither computes nor waits for the table to fill. The listed outcome is kept,
  // and the next Open starts a new search.
  Stop();
  Restart_Pending = false;
  QWidget::closeEvent(event);
}
