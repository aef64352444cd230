#pragma once

// The plant's signature on a finished PDF: PAdES baseline B-B (ETSI EN 319 142-1), a CMS detached
// signature (SubFilter ETSI.CAdES.detached, SHA-256, RSA or ECDSA, with the signing-certificate-v2
// attribute and the chain the PKCS#12 file holds) over every byte of the file but the signature's
// own contents. The signature is appended to the document as an incremental update: a signature
// field whose widget is invisible (a zero-area rectangle, printable and locked as PDF/A-2 wants
// every annotation), the AcroForm that lists it and the signature dictionary, so the pages and the
// document's own bytes stay as they were written. Everything happens in memory: the caller writes
// the signed bytes, so no half-signed file ever exists.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <stdexcept>

namespace kestu::signature {

// What is wrong with the signing set-up; the caller words it for the person.
enum class Problem {
    Unreadable,    // a file that is missing or cannot be read
    OthersMayRead, // a password or key file other users can read
    NotPkcs12,     // the certificate file is no PKCS#12 file
    WrongPassword,
    NoKey,
    SeveralKeys,
    KeyMismatch, // the key belongs to none of the certificates
    Expired,
    NotYetValid,
    KeyUsage, // the certificate's key usage forbids signing
    KeyType,  // neither RSA nor ECDSA
    Document, // the document cannot take the signature
};

// A refusal to sign: what() names the file and the reason in English, never a secret.
class SignatureError : public std::runtime_error {
public:
    SignatureError(Problem problem, const QString& what)
        : std::runtime_error(what.toStdString())
        , m_problem(problem) {}
    Problem problem() const { return m_problem; }

private:
    Problem m_problem;
};

// The [signature] section of the installation settings.
struct SignatureSettings {
    QString certificate;  // the PKCS#12 file
    QString passwordFile; // a file holding its password (its first line)
    QString reason;
    QString location;
    bool isSet() const { return !certificate.isEmpty(); }
};

// The texts of the signature dictionary besides its contents: what a check rebuilds the signed
// bytes from.
struct SignatureFields {
    QString time; // the claimed signing time, as the PDF date of /M
    QString name; // the signer, as the certificate names it
    QString reason;
    QString location;
    int contentsSize = 0; // bytes reserved for the CMS
};

// The PDF date "D:YYYYMMDDHHmmSS+00'00'" of a moment, in UTC.
QString pdfDate(const QDateTime& moment);

// The document with the signature's incremental update appended and its contents zero-filled:
// bytes, and where the hexadecimal string of the contents (with its angle brackets) is.
struct PreparedDocument {
    QByteArray bytes;
    qsizetype contentsAt = 0;
    qsizetype contentsEnd = 0;
};
// Throws SignatureError(Document) when the document is not one this signer can sign (no page, an
// existing form, a cross-reference stream).
PreparedDocument prepareDocument(const QByteArray& pdf, const SignatureFields& fields);

// The key and certificates of a PKCS#12 file, checked for signing.
class Signer {
public:
    // Reads the certificate and password files (neither may be readable by other users) and checks
    // that the file holds exactly one key, that the key belongs to its certificate, that the
    // certificate is valid at the moment given and that its key usage allows signing. Throws
    // SignatureError.
    static Signer load(const SignatureSettings& settings, const QDateTime& at);

    Signer(Signer&&) noexcept;
    Signer& operator=(Signer&&) noexcept;
    ~Signer();

    // The certificate's subject, as one line.
    QString subject() const;
    // The document signed at the moment given. Throws SignatureError.
    QByteArray sign(const QByteArray& pdf, const QDateTime& at) const;

private:
    struct Keys;
    explicit Signer(std::unique_ptr<Keys> keys, const SignatureSettings& settings);
    std::unique_ptr<Keys> m_keys;
    SignatureSettings m_settings;
};

// A signed document as read back: the revision that was signed (the document before the
// signature's update), the signature's fields and the signer.
struct VerifiedSignature {
    QByteArray unsignedDocument;
    SignatureFields fields;
    QString signer;
};

// Whether the document ends with a signature's update written by Signer::sign.
bool isSigned(const QByteArray& pdf);

// Checks the last signature of the document: its byte range covers the whole file but its
// contents, the CMS is well formed and its digest and signature agree with the bytes signed and
// the certificate it carries, and the update is exactly what prepareDocument() appends to the
// revision before it. Whether the certificate is trusted is the receiver's question (pdfsig and its
// certificate store). Throws std::runtime_error naming what does not hold.
VerifiedSignature verifySignature(const QByteArray& pdf);

} // namespace kestu::signature
