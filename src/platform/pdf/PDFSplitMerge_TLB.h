#pragma once

// The library's wrapper of the PDF merge component.

#include "PDFSplitMergeInterface.h"

#include <QObject>

namespace kestu::pdf {

// On first use takes the running instance of the component if one is registered as active,
// otherwise creates a new one from its class identifier, and asks it for IPDFSplitMerge. Failing
// statuses become ComError; the component is released with the wrapper.
class TCPDFSplitMergeObj : public QObject {
    Q_OBJECT
public:
    explicit TCPDFSplitMergeObj(QObject* owner = nullptr);
    ~TCPDFSplitMergeObj() override;

    void Split(const QString& strInPdf, const QString& strSplit, const QString& strOutPdf);
    void Merge(const QString& strInFiles, const QString& strOutFile);

    IPDFSplitMerge* DefaultInterface();

private:
    IPDFSplitMerge* m_interface = nullptr;
};

} // namespace kestu::pdf
