#pragma once

// pdfkit: the PDF toolkit the merge component is built on, a thin layer over qpdf. Failures throw
// std::runtime_error with a message that names the file.

#include <string>
#include <vector>

#define PDFKIT_EXPORT __attribute__((visibility("default")))

namespace pdfkit {

// Writes one file with the pages of the inputs, in order. The output appears only when complete
// (written beside it under a temporary name, flushed to disk, then renamed); an input may also be
// the output. An output named /proc/self/fd/N, a descriptor of the caller's own (a memory file it
// reads the document back from), is written in place and not flushed to disk. The
// first input's document information, XMP metadata, language and output intents are the output's,
// and its PDF version is the newest of the inputs'.
PDFKIT_EXPORT void merge(const std::vector<std::string>& inputs, const std::string& output);

// Writes the listed pages of the input ("1,3-5", counted from 1) to the output, in that order.
PDFKIT_EXPORT void extract(const std::string& input, const std::string& pages, const std::string& output);

PDFKIT_EXPORT int pageCount(const std::string& input);

} // namespace pdfkit
