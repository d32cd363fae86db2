// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace norvalis::kit {

/// CPU time (user + system) of a process or thread, in clock ticks, read
/// from its /proc stat file (`/proc/PID/stat`, `/proc/PID/task/TID/stat`);
/// -1 when it cannot be read. `name`, when given, receives the command name.
long long cpuTicks(const std::string &statPath, std::string *name = nullptr);

/// The same for process `pid`, in seconds; a negative value when it cannot be read.
double processCpuSeconds(int pid);

} // namespace norvalis::kit
