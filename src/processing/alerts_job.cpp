#include "processing/alerts_job.h"

#include <new>
#include <system_error>
#include <utility>

void Alerts_Worker::Start(std::vector<std::span<const uint8_t>> stored,
                          std::shared_ptr<const std::vector<Alert_Rule>> rules, std::shared_ptr<const Tariff_Plan> plan,
                          std::shared_ptr<const Subscriber_Directory> directory, int64_t first_day, int64_t last_day) {
  Stop();
  Stored = std::move(stored);
  Total_Bytes = 0;
  for (const auto& bytes : Stored) Total_Bytes += bytes.size();
  Done_Bytes.store(0, std::memory_order_relaxed);
  Out = Alerts_Outcome{};
  Out.Rules = std::move(rules);
  Out.Plan = std::move(plan);
  Out.Directory = std::move(directory);
  First_Day = first_day;
  Last_Day = last_day;
  Cancel.store(false, std::memory_order_relaxed);
  State.store(static_cast<int>(Outcome::Running), std::memory_order_release);
  try {
    Thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    Run();
  }
}

void Alerts_Worker::Stop() {
  Cancel.store(true, std::memory_order_relaxed);
  if (Thread.joinable()) Thread.join();
  if (Result() == Outcome::Running) State.store(static_cast<int>(Outcome::Cancelled), std::memory_order_release);
}

Alerts_Outcome Alerts_Worker::Take() {
  if (Thread.joinable()) Thread.join();
  State.store(static_cast<int>(Outcome::Idle), std::memory_order_release);
  Stored.clear();
  return std::exchange(Out, Alerts_Outcome{});
}

void Alerts_Worker::Run() {
  Outcome outcome = Outcome::Done;
  try {
    Compute();
    if (Cancel.load(std::memory_order_relaxed)) outcome = Outcome::Cancelled;
  } catch (const std::bad_alloc&) {
    Out = Alerts_Outcome{};
    outcome = Outcome::Out_Of_Memory;
  }
  State.store(static_cast<int>(outcome), std::memory_order_release);
}

void Alerts_Worker::Compute() {
  if (!Out.Rules) return;
  Alerts_Tally tally(*Out.Rules, Out.Plan.get(), First_Day, Last_Day);
  // The cancel flag and the progress every this many records.
  constexpr size_t Batch = 8192;
  for (const std::span<const uint8_t>& chunk : Stored) {
    size_t at = 0;
    while (at < chunk.size()) {
      if (Cancel.load(std::memory_order_relaxed)) return;
      const size_t from = at;
      at = Call_List::Walk_Bytes(chunk, at, Batch, [this, &tally](const Record_Slot* slot) {
        Out.Slots.push_back(slot);
        tally.Add(slot->Text());
      });
      Done_Bytes.fetch_add(at - from, std::memory_order_relaxed);
      if (Batch_Hook) Batch_Hook(Cancel);
    }
  }
  if (Cancel.load(std::memory_order_relaxed)) return;
  Out.Result = tally.Finish(Out.Directory.get());
}
