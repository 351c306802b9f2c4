/*
 * Start sets the inputs, Compute fills the findings and Take moves them out, all through Out,
 * which the thread must have finished with before Start or Take touches it.
 */
#include "processing/alerts_job.h"

#include <utility>

void Alerts_Worker::Start(std::vector<std::span<const uint8_t>> stored,
                          std::shared_ptr<const std::vector<Alert_Rule>> rules, std::shared_ptr<const Tariff_Plan> plan,
                          std::shared_ptr<const Subscriber_Directory> directory, int64_t first_day, int64_t last_day) {
  Stop();
  Out = Alerts_Outcome{};
  Out.Rules = std::move(rules);
  Out.Plan = std::move(plan);
  Out.Directory = std::move(directory);
  First_Day = first_day;
  Last_Day = last_day;
  Launch(std::move(stored));
}

Alerts_Outcome Alerts_Worker::Take() {
  Take_Finished();
  return std::exchange(Out, Alerts_Outcome{});
}

void Alerts_Worker::Compute() {
  if (!Out.Rules) return;
  Alerts_Tally tally(*Out.Rules, Out.Plan.get(), First_Day, Last_Day);
  const bool whole = Walk_Records([this, &tally](const Record_Slot* slot) {
    // One push per Add keeps a finding's Record usable as an index here: record 0 is Slots[0].
    Out.Slots.push_back(slot);
    tally.Add(slot->Text());
  });
  // A walk cut short leaves Result empty, though Slots holds what was walked.
  if (!whole) return;
  Out.Result = tally.Finish(Out.Directory.get());
}
