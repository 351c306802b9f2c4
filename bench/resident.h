#pragma once
// The resident memory of this process, for the benchmarks that measure memory.
#include <cstdio>

#include <unistd.h>

// Bytes of this process in memory now (/proc/self/statm; 0 where it cannot be read).
inline long Resident_Bytes() {
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * ::sysconf(_SC_PAGESIZE);
}
