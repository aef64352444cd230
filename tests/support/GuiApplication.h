#pragma once

namespace kestu::test {

// Makes sure a Qt GUI application exists (fonts and painting need one); created on first use,
// on the offscreen platform the tests run on, and kept for the rest of the test program.
void ensureGuiApplication();

} // namespace kestu::test
