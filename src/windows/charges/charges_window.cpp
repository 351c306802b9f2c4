/*
 * Rates the calls in a worker and carries the outcome to the screen. Recompute collects the inputs
 * and starts Worker, the timer calls Poll, and Show_Done moves the finished outcome into Current,
 * which the tables draw from. Whatever replaces a part of Current first clears the tables and
 * stops a running export, since both may still refer to it. The report's head and the file names
 * wait in the Computed_ members until their outcome arrives, so they match the figures shown.
 * Records about to be freed stop the worker through Store_Freeing, and the table's later reset
 * starts it again.
 */
#include "windows/charges/charges_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "edge/call_table_model.h"
#include "edge/code_page.h"
#include "processing/tariff_core.h"
#include "windows/charges/charges_commands.h"
#include "windows/charges/charges_comparing.h"
#include "windows/charges/charges_files.h"
#include "windows/charges/charges_tables.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/window_keys.h"
#include "windows/shared/worker_progress.h"

namespace {
// A Russian genitive, to be completed by the message around it; the start and the polling share
// it, so both name the computation alike.
QString Computing_Purpose() { return QStringLiteral("расчета стоимости звонков"); }
}  // namespace

Charges_Window::Charges_Window(std::string config_path, QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(QStringLiteral("Стоимость звонков"));
  setObjectName(QStringLiteral("Charges_Window"));
  const Charges_Tell tell = [this](const QString& message, bool warning) { Tell(message, warning); };
  Files_Part = new Charges_Files(std::move(config_path), tell, this);
  Comparing_Part = new Charges_Comparing(tell, this);
  // The other period was rated with the files in force: a new file drops it.
  Files_Part->Loaded = [this] {
    // Dropped before the restart: Show_Done compares with whatever Other() still holds when the
    // new outcome arrives.
    Comparing_Part->Drop();
    Recompute();
  };
  Comparing_Part->Take_Inputs = [this]() -> std::optional<Charges_Comparing::Inputs> {
    // There is no core before the first Open and perhaps no plan yet, so an empty answer has to be
    // possible.
    if (!Core || !Files_Part->Plan()) return std::nullopt;
    // The period and the filter are read when the comparison asks, not taken from
    // Computed_Snapshot, which belongs to the last computation started.
    const Report_Snapshot snapshot = Take_Snapshot ? Take_Snapshot() : Report_Snapshot{};
    return Charges_Comparing::Inputs{Core->Tariff_Dir(),     snapshot.Period_Start, snapshot.Period_End,
                                     snapshot.Filter,        Files_Part->Plan(),    Files_Part->Calendar(),
                                     Files_Part->Directory()};
  };
  Comparing_Part->Changed = [this] { Show_Comparison(); };
  Tables_Part = new Charges_Tables(Current, this);
  Commands_Part = new Charges_Commands(Current, tell, this);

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
  connect(Recompute_Button, &QPushButton::clicked, this, &Charges_Window::Recompute);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Files_Part);
  layout->addLayout(state);
  layout->addWidget(Comparing_Part);
  layout->addWidget(Tables_Part, 1);
  layout->addWidget(Commands_Part);
  resize(960, 680);

  Close_On_Escape(*this);
  Poll_Timer = new QTimer(this);
  Poll_Timer->setInterval(30);
  connect(Poll_Timer, &QTimer::timeout, this, &Charges_Window::Poll);
}

Charges_Window::~Charges_Window() {
  // The worker and the export end while the members they may read still exist. The reader is taken
  // off the core's list so that the core does not call Store_Freeing on a destroyed window.
  Worker.Stop();
  Commands_Part->Stop_Export();
  if (Core) Core->Remove_Reader(*this);
}

// The leading colons pick the shared function; without them the name would find this method
// instead.
void Charges_Window::Tell(const QString& message, bool warning) { ::Tell(*this, Error_Box, message, {warning, {}}); }

// ---------------------------------------------------------------- computing

void Charges_Window::Open(Tariff_Core& core, const Call_Table_Model& table, std::function<Report_Snapshot()> snapshot) {
  // Opening again with the same core must not register the window as a reader twice.
  if (Core != &core) {
    if (Core) Core->Remove_Reader(*this);
    Core = &core;
    Core->Add_Reader(*this);
  }
  Take_Snapshot = std::move(snapshot);
  if (Table != &table) {
    // A former table must not start a computation by its reset, so all its signals to this window
    // are cut.
    if (Table) disconnect(Table, nullptr, this, nullptr);
    Table = &table;
    connect(Table, &QAbstractItemModel::modelReset, this, &Charges_Window::Table_Was_Reset);
  }
  show();
  raise();
  activateWindow();
  Files_Part->Load_Remembered();
  Recompute();
}

