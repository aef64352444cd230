#pragma once

// A table of malformed inputs for a reader: each must be refused with an error whose message
// starts with the expected text (file, line and what is wrong).

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace kestu::test {

struct Refusal {
    const char* input;
    const char* message; // how the error's message starts
};

// Calls read on each input; each call must throw Error with the expected start of a message.
template <typename Error>
void expectRefusals(std::initializer_list<Refusal> cases, const std::function<void(const char*)>& read) {
    for (const Refusal& c : cases) {
        try {
            read(c.input);
            ADD_FAILURE() << "accepted: " << c.input;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u)
                << e.what() << "\n  expected: " << c.message;
        }
    }
}

} // namespace kestu::test
