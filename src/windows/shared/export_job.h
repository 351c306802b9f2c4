#pragma once
// An export of a window (the CSV, the workbooks) written on a thread of its own, so
// that the window goes on painting and taking clicks while a million rows are packed.
// A small window-modal box shows the rows written on a progress bar and offers
// "Остановить"; a stopped export leaves no file (the old one of that name stays as it
// was). The user-interface thread only starts the job, polls it every 20 ms and
// reports its end.
//
// What the job reads must not change while it runs: it takes its inputs as values,
// or its owner stops it (Stop_And_Join) before changing them. A job that reads the
// call table's records is stopped and joined when the table model is about to be
// reset or filled (Stop_When_Reset), since the store is freed right after.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

#include "output/text/call_table.h"

class QAbstractItemModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

// "Экспорт прерван: ..." for a job its owner stopped because what it read changed.
QString Export_Interrupted_Text(const QString& path);

// What a running job and its thread share.
struct Export_Progress {
  std::atomic<long> Done{0};   // rows written
  std::atomic<long> Total{0};  // rows to write; 0: not known (the bar only shows it works)
  std::atomic<bool> Stop{false};
  std::atomic<bool> Rows_Read{false};  // the table's rows are all out: its records are read no more
  bool Stopped() const { return Stop.load(std::memory_order_relaxed); }
};

// The rows of a source, counted into the progress; once the job is to stop, no more.
class Export_Rows : public Row_Source {
 public:
  Export_Rows(Row_Source& rows, Export_Progress& progress);
  int Row_Count() const override { return Rows.Row_Count(); }
  bool Next(Row_Buffer& buffer) override;

 private:
  Row_Source& Rows;
  Export_Progress& Progress;
};

// The box of a running export: its file, the progress bar and "Остановить". Closing it
// stops the export too.
class Export_Box : public QDialog {
  Q_OBJECT
 public:
  explicit Export_Box(QWidget* parent);
  void Show_File(const QString& title, const QString& path);
  void Show_Progress(long done, long total);
  void Show_Stopping();
  void reject() override;

  QLabel* File = nullptr;
  QProgressBar* Bar = nullptr;
  QPushButton* Stop_Button = nullptr;

 signals:
  void Stop_Clicked();
};

class Export_Job : public QObject {
  Q_OBJECT
 public:
  // How the thread's work ended.
  // Stopped: by the operator; Interrupted: by the owner (Stop_And_Join) before what it
  // read changed.
  enum class End { Written, Failed, Stopped, Interrupted, Out_Of_Memory };
  // The work on the thread: writes the file, true when it is in place, false with the
  // reason in error (or, when the progress says stop, without one). std::bad_alloc
  // ends it as Out_Of_Memory.
  using Work = std::function<bool(Export_Progress& progress, QString& error)>;
  // Told on the user-interface thread once the thread is joined (also after a stop).
  using Ended = std::function<void(End end, const QString& error)>;

  // owner: the command whose job this is; window: the one the box belongs to.
  Export_Job(QObject* owner, QWidget* window);
  // A running job is stopped and joined (its owner is not told), the box goes.
  ~Export_Job() override;

  // Starts the work for the file at path, unless a job of this one still runs (then
  // false). title: the box's title ("Экспорт в Excel").
  bool Start(const QString& title, const QString& path, Work work, Ended ended);
  bool Running() const { return Thread.joinable(); }
  // "Остановить": the work ends at its next row, the file is not put in place.
  void Stop();
  // Stops the work and waits for its thread; ended is told Interrupted (Stopped after
  // "Остановить"), or how it ended when it was done already.
  void Stop_And_Join();
  // The one place where the job's reading of the record store ends before the store
  // does: every reset or fill of the table model stops and joins the job first,
  // unless its rows are all written already (the job then only packs the file).
  void Stop_When_Reset(const QAbstractItemModel& model);

  // Test hook: Start returns only once the job has ended (the events handled
  // meanwhile, as the window would).
  bool Wait_For_End = false;
  // Test hook: run on the thread before the work (a job held back until the test lets it go).
  std::function<void(const Export_Progress& progress)> Before_Work;

  QPointer<Export_Box> Box;

 private:
  void Table_Resetting();
  void Poll();
  void Finish(bool later = false);

  Export_Progress Progress;
  std::thread Thread;
  std::atomic<bool> Thread_Done{false};
  bool By_Operator = false;  // "Остановить" was clicked
  End Outcome = End::Written;
  QString Error;
  Ended On_End;
  QTimer* Poll_Timer = nullptr;
};
