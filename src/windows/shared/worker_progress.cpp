/*
 * Turns a worker's state into the bar's value, or ends the polling.
 */
#include "windows/shared/worker_progress.h"

#include <QProgressBar>
#include <QTimer>

Store_Worker::Outcome Poll_Worker(const Store_Worker& worker, QProgressBar& bar, QTimer& timer) {
  const Store_Worker::Outcome outcome = worker.Result();
  if (outcome == Store_Worker::Outcome::Running) {
    const uint64_t total = worker.Bytes_Total();
    // In thousandths: 512 of 2048 bytes give 250; a total of zero shows 0.
    bar.setValue(total ? static_cast<int>(worker.Bytes_Done() * 1000 / total) : 0);
  } else {
    timer.stop();
    bar.hide();
  }
  return outcome;
}
