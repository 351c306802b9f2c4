/*
 * Runs a derived worker's Compute over the stored chunks on a second thread and reports the end
 * through an atomic state. Launch fills the plain members before the thread exists; Stop and
 * Take_Finished join it before changing anything it uses.
 */
#include "processing/store_worker.h"

#include <new>
#include <system_error>
#include <utility>

void Store_Worker::Launch(std::vector<std::span<const uint8_t>> stored) {
  Stored = std::move(stored);
  Total_Bytes = 0;
  for (const auto& bytes : Stored) Total_Bytes += bytes.size();
  Done_Bytes.store(0, std::memory_order_relaxed);
  Cancel.store(false, std::memory_order_relaxed);
  // Set before the thread starts; set afterwards, it could overwrite the outcome of a quick Run.
  State.store(static_cast<int>(Outcome::Running), std::memory_order_release);
  try {
    Thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    Run();
  }
}

size_t Store_Worker::Middle_Chunk() const {
  uint64_t before = 0;
  size_t middle = 0;
  // A chunk joins the first half while its midpoint lies before the middle byte: sizes 10, 10, 40
  // give 2.
  while (middle < Stored.size() && 2 * (before + Stored[middle].size() / 2) < Total_Bytes)
    before += Stored[middle++].size();
  return middle;
}

void Store_Worker::Stop() {
  Cancel.store(true, std::memory_order_relaxed);
  if (Thread.joinable()) Thread.join();
  if (Result() == Outcome::Running) State.store(static_cast<int>(Outcome::Cancelled), std::memory_order_release);
}

void Store_Worker::Take_Finished() {
  if (Thread.joinable()) Thread.join();
  State.store(static_cast<int>(Outcome::Idle), std::memory_order_release);
  Stored.clear();
}

void Store_Worker::Run() {
  Outcome outcome = Outcome::Done;
  try {
    Compute();
    if (Cancelled()) outcome = Outcome::Cancelled;
  } catch (const std::bad_alloc&) {
    Drop_Outcome();
    outcome = Outcome::Out_Of_Memory;
  }
  State.store(static_cast<int>(outcome), std::memory_order_release);
}
