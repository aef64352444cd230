// A library that tells when it is loaded: loading it appends a line to the file named by
// $KESTU_TRUST_PROBE. It passes for the merge component (its registration and creation entry
// points) and for the component's toolkit (pdfkit's functions), so it can be planted as either.

#include "platform/pdf/component/PdfKit.h"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

__attribute__((constructor)) void loaded() {
    const char* marker = std::getenv("KESTU_TRUST_PROBE");
    if (!marker)
        return;
    const int fd = ::open(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, "loaded\n", 7);
        ::close(fd);
    }
}

} // namespace

PROBE_EXPORT int DllRegisterServer() {
    return 0;
}

PROBE_EXPORT int DllUnregisterServer() {
    return 0;
}

PROBE_EXPORT int DllCreateInstance(const char*, const char*, void** object) {
    *object = nullptr;
    return int(0x80004005);
}

namespace pdfkit {

void merge(const std::vector<std::string>&, const std::string&) {
    throw std::runtime_error("probe");
}

void extract(const std::string&, const std::string&, const std::string&) {
    throw std::runtime_error("probe");
}

int pageCount(const std::string&) {
    return 0;
}

} // namespace pdfkit
