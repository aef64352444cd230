#include "TrustedFile.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <endian.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kestu::system {

namespace {

bool fail(QString* why, const QString& reason) {
    if (why)
        *why = reason;
    return false;
}

// Whether nobody but the administrator and this user belongs to the group, as a member or by
// primary group. An unknown group may hold anybody.
bool groupHoldsOnlyUs(gid_t gid) {
    const uid_t self = ::geteuid();
    const auto usOrRoot = [self](uid_t uid) {
        return uid == 0 || uid == self;
    };
    const struct group* entry = ::getgrgid(gid);
    if (!entry)
        return false;
    for (char** member = entry->gr_mem; member && *member; ++member) {
        const struct passwd* user = ::getpwnam(*member);
        if (!user || !usOrRoot(user->pw_uid))
            return false;
    }
    bool alone = true;
    ::setpwent();
    while (const struct passwd* user = ::getpwent()) {
        if (user->pw_gid == gid && !usOrRoot(user->pw_uid)) {
            alone = false;
            break;
        }
    }
    ::endpwent();
    return alone;
}

// The entries of a POSIX access ACL as the kernel keeps them in the "system.posix_acl_access"
// attribute (linux/posix_acl_xattr.h): a version, then tag, permissions and id per entry.
enum AclTag : std::uint16_t {
    AclUserObj = 0x01,
    AclUser = 0x02,
    AclGroupObj = 0x04,
    AclGroup = 0x08,
    AclMask = 0x10,
    AclOther = 0x20,
};
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kAclWrite = 2;
constexpr std::uint16_t kAclRead = 4;

struct AclEntry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id;
};

// How a file's extended attribute is read: by its path (never following a link at its end) or
// through an open descriptor.
using AttributeReader = std::function<ssize_t(const char* name, void* value, size_t size)>;

AttributeReader attributesOf(const QString& path) {
    return [name = QFile::encodeName(path)](const char* attribute, void* value, size_t size) {
        return ::lgetxattr(name.constData(), attribute, value, size);
    };
}

AttributeReader attributesOf(int descriptor) {
    return [descriptor](const char* attribute, void* value, size_t size) {
        return ::fgetxattr(descriptor, attribute, value, size);
    };
}

// The file's access ACL entries; none when it has no ACL (or its file system keeps none).
// nullopt, with the reason in why, when the attribute cannot be read or is not understood.
std::optional<std::vector<AclEntry>> accessAcl(const QString& path, const AttributeReader& read,
                                               QString* why) {
    std::vector<char> bytes(4 + 8 * 32);
    ssize_t size = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        size = read("system.posix_acl_access", bytes.data(), bytes.size());
        if (size >= 0 || errno != ERANGE)
            break;
        const ssize_t needed = read("system.posix_acl_access", nullptr, 0);
        bytes.resize(size_t(std::max<ssize_t>(needed, 0)) + 64);
    }
    if (size < 0) {
        if (errno == ENODATA || errno == ENOTSUP)
            return std::vector<AclEntry>{};
        fail(why, QStringLiteral("%1: cannot read its access list: %2").arg(path, systemError()));
        return std::nullopt;
    }
    std::uint32_t version = 0;
    if (size >= 4)
        std::memcpy(&version, bytes.data(), 4);
    if (size < 4 || (size - 4) % 8 != 0 || le32toh(version) != kAclVersion) {
        fail(why, QStringLiteral("%1: its access list is not understood").arg(path));
        return std::nullopt;
    }
    std::vector<AclEntry> entries;
    for (ssize_t at = 4; at < size; at += 8) {
        AclEntry e{};
        std::memcpy(&e.tag, bytes.data() + at, 2);
        std::memcpy(&e.perm, bytes.data() + at + 2, 2);
        std::memcpy(&e.id, bytes.data() + at + 4, 4);
        entries.push_back({le16toh(e.tag), le16toh(e.perm), le32toh(e.id)});
    }
    return entries;
}

// What others might do to a file: the permission's bit in an ACL entry and in the mode.
struct Access {
    std::uint16_t aclBit;
    mode_t groupBit;
    mode_t otherBit;
};
constexpr Access kWrite{kAclWrite, S_IWGRP, S_IWOTH};
constexpr Access kRead{kAclRead, S_IRGRP, S_IROTH};

