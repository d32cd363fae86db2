// SPDX-License-Identifier: GPL-3.0-or-later
#include "cputime.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace norvalis::kit {

long long cpuTicks(const std::string &statPath, std::string *name)
{
    std::ifstream file(statPath);
    std::string line;
    std::getline(file, line);
    // The name is in parentheses and may hold spaces; the fields after it are plain.
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > line.size())
        return -1;
    if (name)
        *name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // Fields 3 .. 13 come first (state .. cmajflt), then utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i)
        rest >> field;
    rest >> utime >> stime;
    return rest ? utime + stime : -1;
}

double processCpuSeconds(int pid)
{
    const long long ticks = cpuTicks("/proc/" + std::to_string(pid) + "/stat");
    return ticks < 0 ? -1.0 : static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace norvalis::kit
