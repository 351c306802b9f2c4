/*
 * Reads the charges of a second period on a worker thread and keeps them for the window to compare
 * with. Ask gets the dates, Start takes the inputs and launches the thread, and Poll, driven by a
 * timer on the user-interface thread, shows progress and collects the result. A joinable Thread is
 * the one sign that a reading runs, so the state is shown again after each start and join. The
 * thread writes Read and Problems_Text, which the user-interface side may touch only after seeing
 * Done or joining. Taken owns what the thread reads through raw pointers and is replaced or
 * cleared only when no thread runs.
 */
#include "windows/charges/charges_comparing.h"

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <utility>

#include "data/date_time.h"
#include "edge/code_page.h"
#include "edge/failure_text.h"
#include "edge/period_status.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/memory_guard.h"

namespace {

QDate Date_Of(int64_t day) {
  const Civil_Date_Time d = Decode_Date_Time(static_cast<double>(day));
  return QDate(d.Year, d.Month, d.Day);
}
// Encode_Date gives a floating-point date value; a day number is its whole part, the reverse of
// Date_Of.
int64_t Day_Of(const QDate& date) {
  return static_cast<int64_t>(std::trunc(Encode_Date(date.year(), date.month(), date.day())));
}

// The dates dialog: the first and the last day of the other period.
std::optional<Day_Period> Ask_Period(QWidget* parent, const Day_Period& suggested) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Сравнить с периодом"));
  auto* form = new QFormLayout(&dialog);
  // The main window's pickers: a date typed after any way in is that date.
  auto* from = new Date_Picker(&dialog);
  auto* to = new Date_Picker(&dialog);
  from->setDate(Date_Of(suggested.First));
  to->setDate(Date_Of(suggested.Last));
  from->setObjectName(QStringLiteral("Compare_From"));
  to->setObjectName(QStringLiteral("Compare_To"));
  form->addRow(QStringLiteral("с"), from);
  form->addRow(QStringLiteral("по"), to);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The dates are not checked against each other here; Start refuses a period that ends before it
  // begins.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return Day_Period{Day_Of(from->date()), Day_Of(to->date())};
}

}  // namespace

Charges_Comparing::Charges_Comparing(Charges_Tell tell, QWidget* parent) : QWidget(parent), Tell(std::move(tell)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  State = new QLabel(this);
  State->setObjectName(QStringLiteral("Compare_State"));
  State->setTextFormat(Qt::PlainText);
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("Compare_Progress"));
  Progress->setMaximumWidth(200);
  Progress->hide();
  Compare_Button = new QPushButton(QStringLiteral("Сравнить с периодом..."), this);
  Compare_Button->setObjectName(QStringLiteral("Compare_Button"));
  Drop_Button = new QPushButton(QStringLiteral("Без сравнения"), this);
  Drop_Button->setObjectName(QStringLiteral("Drop_Compare_Button"));
  row->addWidget(State, 1);
  row->addWidget(Progress);
  row->addWidget(Compare_Button);
  row->addWidget(Drop_Button);
  connect(Compare_Button, &QPushButton::clicked, this, &Charges_Comparing::Ask);
  connect(Drop_Button, &QPushButton::clicked, this, &Charges_Comparing::Drop);
  Poll_Timer = new QTimer(this);
  Poll_Timer->setInterval(30);
  connect(Poll_Timer, &QTimer::timeout, this, &Charges_Comparing::Poll);
  Show_State();
}

// The thread uses members of this object, and destroying a joinable std::thread ends the program,
// so it is joined first. The timer and the progress bar are child widgets, still alive at this
// point.
Charges_Comparing::~Charges_Comparing() { Stop_Reading(); }

void Charges_Comparing::Ask() {
  // Asked here only to refuse before the dates dialog opens and to suggest a period. Start takes
  // the inputs afresh, as they may have changed while the dialog was open.
  const std::optional<Inputs> inputs = Take_Inputs ? Take_Inputs() : std::nullopt;
  if (!inputs) {
    Tell(QStringLiteral("Сначала выберите тарифный план: кнопка \"Тарифный план...\"."), false);
    return;
  }
  // The shown period's ends can carry a time of day, which is cut off: 45000.75 becomes day 45000.
  const Day_Period suggested =
      Previous_Period(static_cast<int64_t>(std::trunc(inputs->First)), static_cast<int64_t>(std::trunc(inputs->Last)));
  const std::optional<Day_Period> period =
      Period_Dialog_Run ? Period_Dialog_Run(suggested) : Ask_Period(window(), suggested);
  if (period) Start(*period);
}

