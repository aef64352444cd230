#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace kestu::ui {
class DialogService;
}

namespace kestu::pdfmerge {

// A merge that failed, with the component's own words. notInstalled(): there is no merge
// component to ask (none registered), as opposed to one that failed or was refused.
class MergeError : public std::runtime_error {
public:
    MergeError(const QString& message, bool notInstalled);
    bool notInstalled() const { return m_notInstalled; }

private:
    bool m_notInstalled;
};

// The PDF merge component as a report run reaches it: is it ready, install it, merge with it.
class PdfMergeService {
public:
    virtual ~PdfMergeService();
    // True when the component is registered, it and its toolkit beside it are the copies shipped
    // with the host program, pass the trust check and can be loaded.
    virtual bool available() = 0;
    // Copies the component and its toolkit to the shared component folder and registers it there,
    // without asking first; a failed registration is told through dialogs, a failed copy throws.
    virtual void install(ui::DialogService& dialogs) = 0;
    // Merges the files, pages in list order, into the file name in folder (which ends with a
    // separator); returns the merged file's path. Throws MergeError when the component fails.
    virtual QString merge(const QStringList& files, const QString& folder, const QString& name) = 0;
};

// The installed component (PDFSplitMerge.DLL with pdfkit.dll), see PdfComponents.h. It is
// available only when the installed copies are the ones shipped beside the host program. When
// the install failed, a merge that finds no component says why the install failed rather than
// that the class is not registered; one that finds only an outdated copy refuses to run it.
class ComponentPdfMerge : public PdfMergeService {
public:
    bool available() override;
    void install(ui::DialogService& dialogs) override;
    QString merge(const QStringList& files, const QString& folder, const QString& name) override;

private:
    QString m_installFailure;
    bool m_outdated = false; // the last check found copies other than the shipped ones
};

} // namespace kestu::pdfmerge
