#include "app/cli/line_pipe.h"

#include <sched.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr size_t Block_Bytes = size_t{1} << 18;
constexpr size_t Most_Waiting = 2;

struct Line_Block {
  std::string Bytes;
  std::vector<size_t> Ends;  // where each line ends in Bytes
};

// Thrown through the maker once the writer has stopped: its further work is dropped.
struct Writer_Stopped {};

class Pipe {
 public:
  // The maker's side: hands the block on (waiting while two wait already) and gives
  // back an empty one in its place.
  void Put(Line_Block& block) {
    std::unique_lock lock(Lock);
    Room.wait(lock, [this] { return Waiting.size() < Most_Waiting || Stopped; });
    if (Stopped) throw Writer_Stopped{};
    Waiting.push_back(std::move(block));
    block = std::exchange(Spare, Line_Block{});
    Ready.notify_one();
  }
  void End(std::exception_ptr error) {
    const std::lock_guard lock(Lock);
    Ended = true;
    Error = std::move(error);
    Ready.notify_one();
  }

  // The writer's side: the next block in place of the one written (kept for reuse);
  // false once the maker has ended and every block is taken.
  bool Take(Line_Block& block) {
    std::unique_lock lock(Lock);
    Ready.wait(lock, [this] { return !Waiting.empty() || Ended; });
    if (Waiting.empty()) return false;
    block.Bytes.clear();
    block.Ends.clear();
    Spare = std::exchange(block, std::move(Waiting.front()));
    Waiting.pop_front();
    Room.notify_one();
    return true;
  }
  void Stop() {
    const std::lock_guard lock(Lock);
    Stopped = true;
    Room.notify_one();
  }
  // After the maker has ended.
  const std::exception_ptr& Failure() const { return Error; }

 private:
  std::mutex Lock;
  std::condition_variable Room, Ready;
  std::deque<Line_Block> Waiting;
  Line_Block Spare;
  bool Ended = false, Stopped = false;
  std::exception_ptr Error;
};

// Keeps the calling thread off this processor where others are allowed. The two sides
// wake each other at every block, and a woken thread is put beside its waker: left
// alone, maker and writer would share one processor while the other stays idle.
void Leave_Processor(int cpu) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (cpu < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(cpu, &allowed)) return;
  CPU_CLR(cpu, &allowed);
  if (CPU_COUNT(&allowed) > 0) sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace

void Piped_Lines(const std::function<void(const Line_Sink&)>& make, const Line_Sink& line) {
  Pipe pipe;
  const int writer_cpu = sched_getcpu();
  const auto maker = [&] {
    Leave_Processor(writer_cpu);
    std::exception_ptr error;
    try {
      Line_Block block;
      const Line_Sink sink = [&](std::string_view text) {
        block.Bytes.append(text);
        block.Ends.push_back(block.Bytes.size());
        if (block.Bytes.size() >= Block_Bytes) pipe.Put(block);
      };
      make(sink);
      if (!block.Ends.empty()) pipe.Put(block);
    } catch (const Writer_Stopped&) {
    } catch (const std::bad_alloc&) {
      error = std::current_exception();
    }
    pipe.End(std::move(error));
  };
  std::thread thread;
  try {
    thread = std::thread(maker);
  } catch (const std::system_error&) {
    make(line);  // no thread to be had: made and written in turn
    return;
  }
  try {
    Line_Block block;
    while (pipe.Take(block)) {
      size_t from = 0;
      for (const size_t end : block.Ends) {
        line(std::string_view(block.Bytes).substr(from, end - from));
        from = end;
      }
    }
  } catch (...) {
    pipe.Stop();
    thread.join();
    throw;
  }
  thread.join();
  if (pipe.Failure()) std::rethrow_exception(pipe.Failure());
}
