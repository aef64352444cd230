#pragma once

// What every fuzz target shares: a Qt application on the offscreen platform, made once, and the
// input as bytes and as text.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace kestu::fuzz {

// Makes the application (QApplication, for targets with widgets) on first use.
void ensureApplication();

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString text(const uint8_t* data, size_t size) {
    return QString::fromUtf8(bytes(data, size));
}

// Ends the run as a finding, with a message libFuzzer shows beside the input.
[[noreturn]] void finding(const char* what, const QString& detail = {});

} // namespace kestu::fuzz
