#pragma once
// The operator's commands that build something large (the report, the traffic, the
// CSV file, the report window's save, print and copy) catch a failed memory request
// themselves: the command ends, the operator is told in Russian, and what the windows
// showed before (the table, the report, the traffic) stays as it was.
#include <QString>

#include <new>
#include <utility>

#include "output/text/call_table.h"

// "Недостаточно памяти для <purpose>. ..." (purpose in the genitive: "построения отчета").
QString Memory_Short_Text(const QString& purpose);

// Runs command() and returns true when it ran through. A failed memory request in it
// ends it, and tell(Memory_Short_Text(purpose)) runs once the command's memory has
// been given back.
template <class Command, class Tell>
bool Run_Command(const QString& purpose, Command&& command, Tell&& tell) {
  try {
    std::forward<Command>(command)();
    return true;
  } catch (const std::bad_alloc&) {
  }
  std::forward<Tell>(tell)(Memory_Short_Text(purpose));
  return false;
}

// Test hook at the places where a command asks for memory: armed with Fail_After(n),
// the pass after the next n throws std::bad_alloc, once, as a failed memory request
// there would.
class Memory_Trap {
 public:
  void Fail_After(long passes) { Countdown = passes; }
  void Pass() {
    if (Countdown < 0) return;
    if (Countdown-- == 0) throw std::bad_alloc();
  }

 private:
  long Countdown = -1;
};

// The rows of a source, with the trap passed before each.
class Trapped_Rows : public Row_Source {
 public:
  Trapped_Rows(Row_Source& rows, Memory_Trap& trap) : Rows(rows), Trap(trap) {}
  int Row_Count() const override { return Rows.Row_Count(); }
  bool Next(Row_Buffer& buffer) override {
    Trap.Pass();
    return Rows.Next(buffer);
  }

 private:
  Row_Source& Rows;
  Memory_Trap& Trap;
};