// Whether anybody but this user and the administrator may read or write the file: through the
// "others" bits, through a group that holds somebody else, or through an entry of its access ACL
// (whose named users and groups show in the mode only as group bits).
std::optional<bool> othersMay(Access access, const QString& path, const AttributeReader& attributes,
                              const struct stat& info, QString* why) {
    const auto acl = accessAcl(path, attributes, why);
    if (!acl)
        return std::nullopt;
    if (acl->empty())
        return (info.st_mode & access.otherBit) != 0 ||
               ((info.st_mode & access.groupBit) != 0 && !groupHoldsOnlyUs(info.st_gid));
    std::uint16_t mask = 7;
    for (const AclEntry& e : *acl)
        if (e.tag == AclMask)
            mask = e.perm;
    for (const AclEntry& e : *acl) {
        const bool grants = (e.perm & mask & access.aclBit) != 0;
        switch (e.tag) {
        case AclUser:
            if (grants && e.id != 0 && e.id != ::geteuid())
                return true;
            break;
        case AclGroupObj:
            if (grants && !groupHoldsOnlyUs(info.st_gid))
                return true;
            break;
        case AclGroup:
            if (grants && !groupHoldsOnlyUs(gid_t(e.id)))
                return true;
            break;
        case AclOther:
            if (e.perm & access.aclBit)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// The file behind a name or a descriptor, as the checks below see it.
struct Examined {
    QString path; // for messages
    struct stat info;
    AttributeReader attributes;
};

// A file or a folder, owned by the user or the administrator, closed to others.
bool ownedAndClosed(const Examined& file, bool folder, QString* why) {
    const QString& path = file.path;
    const struct stat& info = file.info;
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return fail(why, QStringLiteral("%1 is not a %2").arg(path, folder ? u"folder" : u"regular file"));
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return fail(why, QStringLiteral("%1 belongs to another user").arg(path));
    const std::optional<bool> open = othersMay(kWrite, path, file.attributes, info, why);
    if (!open)
        return false;
    if (*open && !(folder && (info.st_mode & S_ISVTX) != 0))
        return fail(why, QStringLiteral("%1 may be changed by other users").arg(path));
    return true;
}

// One resolved path, examined by its name (never following a link at its end).
bool ownedAndClosed(const QString& path, bool folder, QString* why) {
    Examined file{path, {}, attributesOf(path)};
    if (::lstat(QFile::encodeName(path).constData(), &file.info) != 0)
        return fail(why, QStringLiteral("%1: %2").arg(path, systemError()));
    return ownedAndClosed(file, folder, why);
}

QString resolved(const QString& path, QString* why) {
    if (path.isEmpty()) {
        fail(why, QStringLiteral("no file named"));
        return {};
    }
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer)) {
        fail(why, QStringLiteral("%1: %2").arg(path, systemError()));
        return {};
    }
    return QFile::decodeName(buffer);
}

// A read-only view of a whole file.
class MappedFile {
public:
    explicit MappedFile(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_size > 0) {
            void* data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                m_data = static_cast<const unsigned char*>(data);
                m_size = size_t(info.st_size);
            }
        }
    }
    ~MappedFile() {
        if (m_data)
            ::munmap(const_cast<unsigned char*>(m_data), m_size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // A pointer to count objects of T at offset, or null when they do not lie inside the file.
    template <typename T> const T* at(std::uint64_t offset, std::uint64_t count = 1) const {
        if (!m_data || offset > m_size || offset % alignof(T) != 0 || count > (m_size - offset) / sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(m_data + offset);
    }
    // The NUL-terminated text at offset, or null.
    const char* text(std::uint64_t offset) const {
        if (!m_data || offset >= m_size || !std::memchr(m_data + offset, 0, m_size - offset))
            return nullptr;
        return reinterpret_cast<const char*>(m_data + offset);
    }

private:
    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

struct Dependencies {
    QString soname; // the name it carries, empty when none
    QStringList needed;
    QStringList runPath; // folders, $ORIGIN not yet replaced
};

// The libraries a 64-bit ELF shared object needs and where its run path looks for them. A file
// that is not one brings nothing with it (the loader will refuse it on its own); false for one
// that is damaged.
bool readDependencies(const OpenedFile& opened, Dependencies& out, QString* why) {
    const QString& path = opened.path();
    const MappedFile file(opened.descriptor());
    const auto* header = file.at<Elf64_Ehdr>(0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64)
        return true;
    if (header->e_phentsize != sizeof(Elf64_Phdr))
        return fail(why, QStringLiteral("%1 is damaged").arg(path));
    const auto* segments = file.at<Elf64_Phdr>(header->e_phoff, header->e_phnum);
    if (!segments)
        return fail(why, QStringLiteral("%1 is damaged").arg(path));
    // A cut file (a copy that ran out of room) would make the loader touch pages beyond its end,
    // which ends the process.
    for (int i = 0; i < header->e_phnum; ++i)
        if (segments[i].p_type == PT_LOAD && !file.at<char>(segments[i].p_offset, segments[i].p_filesz))
            return fail(why, QStringLiteral("%1 is damaged (cut short)").arg(path));
    // Addresses in the dynamic section are where the loader maps them; the loaded segments say
    // where that lies in the file.
    const auto fileOffset = [&](std::uint64_t address) -> std::optional<std::uint64_t> {
        for (int i = 0; i < header->e_phnum; ++i) {
            const Elf64_Phdr& s = segments[i];
            if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz)
                return s.p_offset + (address - s.p_vaddr);
        }
        return std::nullopt;
    };
    const Elf64_Dyn* dynamic = nullptr;
    std::uint64_t entries = 0;
    for (int i = 0; i < header->e_phnum; ++i)
        if (segments[i].p_type == PT_DYNAMIC) {
            entries = segments[i].p_filesz / sizeof(Elf64_Dyn);
            dynamic = file.at<Elf64_Dyn>(segments[i].p_offset, entries);
        }
    if (!dynamic)
        return true; // links nothing
    std::optional<std::uint64_t> strings;
    for (std::uint64_t i = 0; i < entries && dynamic[i].d_tag != DT_NULL; ++i)
        if (dynamic[i].d_tag == DT_STRTAB)
            strings = fileOffset(dynamic[i].d_un.d_ptr);
    if (!strings)
        return fail(why, QStringLiteral("%1 is damaged").arg(path));
    QStringList rpath, runpath;
    for (std::uint64_t i = 0; i < entries && dynamic[i].d_tag != DT_NULL; ++i) {
        const Elf64_Sxword tag = dynamic[i].d_tag;
        if (tag != DT_NEEDED && tag != DT_RPATH && tag != DT_RUNPATH && tag != DT_SONAME)
            continue;
        const char* value = file.text(*strings + dynamic[i].d_un.d_val);
        if (!value)
            return fail(why, QStringLiteral("%1 is damaged").arg(path));
        const QString text = QFile::decodeName(value);
        if (tag == DT_SONAME)
            out.soname = text;
        else if (tag == DT_NEEDED)
            out.needed << text;
        else
            (tag == DT_RPATH ? rpath : runpath) << text.split(u':', Qt::SkipEmptyParts);
    }
    // The loader ignores the old run path when the new one is there.
    out.runPath = runpath.isEmpty() ? rpath : runpath;
    return true;
}

// The library's run-path dependencies, checked and opened, then the library itself (already
// checked and open), each library after those it needs. A library reached twice is opened once.
bool openTree(OpenedFile library, QSet<QString>& seen, std::vector<OpenedFile>& out, QString* why) {
    seen.insert(library.path());
    Dependencies dependencies;
    if (!readDependencies(library, dependencies, why))
        return false;
    const QString canonical = library.path();
    const QString origin = QFileInfo(canonical).path();
    for (const QString& needed : std::as_const(dependencies.needed)) {
        if (needed.contains(u'/'))
            return fail(why, QStringLiteral("%1 needs %2 by path").arg(canonical, needed));
        for (QString folder : std::as_const(dependencies.runPath)) {
            folder.replace(QStringLiteral("${ORIGIN}"), origin).replace(QStringLiteral("$ORIGIN"), origin);
            const QString candidate = QDir(folder).filePath(needed);
            if (!QFileInfo::exists(candidate))
                continue;
            // The loader takes the first one it finds on the run path.
            OpenedFile dependency = openTrustedFile(candidate, why);
            const auto neededBy = [&] {
                if (why)
                    *why = QStringLiteral("%1 (needed by %2)").arg(*why, canonical);
                return false;
            };
            if (!dependency.isOpen())
                return neededBy();
            if (seen.contains(dependency.path()))
                break;
            Dependencies own;
            if (!readDependencies(dependency, own, why))
                return neededBy();
            if (own.soname != needed) {
                fail(why, QStringLiteral("%1 does not carry the name %2").arg(dependency.path(), needed));
                return neededBy();
            }
            if (!openTree(std::move(dependency), seen, out, why))
                return neededBy();
            break;
        }
    }
    out.push_back(std::move(library));
    return true;
}

bool trustedFolders(const QString& canonical, QString* why) {
    for (QString folder = canonical;; folder = QFileInfo(folder).path()) {
        if (!ownedAndClosed(folder, true, why))
            return false;
        if (folder == QLatin1String("/"))
            return true;
    }
}

} // namespace

OpenedFile::OpenedFile(int descriptor, QString path)
    : m_descriptor(descriptor)
    , m_path(std::move(path)) {}

OpenedFile::~OpenedFile() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_path(std::move(other.m_path)) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

QString OpenedFile::descriptorPath() const {
    return QStringLiteral("/proc/self/fd/%1").arg(m_descriptor);
}

int OpenedFile::release() {
    return std::exchange(m_descriptor, -1);
}

OpenedFile openTrustedFile(const QString& path, QString* why) {
    // The folders are checked by name: once they pass, nobody else can change what they hold, so
    // the name resolved in them keeps naming the file opened below.
    const QString canonical = resolved(path, why);
    if (canonical.isEmpty() || !trustedFolders(QFileInfo(canonical).path(), why))
        return {};
    // Nothing but a regular file is even opened (opening a device may do something).
    struct stat named {};
    if (::lstat(QFile::encodeName(canonical).constData(), &named) != 0) {
        fail(why, QStringLiteral("%1: %2").arg(canonical, systemError()));
        return {};
    }
    if (!S_ISREG(named.st_mode)) {
        fail(why, QStringLiteral("%1 is not a regular file").arg(canonical));
        return {};
    }
    const int fd =
        ::open(QFile::encodeName(canonical).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        fail(why, QStringLiteral("%1: %2").arg(canonical, systemError()));
        return {};
    }
    OpenedFile opened(fd, canonical);
    Examined file{canonical, {}, attributesOf(fd)};
    if (::fstat(fd, &file.info) != 0) {
        fail(why, QStringLiteral("%1: %2").arg(canonical, systemError()));
        return {};
    }
    if (!ownedAndClosed(file, false, why))
        return {};
    return opened;
}

std::optional<bool> othersMayRead(const OpenedFile& file, QString* why) {
    struct stat info {};
    if (::fstat(file.descriptor(), &info) != 0) {
        fail(why, QStringLiteral("%1: %2").arg(file.path(), systemError()));
        return std::nullopt;
    }
    return othersMay(kRead, file.path(), attributesOf(file.descriptor()), info, why);
}

QString trustedFile(const QString& path, QString* why) {
    return openTrustedFile(path, why).path();
}

QString trustedFolder(const QString& path, QString* why) {
    const QString canonical = resolved(path, why);
    if (canonical.isEmpty() || !trustedFolders(canonical, why))
        return {};
    return canonical;
}

QString trustedLibrary(const QString& path, QString* why) {
    const std::vector<OpenedFile> files = openTrustedLibrary(path, why);
    return files.empty() ? QString() : files.back().path();
}

std::vector<OpenedFile> openTrustedLibrary(const QString& path, QString* why) {
    OpenedFile library = openTrustedFile(path, why);
    if (!library.isOpen())
        return {};
    QSet<QString> seen;
    std::vector<OpenedFile> files;
    if (!openTree(std::move(library), seen, files, why))
        return {};
    return files;
}

} // namespace kestu::system
