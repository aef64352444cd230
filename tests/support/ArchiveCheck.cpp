/*
 * Collects the PDFs that a run handed to the viewer and passes a list of files to an external
 * Python checker, whose output becomes the result. An empty string means success, so a checker
 * that times out, crashes or exits silently with an error is turned into text.
 */
#include "ArchiveCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

namespace kestu::test {

QString archiveFailures(const QStringList& files) {
    if (files.isEmpty())
        return {};
    const QString script = qEnvironmentVariable("KESTU_SOURCE_DIR") +
                           QStringLiteral("/tests/reports/antemortem/pdf_record_check.py");
    QProcess check;
    // Error output is merged in, so a Python traceback also reaches the returned text.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral("/usr/bin/python3"), QStringList{script, QStringLiteral("--pdfa")} + files);
    if (!check.waitForFinished(300000) || check.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("pdf_record_check.py did not finish: ") + check.errorString();
    const QString said = QString::fromUtf8(check.readAll());
    if (check.exitCode() != 0 && said.isEmpty())
        return QStringLiteral("pdf_record_check.py failed without saying why");
    return check.exitCode() == 0 ? QString() : said;
}

QStringList documentsHandedOver(const QString& runFolder) {
    const QDir viewer(QDir(runFolder).filePath(QStringLiteral("viewer")));
    QStringList documents;
    QSet<QByteArray> seen;
    for (const QFileInfo& info : viewer.entryInfoList({QStringLiteral("AnteMortem-*.pdf")}, QDir::Files)) {
        // QDir::Files also lists links to files, so they are dropped here.
        if (info.isSymLink())
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        // Entries come sorted by name, so of two files with equal bytes the first name is kept.
        if (!seen.contains(hash)) {
            seen.insert(hash);
            documents << info.filePath();
        }
    }
    return documents;
}

} // namespace kestu::test
