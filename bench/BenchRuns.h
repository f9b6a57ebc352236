#pragma once

// Figures that hold from run to run: each is the median of several runs, so that one run that
// another program on the machine slowed down (or one that met the machine idle) moves the
// figure little, where the best or the only run would carry it away.

#include <algorithm>
#include <functional>
#include <sched.h>
#include <vector>

namespace bench {

// The median of the values (0 when there are none).
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of what runs calls of measure gave; a call that failed gives a negative value
// and is left out. -1 when every call failed.
inline double medianOf(int runs, const std::function<double()> &measure)
{
    std::vector<double> values;
    for (int i = 0; i < runs; ++i) {
        const double v = measure();
        if (v >= 0)
            values.push_back(v);
    }
    return values.empty() ? -1 : median(values);
}

struct Medians {
    double ours;
    double peer;
};

// Runs of ours and of the peer in turn, so that both meet the same load: the median of each
// (failed runs, negative, left out; -1 when all of one side failed).
inline Medians alternating(int runs, const std::function<double()> &ours, const std::function<double()> &peer)
{
    std::vector<double> o, p;
    for (int i = 0; i < runs; ++i) {
        if (const double v = ours(); v >= 0)
            o.push_back(v);
        if (const double v = peer(); v >= 0)
            p.push_back(v);
    }
    return {o.empty() ? -1 : median(o), p.empty() ? -1 : median(p)};
}

// Keeps this process, its threads and every program it starts from now on on the processor
// it runs on, so that ours and the peer meet the same one: on a virtual machine one process's
// rate can move by a third to a half with the processor the scheduler leaves it on.
inline void stayOnOneProcessor()
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one); // a wish: without it both sides go where they are put
}

} // namespace bench
