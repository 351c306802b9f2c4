#pragma once
// The window's suspicious calls, looked for away from the user-interface thread: a
// worker walks the stored records (the bytes of Call_List::Stored_Bytes, which another
// thread may walk while the list grows) through an Alerts_Tally and keeps each record's
// slot in read order, so that the window can find a finding's call in the table. The
// records must stay in the store until the worker is stopped or its outcome taken: its
// owner is a Store_Reader of the Tariff_Core, which stops it before the store is freed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "processing/alerts.h"

// What the worker hands back: the findings, the files they were computed with, and the
// slots of the records looked at, in read order (Alert_Call::Record indexes them).
struct Alerts_Outcome {
  Alerts_Result Result;
  std::shared_ptr<const std::vector<Alert_Rule>> Rules;
  std::shared_ptr<const Tariff_Plan> Plan;                // may be null
  std::shared_ptr<const Subscriber_Directory> Directory;  // may be null
  std::vector<const Record_Slot*> Slots;
};

class Alerts_Worker {
 public:
  enum class Outcome : int { Idle, Running, Done, Cancelled, Out_Of_Memory };

  Alerts_Worker() = default;
  Alerts_Worker(const Alerts_Worker&) = delete;
  Alerts_Worker& operator=(const Alerts_Worker&) = delete;
  ~Alerts_Worker() { Stop(); }

  // Starts looking at the records in these bytes over the period's days (date-time
  // values); a running job is stopped first. When no thread can be started the outcome
  // is computed before Start returns.
  void Start(std::vector<std::span<const uint8_t>> stored, std::shared_ptr<const std::vector<Alert_Rule>> rules,
             std::shared_ptr<const Tariff_Plan> plan, std::shared_ptr<const Subscriber_Directory> directory,
             int64_t first_day, int64_t last_day);
  // Raises the cancel flag and waits for the thread to end (at once when none runs).
  void Stop();
  Outcome Result() const { return static_cast<Outcome>(State.load(std::memory_order_acquire)); }
  uint64_t Bytes_Done() const { return Done_Bytes.load(std::memory_order_relaxed); }
  uint64_t Bytes_Total() const { return Total_Bytes; }
  // After Done: the thread joined, the outcome moved out (the worker is idle again).
  Alerts_Outcome Take();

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
  int64_t First_Day = 0, Last_Day = 0;
  std::vector<std::span<const uint8_t>> Stored;
  Alerts_Outcome Out;
};
