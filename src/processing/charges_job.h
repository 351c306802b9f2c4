#pragma once
// The window's charges, computed away from the user-interface thread: a worker rates
// the stored records (the bytes of Call_List::Stored_Bytes, which another thread may
// walk while the list grows) and orders the subscribers', the directions', the
// departments' and the unrated numbers' tables by each of their columns, so that the
// window only shows what it hands back. The records must stay in the store until the
// worker is stopped or its outcome taken: its owner is a Store_Reader of the
// Tariff_Core, which stops it before the store is freed.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "processing/charges.h"

// The directions' table's columns (prefix, direction, calls, billed minutes, cost) and
// the departments' (department, subscribers, calls, talk time, cost).
inline constexpr int Direction_Column_Count = 5;
inline constexpr int Department_Column_Count = 5;

// The directions (indexes into result.Directions, that is into plan.Rates()) in
// ascending order of each column, equal rows in the plan's order; the departments
// likewise, the first column in the result's order (by name, the unknown last).
// Throw std::bad_alloc.
std::array<std::vector<uint32_t>, Direction_Column_Count> Direction_Orders(const Charges_Result& result,
                                                                           const Tariff_Plan& plan);
std::array<std::vector<uint32_t>, Department_Column_Count> Department_Orders(const Charges_Result& result);

// What the worker hands back: the totals, the tables' orders, and the plan and the
// directory (and the days-off calendar) they were computed with.
struct Charges_Outcome {
  Charges_Result Result;
  std::array<std::vector<uint32_t>, Subscriber_Column_Count> Subscriber_Order;
  std::array<std::vector<uint32_t>, Direction_Column_Count> Direction_Order;
  std::array<std::vector<uint32_t>, Department_Column_Count> Department_Order;
  std::array<std::vector<uint32_t>, Unrated_Column_Count> Unrated_Order;
  std::shared_ptr<const Tariff_Plan> Plan;
  std::shared_ptr<const Subscriber_Directory> Directory;  // may be null
  std::shared_ptr<const Days_Off_Calendar> Calendar;      // may be null: Monday to Friday work
};

class Charges_Worker {
 public:
  enum class Outcome : int { Idle, Running, Done, Cancelled, Out_Of_Memory };

  Charges_Worker() = default;
  Charges_Worker(const Charges_Worker&) = delete;
  Charges_Worker& operator=(const Charges_Worker&) = delete;
  ~Charges_Worker() { Stop(); }

  // Starts rating the records in these bytes (a running job is stopped first). When no
  // thread can be started the outcome is computed before Start returns. Without a
  // calendar the working days are Monday to Friday.
  void Start(std::vector<std::span<const uint8_t>> stored, std::shared_ptr<const Tariff_Plan> plan,
             std::shared_ptr<const Subscriber_Directory> directory,
             std::shared_ptr<const Days_Off_Calendar> calendar = nullptr);
  // Raises the cancel flag and waits for the thread to end (at once when none runs).
  void Stop();
  Outcome Result() const { return static_cast<Outcome>(State.load(std::memory_order_acquire)); }
  // The bytes of records rated so far, and of all of them.
  uint64_t Bytes_Done() const { return Done_Bytes.load(std::memory_order_relaxed); }
  uint64_t Bytes_Total() const { return Total_Bytes; }
  // After Done: the thread joined, the outcome moved out (the worker is idle again).
  Charges_Outcome Take();

  // --- test hook ---
  // Called on the worker's thread after each batch of records, with the cancel flag.
  std::function<void(const std::atomic<bool>& cancel)> Batch_Hook;

 private:
  void Run();
  void Compute();

  std::thread Thread;
  std::atomic<bool> Cancel{false};
  std::atomic<int> State{static_cast<int>(Outcome::Idle)};
  std::atomic<uint64_t> Done_Bytes{0};
  uint64_t Total_Bytes = 0;
  std::vector<std::span<const uint8_t>> Stored;
  Charges_Outcome Out;
};
