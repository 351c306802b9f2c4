/*
 * Runs one piece of work at a time on a std::thread and brings its result back to the
 * user-interface thread. Start resets the shared progress and launches the thread; Export_Rows
 * counts rows into that progress and reads the stop flag from it, while a timer calls Poll to move
 * the bar. Once the thread has raised Thread_Done, Poll joins it and Finish reports the end;
 * Stop_And_Join takes the same path without waiting for the timer. Outcome and Error belong to the
 * thread until that join.
 */
#include "windows/shared/export_job.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <new>

QString Export_Interrupted_Text(const QString& path) {
  return QStringLiteral("Экспорт прерван: данные, которые он записывал, изменились. Файл \"%1\" не записан.")
      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

Export_Rows::Export_Rows(Row_Source& rows, Export_Progress& progress) : Rows(rows), Progress(progress) {
  // One row is left out of the total: 101 rows give 100, and one row or none gives 0. Next counts
  // every row it hands out, so Done can end above Total.
  Progress.Total.store(rows.Row_Count() > 1 ? rows.Row_Count() - 1 : 0, std::memory_order_relaxed);
}

bool Export_Rows::Next(Row_Buffer& buffer) {
  if (Progress.Stopped()) return false;
  if (!Rows.Next(buffer)) {
    // Set only when the source itself runs out, not on a stop. The release pairs with the acquire
    // in Table_Resetting: whoever sees true knows the last read of the rows is over.
    Progress.Rows_Read.store(true, std::memory_order_release);
    return false;
  }
  Progress.Done.fetch_add(1, std::memory_order_relaxed);
  return true;
}

Export_Box::Export_Box(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Export_Box"));
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  File = new QLabel(this);
  File->setObjectName(QStringLiteral("Export_File"));
  File->setTextFormat(Qt::PlainText);
  Bar = new QProgressBar(this);
  Bar->setObjectName(QStringLiteral("Export_Bar"));
  Bar->setMinimumWidth(360);
  Stop_Button = new QPushButton(QStringLiteral("Остановить"), this);
  Stop_Button->setObjectName(QStringLiteral("Export_Stop"));
  Stop_Button->setToolTip(QStringLiteral("Остановить экспорт: файл не будет записан"));
  layout->addWidget(File);
  layout->addWidget(Bar);
  layout->addWidget(Stop_Button, 0, Qt::AlignRight);
  connect(Stop_Button, &QPushButton::clicked, this, &Export_Box::Stop_Clicked);
}

void Export_Box::Show_File(const QString& title, const QString& path) {
  setWindowTitle(title);
  File->setText(
      QStringLiteral("Запись файла \"%1\"...").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
  Bar->setRange(0, 0);
  Stop_Button->setEnabled(true);
  Stop_Button->setText(QStringLiteral("Остановить"));
}

void Export_Box::Show_Progress(long done, long total) {
  if (total <= 0 || done >= total) {  // the rows are out: the file is being packed
    Bar->setRange(0, 0);
    return;
  }
  Bar->setRange(0, 1000);
  Bar->setValue(static_cast<int>(done * 1000 / total));
}

void Export_Box::Show_Stopping() {
  Stop_Button->setEnabled(false);
  Stop_Button->setText(QStringLiteral("Останавливается..."));
}

// Escape and the close button arrive here. The base method is not called, so the box stays up
// until Finish hides it.
void Export_Box::reject() { emit Stop_Clicked(); }

Export_Job::Export_Job(QObject* owner, QWidget* window) : QObject(owner) {
  Box = new Export_Box(window);
  connect(Box, &Export_Box::Stop_Clicked, this, &Export_Job::Stop);
  Poll_Timer = new QTimer(this);
  Poll_Timer->setInterval(20);
  connect(Poll_Timer, &QTimer::timeout, this, &Export_Job::Poll);
}

Export_Job::~Export_Job() {
  Progress.Stop = true;
  // Destroying a std::thread that is still joinable would terminate the program.
  if (Thread.joinable()) Thread.join();
  delete Box;
}

bool Export_Job::Start(const QString& title, const QString& path, Work work, Ended ended) {
  // Running stays true after the work is done until the join, so the resets below can't race with
  // a thread that is finishing.
  if (Running()) return false;
  Progress.Done = 0;
  Progress.Total = 0;
  Progress.Stop = false;
  Progress.Rows_Read = false;
  Thread_Done = false;
  By_Operator = false;
  Outcome = End::Written;
  Error.clear();
  On_End = std::move(ended);
  // Nothing on the thread touches the members below but these, until it is joined.
  Thread = std::thread([this, work = std::move(work)] {
    End end = End::Written;
    QString error;
    try {
      if (Before_Work) Before_Work(Progress);
      // The stop flag counts only when the work gave up: a stop that comes too late, after the
      // file is complete, still ends as Written.
      if (!work(Progress, error)) end = Progress.Stopped() ? End::Stopped : End::Failed;
    } catch (const std::bad_alloc&) {
      end = Progress.Stopped() ? End::Stopped : End::Out_Of_Memory;
    }
    Outcome = end;
    Error = error;
    Thread_Done.store(true, std::memory_order_release);
  });
  if (Box) {
    Box->Show_File(title, path);
    Box->show();
  }
  Poll_Timer->start();
  if (Wait_For_End) {
    QEventLoop loop;
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, &loop, [this, &loop] {
      if (!Running()) loop.quit();
    });
    ticks.start(5);
    loop.exec();
    QCoreApplication::processEvents();  // what the end of the job set going (the window's activation)
  }
  return true;
}

void Export_Job::Stop() {
  // Only raises the flag and returns; the next Poll after the thread ends does the join.
  if (!Running()) return;
  Progress.Stop = true;
  By_Operator = true;
  if (Box) Box->Show_Stopping();
}

void Export_Job::Stop_And_Join() {
  if (!Running()) return;
  Progress.Stop = true;
  // Blocks the calling thread until the work returns, so the caller may free what was being read.
  Thread.join();
  Finish(true);
}

void Export_Job::Stop_When_Reset(const QAbstractItemModel& model) {
  // Calling this again for the same model adds no second connection.
  connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, &Export_Job::Table_Resetting, Qt::UniqueConnection);
}

