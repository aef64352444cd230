#include "PdfKit.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace pdfkit {

namespace {

std::unique_ptr<QPDF> open(const std::string& path) {
    if (path.empty())
        throw std::runtime_error("empty input file name");
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processFile(path.c_str());
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot read " + path + ": " + e.what());
    }
    return pdf;
}

// What a document says of itself rather than of a page: the first input's information, metadata,
// language and output intents become the merged document's.
void keepDocumentRecord(QPDF& source, QPDF& target) {
    QPDFObjectHandle info = source.getTrailer().getKey("/Info");
    if (info.isDictionary() && info.isIndirect())
        target.getTrailer().replaceKey("/Info", target.copyForeignObject(info));
    QPDFObjectHandle from = source.getRoot();
    QPDFObjectHandle to = target.getRoot();
    QPDFObjectHandle metadata = from.getKey("/Metadata");
    if (metadata.isStream() && metadata.isIndirect())
        to.replaceKey("/Metadata", target.copyForeignObject(metadata));
    QPDFObjectHandle language = from.getKey("/Lang");
    if (language.isString())
        to.replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(language.getUTF8Value()));
    QPDFObjectHandle intents = from.getKey("/OutputIntents");
    if (intents.isArray()) {
        QPDFObjectHandle copied = QPDFObjectHandle::newArray();
        for (QPDFObjectHandle intent : intents.getArrayAsVector())
            if (intent.isIndirect())
                copied.appendItem(target.copyForeignObject(intent));
        to.replaceKey("/OutputIntents", copied);
    }
}

// A descriptor of the caller's own, named as /proc/self/fd/N: a file no one else sees (the memory
// file a caller reads the document back from), which is written in place.
bool isOwnDescriptor(const std::string& path) {
    static const std::string prefix = "/proc/self/fd/";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
           path.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

// Writes the document to the open file, in the newest PDF version among the inputs, and flushes
// it (to disk too when durable); the file is closed whatever happens. Throws naming the output.
void writeTo(QPDF& pdf, const std::string& output, FILE* file, bool durable, const std::string& version) {
    try {
        QPDFWriter writer(pdf, output.c_str(), file, false);
        writer.setDeterministicID(true); // the same pages give the same bytes
        // An archive document (PDF/A) has an end of line before each "endstream" keyword, which
        // the writer leaves out after stream data of its own unless told.
        writer.setNewlineBeforeEndstream(true);
        if (!version.empty())
            writer.setMinimumPDFVersion(version);
        writer.write();
    } catch (const std::exception& e) {
        std::fclose(file);
        throw std::runtime_error("cannot write " + output + ": " + e.what());
    }
    // The writer leaves the last buffer's write and the close unchecked (a full disk shows there).
    errno = 0;
    int failure = 0;
    if (std::fflush(file) != 0 || std::ferror(file))
        failure = errno ? errno : EIO;
    else if (durable && ::fsync(::fileno(file)) != 0 && errno != EINVAL)
        failure = errno;
    if (std::fclose(file) != 0 && failure == 0)
        failure = errno ? errno : EIO;
    if (failure != 0)
        throw std::runtime_error("cannot write " + output + ": " + std::strerror(failure));
}

// Writes to a temporary file beside the output, then renames it over the output, in the newest PDF
// version among the inputs. A descriptor of the caller's own is written in place.
void writeAtomically(QPDF& pdf, const std::string& output, const std::string& version = {}) {
    if (output.empty())
        throw std::runtime_error("empty output file name");
    if (isOwnDescriptor(output)) {
        FILE* file = std::fopen(output.c_str(), "wb");
        if (!file)
            throw std::runtime_error("cannot write " + output + ": " + std::strerror(errno));
        writeTo(pdf, output, file, false, version);
        return;
    }
    const std::string::size_type slash = output.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw std::runtime_error("cannot write " + output + ": " + std::strerror(errno));
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot write " + output + ": " + std::strerror(errno));
    }
    try {
        writeTo(pdf, output, file, true, version);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (::rename(temporary.c_str(), output.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot write " + output + ": " + std::strerror(error));
    }
}

std::vector<int> parseRanges(const std::string& ranges, int pages) {
    std::vector<int> out;
    std::string::size_type start = 0;
    while (start <= ranges.size()) {
        const std::string::size_type comma = ranges.find(',', start);
        const std::string part =
            ranges.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int first = 0, last = 0;
        char dash = 0;
        int consumed = 0;
        if (std::sscanf(part.c_str(), " %d %c %d %n", &first, &dash, &last, &consumed) == 3 && dash == '-' &&
            consumed == int(part.size())) {
        } else if (std::sscanf(part.c_str(), " %d %n", &first, &consumed) == 1 &&
                   consumed == int(part.size())) {
            last = first;
        } else {
            throw std::runtime_error("invalid page range \"" + ranges + "\"");
        }
        if (first < 1 || last > pages || first > last)
            throw std::runtime_error("page range \"" + part + "\" outside 1-" + std::to_string(pages));
        for (int p = first; p <= last; ++p)
            out.push_back(p);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

} // namespace

void merge(const std::vector<std::string>& inputs, const std::string& output) {
    if (inputs.empty())
        throw std::runtime_error("no input files to merge");
    // The inputs stay open until the output is written: their pages are copied lazily.
    std::vector<std::unique_ptr<QPDF>> sources;
    for (const std::string& input : inputs)
        sources.push_back(open(input));
    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper target(merged);
    std::string version;
    for (auto& source : sources) {
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages())
            target.addPage(page, false);
        if (version.empty() || QUtil::string_to_int(source->getPDFVersion().substr(2).c_str()) >
                                   QUtil::string_to_int(version.substr(2).c_str()))
            version = source->getPDFVersion();
    }
    keepDocumentRecord(*sources.front(), merged);
    writeAtomically(merged, output, version);
}

void extract(const std::string& input, const std::string& pages, const std::string& output) {
    std::unique_ptr<QPDF> source = open(input);
    std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(*source).getAllPages();
    QPDF extracted;
    extracted.emptyPDF();
    QPDFPageDocumentHelper target(extracted);
    for (const int page : parseRanges(pages, int(all.size())))
        target.addPage(all[size_t(page - 1)], false);
    writeAtomically(extracted, output);
}

int pageCount(const std::string& input) {
    return int(QPDFPageDocumentHelper(*open(input)).getAllPages().size());
}

} // namespace pdfkit
