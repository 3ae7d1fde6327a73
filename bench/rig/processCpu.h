#pragma once
// The processor time a running process has used, all its threads together.
#include <sys/types.h>

// User plus system time from /proc/PID/stat, in seconds (the kernel counts in clock ticks,
// 10 ms here); negative when the process cannot be read.
double processCpuSeconds(pid_t pid);
