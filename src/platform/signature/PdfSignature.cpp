/*
 * Signs a PDF by appending one incremental update to its bytes, and checks documents signed that
 * way. Loading takes the key, its certificate and the chain out of a PKCS#12 file; signing
 * reserves a zero-filled gap for the signature, hashes the bytes around the gap, builds the CMS
 * and writes it into the gap as hexadecimal digits. Verification runs the same layout code again
 * on the document before the update, with the fields read from the signature, and compares the
 * bytes before it checks the CMS. The layout must therefore depend on nothing but the document and
 * those fields.
 */
#include "PdfSignature.h"

#include "platform/system/SystemError.h"
#include "platform/system/TrustedFile.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestu::signature {

namespace {

// Far more than a certificate with its chain, or a password; anything larger is not one.
constexpr qint64 kMaxCredentialsSize = 1024 * 1024;

// Room for the CMS besides the certificates and the signature value: the signed attributes, the
// algorithm identifiers and the structure around them, with a wide margin.
constexpr int kCmsOverhead = 4096;

// The free function is a template argument, so an Owned needs no deleter passed when it is made or
// reset; unique_ptr does not call it for a null pointer.
template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)> using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// For a stack that holds a reference to its certificates: both the stack and those references go.
// A stack of borrowed certificates needs freeCertificateList instead, or they would be freed
// twice.
void freeCertificates(STACK_OF(X509) * certificates) {
    sk_X509_pop_free(certificates, X509_free);
}
void freeSafes(STACK_OF(PKCS7) * safes) {
    sk_PKCS7_pop_free(safes, PKCS7_free);
}
void freeBags(STACK_OF(PKCS12_SAFEBAG) * bags) {
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
}
void freeAttributeList(STACK_OF(X509_ATTRIBUTE) * attributes) {
    sk_X509_ATTRIBUTE_free(attributes); // the attributes stay the signer information's
}
void freeCertificateList(STACK_OF(X509) * certificates) {
    sk_X509_free(certificates); // the certificates stay the structure's
}
void freeBytes(unsigned char* bytes) {
    OPENSSL_free(bytes);
}

// OpenSSL's reason for the last failure, and its queue emptied.
QString openSslError() {
    // Read before the queue is cleared, since clearing loses the code. This is the newest entry;
    // older ones are dropped unreported.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown OpenSSL failure");
    // ERR_error_string_n cuts a longer text to the buffer and still ends it with a null, which
    // fromLatin1 relies on.
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

// The message is built before this body runs, so one that calls openSslError() has already read
// the queue when it is emptied here. What is left over cannot then turn up as the reason of a
// later failure.
[[noreturn]] void refuse(Problem problem, const QString& what) {
    ERR_clear_error();
    throw SignatureError(problem, what);
}

// A file of the signing set-up, read whole: a regular file no other user can read (the rule of
// the settings files that hold a password).
QByteArray readPrivateFile(const QString& path, const QString& what) {
    if (path.isEmpty())
        refuse(Problem::Unreadable, QStringLiteral("the [signature] section names no %1").arg(what));
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the check for a
    // regular file then refuses it. The checks below go through this descriptor rather than the
    // path, so they concern the very file that is read, even if the path is replaced meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        refuse(Problem::Unreadable,
               QStringLiteral("cannot read the %1 %2: %3").arg(what, path, system::systemError()));
    const system::OpenedFile opened(fd, path);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        refuse(Problem::Unreadable,
               QStringLiteral("cannot read the %1 %2: %3").arg(what, path, system::systemError()));
    // Tested before the buffer is allocated from the same size, which bounds it; a file of exactly
    // 1 MiB still passes.
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxCredentialsSize)
        refuse(Problem::Unreadable,
               QStringLiteral("cannot read the %1 %2: not a regular file of at most 1 MiB").arg(what, path));
    QString why;
    // An empty answer means that the permissions could not be established, and it refuses the file
    // just as a bad one does: the read below needs a definite false.
    const std::optional<bool> readable = system::othersMayRead(opened, &why);
    if (!readable)
        refuse(Problem::Unreadable, QStringLiteral("cannot read the %1 %2: %3").arg(what, path, why));
    if (*readable)
        refuse(Problem::OthersMayRead,
               QStringLiteral("the %1 %2 can be read by other users; make it readable by its owner alone "
                              "(chmod 600, and no ACL entry that lets others read)")
                   .arg(what, path));
    // Sized from fstat, so bytes appended to the file after that are not read.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        // A signal interrupted the read before it got anything: try again, with `done` unchanged.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refuse(Problem::Unreadable,
                   QStringLiteral("cannot read the %1 %2: %3").arg(what, path, system::systemError()));
        // End of file before the expected size: the file became shorter after fstat.
        if (got == 0)
            break;
        done += got;
    }
    // The buffer was not initialised, so the part that no read filled must not be returned.
    bytes.truncate(done);
    return bytes;
}

