#pragma once

// Where a rendering goes. The engine calls begin() once, addPage() for every page as soon as it
// is laid out, and end() after the last; a device keeps of a page only what it needs.

#include "Page.h"

#include <QString>
#include <stdexcept>

namespace kestu::report {

class DeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Device {
public:
    virtual ~Device();
    // `title` names the document (the report's name).
    virtual void begin(const PageSetup& page, const QString& title) = 0;
    virtual void addPage(const Page& page) = 0;
    // Completes the output; a device that fails throws DeviceError.
    virtual void end() = 0;
    // Drops a half-made output after a failed rendering. Default: nothing.
    virtual void abort();
};

} // namespace kestu::report
