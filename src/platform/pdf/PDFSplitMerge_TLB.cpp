/*
 * Wraps the component for callers that use QString and exceptions. The interface is fetched at the
 * first call and kept; whether found active or newly created, it arrives with one reference, which
 * the destructor gives back.
 */
#include "PDFSplitMerge_TLB.h"

#include "ComponentFactory.h"

namespace kestu::pdf {

TCPDFSplitMergeObj::TCPDFSplitMergeObj(QObject* owner)
    : QObject(owner) {}

TCPDFSplitMergeObj::~TCPDFSplitMergeObj() {
    if (m_interface)
        m_interface->Release();
}

IPDFSplitMerge* TCPDFSplitMergeObj::DefaultInterface() {
    if (!m_interface) {
        const QString clsid = QString::fromLatin1(CLASS_CPDFSplitMergeObj);
        void* object = ComponentFactory::activeObject(clsid, IID_IPDFSplitMerge);
        // If creation throws, m_interface stays null and the next call tries again.
        if (!object)
            object = ComponentFactory::createInstance(clsid, IID_IPDFSplitMerge);
        // The cast from void* holds only because both calls asked for IID_IPDFSplitMerge.
        m_interface = static_cast<IPDFSplitMerge*>(object);
    }
    return m_interface;
}

void TCPDFSplitMergeObj::Split(const QString& strInPdf, const QString& strSplit, const QString& strOutPdf) {
    IPDFSplitMerge* component = DefaultInterface();
    // The temporary UTF-8 arrays live until the end of the full statement, so their pointers stay
    // valid throughout the component's call.
    check(component->Split(strInPdf.toUtf8().constData(), strSplit.toUtf8().constData(),
                           strOutPdf.toUtf8().constData()),
          component, QStringLiteral("Split failed"));
}

void TCPDFSplitMergeObj::Merge(const QString& strInFiles, const QString& strOutFile) {
    IPDFSplitMerge* component = DefaultInterface();
    check(component->Merge(strInFiles.toUtf8().constData(), strOutFile.toUtf8().constData()), component,
          QStringLiteral("Merge failed"));
}

} // namespace kestu::pdf