// A secret that is wiped when it goes.
struct Secret {
    // Must not share its buffer with another QByteArray: data() in the destructor would detach
    // first and wipe the fresh copy, leaving the shared bytes as they were.
    QByteArray bytes;
    // OPENSSL_cleanse instead of memset, because a compiler may drop a plain write to memory that
    // is about to be freed.
    ~Secret() {
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

// What a PKCS#12 file's safes hold, each safe and key opened once: its keys and certificates, each
// with the local key identifier that pairs a key with its certificate.
struct SafeContents {
    // An empty identifier stands for a bag that has none. Two empty ones say nothing about a pair,
    // so whoever compares them has to test for that first.
    std::vector<std::pair<Owned<EVP_PKEY, EVP_PKEY_free>, QByteArray>> keys;
    std::vector<std::pair<Owned<X509, X509_free>, QByteArray>> certificates;
};

// The attribute stays the bag's, and its bytes are copied, so the result outlives the bag. A
// missing attribute and one that is not an octet string both give an empty identifier.
QByteArray localKeyId(const PKCS12_SAFEBAG* bag) {
    const ASN1_TYPE* id = PKCS12_SAFEBAG_get0_attr(bag, NID_localKeyID);
    if (!id || id->type != V_ASN1_OCTET_STRING)
        return {};
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(id->value.octet_string)),
                      ASN1_STRING_length(id->value.octet_string));
}

