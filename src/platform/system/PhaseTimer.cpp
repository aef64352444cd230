/*
 * Times phases on the monotonic clock: start() sets the shared origin, and print() moves it on to
 * each mark.
 */
#include "PhaseTimer.h"

#include <cstdio>
#include <ctime>

namespace kestu::system {

std::int64_t PhaseTimer::now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void PhaseTimer::start(std::int64_t originNs) {
    s_on = true;
    s_last = originNs;
}

void PhaseTimer::print(const char* phase, std::int64_t atNs) {
    // Nanoseconds become milliseconds: 2500000 prints as 2.50.
    std::fprintf(stderr, "timing %s %.2f\n", phase, double(atNs - s_last) / 1e6);
    s_last = atNs;
}

} // namespace kestu::system