void Export_Job::Table_Resetting() {
  if (Running() && !Progress.Rows_Read.load(std::memory_order_acquire)) Stop_And_Join();
}

void Export_Job::Poll() {
  if (!Thread_Done.load(std::memory_order_acquire)) {
    if (Box)
      Box->Show_Progress(Progress.Done.load(std::memory_order_relaxed), Progress.Total.load(std::memory_order_relaxed));
    return;
  }
  Thread.join();
  Finish();
}

// Once the thread is joined: the box goes, then the owner is told; after a stop by the
// owner only once the event loop is back, not inside what stopped it (a model's reset).
void Export_Job::Finish(bool later) {
  Poll_Timer->stop();
  // A stop nobody clicked for came from Stop_And_Join. If the button was clicked first, the end
  // stays Stopped.
  if (Outcome == End::Stopped && !By_Operator) Outcome = End::Interrupted;
  if (Box && Box->isVisible()) {
    // Read before the box is hidden, since hiding it changes which window is active. If another
    // window of the program is active, it keeps the focus.
    const bool active = Box->isActiveWindow() || !QApplication::activeWindow();
    Box->hide();
    // The window the box stood in front of takes the keys again (its Escape, its keys).
    if (active && Box->parentWidget()) Box->parentWidget()->window()->activateWindow();
  }
  // Moved out before the call, so that the callback may start the next job, which sets On_End
  // anew.
  Ended ended = std::move(On_End);
  On_End = nullptr;
  if (!ended) return;
  if (later) {
    // The end and the error are copied, as a new Start could reset them before the event loop runs
    // this. With the job as context, the call is dropped if the job is destroyed first.
    QTimer::singleShot(0, this, [ended = std::move(ended), end = Outcome, error = Error] { ended(end, error); });
  } else {
    ended(Outcome, Error);
  }
}
