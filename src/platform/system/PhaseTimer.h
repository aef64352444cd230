#pragma once

// The phases of a run, timed from outside the code that does the work: once switched on, every
// mark prints "timing PHASE MS" on standard error, MS being the time since the previous mark (the
// first one: since the origin given). Switched off, a mark is one test of a flag.
//
// The phases follow each other without gaps, so a launcher that passes its own clock reading as
// the origin can take the time after the last mark (the rest of the run and the exit) as what is
// left of the whole process.

#include <cstdint>

namespace kestu::system {

class PhaseTimer {
public:
    // The monotonic clock (CLOCK_MONOTONIC) in nanoseconds, as a launcher reads it too.
    static std::int64_t now();

    // Switches the marks on; the first phase starts at originNs (a reading of now()).
    static void start(std::int64_t originNs);
    static bool isOn() { return s_on; }

    // Ends the phase named `phase` (one word) and starts the next.
    static void mark(const char* phase) {
        if (s_on)
            print(phase, now());
    }
    // Ends the phase at atNs, a reading of now() taken before.
    static void mark(const char* phase, std::int64_t atNs) {
        if (s_on)
            print(phase, atNs);
    }

private:
    static void print(const char* phase, std::int64_t atNs);

    static inline bool s_on = false;
    static inline std::int64_t s_last = 0;
};

} // namespace kestu::system
