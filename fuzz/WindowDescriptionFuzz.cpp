// The window description reader takes any text: a description, or a DescriptionError naming the
// file and line.

#include "FuzzMain.h"

#include "platform/ui/Description.h"
#include "platform/ui/DescriptionError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        kestu::ui::Description::parse(kestu::fuzz::text(data, size), QStringLiteral("fuzz.window"));
    } catch (const kestu::ui::DescriptionError&) {
    }
    return 0;
}
