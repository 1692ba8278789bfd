// What a process and the calling thread have cost in CPU, for the
// benchmarks' figures.
#pragma once

#include <sys/types.h>

namespace nuv::bench {

// The CPU seconds a process has used, user and system, from /proc; 0 once it has ended.
double CpuSeconds(pid_t pid);
// The CPU seconds of the calling thread.
double ThreadCpuSeconds();

}  // namespace nuv::bench