// Adds the keys and certificates of the bags, those in nested safes too; false when a key cannot
// be opened or read.
bool readBags(const STACK_OF(PKCS12_SAFEBAG) * bags, const char* password, SafeContents& out) {
    // A null stack has the size -1 for OpenSSL, so the loop does not run for it.
    for (int i = 0; i < sk_PKCS12_SAFEBAG_num(bags); ++i) {
        const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, i);
        switch (PKCS12_SAFEBAG_get_nid(bag)) {
        case NID_keyBag:
        case NID_pkcs8ShroudedKeyBag: {
            const bool shrouded = PKCS12_SAFEBAG_get_nid(bag) == NID_pkcs8ShroudedKeyBag;
            PKCS8_PRIV_KEY_INFO* decrypted = shrouded ? PKCS12_decrypt_skey(bag, password, -1) : nullptr;
            // A shrouded key decrypts into a new object that has to be freed, while a plain one is
            // borrowed from the bag. `owned` therefore holds just the decrypted one, and `info`
            // points at whichever applies.
            const Owned<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> owned(decrypted);
            const PKCS8_PRIV_KEY_INFO* info = shrouded ? decrypted : PKCS12_SAFEBAG_get0_p8inf(bag);
            Owned<EVP_PKEY, EVP_PKEY_free> key(info ? EVP_PKCS82PKEY(info) : nullptr);
            // Ends the whole read instead of skipping the bag, so that load() can try again with
            // the legacy ciphers rather than report a file without a key.
            if (!key)
                return false;
            out.keys.emplace_back(std::move(key), localKeyId(bag));
            break;
        }
        case NID_certBag:
            // A certificate of another kind, or one that cannot be decoded, is passed over without
            // failing the read. If it was the signer's, load() finds no certificate for the key
            // and refuses there.
            if (PKCS12_SAFEBAG_get_bag_nid(bag) == NID_x509Certificate)
                if (Owned<X509, X509_free> certificate(PKCS12_SAFEBAG_get1_cert(bag)); certificate)
                    out.certificates.emplace_back(std::move(certificate), localKeyId(bag));
            break;
        // Nested safes add to the same lists, so a key and its certificate can be paired even when
        // they lie at different depths.
        case NID_safeContentsBag:
            if (!readBags(PKCS12_SAFEBAG_get0_safes(bag), password, out))
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

// The keys and certificates of the file; none when a safe or a key cannot be opened with the
// password and the ciphers loaded.
std::optional<SafeContents> readSafes(PKCS12* file, const char* password) {
    const Owned<STACK_OF(PKCS7), freeSafes> safes(PKCS12_unpack_authsafes(file));
    if (!safes)
        return std::nullopt;
    // Filled locally and given up on failure: a second attempt starts from empty lists and cannot
    // count a key twice.
    SafeContents contents;
    for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
        PKCS7* safe = sk_PKCS7_value(safes.get(), i);
        Owned<STACK_OF(PKCS12_SAFEBAG), freeBags> bags;
        // A plain safe is unpacked as it is and an encrypted one with the password. A safe of
        // another type, such as one encrypted to a public key, is skipped, as a password does not
        // open it.
        if (PKCS7_type_is_data(safe))
            bags.reset(PKCS12_unpack_p7data(safe));
        else if (PKCS7_type_is_encrypted(safe))
            bags.reset(PKCS12_unpack_p7encdata(safe, password, -1));
        else
            continue;
        if (!bags || !readBags(bags.get(), password, contents))
            return std::nullopt;
    }
    return contents;
}

// Whether OpenSSL's legacy provider is loaded (now, or by an earlier call), the default one staying
// available beside it: certificates exported by older tools protect their safes with ciphers it
// alone keeps (RC2, ...). Loading it costs a library load, so only a file that needs it does.
// The provider is let go when the code holding this goes (the program's end, or the add-on's
// unloading), before OpenSSL's own clean-up, which frees only providers nobody holds.
OSSL_PROVIDER* g_legacyProvider = nullptr;

void releaseLegacyProvider() {
    OSSL_PROVIDER_unload(g_legacyProvider);
    g_legacyProvider = nullptr;
}

// The static is set on the first call, and a failure is remembered too: a system without the
// legacy provider is asked once.
bool legacyCiphers() {
    static const bool loaded = [] {
        // The last argument keeps OpenSSL's automatic loading of the default provider. A plain
        // OSSL_PROVIDER_load would turn that off, and SHA-256 or the key operations might then
        // find no implementation.
        g_legacyProvider = OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
        if (g_legacyProvider)
            std::atexit(releaseLegacyProvider);
        return g_legacyProvider != nullptr;
    }();
    return loaded;
}

QString nameText(const X509_NAME* name, unsigned long flags) {
    const Owned<BIO, BIO_free_all> out(BIO_new(BIO_s_mem()));
    X509_NAME_print_ex(out.get(), name, 0, flags);
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which is not null-terminated and goes with
    // `out`: hence the explicit size, and the copy into a QString before returning.
    const long size = BIO_get_mem_data(out.get(), &data);
    return QString::fromUtf8(data, qsizetype(size));
}

// The certificate's common name, else its whole subject.
QString signerName(X509* certificate) {
    const X509_NAME* subject = X509_get_subject_name(certificate);
    // Searching from -1 starts at the first entry, so a subject with several common names gives
    // its first; a negative result means there is none.
    const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (at >= 0) {
        unsigned char* text = nullptr;
        // OpenSSL allocates the converted text, which is freed below. A negative size means that
        // the conversion failed, and the whole subject is used instead.
        const int size =
            ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
        if (size >= 0) {
            QString name = QString::fromUtf8(reinterpret_cast<const char*>(text), size);
            OPENSSL_free(text);
            return name;
        }
    }
    // Without ASN1_STRFLGS_ESC_MSB, letters beyond ASCII stay UTF-8, which nameText decodes; with
    // it, "É" would come out as the escape \C3\89.
    return nameText(subject, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
}

// unparse() adds the delimiters and escapes what needs it, so a parenthesis or backslash in a name
// cannot end the string early. Verification decodes the string and encodes it here again, and has
// to get the same bytes.
std::string pdfString(const QString& text) {
    return QPDFObjectHandle::newUnicodeString(text.toStdString()).unparse();
}

// The document as qpdf reads it from memory (the bytes stay the caller's).
std::unique_ptr<QPDF> readDocument(const QByteArray& pdf) {
    auto document = std::make_unique<QPDF>();
    // qpdf would otherwise print its warnings to standard error.
    document->setSuppressWarnings(true);
    // qpdf does not copy the buffer and reads objects from it when they are first needed: `pdf`
    // must outlive the returned document and stay unchanged.
    document->processMemoryFile("document", pdf.constData(), size_t(pdf.size()));
    return document;
}

// Where the last "startxref" says the last cross-reference section is.
qsizetype lastCrossReference(const QByteArray& pdf) {
    // Searched from the end, because an incremental update adds a startxref of its own after the
    // older ones.
    const qsizetype keyword = pdf.lastIndexOf("startxref");
    if (keyword < 0)
        return -1;
    bool number = false;
    // Skips the keyword's 9 characters and takes the first line of what follows: "\n1234\n%%EOF\n"
    // is trimmed and split at the newline, giving "1234" and so 1234. Text that is not a number
    // gives -1.
    const qsizetype at =
        pdf.mid(keyword + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&number);
    return number ? at : -1;
}

// Overwrites without changing the length, so offsets already written stay right. The caller must
// make sure that `text` fits between `at` and the end.
void replaceAt(QByteArray& bytes, qsizetype at, const QByteArray& text) {
    std::copy(text.begin(), text.end(), bytes.begin() + at);
}

// Numbers are padded to ten digits, so the placeholder and the final array are both 36 characters
// long. With the contents from 5000 to 21386 in a file of 22000 bytes it gives [0 0000005000
// 0000021386 0000000614]. A number of more than ten digits would widen the array and break the
// overwriting in place.
QByteArray byteRange(qsizetype contentsAt, qsizetype contentsEnd, qsizetype total) {
    return QByteArray("[0 ") + QByteArray::number(contentsAt).rightJustified(10, '0') + ' ' +
           QByteArray::number(contentsEnd).rightJustified(10, '0') + ' ' +
           QByteArray::number(total - contentsEnd).rightJustified(10, '0') + ']';
}

// The end of the revision before the last one: just after its "%%EOF" and the end of line after it.
qsizetype previousRevisionEnd(const QByteArray& pdf) {
    const qsizetype last = pdf.lastIndexOf("%%EOF");
    // A marker at offset 0 is turned away together with a missing one: the search below would
    // start at -1, which lastIndexOf takes as the end of the array.
    if (last <= 0)
        return -1;
    const qsizetype previous = pdf.lastIndexOf("%%EOF", last - 1);
    if (previous < 0)
        return -1;
    // Steps over the marker's 5 characters, then over CR, LF or CR LF. If the document had no line
    // end there before signing, the newline prepareDocument added counts as part of the revision;
    // rebuilding from that adds no second one, so the bytes still agree.
    qsizetype end = previous + 5;
    if (end < pdf.size() && pdf[end] == '\r')
        ++end;
    if (end < pdf.size() && pdf[end] == '\n')
        ++end;
    return end;
}

} // namespace

// Converted to UTC first, which makes the fixed offset true: 12:30 at UTC+2 is written as 10:30
// with +00'00'.
QString pdfDate(const QDateTime& moment) {
    return moment.toUTC().toString(QStringLiteral("'D:'yyyyMMddHHmmss")) + QStringLiteral("+00'00'");
}

// The original bytes stay as they are at the front. The update then holds new versions of the
// catalog and the first page under their old numbers, three new objects, a cross-reference table
// for these five, and a trailer. Offsets are taken from out.size() as the text grows, so an object
// has to be recorded right before it is written.
PreparedDocument prepareDocument(const QByteArray& pdf, const SignatureFields& fields) {
    const auto unfit = [](const QString& why) {
        refuse(Problem::Document, QStringLiteral("the document cannot be signed: %1").arg(why));
    };
    // Also becomes the new trailer's /Prev, through which a reader finds the objects the update
    // does not replace.
    const qsizetype previousXref = lastCrossReference(pdf);
    // An update keeps the kind of cross-reference of the revision before it; the documents signed
    // here are the merge's, written with a table.
    if (previousXref < 0 || previousXref >= pdf.size() || !pdf.mid(previousXref, 4).startsWith("xref"))
        unfit(QStringLiteral("it has no cross-reference table where startxref says"));
    std::unique_ptr<QPDF> document;
    try {
        document = readDocument(pdf);
    } catch (const std::exception& e) {
        unfit(QString::fromUtf8(e.what()));
    }
    QPDFObjectHandle trailer = document->getTrailer();
    QPDFObjectHandle root = document->getRoot();
    // The update writes an /AcroForm with a single field, which would take the place of an
    // existing form and lose its fields. This also refuses a document that was signed here before.
    if (root.hasKey("/AcroForm"))
        unfit(QStringLiteral("it has a form already"));
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*document).getAllPages();
    if (pages.empty())
        unfit(QStringLiteral("it has no page"));
    QPDFObjectHandle page = pages.front().getObjectHandle();
    // /Size is one more than the highest object number, which makes it the first free number.
    const long long size = trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValue() : 0;
    // The catalog and the page are replaced by writing an object with the same number, and a
    // direct object has none.
    if (size <= 0 || !root.isIndirect() || !page.isIndirect())
        unfit(QStringLiteral("its trailer has no object count"));

    // With a /Size of 12 the field is object 12, its appearance 13 and the signature 14; the new
    // trailer then says 15.
    const long long field = size, appearance = size + 1, sig = size + 2;
    const auto ref = [](long long number, int generation = 0) {
        return std::to_string(number) + ' ' + std::to_string(generation) + " R";
    };
    // A dictionary's text with entries added before its closing brackets.
    const auto extended = [](QPDFObjectHandle dictionary, const std::string& key,
                             const std::string& entries) {
        // Works on a copy, so that the document qpdf holds is not changed. The key is removed
        // first because a dictionary must not hold it twice; the last ">>" in the text is the
        // dictionary's own, as those of nested dictionaries come before it.
        QPDFObjectHandle copy = dictionary.shallowCopy();
        copy.removeKey(key);
        std::string text = copy.unparse();
        const std::string::size_type close = text.rfind(">>");
        return text.substr(0, close) + ' ' + key + ' ' + entries + " >>";
    };
    std::string annotations = "[";
    // The page's annotations are kept and the signature field joins them. If /Annots refers to an
    // array object, its entries are written straight into the new page and the old array is left
    // alone.
    if (QPDFObjectHandle existing = page.getKey("/Annots"); existing.isArray())
        for (QPDFObjectHandle annotation : existing.getArrayAsVector())
            annotations += ' ' + annotation.unparse();
    annotations += ' ' + ref(field) + " ]";

    QByteArray out = pdf;
    // The first new object has to begin on a line of its own, even when the document stops right
    // after its end marker.
    if (!out.endsWith('\n') && !out.endsWith('\r'))
        out += '\n';
    std::map<long long, std::pair<int, qsizetype>> offsets; // number -> generation, offset
    // The offset is noted before the object's number is written, because a cross-reference entry
    // must point at that number.
    const auto object = [&](long long number, int generation, const std::string& body) {
        offsets[number] = {generation, out.size()};
        out += QByteArray::number(number) + ' ' + QByteArray::number(generation) + " obj\n";
        out += QByteArray::fromStdString(body);
        out += "\nendobj\n";
    };
    // /SigFlags 3 is 1 (the document holds signatures) plus 2 (change it by appending alone, since
    // rewriting it would break them).
    object(root.getObjectID(), root.getGeneration(),
           extended(root, "/AcroForm", "<< /Fields [" + ref(field) + "] /SigFlags 3 >>"));
    object(page.getObjectID(), page.getGeneration(), extended(page, "/Annots", annotations));
    // Invisible: a zero-area rectangle. PDF/A-2 wants every annotation printable and none hidden,
    // so the flags are Print and Locked, and an appearance (empty) is given all the same.
    object(field, 0,
           "<< /Type /Annot /Subtype /Widget /FT /Sig /T " + pdfString(QStringLiteral("Assinatura")) +
               " /V " + ref(sig) + " /F 132 /Rect [0 0 0 0] /P " +
               ref(page.getObjectID(), page.getGeneration()) + " /AP << /N " + ref(appearance) + " >> >>");
    // The newline before endstream does not count as stream data, hence a /Length of 0.
    object(appearance, 0,
           "<< /Type /XObject /Subtype /Form /BBox [0 0 0 0] /Length 0 >>\nstream\n\nendstream");

    // Written by hand and not through object(), because the positions of the byte range and of the
    // contents inside it are needed below.
    std::string signature =
        "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached /ByteRange ";
    std::string rest = " /M " + pdfString(fields.time) + " /Name " + pdfString(fields.name);
    // An empty reason or location is left out; verification reads a missing entry as empty and so
    // arrives at the same text.
    if (!fields.reason.isEmpty())
        rest += " /Reason " + pdfString(fields.reason);
    if (!fields.location.isEmpty())
        rest += " /Location " + pdfString(fields.location);
    rest += " >>";
    offsets[sig] = {0, out.size()};
    out += QByteArray::number(sig) + " 0 obj\n" + QByteArray::fromStdString(signature);
    // The total length is not known yet: zeros hold the place until the end of the function.
    const qsizetype rangeAt = out.size();
    out += byteRange(0, 0, 0) + " /Contents ";
    const qsizetype contentsAt = out.size();
    // Two digits for one byte: a contentsSize of 8192 gives 16384 zeros, and 16386 characters with
    // the angle brackets. contentsAt is the offset of "<" and contentsEnd the one just after ">",
    // so the brackets belong to the gap.
    out += '<' + QByteArray(2 * qsizetype(fields.contentsSize), '0') + '>';
    const qsizetype contentsEnd = out.size();
    out += QByteArray::fromStdString(rest) + "\nendobj\n";

    const qsizetype xref = out.size();
    out += "xref\n";
    // The map is sorted by number, so neighbouring numbers form runs, and a run becomes one
    // section headed by its first number and its count. Catalog 1, page 3 and new objects 12 to 14
    // give the sections "1 1", "3 1" and "12 3".
    for (auto it = offsets.begin(); it != offsets.end();) {
        auto run = it;
        long long count = 0;
        while (run != offsets.end() && run->first == it->first + count) {
            ++run;
            ++count;
        }
        out += QByteArray::number(it->first) + ' ' + QByteArray::number(count) + '\n';
        // An entry must be exactly 20 bytes long, as readers find it by multiplying: 10 digits, a
        // space, 5 digits and the 4 characters " n \n". The space before the newline is part of
        // that.
        for (; it != run; ++it)
            out += QByteArray::number(it->second.second).rightJustified(10, '0') + ' ' +
                   QByteArray::number(it->second.first).rightJustified(5, '0') + " n \n";
    }
    std::string tail = "trailer\n<< /Size " + std::to_string(size + 3) + " /Root " +
                       ref(root.getObjectID(), root.getGeneration());
    if (QPDFObjectHandle info = trailer.getKey("/Info"); !info.isNull())
        tail += " /Info " + info.unparse();
    // Copied unchanged, with no new identifier made for the revision: a random one would make the
    // rebuilt trailer differ from the signed one.
    if (QPDFObjectHandle id = trailer.getKey("/ID"); id.isArray())
        tail += " /ID " + id.unparse();
    tail +=
        " /Prev " + std::to_string(previousXref) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    out += QByteArray::fromStdString(tail);
    // Possible now that the length is final; the array replaces a placeholder of its own size, so
    // the offsets above still hold.
    replaceAt(out, rangeAt, byteRange(contentsAt, contentsEnd, out.size()));
    return {out, contentsAt, contentsEnd};
}

