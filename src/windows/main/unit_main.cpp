#include "windows/main/unit_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

#include "data/cp1251.h"
#include "edge/call_table_model.h"
#include "edge/code_page.h"
#include "edge/failure_text.h"
#include "edge/period_status.h"
#include "edge/report_text_qt.h"
#include "output/xlsx/call_table_xlsx.h"
#include "windows/alerts/alerts_window.h"
#include "windows/charges/charges_window.h"
#include "windows/main/control_box.h"
#include "windows/main/data_folder.h"
#include "windows/main/filter_box.h"
#include "windows/main/group_box.h"
#include "windows/main/stat_box.h"
#include "windows/main/table_box.h"
#include "windows/report/unit_print.h"
#include "windows/shared/csv_export.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/pictures.h"
#include "windows/shared/wait_cursor.h"
#include "windows/shared/window_fonts.h"
#include "windows/shared/xlsx_export.h"
#include "windows/traffic/traffic_window.h"

QString TForm_Main::Base_Title() { return QStringLiteral("Тарификация АТС КЭ \"Эльтор\" версия 1.21"); }

TForm_Main::TForm_Main(const std::string& config_path, QWidget* parent) : QMainWindow(parent) {
  Add_Font_Substitutes();
  setFont(Window_Font(false));
  setWindowTitle(Base_Title());
  setWindowIcon(Program_Icon());

  Client = new QWidget(this);
  Client->setObjectName(QStringLiteral("Client"));
  Client->setAutoFillBackground(true);
  setCentralWidget(Client);
  Client->installEventFilter(this);

  Timer_Do = new QTimer(this);
  Timer_Do->setObjectName(QStringLiteral("Timer_Do"));
  Timer_Do->setInterval(20);
  connect(Timer_Do, &QTimer::timeout, this, &TForm_Main::Timer_Do_Timer);

  Build_Menu();
  // The status line has room only while it has something to say.
  statusBar()->setObjectName(QStringLiteral("Status_Line"));
  statusBar()->setSizeGripEnabled(false);
  statusBar()->hide();
  Build_Panels();
  Set_Tab_Order();

  // The designed client area, 1016 x 711; the window opens maximized.
  resize(1016, 711 + menuBar()->sizeHint().height());
  Layout_Panels();

  Form_Create(config_path);
  // The call table, first in the Tab order, has the focus when the window opens.
  Table->Grid_Focus(Qt::OtherFocusReason);
}

TForm_Main::~TForm_Main() {
  Closing = true;
  Timer_Do->stop();
  // Its worker may be reading the store, which goes with the core before the child
  // windows do; so may a running export.
  delete Charges;
  delete Alerts;
  delete Csv;
  delete Xlsx;
}

const Call_Table_Model& TForm_Main::Table_Model() const { return Table->Model(); }

double TForm_Main::Period_Start() const { return Control->Period_Start(); }
double TForm_Main::Period_End() const { return Control->Period_End(); }

TForm_Print& TForm_Main::Form_Print() {
  if (!Print_Window) Print_Window = new TForm_Print(this);
  return *Print_Window;
}

Traffic_Window* TForm_Main::Form_Traffic() const { return Traffic; }

Charges_Window* TForm_Main::Form_Charges() const { return Charges; }

Alerts_Window* TForm_Main::Form_Alerts() const { return Alerts; }

Csv_Export& TForm_Main::Export_Csv() {
  if (!Csv) Csv = new Csv_Export(this);
  return *Csv;
}

Xlsx_Export& TForm_Main::Export_Xlsx() {
  if (!Xlsx) Xlsx = new Xlsx_Export(this);
  return *Xlsx;
}

Data_Folder& TForm_Main::Folder_Command() {
  if (!Folder) Folder = new Data_Folder(this);
  return *Folder;
}

// ---------------------------------------------------------------- building

void TForm_Main::Build_Panels() {
  Control = new Control_Box(Client);
  connect(Control, &Control_Box::Update_Clicked, this, &TForm_Main::SB_Update_Click);
  connect(Control, &Control_Box::Filter_Clicked, this, &TForm_Main::SB_Filter_Click);
  connect(Control, &Control_Box::Sort_Clicked, this, &TForm_Main::SB_Sort_Click);
  connect(Control, &Control_Box::Stop_Clicked, this, &TForm_Main::SB_Stop_Click);
  Filter = new Filter_Box(Client);
  Group = new Group_Box(Client);
  Table = new Table_Box(Client);
  connect(Table, &Table_Box::Title_Clicked, this, &TForm_Main::SG_Call_Title_Click);
  Stat = new Stat_Box(Client);
  for (Titled_Panel* panel : Panels()) connect(panel, &Titled_Panel::Folded, this, &TForm_Main::Layout_Panels);
}

std::array<Titled_Panel*, 5> TForm_Main::Panels() const { return {Control, Filter, Group, Table, Stat}; }

