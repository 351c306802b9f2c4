#include "processing/charges_job.h"

#include <new>
#include <system_error>
#include <utility>

void Charges_Worker::Start(std::vector<std::span<const uint8_t>> stored, std::shared_ptr<const Tariff_Plan> plan,
                           std::shared_ptr<const Subscriber_Directory> directory) {
  Stop();
  Stored = std::move(stored);
  Total_Bytes = 0;
  for (const auto& bytes : Stored) Total_Bytes += bytes.size();
  Done_Bytes.store(0, std::memory_order_relaxed);
  Out = Charges_Outcome{};
  Out.Plan = std::move(plan);
  Out.Directory = std::move(directory);
  Cancel.store(false, std::memory_order_relaxed);
  State.store(static_cast<int>(Outcome::Running), std::memory_order_release);
  try {
    Thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    Run();
  }
}

void Charges_Worker::Stop() {
  Cancel.store(true, std::memory_order_relaxed);
  if (Thread.joinable()) Thread.join();
  if (Result() == Outcome::Running) State.store(static_cast<int>(Outcome::Cancelled), std::memory_order_release);
}

Charges_Outcome Charges_Worker::Take() {
  if (Thread.joinable()) Thread.join();
  State.store(static_cast<int>(Outcome::Idle), std::memory_order_release);
  Stored.clear();
  return std::exchange(Out, Charges_Outcome{});
}

void Charges_Worker::Run() {
  Outcome outcome = Outcome::Done;
  try {
    Compute();
    if (Cancel.load(std::memory_order_relaxed)) outcome = Outcome::Cancelled;
  } catch (const std::bad_alloc&) {
    Out = Charges_Outcome{};
    outcome = Outcome::Out_Of_Memory;
  }
  State.store(static_cast<int>(outcome), std::memory_order_release);
}

void Charges_Worker::Compute() {
  Charges_Tally tally(*Out.Plan);
  // The cancel flag and the progress every this many records.
  constexpr size_t Batch = 8192;
  for (const std::span<const uint8_t>& chunk : Stored) {
    size_t at = 0;
    while (at < chunk.size()) {
      if (Cancel.load(std::memory_order_relaxed)) return;
      const size_t from = at;
      at = Call_List::Walk_Bytes(chunk, at, Batch, [&tally](const Record_Slot* slot) { tally.Add(slot->Text()); });
      Done_Bytes.fetch_add(at - from, std::memory_order_relaxed);
      if (Batch_Hook) Batch_Hook(Cancel);
    }
  }
  if (Cancel.load(std::memory_order_relaxed)) return;
  Out.Result = tally.Finish(Out.Directory.get());
  if (Cancel.load(std::memory_order_relaxed)) return;
  Out.Subscriber_Order = Subscriber_Orders(Out.Result, Out.Directory.get());
  Out.Unrated_Order = Unrated_Orders(Out.Result);
}