// `chain` holds the file's other certificates, without the signer's own, and may be empty. It owns
// what it holds.
struct Signer::Keys {
    Owned<EVP_PKEY, EVP_PKEY_free> key;
    Owned<X509, X509_free> certificate;
    Owned<STACK_OF(X509), freeCertificates> chain;
};

Signer::Signer(std::unique_ptr<Keys> keys, const SignatureSettings& settings)
    : m_keys(std::move(keys))
    , m_settings(settings) {}
// Defaulted here and not where the class is declared, because destroying or replacing the
// unique_ptr needs the complete Keys.
Signer::Signer(Signer&&) noexcept = default;
Signer& Signer::operator=(Signer&&) noexcept = default;
Signer::~Signer() = default;

// The checks go from the files to the password, then the key, then its certificate, so the refusal
// names the first thing that stands in the way. The validity dates are compared with `at` here and
// not again by sign().
Signer Signer::load(const SignatureSettings& settings, const QDateTime& at) {
    ERR_clear_error();
    const QString file = settings.certificate;
    const QByteArray der = readPrivateFile(file, QStringLiteral("certificate file"));
    Secret password{readPrivateFile(settings.passwordFile, QStringLiteral("password file"))};
    // The password is the file's first line.
    if (const qsizetype end = password.bytes.indexOf('\n'); end >= 0)
        password.bytes.truncate(end);
    // A file with Windows line ends leaves "\r" behind once the line is cut at "\n"; it is not
    // part of the password.
    if (password.bytes.endsWith('\r'))
        password.bytes.chop(1);
    ERR_clear_error();

    // d2i_PKCS12 moves the pointer it is given past what it has read, so it gets one of its own.
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    const Owned<PKCS12, PKCS12_free> p12(d2i_PKCS12(nullptr, &cursor, long(der.size())));
    if (!p12)
        refuse(Problem::NotPkcs12, QStringLiteral("%1 is not a PKCS#12 file").arg(file));
    // Points into password.bytes, which must not change while `pass` is in use.
    const char* pass = password.bytes.constData();
    // The MAC tells a wrong password before a safe is decrypted. A file without one gets past this
    // step, and a wrong password shows when a safe or key does not open.
    if (PKCS12_mac_present(p12.get())) {
        bool opens = PKCS12_verify_mac(p12.get(), pass, -1);
        // A file exported without a password may be protected by none rather than an empty one.
        if (!opens && password.bytes.isEmpty() && PKCS12_verify_mac(p12.get(), nullptr, 0)) {
            // The null is kept for readSafes too: PKCS#12 derives different keys from no password
            // and from an empty one.
            pass = nullptr;
            opens = true;
        }
        if (!opens)
            refuse(Problem::WrongPassword, QStringLiteral("the password does not open %1").arg(file));
    }
    std::optional<SafeContents> contents = readSafes(p12.get(), pass);
    // The legacy provider is brought in after a first failure, and the safes are then read again
    // from the start.
    if (!contents && legacyCiphers())
        contents = readSafes(p12.get(), pass);
    if (!contents)
        refuse(Problem::WrongPassword, QStringLiteral("the password does not open %1").arg(file));
    if (contents->keys.empty())
        refuse(Problem::NoKey, QStringLiteral("%1 holds no private key").arg(file));
    // Nothing decides between several keys, and taking the first could sign in another person's
    // name.
    if (contents->keys.size() > 1)
        refuse(Problem::SeveralKeys,
               QStringLiteral("%1 holds %2 private keys; it must hold the signer's alone")
                   .arg(file)
                   .arg(contents->keys.size()));

    // The certificate is the one of the key: the one the file pairs with it by its local key
    // identifier if it is the key's, else the first whose public key is the key's. The others are
    // its chain.
    auto loaded = std::make_unique<Keys>();
    loaded->key = std::move(contents->keys.front().first);
    const QByteArray keyId = contents->keys.front().second;
    EVP_PKEY* key = loaded->key.get();
    auto& certificates = contents->certificates;
    const auto belongs = [key](const auto& entry) {
        return X509_check_private_key(entry.first.get(), key) == 1;
    };
    auto mine = std::find_if(certificates.begin(), certificates.end(), [&](const auto& entry) {
        // Without the test for an empty identifier, a key that has none would pair with a
        // certificate that has none either.
        return !keyId.isEmpty() && entry.second == keyId && belongs(entry);
    });
    if (mine == certificates.end())
        mine = std::find_if(certificates.begin(), certificates.end(), belongs);
    if (mine == certificates.end())
        refuse(Problem::KeyMismatch,
               QStringLiteral("the key in %1 belongs to none of its certificates").arg(file));
    // Moving the certificate out leaves a null entry in the list, which the loop below has to
    // skip; what remains is the chain.
    loaded->certificate = std::move(mine->first);
    loaded->chain.reset(sk_X509_new_null());
    // The stack takes a certificate over when the push has succeeded, and release() comes after
    // it: a failed push leaves it with the list, which frees it.
    for (auto& entry : certificates)
        if (entry.first && sk_X509_push(loaded->chain.get(), entry.first.get()) > 0)
            entry.first.release();
    X509* certificate = loaded->certificate.get();
    // A key restricted to RSA-PSS has an identifier of its own and is refused here as well.
    const int type = EVP_PKEY_get_base_id(key);
    if (type != EVP_PKEY_RSA && type != EVP_PKEY_EC)
        refuse(Problem::KeyType, QStringLiteral("the key in %1 is neither RSA nor ECDSA").arg(file));

    const QString subject =
        nameText(X509_get_subject_name(certificate), XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    std::time_t when = std::time_t(at.toSecsSinceEpoch());
    // X509_cmp_time counts an equal time as earlier: a certificate that ends at the very second of
    // `at` has expired, while one that begins at that second is valid.
    if (X509_cmp_time(X509_get0_notAfter(certificate), &when) < 0)
        refuse(Problem::Expired, QStringLiteral("the certificate %1 in %2 has expired").arg(subject, file));
    if (X509_cmp_time(X509_get0_notBefore(certificate), &when) > 0)
        refuse(Problem::NotYetValid,
               QStringLiteral("the certificate %1 in %2 is not valid yet").arg(subject, file));
    // A certificate without the key usage extension is not restricted and passes. With the
    // extension, either of the two bits is enough.
    if ((X509_get_extension_flags(certificate) & EXFLAG_KUSAGE) != 0 &&
        (X509_get_key_usage(certificate) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) == 0)
        refuse(Problem::KeyUsage,
               QStringLiteral("the key usage of the certificate %1 in %2 does not allow signing")
                   .arg(subject, file));
    // Certificates tried against the key without matching leave errors in OpenSSL's queue even
    // though loading succeeded.
    ERR_clear_error();
    return Signer(std::move(loaded), settings);
}

// Not for a Signer that has been moved from: its m_keys is null.
QString Signer::subject() const {
    return nameText(X509_get_subject_name(m_keys->certificate.get()),
                    XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
}

// `at` goes into the signature's /M and nowhere else. The caller's document is not modified, and a
// failure throws instead of returning a half-signed one.
QByteArray Signer::sign(const QByteArray& pdf, const QDateTime& at) const {
    SignatureFields fields;
    fields.time = pdfDate(at);
    fields.name = signerName(m_keys->certificate.get());
    fields.reason = m_settings.reason;
    fields.location = m_settings.location;
    // With no output buffer, i2d_X509 just reports the encoded size.
    int certificates = i2d_X509(m_keys->certificate.get(), nullptr);
    for (int i = 0; i < sk_X509_num(m_keys->chain.get()); ++i)
        certificates += i2d_X509(sk_X509_value(m_keys->chain.get(), i), nullptr);
    // The room is fixed before the CMS exists, because its length shifts the bytes that are
    // hashed. Rounded up to a multiple of 1024: 3000 bytes of certificates and a 256-byte RSA
    // signature give 4096 + 3000 + 512 = 7608, and so 8192.
    fields.contentsSize =
        (kCmsOverhead + certificates + 2 * EVP_PKEY_get_size(m_keys->key.get()) + 1023) / 1024 * 1024;
    PreparedDocument prepared = prepareDocument(pdf, fields);
    const QByteArray& bytes = prepared.bytes;
    const auto failed = [](const char* step) {
        refuse(Problem::Document,
               QStringLiteral("cannot sign the document (%1): %2").arg(QLatin1String(step), openSslError()));
    };

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    {
        // Hashes what the byte range names, leaving out the gap with its brackets: with a gap from
        // 5000 to 21386 in 22000 bytes, that is 0 to 4999 and 21386 to 21999.
        const Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
        if (!context || !EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) ||
            !EVP_DigestUpdate(context.get(), bytes.constData(), size_t(prepared.contentsAt)) ||
            !EVP_DigestUpdate(context.get(), bytes.constData() + prepared.contentsEnd,
                              size_t(bytes.size() - prepared.contentsEnd)) ||
            !EVP_DigestFinal_ex(context.get(), digest, &digestSize))
            failed("digest");
    }

    // PAdES wants the claimed signing time in /M alone, never as a signing-time attribute, which
    // OpenSSL's own signing step always adds: the signed attributes are put together and signed
    // here, through the same calls, and OpenSSL writes the structure.
    const int flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    // Made without signer or data: CMS_PARTIAL leaves the structure open, and the digest computed
    // above stands for the data. The chain goes in here, the signer's own certificate with
    // CMS_add1_signer.
    const Owned<CMS_ContentInfo, CMS_ContentInfo_free> cms(
        CMS_sign(nullptr, nullptr, m_keys->chain.get(), nullptr, flags));
    if (!cms)
        failed("CMS");
    // CMS_CADES adds the signing-certificate-v2 attribute, with the certificate's SHA-256 hash.
    CMS_SignerInfo* signer = CMS_add1_signer(cms.get(), m_keys->certificate.get(), m_keys->key.get(),
                                             EVP_sha256(), flags | CMS_CADES);
    // CMS requires the content type and the message digest whenever there are signed attributes.
    // The OpenSSL step that would add them is not run, so they are added here, before the
    // attributes are collected for signing.
    if (!signer || !CMS_set_detached(cms.get(), 1) ||
        !CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_contentType, V_ASN1_OBJECT,
                                     OBJ_nid2obj(NID_pkcs7_data), -1) ||
        !CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, digest,
                                     int(digestSize)))
        failed("signed attributes");
    // A list of borrowed pointers to the attributes, in the form the encoder below takes.
    const Owned<STACK_OF(X509_ATTRIBUTE), freeAttributeList> attributes(sk_X509_ATTRIBUTE_new_null());
    for (int i = 0; i < CMS_signed_get_attr_count(signer); ++i)
        sk_X509_ATTRIBUTE_push(attributes.get(), CMS_signed_get_attr(signer, i));
    unsigned char* signedBytes = nullptr;
    // The signature is made over the attributes encoded as a plain SET OF in DER order, not with
    // the tag they carry inside the signer information; signing the latter would not verify. As
    // signedBytes is null, OpenSSL allocates the buffer.
    const int signedSize = ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(attributes.get()), &signedBytes,
                                         ASN1_ITEM_rptr(PKCS7_ATTR_SIGN));
    if (signedSize <= 0)
        failed("signed attributes");
    const Owned<unsigned char, freeBytes> signedOwned(signedBytes);
    std::vector<unsigned char> value;
    {
        const Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
        size_t size = 0;
        // Called without a buffer first, EVP_DigestSign tells the largest size the signature may
        // have.
        if (!context ||
            EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_keys->key.get()) != 1 ||
            EVP_DigestSign(context.get(), nullptr, &size, signedBytes, size_t(signedSize)) != 1)
            failed("signature");
        value.resize(size);
        if (EVP_DigestSign(context.get(), value.data(), &size, signedBytes, size_t(signedSize)) != 1)
            failed("signature");
        // An ECDSA signature can be shorter than that largest size; the spare bytes must not get
        // into the CMS.
        value.resize(size);
    }
    // Copies the value into the signer information, which completes the structure for encoding.
    if (!ASN1_STRING_set(CMS_SignerInfo_get0_signature(signer), value.data(), int(value.size())))
        failed("signature");
    unsigned char* encoded = nullptr;
    const int encodedSize = i2d_CMS_ContentInfo(cms.get(), &encoded);
    if (encodedSize <= 0)
        failed("encoding");
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(encoded), encodedSize).toHex().toUpper();
    OPENSSL_free(encoded);
    // The 2 are the angle brackets. In a gap of 16386 characters, a CMS of 7000 bytes fills 14000
    // of the 16384 digits and the other 2384 stay zeros.
    if (hex.size() > prepared.contentsEnd - prepared.contentsAt - 2)
        refuse(Problem::Document, QStringLiteral("the signature is larger than the room kept for it"));
    // The digits go after the "<" and stay within the gap, so the bytes already hashed do not
    // change.
    replaceAt(prepared.bytes, prepared.contentsAt + 1, hex);
    return prepared.bytes;
}

