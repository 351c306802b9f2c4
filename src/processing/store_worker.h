#pragma once
// A computation over the stored records on a thread of its own, for a window that shows
// what it hands back (the charges, the suspicious calls): the worker walks the bytes of
// Call_List::Stored_Bytes (which another thread may walk while the list grows) batch by
// batch, with a cancel flag and the bytes done for a progress bar. The records must stay
// in the store until the worker is stopped or its outcome taken: its owner is a
// Store_Reader of the Tariff_Core, which stops it before the store is freed.
//
// A kind of worker derives from it: its Start sets up its outcome and calls Launch, its
// Compute runs on the thread (Walk_Records over the records), its Take calls
// Take_Finished and moves its outcome out; its destructor calls Stop.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "data/record_store.h"

class Store_Worker {
 public:
  enum class Outcome : int { Idle, Running, Done, Cancelled, Out_Of_Memory };

  Store_Worker(const Store_Worker&) = delete;
  Store_Worker& operator=(const Store_Worker&) = delete;

  // Raises the cancel flag and waits for the thread to end (at once when none runs).
  void Stop();
  Outcome Result() const { return static_cast<Outcome>(State.load(std::memory_order_acquire)); }
  // The bytes of records walked so far, and of all of them.
  uint64_t Bytes_Done() const { return Done_Bytes.load(std::memory_order_relaxed); }
  uint64_t Bytes_Total() const { return Total_Bytes; }

  // --- test hook ---
  // Called on the thread that walks them after each batch of records, with the cancel
  // flag (a worker may walk its records on two threads at once).
  std::function<void(const std::atomic<bool>& cancel)> Batch_Hook;

 protected:
  Store_Worker() = default;
  ~Store_Worker() = default;

  // Starts Compute on a thread over the records in these bytes (the caller has stopped a
  // running one); when no thread can be started it runs before Launch returns.
  void Launch(std::vector<std::span<const uint8_t>> stored);
  // each(const Record_Slot*) for every record in read order; false when cancelled.
  template <class F>
  bool Walk_Records(F&& each) {
    return Walk_Records(each, 0, Stored.size());
  }
  // The same for the records of chunks first to end - 1 of Stored_Chunks(): two threads
  // may walk two parts at once.
  template <class F>
  bool Walk_Records(F&& each, size_t first, size_t end);
  size_t Stored_Chunks() const { return Stored.size(); }
  // The chunk that parts the records' bytes nearest to two halves.
  size_t Middle_Chunk() const;
  bool Cancelled() const { return Cancel.load(std::memory_order_relaxed); }
  // After Done: the thread joined, the bytes let go, the worker idle again.
  void Take_Finished();

 private:
  // The computation on the thread; std::bad_alloc ends it as Out_Of_Memory, after
  // Drop_Outcome has let go of what it had made.
  virtual void Compute() = 0;
  virtual void Drop_Outcome() = 0;
  void Run();

  std::thread Thread;
  std::atomic<bool> Cancel{false};
  std::atomic<int> State{static_cast<int>(Outcome::Idle)};
  std::atomic<uint64_t> Done_Bytes{0};
  uint64_t Total_Bytes = 0;
  std::vector<std::span<const uint8_t>> Stored;
};

template <class F>
bool Store_Worker::Walk_Records(F&& each, size_t first, size_t end) {
  // The cancel flag and the progress every this many records.
  constexpr size_t Batch = 8192;
  for (size_t c = first; c < end; ++c) {
    const std::span<const uint8_t>& chunk = Stored[c];
    size_t at = 0;
    while (at < chunk.size()) {
      if (Cancelled()) return false;
      const size_t from = at;
      at = Call_List::Walk_Bytes(chunk, at, Batch, each);
      Done_Bytes.fetch_add(at - from, std::memory_order_relaxed);
      if (Batch_Hook) Batch_Hook(Cancel);
    }
  }
  return !Cancelled();
}
