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

// The presented slots in list order. Throws std::bad_alloc.
std::vector<const Record_Slot*> Presented_Slots(const Call_List& list);

// Reorders rows stably by the key of column c >= 1 (Field_Len[c-1] bytes from
// Field_Pos[c-1] of the slot; bytes past a record count as zeros), unsigned byte
// comparison, equal keys in their current order: the order a stable exchange sort
// gives. Column 0 (the read order) is not a key; rows stay as they are. When cancel is raised meanwhile, returns false
// and rows are left in an unspecified order. Throws std::bad_alloc.
bool Order_By_Key(std::vector<const Record_Slot*>& rows, int column, const std::atomic<bool>* cancel = nullptr);

// The order of one sort job (columns 15 down to 0, those with a flag set), computed on
// a thread of its own from the slots the list presents when the job starts. The worker
// only reads the list; until the job is joined nothing else may change it. The order is
// handed back with Take_Order() after the join, and the user-interface thread gives it
// to the list (Sort_Order_Apply): the nodes then present exactly what sorting column by
// column would have left.
// A sort job's outcome: the presented slots in their new order, and how the list is to
// present them.
struct Sort_Order {
  std::vector<const Record_Slot*> Rows;
  // The list's copy of Rows, made on the worker's thread when some key column reordered
  // the rows, so that the finishing tick only moves it into the list.
  std::vector<const Record_Slot*> List_Rows;
  bool Read_Order = false;  // column 0 was checked: every node presents its own slot
  bool Reordered = false;   // some key column reordered the rows
};

class Sort_Worker {
 public:
  enum class Outcome : int { Running, Done, Cancelled, Out_Of_Memory };

  Sort_Worker() = default;
  Sort_Worker(const Sort_Worker&) = delete;
  Sort_Worker& operator=(const Sort_Worker&) = delete;
  ~Sort_Worker() { Join(true); }

  // Starts the job (a running one is cancelled and joined first). When no thread can
  // be started the order is computed before Start returns.
  void Start(const Call_List& list, const std::array<bool, 16>& flags);
  // Columns above this one are done; -1 once the job has ended (see Result).
  int Next_Column() const { return Next.load(std::memory_order_acquire); }
  Outcome Result() const { return static_cast<Outcome>(State.load(std::memory_order_acquire)); }
  // Blocks until the column is done or the job has ended.
  void Wait_For(int column) const;
  // Raises the cancel flag when asked, waits for the thread to end and returns how the
  // job ended (Done also when the order was complete before the cancel).
  Outcome Join(bool cancel);
  // The job's order after Done (moved out; an empty order otherwise).
  Sort_Order Take_Order() { return std::move(Order); }
  // On the user-interface thread, after the join: gives the list the job's order (read
  // order, or the rows' copy, moved out of order.List_Rows: the rows themselves go on to
  // the table; nothing when no column changed anything). Nothing is copied or allocated
  // here; the list's former order is freed.
  void Apply(Call_List& list, Sort_Order& order);

  // --- test hooks ---
  // The stages at which the hook is called on the worker's thread, with the cancel flag.
  enum class Stage { Started, Computed };
  std::function<void(Stage, const std::atomic<bool>& cancel)> Hook;
  // After this many more successful allocations of the job's vectors the next one
  // fails with std::bad_alloc, as a real failed memory request would. Negative: never.
  void Fail_Allocations_After(long allocations) { Fail_Countdown = allocations; }

 private:
  void Run(const Call_List& list, std::array<bool, 16> flags);
  void Compute(const Call_List& list, const std::array<bool, 16>& flags);
  void Allocation();
  void Finish(Outcome outcome);

  std::thread Thread;
  std::atomic<bool> Cancel{false};
  std::atomic<int> Next{-1};
  std::atomic<int> State{static_cast<int>(Outcome::Done)};
  Sort_Order Order;
  long Fail_Countdown = -1;
};
