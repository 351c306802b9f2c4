#pragma once
// The window's suspicious calls, looked for away from the user-interface thread: a
// Store_Worker walks the stored records through an Alerts_Tally and keeps each record's
// slot in read order, so that the window can find a finding's call in the table.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "processing/alerts.h"
#include "processing/store_worker.h"

// What the worker hands back: the findings, the files they were computed with, and the
// slots of the records looked at, in read order (Alert_Call::Record indexes them).
struct Alerts_Outcome {
  Alerts_Result Result;
  std::shared_ptr<const std::vector<Alert_Rule>> Rules;
  std::shared_ptr<const Tariff_Plan> Plan;                // may be null
  std::shared_ptr<const Subscriber_Directory> Directory;  // may be null
  std::vector<const Record_Slot*> Slots;
};

class Alerts_Worker : public Store_Worker {
 public:
  Alerts_Worker() = default;
  ~Alerts_Worker() { Stop(); }

  // Starts looking at the records in these bytes over the period's days (date-time
  // values); a running job is stopped first. When no thread can be started the outcome
  // is computed before Start returns.
  void Start(std::vector<std::span<const uint8_t>> stored, std::shared_ptr<const std::vector<Alert_Rule>> rules,
             std::shared_ptr<const Tariff_Plan> plan, std::shared_ptr<const Subscriber_Directory> directory,
             int64_t first_day, int64_t last_day);
  // After Done: the thread joined, the outcome moved out (the worker is idle again).
  Alerts_Outcome Take();

 private:
  void Compute() override;
  void Drop_Outcome() override { Out = Alerts_Outcome{}; }

  int64_t First_Day = 0, Last_Day = 0;
  Alerts_Outcome Out;
};
