#pragma once
// The window's charges, computed away from the user-interface thread: a Store_Worker
// rates the stored records and orders the subscribers', the directions', the
// departments' and the unrated numbers' tables by each of their columns, so that the
// window only shows what it hands back.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "processing/charges.h"
#include "processing/store_worker.h"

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
  std::array<Row_Order, Subscriber_Column_Count> Subscriber_Order;
  std::array<std::vector<uint32_t>, Direction_Column_Count> Direction_Order;
  std::array<std::vector<uint32_t>, Department_Column_Count> Department_Order;
  std::array<Row_Order, Unrated_Column_Count> Unrated_Order;
  std::shared_ptr<const Tariff_Plan> Plan;
  std::shared_ptr<const Subscriber_Directory> Directory;  // may be null
  std::shared_ptr<const Days_Off_Calendar> Calendar;      // may be null: Monday to Friday work
};

class Charges_Worker : public Store_Worker {
 public:
  Charges_Worker() = default;
  ~Charges_Worker() { Stop(); }

  // Starts rating the records in these bytes (a running job is stopped first). When no
  // thread can be started the outcome is computed before Start returns. Without a
  // calendar the working days are Monday to Friday.
  void Start(std::vector<std::span<const uint8_t>> stored, std::shared_ptr<const Tariff_Plan> plan,
             std::shared_ptr<const Subscriber_Directory> directory,
             std::shared_ptr<const Days_Off_Calendar> calendar = nullptr);
  // After Done: the thread joined, the outcome moved out (the worker is idle again).
  Charges_Outcome Take();

 private:
  void Compute() override;
  void Drop_Outcome() override { Out = Charges_Outcome{}; }

  Charges_Outcome Out;
};
