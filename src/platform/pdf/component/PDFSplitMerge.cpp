// The PDF merge component: the class CPDFSplitMergeObj with its interface IPDFSplitMerge, over
// the pdfkit toolkit, and the library's registration entry points.

#include "PdfKit.h"

#include "platform/pdf/ComponentRegistry.h"
#include "platform/pdf/PDFSplitMergeInterface.h"

#include <QFileInfo>
#include <QString>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <string>

// C linkage keeps the names unmangled, so that the factory can find "DllCreateInstance" by its
// plain name; default visibility exports them even in a build that hides symbols.
#define COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))

using namespace kestu::pdf;

namespace {

// A null identifier matches nothing, not even another null.
bool sameId(const char* a, const char* b) {
    return a && b && ::strcasecmp(a, b) == 0;
}

// Lives by its reference count and deletes itself when the last reference goes, so it must be
// created with new. The count is atomic, but m_error is not protected against calls from several
// threads at once.
class CPDFSplitMergeObj final : public IPDFSplitMerge {
public:
    HResult QueryInterface(const char* iid, void** object) override {
        if (!object)
            return kInvalidArgument;
        *object = nullptr;
        if (!sameId(iid, IID_IPDFSplitMerge) && !sameId(iid, kIID_IComponent))
            return kNoInterface;
        // The reference added here belongs to the caller, who must release it.
        AddRef();
        *object = static_cast<IPDFSplitMerge*>(this);
        return kOk;
    }
    std::uint32_t AddRef() override { return ++m_references; }
    std::uint32_t Release() override {
        // The count is copied to a local because the member no longer exists after delete this.
        const std::uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    // Points into m_error, which the next Split or Merge clears; a caller that needs the text
    // longer must copy it.
    const char* ErrorMessage() override { return m_error.c_str(); }

    HResult Split(const char* strInPdf, const char* strSplit, const char* strOutPdf) override {
        return guarded([&] { pdfkit::extract(text(strInPdf), text(strSplit), text(strOutPdf)); });
    }

    HResult Merge(const char* strInFiles, const char* strOutFile) override {
        return guarded([&] {
            std::vector<std::string> inputs;
            const std::string all = text(strInFiles);
            std::string::size_type start = 0;
            // For "a.pdf|b.pdf" the first round finds the bar at 5, adds "a.pdf" and moves start
            // to 6; the second finds none, adds "b.pdf" and stops. Empty parts are kept: "a.pdf|"
            // gives a second, empty name, and an empty list gives one empty name.
            for (;;) {
                const std::string::size_type bar = all.find('|', start);
                inputs.push_back(
                    all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
            pdfkit::merge(inputs, text(strOutFile));
        });
    }

private:
    // Building a std::string from a null pointer is undefined, so null is passed on as an empty
    // string.
    static std::string text(const char* s) { return s ? std::string(s) : std::string(); }

    // Turns every outcome of the work into a status, so that no C++ exception crosses the
    // component's interface. The old message is cleared first, which leaves it empty after a
    // success.
    template <typename Work> HResult guarded(Work work) {
        m_error.clear();
        try {
            work();
            return kOk;
        } catch (const std::exception& e) {
            m_error = e.what();
        } catch (...) {
            m_error = "unexpected failure";
        }
        return kFail;
    }

    // Starts at one: the creator holds the first reference and has to release it.
    std::atomic<std::uint32_t> m_references{1};
    std::string m_error;
};

// This library's own file. The loader may have mapped it through a descriptor of the checked
// file (/proc/self/fd/N), which resolves to that file.
QString libraryPath() {
    // dladdr finds the library that contains the given address, and this function's own address
    // lies in this one. canonicalFilePath() resolves links and returns an empty string for a file
    // that no longer exists, which makes registration fail.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&libraryPath), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

} // namespace

COMPONENT_EXPORT HResult DllCreateInstance(const char* clsid, const char* iid, void** object) {
    if (!object)
        return kInvalidArgument;
    *object = nullptr;
    if (!sameId(clsid, CLASS_CPDFSplitMergeObj))
        return kClassNotAvailable;
    auto* created = new CPDFSplitMergeObj;
    // On success the count goes from 1 to 2 and the Release below leaves the caller's single
    // reference. For an unknown interface it goes from 1 to 0, which deletes the object while
    // *object stays null.
    const HResult status = created->QueryInterface(iid, object);
    created->Release();
    return status;
}

COMPONENT_EXPORT HResult DllRegisterServer() {
    // Registration can throw, for instance when the registry stays locked; callers of this C entry
    // point get a status instead.
    try {
        const QString path = libraryPath();
        if (path.isEmpty())
            return kRegistrationFailed;
        ComponentRegistry::registerClass(QString::fromLatin1(CLASS_CPDFSplitMergeObj), path);
        return kOk;
    } catch (...) {
        return kRegistrationFailed;
    }
}

COMPONENT_EXPORT HResult DllUnregisterServer() {
    try {
        // Needs only the class identifier, not the library's path. Removing a class that is not
        // registered also counts as success.
        ComponentRegistry::unregisterClass(QString::fromLatin1(CLASS_CPDFSplitMergeObj));
        return kOk;
    } catch (...) {
        return kRegistrationFailed;
    }
}
