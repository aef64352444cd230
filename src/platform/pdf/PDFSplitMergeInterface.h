#pragma once

// The PDF merge component's contract, shared by the component and the library.

#include "ComponentTypes.h"

namespace kestu::pdf {

constexpr const char* CLASS_CPDFSplitMergeObj = "{50D41702-B618-41BA-8153-7AD7E8535574}";
constexpr const char* IID_IPDFSplitMerge = "{49E9FF30-6AB9-4B64-A345-CA4B8F3F255F}";

// The two file names of the component: the component itself and the PDF toolkit it needs.
constexpr const char* kComponentFile = "PDFSplitMerge.DLL";
constexpr const char* kToolkitFile = "pdfkit.dll";

class IPDFSplitMerge : public IComponent {
public:
    // Writes the pages of strInPdf listed in strSplit ("1,3-5", from 1) to strOutPdf.
    virtual HResult Split(const char* strInPdf, const char* strSplit, const char* strOutPdf) = 0;
    // Writes one PDF file strOutFile with the pages of the "|"-separated input files, in order.
    // The file appears only complete: a failed merge leaves whatever was there before. A file named
    // /proc/self/fd/N, a descriptor the caller holds, is written in place instead.
    virtual HResult Merge(const char* strInFiles, const char* strOutFile) = 0;

protected:
    ~IPDFSplitMerge() = default;
};

} // namespace kestu::pdf
