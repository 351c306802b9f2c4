#pragma once
// A tool window's view of its Store_Worker (the charges, the suspicious calls): one poll
// of the worker, every tick of the window's timer.
#include <QLabel>
#include <QString>

#include "processing/store_worker.h"
#include "windows/shared/memory_guard.h"

class QProgressBar;
class QTimer;

// While the worker runs the bar shows the bytes done (of 1000); once it has ended the
// timer stops and the bar hides. The worker's outcome: the window shows Done, tells
// Out_Of_Memory.
Store_Worker::Outcome Poll_Worker(const Store_Worker& worker, QProgressBar& bar, QTimer& timer);

// One tick of a tool window's computation: Poll_Worker, then at the worker's end its
// outcome shown (show(), a failed memory request in it told) or, when the worker ran
// short of memory, the outcome dropped, the status emptied and the shortage told.
template <class Worker, class Show, class Tell>
void Poll_Computation(Worker& worker, QProgressBar& bar, QTimer& timer, QLabel& status, const QString& purpose,
                      Show&& show, Tell&& tell) {
  switch (Poll_Worker(worker, bar, timer)) {
    case Store_Worker::Outcome::Done:
      Run_Command(purpose, std::forward<Show>(show), tell);
      return;
    case Store_Worker::Outcome::Out_Of_Memory:
      worker.Take();
      status.setText(QString());
      tell(Memory_Short_Text(purpose));
      return;
    default:
      return;
  }
}