void Charges_Window::Recompute() {
  // Comes before the checks, so that a return for want of a plan leaves no old computation running
  // and no progress bar in view.
  Stop();
  if (!Core || !Table) return;
  if (!Files_Part->Plan()) {
    Status->setText(Files_Part->Plan_Path().isEmpty()
                        ? QStringLiteral("Выберите тарифный план: кнопка \"Тарифный план...\".")
                        : QStringLiteral("Тарифный план не загружен: исправьте его и выберите снова."));
    return;
  }
  // Asked before the start, because the status text written further down describes the records as
  // they were when the worker got them.
  const bool reading = Core->Reads_Days();
  const bool started = Run_Command(
      Computing_Purpose(),
      [&] {
        // The records of the table, or while an update or filter job reads the days,
        // those read so far.
        std::vector<std::span<const uint8_t>> stored = Core->Stored_Now();
        // Kept apart from Current: until Show_Done the window still shows the earlier outcome,
        // which needs its own head and names.
        Computed_Snapshot = Take_Snapshot ? Take_Snapshot() : Report_Snapshot{};
        Computed_Plan_Name = To_1251(QFileInfo(Files_Part->Plan_Path()).fileName());
        Computed_Directory_Name =
            Files_Part->Directory() ? To_1251(QFileInfo(Files_Part->Directory_Path()).fileName()) : std::string();
        Worker.Start(std::move(stored), Files_Part->Plan(), Files_Part->Directory(), Files_Part->Calendar());
      },
      [this](const QString& message) { Tell(message, false); });
  // After a failed start Restart_Pending keeps its value, so a restart that was due is still tried
  // at the next reset.
  if (!started) return;
  Restart_Pending = false;
  Progress->setValue(0);
  Progress->show();
  Status->setText(reading ? QStringLiteral("Расчет по записям, прочитанным к этому моменту...")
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
  // The records to rate exist again only after the table's reset, so the flag leaves the restart
  // to Table_Was_Reset. Without it a first computation stopped here would be lost, as Current.Has
  // is still false.
  Stop();
  Restart_Pending = true;
}

void Charges_Window::Table_Was_Reset() {
  // A visible window restarts if a computation was interrupted or an outcome is shown. One that
  // was opened without a plan has neither, and keeps its request to choose one.
  if (!isVisible() || (!Restart_Pending && !Current.Has)) return;
  if (!Table->Snapshot().empty()) {
    Recompute();
    return;
  }
  Restart_Pending = true;
  Status->setText(QStringLiteral("Таблица обновляется: стоимость будет пересчитана, когда она заполнится."));
}

void Charges_Window::Poll() {
  Poll_Computation(
      Worker, *Progress, *Poll_Timer, *Status, Computing_Purpose(), [this] { Show_Done(); },
      [this](const QString& message) { Tell(message, false); });
}

void Charges_Window::Show_Done() {
  // No table nor export refers to the outcome that goes.
  Tables_Part->Clear();
  // Has stays false until outcome, names and comparison agree again, so Shown() gives null if a
  // step between fails.
  Current.Has = false;
  Commands_Part->Stop_Export();
  Current.Outcome = Worker.Take();
  Current.Snapshot = Computed_Snapshot;
  Current.Plan_Name = Computed_Plan_Name;
  Current.Directory_Name = Computed_Directory_Name;
  Current.Comparison.reset();
  Current.Other_Period.clear();
  if (const std::optional<Charges_Result>& other = Comparing_Part->Other()) {
    Current.Comparison = Compare_Charges(Current.Outcome.Result, *other);
    Current.Other_Period = Comparing_Part->Other_Period();
  }
  Current.Has = true;
  Tables_Part->Show();
  const Charges_Result& r = Current.Outcome.Result;
  Status->setText(
      QStringLiteral("Записей: %1.").arg(r.Records) +
      (r.Unrated_Calls > 0 ? QStringLiteral(" Есть звонки без тарифа: см. вкладку \"Без тарифа\".") : QString()));
}

void Charges_Window::Show_Comparison() {
  // Nothing is lost by returning: Comparing_Part keeps the other period and Show_Done compares
  // with it later.
  if (!Current.Has) return;
  Run_Command(
      QStringLiteral("сравнения с периодом"),
      [this] {
        // No table nor export refers to the comparison that goes.
        Tables_Part->Clear();
        Commands_Part->Stop_Export();
        Current.Comparison.reset();
        Current.Other_Period.clear();
        if (const std::optional<Charges_Result>& other = Comparing_Part->Other()) {
          Current.Comparison = Compare_Charges(Current.Outcome.Result, *other);
          Current.Other_Period = Comparing_Part->Other_Period();
        }
        // Needed without another period too, since Clear has detached the tables from an outcome
        // that is still valid.
        Tables_Part->Show();
      },
      [this](const QString& message) { Tell(message, false); });
}

void Charges_Window::closeEvent(QCloseEvent* event) {
  Stop();
  Comparing_Part->Give_Up_Reading();  // nobody waits for the other period any more
  Charges_Blocks_Release();
  // Current keeps its outcome after closing; the visibility test in Table_Was_Reset is what
  // prevents computing for a closed window.
  Restart_Pending = false;
  QWidget::closeEvent(event);
}
