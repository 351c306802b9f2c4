/*
 * Rates stored records in a worker and sorts the resulting tables into lists of row indexes, one
 * list per column. Start puts the inputs into Out and launches the job; Compute reads them from
 * there and writes the totals and then the orders back into it; Take moves Out to the caller. The
 * records may be split between two tallies, which are joined before the totals are made.
 */
#include "processing/charges_job.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "data/cp1251.h"
#include "processing/side_thread.h"

namespace {
// The rows 0..rows-1 in ascending order by less(a, b), equal rows in their order.
template <class Less>
std::vector<uint32_t> Order_Of(size_t rows, Less less) {
  std::vector<uint32_t> order(rows);
  std::iota(order.begin(), order.end(), 0u);
  // The indexes start out ascending and the sort is stable, so ties stay in row order: values 5,
  // 3, 5 give 1, 0, 2.
  std::stable_sort(order.begin(), order.end(), less);
  return order;
}
}  // namespace

std::array<std::vector<uint32_t>, Direction_Column_Count> Direction_Orders(const Charges_Result& result,
                                                                           const Tariff_Plan& plan) {
  std::array<std::vector<uint32_t>, Direction_Column_Count> orders;
  for (int column = 0; column < Direction_Column_Count; ++column)
    orders[static_cast<size_t>(column)] = Order_Of(result.Directions.size(), [&, column](uint32_t a, uint32_t b) {
      // One index serves both the plan's rates and the result's directions, so the plan must be
      // the one the result was computed with.
      const Tariff_Rate &x = plan.Rates()[a], &y = plan.Rates()[b];
      const Direction_Charges &p = result.Directions[a], &q = result.Directions[b];
      switch (column) {
        case 0:
          return x.Prefix < y.Prefix;
        case 1:
          return Cp1251_Less(x.Name, y.Name);
        case 2:
          return p.Calls < q.Calls;
        case 3:
          return p.Billed_Seconds < q.Billed_Seconds;
        default:
          return p.Kopecks < q.Kopecks;
      }
    });
  return orders;
}

std::array<std::vector<uint32_t>, Department_Column_Count> Department_Orders(const Charges_Result& result) {
  std::array<std::vector<uint32_t>, Department_Column_Count> orders;
  for (int column = 0; column < Department_Column_Count; ++column)
    orders[static_cast<size_t>(column)] = Order_Of(result.Departments.size(), [&, column](uint32_t a, uint32_t b) {
      const Department_Charges &p = result.Departments[a], &q = result.Departments[b];
      switch (column) {
        case 0:
          return a < b;  // the departments come by name, the subscribers the directory does not know last
        case 1:
          return p.Subscribers < q.Subscribers;
        case 2:
          return p.Calls < q.Calls;
        case 3:
          return p.Seconds < q.Seconds;
        default:
          return p.Kopecks < q.Kopecks;
      }
    });
  return orders;
}

void Charges_Worker::Start(std::vector<std::span<const uint8_t>> stored, std::shared_ptr<const Tariff_Plan> plan,
                           std::shared_ptr<const Subscriber_Directory> directory,
                           std::shared_ptr<const Days_Off_Calendar> calendar) {
  // Compute works on Out, so the running job has to end before Out is replaced.
  Stop();
  Out = Charges_Outcome{};
  Out.Plan = std::move(plan);
  Out.Directory = std::move(directory);
  Out.Calendar = std::move(calendar);
  // Launching comes last because Compute dereferences Out.Plan straight away, possibly within this
  // very call.
  Launch(std::move(stored));
}

Charges_Outcome Charges_Worker::Take() {
  Take_Finished();
  // An empty outcome is left behind, so the worker no longer shares ownership of the plan,
  // directory and calendar.
  return std::exchange(Out, Charges_Outcome{});
}

void Charges_Worker::Compute() {
  // The tally keeps a reference to the plan; Out holds the plan and calendar alive while it runs.
  Charges_Tally tally(*Out.Plan, Out.Calendar.get());
  const auto rate = [](Charges_Tally& t) { return [&t](const Record_Slot* slot) { t.Add(slot->Text()); }; };
  // With a second processor the later half of the records is rated on a thread of its
  // own and taken in after the first: reading a month's records is most of the rating.
  const size_t chunks = Stored_Chunks(), middle = Middle_Chunk();
  {
    // Both variables are declared ahead of side, whose lambda refers to them, so they are
    // destroyed after it.
    std::optional<Charges_Tally> later;
    bool later_whole = true;
    // A middle at either end would leave one half empty, so then there is no second tally.
    if (middle > 0 && middle < chunks) later.emplace(*Out.Plan, Out.Calendar.get());
    Side_Thread side(later.has_value(), [&] { later_whole = Walk_Records(rate(*later), middle, chunks); });
    // If the thread did not start, dropping the second tally makes the walk below cover every
    // chunk instead of stopping at middle.
    if (!side.Started()) later.reset();
    tally.Use_Second_Thread(later.has_value());
    const bool whole = Walk_Records(rate(tally), 0, later ? middle : chunks);
    // The side thread writes later and later_whole, so neither may be read before this wait, even
    // if the first walk was cut short.
    side.Wait();
    // After an incomplete walk Out.Result stays empty rather than holding partial sums.
    if (!whole || !later_whole) return;
    // The first half must be the receiver, since Add_Later expects records that follow its own.
    if (later) tally.Add_Later(*later);
  }
  Out.Result = tally.Finish(Out.Directory.get());
  // Cancelling here skips the sorting: the totals are filled in but the orders stay empty.
  if (Cancelled()) return;
  // The orders are indexes into Out.Result, so they can only be built once Finish has filled it.
  Out.Subscriber_Order = Subscriber_Orders(Out.Result, Out.Directory.get());
  Out.Unrated_Order = Unrated_Orders(Out.Result);
  Out.Direction_Order = Direction_Orders(Out.Result, *Out.Plan);
  Out.Department_Order = Department_Orders(Out.Result);
}