void Charges_Comparing::Start(const Day_Period& period) {
  // Equal dates pass: they make a period of one day.
  if (period.Last < period.First) {
    Tell(QStringLiteral("Конец периода сравнения раньше его начала: выберите даты снова."), false);
    return;
  }
  // Must come before Taken is replaced, since a running thread still reads through the pointers
  // into it.
  Stop_Reading();
  std::optional<Inputs> inputs = Take_Inputs ? Take_Inputs() : std::nullopt;
  if (!inputs) return;
  Taken = std::move(*inputs);
  const Job_Period days = Job_Period::Of(static_cast<double>(period.First), static_cast<double>(period.Last));
  // The byte 0x96 is the en dash in Windows-1251, the encoding of this text until From_1251
  // converts it. A one-day period shows a single date without a dash.
  Reading_Text =
      Format_Dd_Mm_Yyyy(days.First) + (days.Last > days.First ? "\x96" + Format_Dd_Mm_Yyyy(days.Last) : std::string());
  // Both flags are reset before the thread exists. Left over from a stopped reading, Stop_Flag
  // would stop the new one and Done would make Poll collect too early.
  Stop_Flag = false;
  Done = false;
  Problems_Text.clear();
  Missing_Text.clear();
  Days_Max = 0;
  Days_Done = 0;
  Period_Charges_Request request;
  request.Dir = Taken.Dir;
  request.Period = days;
  request.Filter = Taken.Filter;
  // Plain pointers: the request is copied into the thread, but the objects stay owned by Taken,
  // which therefore has to last until the join.
  request.Plan = Taken.Plan.get();
  request.Calendar = Taken.Calendar.get();
  request.Directory = Taken.Directory.get();
  const bool started = Run_Command(
      QStringLiteral("сравнения с периодом"),
      [&] {
        Thread = std::thread([this, request] {
          Period_Charges_Report report;
          report.Progress = [this](int, int max, int position) {
            // Relaxed order is enough for the progress numbers, as nothing else is read on the
            // strength of them.
            Days_Max.store(max, std::memory_order_relaxed);
            Days_Done.store(position, std::memory_order_relaxed);
          };
          // The day files that could not be read or whose durations did not convert,
          // told as the main window tells them once the reading ends.
          report.Problems = [this](const Day_Problems& problems) { Problems_Text = Day_Problems_Message(problems); };
          // An exception leaving a thread's function ends the program, so lack of memory is turned
          // into a failure code that Poll reports.
          try {
            Read = Read_Period_Charges(request, Stop_Flag, report);
          } catch (const std::bad_alloc&) {
            Read = Period_Charges{};
            Read.Why = Period_Charges::Failure::Out_Of_Memory;
          }
          // The thread's last step. The release pairs with the acquire in Poll and makes Read and
          // Problems_Text visible there.
          Done.store(true, std::memory_order_release);
        });
      },
      [this](const QString& message) { Tell(message, false); });
  if (!started) return;
  Progress->setValue(0);
  Progress->show();
  Show_State();
  Poll_Timer->start();
}

void Charges_Comparing::Stop_Reading() {
  // The flag goes up before the join; otherwise the user interface would wait for the whole period
  // to be read. After the join Poll returns at once, so a stopped reading's result is not taken.
  Stop_Flag = true;
  if (Thread.joinable()) Thread.join();
  Poll_Timer->stop();
  Progress->hide();
}

void Charges_Comparing::Drop() {
  Stop_Reading();
  // Remembered before the reset, so that Changed is called only if a comparison was really taken
  // away, not when just a reading was stopped.
  const bool had = Other_Result.has_value();
  Other_Result.reset();
  Period_Text.clear();
  Taken = {};
  Show_State();
  if (had && Changed) Changed();
}

void Charges_Comparing::Give_Up_Reading() {
  if (!Thread.joinable()) return;
  Stop_Reading();
  Taken = {};
  Show_State();
}

void Charges_Comparing::Poll() {
  if (!Thread.joinable()) return;
  if (!Done.load(std::memory_order_acquire)) {
    const int max = Days_Max.load(std::memory_order_relaxed);
    // A maximum of 0 would turn the Qt bar into a busy indicator, so 1 stands in until the thread
    // has reported the number of days.
    Progress->setRange(0, max > 0 ? max : 1);
    Progress->setValue(Days_Done.load(std::memory_order_relaxed));
    return;
  }
  // Waits only briefly, as Done is set at the thread's end. From here on Thread is not joinable,
  // so a Poll arriving while a message box is open does nothing.
  Thread.join();
  Poll_Timer->stop();
  Progress->hide();
  Period_Charges read = std::exchange(Read, Period_Charges{});
  Taken = {};
  if (read.Why == Period_Charges::Failure::Out_Of_Memory) {
    Tell(Memory_Short_Text(QStringLiteral("сравнения с периодом")), false);
  } else if (read.Why == Period_Charges::Failure::Changed) {
    Tell(QStringLiteral("Файл \"%1\" другого периода изменился во время чтения: сравнение не выполнено.")
             .arg(Shown_Text(QFile::decodeName(QByteArray::fromStdString(read.Changed_Path)))),
         false);
  } else if (read.Result && read.Result->Too_Large) {
    Tell(QStringLiteral("Суммы другого периода превысили предел счета: сравнение не выполнено. Проверьте цены "
                        "тарифного плана."),
         false);
  } else if (read.Result) {
    if (!Problems_Text.empty()) Tell(QStringLiteral("Другой период: ") + From_1251(Problems_Text), true);
    // Its days without a file: the comparison is with what was found, and says so.
    if (read.Files_Read == 0)
      Missing_Text = QStringLiteral("нет ни одного файла данных за этот период");
    else if (!read.Without_File.Empty())
      Missing_Text = Missing_Days_Text(read.Without_File);
    // Other_Result is replaced only in this branch; the failures above leave it as it was.
    Other_Result = std::move(read.Result);
    Period_Text = Reading_Text;
  }
  Show_State();
  if (Changed) Changed();
}

void Charges_Comparing::Show_State() {
  if (Thread.joinable())
    State->setText(QStringLiteral("Чтение периода %1 для сравнения...").arg(From_1251(Reading_Text)));
  else if (Other_Result)
    State->setText(QStringLiteral("Сравнение с периодом %1").arg(From_1251(Period_Text)) +
                   (Missing_Text.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + Missing_Text + u'.'));
  else
    State->setText(QStringLiteral("Без сравнения с другим периодом."));
  // The one button serves both cases: stopping a reading and dropping a comparison.
  Drop_Button->setEnabled(Thread.joinable() || Other_Result.has_value());
}
