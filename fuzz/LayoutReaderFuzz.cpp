// The layout description reader takes any bytes: a layout, or a LayoutError naming the fault.

#include "FuzzMain.h"

#include "platform/report/LayoutReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestu::fuzz::ensureApplication();
    QByteArray input = kestu::fuzz::bytes(data, size);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    try {
        kestu::report::LayoutReader::read(buffer, QStringLiteral("fuzz.xml"));
    } catch (const kestu::report::LayoutError&) {
    }
    return 0;
}
