#pragma once
// A tool window's view of its Store_Worker (the charges, the suspicious calls): one poll
// of the worker, every tick of the window's timer.
#include "processing/store_worker.h"

class QProgressBar;
class QTimer;

// While the worker runs the bar shows the bytes done (of 1000); once it has ended the
// timer stops and the bar hides. The worker's outcome: the window shows Done, tells
// Out_Of_Memory.
Store_Worker::Outcome Poll_Worker(const Store_Worker& worker, QProgressBar& bar, QTimer& timer);
