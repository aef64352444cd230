#pragma once

#include <exception>

namespace kestu::ui {

// Ends an action without any message: the application object drops it before its exception
// handler sees it. Thrown after an action has shown its own message.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace kestu::ui
