#pragma once
// Grouping sort of the record store by one call-table column, and the worker that
// computes a whole sort job's order away from the user-interface thread.
#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include "data/record_store.h"
#include "processing/sort_columns.h"

// Column 0: every node presents its own slot again (read order).
// Column c >= 1: a stable ascending order of the records by the key bytes of field c - 1
// (Field_Len[c-1] bytes from Field_Pos[c-1] of the slot; bytes past a record count as
// zeros), unsigned byte comparison. Only the slots the nodes present change; the order
// is the one a stable exchange sort gives.
void Sort_By_Key(Call_List& list, int column);

// The presented slots in list order. Throws std::bad_alloc.
std::vector<const Record_Slot*> Presented_Slots(const Call_List& list);

// Reorders rows stably by the key of column c >= 1, as Sort_By_Key does on a list.
// When cancel is raised meanwhile, returns false and rows are left in an unspecified
// order. Throws std::bad_alloc.
bool Order_By_Key(std::vector<const Record_Slot*>& rows, int column, const std::atomic<bool>* cancel = nullptr);

// The order of one sort job (columns 15 down to 0, those with a flag set), computed on
// a thread of its own over the nodes' slot references. Until the job is joined nothing
// else may change the list or walk it; the slots' bytes stay readable throughout (the
// table reads them). The list is written only when the whole order is known and the
// job was not cancelled before: the nodes then present exactly what Sort_By_Key column
// by column would have left.
class Sort_Worker {
 public:
  enum class Outcome : int { Running, Done, Cancelled, Out_Of_Memory };

  Sort_Worker() = default;
  Sort_Worker(const Sort_Worker&) = delete;
  Sort_Worker& operator=(const Sort_Worker&) = delete;
  ~Sort_Worker() { Join(true); }

  // Starts the job (a running one is cancelled and joined first). When no thread can
  // be started the order is computed before Start returns.
  void Start(Call_List& list, const std::array<bool, 16>& flags);
  // Columns above this one are done; -1 once the job has ended (see Result).
  int Next_Column() const { return Next.load(std::memory_order_acquire); }
  Outcome Result() const { return static_cast<Outcome>(State.load(std::memory_order_acquire)); }
  // Blocks until the column is done or the job has ended.
  void Wait_For(int column) const;
  // Raises the cancel flag when asked, waits for the thread to end and returns how the
  // job ended (Done also when the order was already written before the cancel).
  Outcome Join(bool cancel);
  // The rows in their new order after Done (moved out; empty otherwise).
  std::vector<const Record_Slot*> Take_Rows() { return std::move(Rows); }

  // --- test hooks ---
  // The stages at which the hook is called on the worker's thread, with the cancel flag.
  enum class Stage { Started, Written };
  std::function<void(Stage, const std::atomic<bool>& cancel)> Hook;
  // After this many more successful allocations of the job's vectors the next one
  // fails with std::bad_alloc, as a real failed memory request would. Negative: never.
  void Fail_Allocations_After(long allocations) { Fail_Countdown = allocations; }

 private:
  void Run(Call_List& list, std::array<bool, 16> flags);
  void Compute(Call_List& list, const std::array<bool, 16>& flags);
  void Allocation();
  void Finish(Outcome outcome);

  std::thread Thread;
  std::atomic<bool> Cancel{false};
  std::atomic<int> Next{-1};
  std::atomic<int> State{static_cast<int>(Outcome::Done)};
  std::vector<const Record_Slot*> Rows;
  long Fail_Countdown = -1;
};
