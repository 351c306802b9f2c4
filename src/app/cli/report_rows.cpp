#include "app/cli/report_rows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A lane's block: some of one part's row lines in the output's encoding. A lane has a
// few: the writer writes one while the lane fills another.
constexpr size_t Block_Size = size_t{1} << 19;
constexpr size_t Lane_Blocks = 3;

struct Block {
  std::unique_ptr<char[]> Bytes;
  size_t Used = 0;
  bool Day_End = false;  // the day's last block
  std::optional<Day_File_Failure> Failure;
  bool Out_Of_Memory = false;
};

struct Lane {
  Block Blocks[Lane_Blocks];
  uint64_t Filled = 0;   // blocks handed to the writer (block i is Blocks[i % Lane_Blocks])
  uint64_t Written = 0;  // blocks the writer has written and given back
};

// What the lanes and the writer share; Filled and Written change under Lock.
struct Lanes {
  std::vector<Day_Sizes::Day> Parts;  // the counted days cut at their marks
  const std::optional<Filter_Settings>& Filter;
  const Row_Layout& Layout;
  const Report_Output& Output;
  std::vector<int> Rows_Before;  // of each part: the rows of the parts before it
  std::vector<Lane> Each;
  std::mutex Lock;
  std::condition_variable Filled, Written;
  std::atomic<bool> Stop{false};

  Lanes(std::vector<Day_Sizes::Day> parts, const std::optional<Filter_Settings>& filter, const Row_Layout& layout,
        const Report_Output& output, size_t n)
      : Parts(std::move(parts)), Filter(filter), Layout(layout), Output(output), Each(n) {
    int64_t rows = 0;
    for (const Day_Sizes::Day& day : Parts) {
      Rows_Before.push_back(static_cast<int>(rows));
      rows += day.Records;
    }
    for (Lane& lane : Each)
      for (Block& block : lane.Blocks) block.Bytes.reset(new char[Block_Size]);
  }

  // The lane's next block to fill, once the writer has given it back; null when the
  // writing stopped.
  Block* Free_Block(Lane& lane) {
    std::unique_lock<std::mutex> lock(Lock);
    Written.wait(lock, [&] { return Stop.load() || lane.Filled - lane.Written < Lane_Blocks; });
    if (Stop.load()) return nullptr;
    Block& block = lane.Blocks[lane.Filled % Lane_Blocks];
    block.Used = 0;
    block.Day_End = false;
    block.Failure.reset();
    block.Out_Of_Memory = false;
    return &block;
  }
  void Hand_Over(Lane& lane) {
    {
      const std::lock_guard<std::mutex> lock(Lock);
      ++lane.Filled;
    }
    Filled.notify_all();
  }
  void Stop_All() {
    {
      const std::lock_guard<std::mutex> lock(Lock);
      Stop = true;
    }
    Filled.notify_all();
    Written.notify_all();
  }

  // The lines of part d into the lane's blocks; false when the writing stopped.
  bool Lay_Out_Part(Lane& lane, size_t d, std::string& line, Row_Buffer& buffer) {
    Block* block = Free_Block(lane);
    if (!block) return false;
    try {
      Day_Sizes day;
      day.Days.push_back(Parts[d]);
      day.Records = Parts[d].Records;
      Streamed_Rows rows(day, Filter, Rows_Before[d]);
      while (rows.Next(buffer)) {
        const std::string_view text = Layout(buffer, line);
        if (Block_Size - block->Used < Output.Line_Room(text)) {
          Hand_Over(lane);
          if (!(block = Free_Block(lane))) return false;
        }
        block->Used += Output.Encode_Line(text, block->Bytes.get() + block->Used);
      }
      block->Failure = rows.Failure();
    } catch (const std::bad_alloc&) {
      block->Out_Of_Memory = true;
    }
    block->Day_End = true;
    Hand_Over(lane);
    return !block->Failure && !block->Out_Of_Memory;
  }

  void Run_Lane(size_t k) {
    std::string line;
    Row_Buffer buffer;
    for (size_t d = k; d < Parts.size(); d += Each.size())
      if (!Lay_Out_Part(Each[k], d, line, buffer)) return;
  }

  // The blocks of every part in order into output, until one ends the rows.
  Report_Rows_End Write_All(Report_Output& output) {
    Report_Rows_End end{true, std::nullopt};
    bool memory_short = false;
    for (size_t d = 0; d < Parts.size() && !end.Failure && !memory_short; ++d) {
      Lane& lane = Each[d % Each.size()];
      for (bool day_end = false; !day_end;) {
        Block* block = nullptr;
        {
          std::unique_lock<std::mutex> lock(Lock);
          Filled.wait(lock, [&] { return lane.Filled > lane.Written; });
          block = &lane.Blocks[lane.Written % Lane_Blocks];
        }
        output.Bytes(std::string_view(block->Bytes.get(), block->Used));
        day_end = block->Day_End;
        end.Failure = block->Failure;
        memory_short = block->Out_Of_Memory;
        {
          const std::lock_guard<std::mutex> lock(Lock);
          ++lane.Written;
        }
        Written.notify_all();
      }
    }
    Stop_All();
    if (memory_short) throw std::bad_alloc();
    return end;
  }
};

}  // namespace

bool Report_Rows_Can_Split(const Day_Sizes& counted) {
  return counted.Records > 0 && counted.Records < std::numeric_limits<int>::max() - 1;
}

Report_Rows_End Write_Report_Rows(const Day_Sizes& counted, const std::optional<Filter_Settings>& filter,
                                  const Row_Layout& layout, Report_Output& output, int lanes,
                                  const std::function<void()>& before_rows) {
  std::vector<Day_Sizes::Day> parts = Day_Parts(counted);
  const size_t n = std::min(parts.size(), static_cast<size_t>(lanes));
  if (n < 2) return {};
  Lanes shared(std::move(parts), filter, layout, output, n);
  std::vector<std::thread> threads;
  struct Join {
    Lanes& Shared;
    std::vector<std::thread>& Threads;
    ~Join() {
      Shared.Stop_All();
      for (std::thread& t : Threads) t.join();
    }
  } join{shared, threads};
  try {
    for (size_t k = 0; k < shared.Each.size(); ++k) threads.emplace_back([&shared, k] { shared.Run_Lane(k); });
  } catch (const std::system_error&) {
    return {};  // no thread to be had: the lanes started stop before their first day
  }
  before_rows();
  return shared.Write_All(output);
}