// The call table, the filter panel, the pickers, the grouping boxes, and round again.
void TForm_Main::Set_Tab_Order() {
  std::vector<QWidget*> order;
  for (const Titled_Panel* panel : std::initializer_list<const Titled_Panel*>{Table, Filter, Control, Group}) {
    const std::vector<QWidget*> stops = panel->Tab_Stops();
    order.insert(order.end(), stops.begin(), stops.end());
  }
  for (size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
  setTabOrder(order.back(), order.front());
}

// ---------------------------------------------------------------- start and layout

void TForm_Main::Form_Create(const std::string& config_path) {
  // Job idle, settings read, statistics reset and shown, sort flags cleared.
  Config_Path = config_path;
  Tariff.Start(config_path);
  Tariff.Set_Tick_Budget(Window_Tick_Budget);
  Show_Title();
  Control->Dates_Now();
  Table->Table_Setup();
}

void TForm_Main::Show_Title() {
  setWindowTitle(Base_Title() + QStringLiteral("   ") + File_Name_Text(Tariff.Tariff_Dir()));
}

void TForm_Main::Show_Status(const QString& text) {
  if (text.isEmpty()) {
    statusBar()->clearMessage();
    statusBar()->hide();
  } else {
    statusBar()->showMessage(text);
    statusBar()->show();
  }
}

void TForm_Main::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (Shown_Once) return;
  Shown_Once = true;
  // After the window has been drawn, from the event loop.
  if (Tariff.Settings_Problem())
    QMetaObject::invokeMethod(this, &TForm_Main::Tell_Settings_Problem, Qt::QueuedConnection);
}

void TForm_Main::Layout_Panels() {
  const int width = Client->width();
  const int height = Client->height();
  int top = 0;
  for (Titled_Panel* panel : std::initializer_list<Titled_Panel*>{Control, Filter, Group}) {
    panel->setGeometry(0, top, width, panel->height());
    top += panel->height();
  }
  const int stat_top = height - Stat->height();
  Stat->setGeometry(0, stat_top, width, Stat->height());
  Table->setGeometry(0, top, width, std::max(0, stat_top - top));
  for (Titled_Panel* panel : Panels()) panel->Fit_Title(width);
  Table->Fit_Grid(width);
}

void TForm_Main::Form_Resize() {
  Layout_Panels();
  // Keep room for at least the table panel's title strip: the client area cannot
  // become lower than that, and a table panel lower than 38 pixels shrinks the
  // client area down to it. The window's size is changed after this size change has
  // been handled, which runs this rule once more and changes nothing further.
  const int smallest = Table->y() + Stat->height() + Titled_Panel::Folded_Height;
  Client->setMinimumHeight(smallest);
  const int room = Client->height() - Table->y() - Stat->height();
  if (room < 38 && !Resize_Pending) {
    Resize_Pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          Resize_Pending = false;
          if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
          const int smallest_now = Table->y() + Stat->height() + Titled_Panel::Folded_Height;
          const int room_now = Client->height() - Table->y() - Stat->height();
          if (room_now < 38) resize(width(), height() - (Client->height() - smallest_now));
        },
        Qt::QueuedConnection);
  }
}

bool TForm_Main::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Client && event->type() == QEvent::Resize) Form_Resize();
  return QMainWindow::eventFilter(watched, event);
}

void TForm_Main::Set_Client_Size(int width, int height) {
  resize(width + (this->width() - Client->width()), height + (this->height() - Client->height()));
}

// ---------------------------------------------------------------- job pacing

// Starting a job frees the records of the last one and stopping it fills the table:
// both can take long with many records, so they run under the wait cursor.
void TForm_Main::Start_Job(Job_Kind kind) {
  if (Tariff.Job_State() != jsIdle) return;
  Wait_Cursor wait;
  Last_Work_Ms = -1;
  Last_Job = kind;
  Show_Status({});
  if (kind != jsSort) Filter->Set_Table_Filtered(kind == jsFilter);
  Tariff.Job_Start(kind, Job_Period::Of(Period_Start(), Period_End()));
}

void TForm_Main::SB_Update_Click() { Start_Job(jsUpdate); }
void TForm_Main::SB_Filter_Click() { Start_Job(jsFilter); }
void TForm_Main::SB_Sort_Click() { Start_Job(jsSort); }

void TForm_Main::SG_Call_Title_Click(int column) {
  // As if the operator had checked that box alone and pressed "Сортировать"; nothing
  // while a job runs or for a column without a box.
  if (Tariff.Job_State() != jsIdle || !Group->Check_Only(column)) return;
  SB_Sort_Click();
}

void TForm_Main::SB_Stop_Click() {
  if (Tariff.Job_State() == jsIdle) return;
  Wait_Cursor wait;
  Tariff.Job_Finish();
}

