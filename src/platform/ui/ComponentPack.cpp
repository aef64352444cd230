/*
 * Holds start-up and shutdown procedures in two lists and runs each procedure at most once per
 * registration. The lists are created on first use, so units may register from static
 * initialisers.
 */
#include "ComponentPack.h"

#include <cstdio>
#include <vector>

namespace kestu::ui::ComponentPack {

namespace {
struct Lists {
    std::vector<std::function<void()>> startUps;
    std::vector<std::function<void()>> shutDowns;
};
Lists& lists() {
    static Lists l;
    return l;
}
} // namespace

void registerUnit(std::function<void()> startUp, std::function<void()> shutDown) {
    if (startUp)
        lists().startUps.push_back(std::move(startUp));
    if (shutDown)
        lists().shutDowns.push_back(std::move(shutDown));
}

void initializeForLibrary() {
    std::vector<std::function<void()>> startUps;
    // The list is emptied before anything runs, so a procedure that registers another unit does
    // not disturb the loop; the new start-up waits for the next call.
    startUps.swap(lists().startUps);
    for (auto& startUp : startUps)
        startUp();
}

void finalize() {
    std::vector<std::function<void()>> shutDowns;
    shutDowns.swap(lists().shutDowns);
    for (auto it = shutDowns.rbegin(); it != shutDowns.rend(); ++it)
        (*it)();
}

int pendingShutdowns() {
    return int(lists().shutDowns.size());
}

bool reportMissingFinalize() {
    if (lists().shutDowns.empty())
        return false;
    std::fputs("Need call dxFinalize before free library!\n", stderr);
    std::fflush(stderr);
    return true;
}

} // namespace kestu::ui::ComponentPack
