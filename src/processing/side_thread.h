#pragma once
// A piece of work on a second thread beside the caller's, where one can be started:
// the caller does its own part, then Wait()s, and a fault of the second thread (an
// exception, std::bad_alloc among them) is thrown there. When no thread is wanted or
// none can be started, Started() is false and the caller does the work itself. The
// thread is kept off the caller's processor (a hint; see Keep_Off_Processor). Plain C++.
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "data/file_access.h"

class Side_Thread {
 public:
  template <class F>
  Side_Thread(bool wanted, F work) {
    if (!wanted || std::thread::hardware_concurrency() < 2) return;
    try {
      Thread = std::thread([this, here = Current_Processor(), work = std::move(work)]() mutable {
        Keep_Off_Processor(here);
        try {
          work();
        } catch (...) {
          Fault = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
    }
  }
  Side_Thread(const Side_Thread&) = delete;
  Side_Thread& operator=(const Side_Thread&) = delete;
  ~Side_Thread() {
    if (Thread.joinable()) Thread.join();
  }
  bool Started() const { return Thread.joinable() || Done; }
  void Wait() {
    if (Thread.joinable()) {
      Thread.join();
      Done = true;
    }
    if (Fault) std::rethrow_exception(std::exchange(Fault, nullptr));
  }

 private:
  std::thread Thread;
  bool Done = false;
  std::exception_ptr Fault;
};
