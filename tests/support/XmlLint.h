#pragma once

// xmllint (libxml2-utils), a reader nobody here wrote, on the XML the project writes.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace kestu::test {

// What `xmllint --noout` says of the files, or of the document when no files are given, when one
// of them is not well-formed (or xmllint could not read them); empty when every one is. Its
// warnings (a namespace name that is no URI) leave a document well-formed.
inline std::string xmllintErrors(const QStringList& files, const QByteArray& document = {}) {
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout"), QStringLiteral("--nonet")} +
                                              (files.isEmpty() ? QStringList{QStringLiteral("-")} : files));
    if (!lint.waitForStarted(30000))
        return "xmllint did not start: " + lint.errorString().toStdString();
    if (files.isEmpty())
        lint.write(document);
    lint.closeWriteChannel();
    if (!lint.waitForFinished(120000))
        return "xmllint did not finish";
    if (lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0)
        return {};
    const QByteArray said = lint.readAllStandardError() + lint.readAllStandardOutput();
    return said.isEmpty() ? "xmllint failed" : said.toStdString();
}

inline std::string xmllintErrors(const QByteArray& document) {
    return xmllintErrors({}, document);
}

} // namespace kestu::test