bool TForm_Main::Tick_Does_Work() const {
  // A sort job's ticks only show the worker's progress; reading days is the work.
  return Tariff.Reads_Days();
}

void TForm_Main::Timer_Do_Timer() {
  if (Closing) return;
  if (Tariff.In_Tick()) {  // a tick due while a message box of a tick is open
    Tariff.Job_Tick();
    return;
  }
  // A tick that reads a day file runs under the wait cursor when it is the first such
  // tick of the job or the last one took long (a large day file); quick ticks do not
  // flash it fifty times a second, and the window stays usable between ticks.
  const bool work = Tick_Does_Work();
  std::optional<Wait_Cursor> wait;
  if (work && (Last_Work_Ms < 0 || Last_Work_Ms >= Slow_Tick_Ms)) wait.emplace();
  QElapsedTimer clock;
  clock.start();
  Tariff.Job_Tick();
  if (work) Last_Work_Ms = static_cast<int>(std::min<qint64>(clock.elapsed(), 1 << 30));
}

// ---------------------------------------------------------------- menu commands

Report_Snapshot TForm_Main::Snapshot_Now() {
  return Report_Take_Snapshot(Tariff, Period_Start(), Period_End(), Clock());
}

// The report is built beside the one shown, which stays when memory runs short.
void TForm_Main::N21Click() {
  TForm_Print& print = Form_Print();
  std::optional<Wait_Cursor> wait(std::in_place);  // a month's report takes a moment to build
  Run_Command(
      QStringLiteral("построения отчета"),
      [&] {
        const Report_Snapshot snapshot = Snapshot_Now();
        Call_Table_Rows rows(Table->Model());
        Report_Build(snapshot, rows, print);
      },
      [&](const QString& message) {
        wait.reset();
        Tell_Memory_Short(message);
      });
}

void TForm_Main::N22Click() { Export_Csv().Run(Table->Model()); }

// The table's rows and the statistics as the report would show them now, written on
// the export's thread (the snapshot goes with it as a value).
void TForm_Main::N23Click() {
  const Report_Snapshot snapshot = Snapshot_Now();
  const Call_Table_Model& model = Table->Model();
  Export_Xlsx().Run(
      [snapshot, &model](Xlsx_Book& book, Export_Progress& progress) {
        Call_Table_Rows table(model);
        Export_Rows rows(table, progress);
        Table_Xlsx_Sheets(book, rows, snapshot);
      },
      &model);
}

// The chosen folder is read from the next day file on; the settings keep it.
void TForm_Main::N24Click() {
  if (const std::optional<std::string> folder = Folder_Command().Choose(Tariff.Tariff_Dir(), Config_Path)) {
    Tariff.Set_Tariff_Dir(*folder);
    Show_Title();
  }
}

void TForm_Main::N20Click() { close(); }

void TForm_Main::N41Click() { Table->Find_Open(); }
void TForm_Main::N42Click() { Table->Find_Next(true); }
void TForm_Main::N43Click() { Table->Find_Next(false); }

void TForm_Main::closeEvent(QCloseEvent* event) {
  // The program ends at once, also while a job runs or a message box of a tick is
  // open: no further tick starts, the open box returns, and the application's event
  // loops end once the tick that showed it has returned.
  Closing = true;
  Timer_Do->stop();
  if (Active_Box) Active_Box->done(QMessageBox::Ok);
  event->accept();
  QMainWindow::closeEvent(event);
  if (Quit_On_Close) QCoreApplication::exit(0);
}

// ---------------------------------------------------------------- Core_View

void TForm_Main::Show_Progress(int min, int max, int position) { Control->Show_Progress(min, max, position); }

void TForm_Main::Set_Job_Running(bool running) {
  Control->Set_Job_Running(running);
  Show_Job_Keys(running);
  if (running && !Closing) {
    Timer_Do->start();
  } else {
    Timer_Do->stop();
  }
  // A job that read days: a reversed period, the days without a file.
  const bool read_days = Tariff_Core::Reads_Days(Last_Job);
  if (!running && read_days) Show_Status(Period_Status(Tariff));
}

void TForm_Main::Show_Stats(const Stat_Captions& captions) { Stat->Show_Stats(captions); }

void TForm_Main::Table_Reset() { Table->Model().Table_Reset(); }

void TForm_Main::Table_Fill(const Call_List& list) {
  Wait_Cursor wait;  // one row per record: long with many records
  Table->Model().Table_Fill(list);
}

void TForm_Main::Table_Fill_Rows(const Call_List& list, std::vector<const Record_Slot*> rows) {
  Wait_Cursor wait;
  Table->Model().Table_Fill_Rows(std::move(rows), &list);
}

Filter_Settings TForm_Main::Filter_Values() { return Filter->Filter_Values(); }
std::array<bool, 16> TForm_Main::Group_Checks() { return Group->Group_Checks(); }