// A quick look at the text of the last revision for the entries prepareDocument writes, spelled as
// it spells them. True does not mean that the signature is valid, and a document with a single
// revision gives false.
bool isSigned(const QByteArray& pdf) {
    const qsizetype from = previousRevisionEnd(pdf);
    if (from < 0)
        return false;
    const QByteArray update = pdf.mid(from);
    return update.contains("/Type /Sig") && update.contains("/ByteRange");
}

// Accepts just the layout prepareDocument makes, so a sound signature written by another program
// can fail here. The structure is checked first, then the rebuilt bytes, then the CMS; a mismatch
// throws std::runtime_error, and a SignatureError from prepareDocument passes through.
VerifiedSignature verifySignature(const QByteArray& pdf) {
    const auto fail = [](const QString& why) -> void {
        throw std::runtime_error(why.toStdString());
    };
    const qsizetype revisionEnd = previousRevisionEnd(pdf);
    if (revisionEnd < 0)
        fail(QStringLiteral("it is not signed"));
    std::unique_ptr<QPDF> document;
    QPDFObjectHandle sig;
    try {
        document = readDocument(pdf);
        QPDFObjectHandle fields = document->getRoot().getKey("/AcroForm").getKey("/Fields");
        if (fields.isArray())
            for (QPDFObjectHandle field : fields.getArrayAsVector())
                if (field.getKey("/FT").isNameAndEquals("/Sig") && field.getKey("/V").isDictionary())
                    sig = field.getKey("/V");
    } catch (const std::exception& e) {
        fail(QStringLiteral("it cannot be read: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!sig.isInitialized() || !sig.isDictionary())
        fail(QStringLiteral("it has no signature"));
    const auto text = [&sig](const char* key) {
        // A missing entry gives an empty text, matching the entries prepareDocument leaves out
        // when they are empty.
        QPDFObjectHandle value = sig.getKey(key);
        return value.isString() ? QString::fromStdString(value.getUTF8Value()) : QString();
    };
    if (!sig.getKey("/SubFilter").isNameAndEquals("/ETSI.CAdES.detached"))
        fail(QStringLiteral("its signature is not a CAdES detached signature"));
    std::vector<long long> range;
    if (QPDFObjectHandle value = sig.getKey("/ByteRange"); value.isArray())
        for (QPDFObjectHandle item : value.getArrayAsVector())
            range.push_back(item.isInteger() ? item.getIntValue() : -1);
    // The count is tested first because the other tests index into the list. Together they ask for
    // a range that starts at 0, ends with the file, and leaves out one stretch from "<" to ">": [0
    // 5000 21386 614] passes for a file of 22000 bytes.
    if (range.size() != 4 || range[0] != 0 || range[1] <= 0 || range[2] <= range[1] ||
        range[2] + range[3] != pdf.size() || pdf[qsizetype(range[1])] != '<' ||
        pdf[qsizetype(range[2] - 1)] != '>')
        fail(QStringLiteral("its signature does not cover the whole document but its own contents"));
    // Drops the brackets: 21386 - 5000 - 2 leaves 16384 digits.
    const QByteArray hex = pdf.mid(qsizetype(range[1]) + 1, qsizetype(range[2] - range[1]) - 2);
    // Checked here because QByteArray::fromHex skips characters that are not digits without
    // reporting them.
    if (hex.size() % 2 != 0 || !std::all_of(hex.begin(), hex.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        fail(QStringLiteral("its signature's contents are not a hexadecimal string"));

    VerifiedSignature verified;
    verified.unsignedDocument = pdf.left(revisionEnd);
    // Half the digits give back the contentsSize used for signing, zeros at the end included:
    // 16384 / 2 = 8192. It must be that size and not the CMS's own, or the rebuilt gap would have
    // another length.
    verified.fields = {text("/M"), text("/Name"), text("/Reason"), text("/Location"), int(hex.size() / 2)};
    const PreparedDocument rebuilt = prepareDocument(verified.unsignedDocument, verified.fields);
    // The gap is left out of the comparison, as the rebuilt one holds zeros. An object added to
    // the update, or a changed page or catalog, shows as a difference in length or bytes.
    if (rebuilt.bytes.size() != pdf.size() || rebuilt.contentsAt != range[1] ||
        rebuilt.contentsEnd != range[2] ||
        rebuilt.bytes.left(rebuilt.contentsAt) != pdf.left(rebuilt.contentsAt) ||
        rebuilt.bytes.mid(rebuilt.contentsEnd) != pdf.mid(rebuilt.contentsEnd))
        fail(QStringLiteral("its last revision holds more than its signature"));

    ERR_clear_error();
    const QByteArray der = QByteArray::fromHex(hex);
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    // The zeros left over after the CMS do no harm: its encoding states its own length, and
    // reading stops there.
    const Owned<CMS_ContentInfo, CMS_ContentInfo_free> cms(
        d2i_CMS_ContentInfo(nullptr, &cursor, long(der.size())));
    if (!cms)
        fail(QStringLiteral("its signature is no CMS signature: %1").arg(openSslError()));
    // The same two stretches sign() hashed, joined, since CMS_verify computes the digest from the
    // data itself.
    const QByteArray covered = pdf.left(qsizetype(range[1])) + pdf.mid(qsizetype(range[2]));
    // The BIO reads from `covered` without copying it, so `covered` has to outlive it.
    const Owned<BIO, BIO_free_all> data(BIO_new_mem_buf(covered.constData(), int(covered.size())));
    // Whether the signer's certificate leads to a trusted authority is the receiver's question
    // (pdfsig and its certificate store); here: the bytes are the ones signed, by that certificate.
    if (CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr,
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
        fail(QStringLiteral("its signature does not match its contents: %1").arg(openSslError()));
    // Called after CMS_verify, which is what ties the signer to a certificate. The certificates
    // still belong to `cms`, so the list alone is freed.
    const Owned<STACK_OF(X509), freeCertificateList> signers(CMS_get0_signers(cms.get()));
    if (signers && sk_X509_num(signers.get()) > 0)
        verified.signer = nameText(X509_get_subject_name(sk_X509_value(signers.get(), 0)),
                                   XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    return verified;
}

} // namespace kestu::signature
