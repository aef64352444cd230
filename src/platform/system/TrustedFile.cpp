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
#include <grp.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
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

struct AclEntry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id;
};

// The path's access ACL entries; none when it has no ACL (or its file system keeps none).
// nullopt, with the reason in why, when the attribute cannot be read or is not understood.
std::optional<std::vector<AclEntry>> accessAcl(const QString& path, QString* why) {
    const QByteArray name = QFile::encodeName(path);
    std::vector<char> bytes(4 + 8 * 32);
    ssize_t size = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        size = ::lgetxattr(name.constData(), "system.posix_acl_access", bytes.data(), bytes.size());
        if (size >= 0 || errno != ERANGE)
            break;
        const ssize_t needed = ::lgetxattr(name.constData(), "system.posix_acl_access", nullptr, 0);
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

// Whether anybody but this user and the administrator may write to the path: through the "others"
// bits, through a group that holds somebody else, or through an entry of its access ACL (whose
// named users and groups show in the mode only as group bits).
std::optional<bool> othersMayWrite(const QString& path, const struct stat& info, QString* why) {
    const auto acl = accessAcl(path, why);
    if (!acl)
        return std::nullopt;
    if (acl->empty())
        return (info.st_mode & S_IWOTH) != 0 ||
               ((info.st_mode & S_IWGRP) != 0 && !groupHoldsOnlyUs(info.st_gid));
    std::uint16_t mask = 7;
    for (const AclEntry& e : *acl)
        if (e.tag == AclMask)
            mask = e.perm;
    for (const AclEntry& e : *acl) {
        switch (e.tag) {
        case AclUser:
            if ((e.perm & mask & kAclWrite) && e.id != 0 && e.id != ::geteuid())
                return true;
            break;
        case AclGroupObj:
            if ((e.perm & mask & kAclWrite) && !groupHoldsOnlyUs(info.st_gid))
                return true;
            break;
        case AclGroup:
            if ((e.perm & mask & kAclWrite) && !groupHoldsOnlyUs(gid_t(e.id)))
                return true;
            break;
        case AclOther:
            if (e.perm & kAclWrite)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// One resolved path: a file or a folder, owned by the user or the administrator, closed to others.
bool ownedAndClosed(const QString& path, bool folder, QString* why) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return fail(why, QStringLiteral("%1: %2").arg(path, systemError()));
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return fail(why, QStringLiteral("%1 is not a %2").arg(path, folder ? u"folder" : u"regular file"));
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return fail(why, QStringLiteral("%1 belongs to another user").arg(path));
    const std::optional<bool> open = othersMayWrite(path, info, why);
    if (!open)
        return false;
    if (*open && !(folder && (info.st_mode & S_ISVTX) != 0))
        return fail(why, QStringLiteral("%1 may be changed by other users").arg(path));
    return true;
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
    explicit MappedFile(const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_size > 0) {
            void* data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                m_data = static_cast<const unsigned char*>(data);
                m_size = size_t(info.st_size);
            }
        }
        ::close(fd);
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
    QStringList needed;
    QStringList runPath; // folders, $ORIGIN not yet replaced
};

// The libraries a 64-bit ELF shared object needs and where its run path looks for them. A file
// that is not one brings nothing with it (the loader will refuse it on its own); false for one
// that is damaged.
bool readDependencies(const QString& path, Dependencies& out, QString* why) {
    const MappedFile file(path);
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
        if (tag != DT_NEEDED && tag != DT_RPATH && tag != DT_RUNPATH)
            continue;
        const char* value = file.text(*strings + dynamic[i].d_un.d_val);
        if (!value)
            return fail(why, QStringLiteral("%1 is damaged").arg(path));
        const QString text = QFile::decodeName(value);
        if (tag == DT_NEEDED)
            out.needed << text;
        else
            (tag == DT_RPATH ? rpath : runpath) << text.split(u':', Qt::SkipEmptyParts);
    }
    // The loader ignores the old run path when the new one is there.
    out.runPath = runpath.isEmpty() ? rpath : runpath;
    return true;
}

bool trustedTree(const QString& canonical, QSet<QString>& seen, QString* why) {
    if (seen.contains(canonical))
        return true;
    seen.insert(canonical);
    Dependencies dependencies;
    if (!readDependencies(canonical, dependencies, why))
        return false;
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
            const QString dependency = trustedFile(candidate, why);
            if (dependency.isEmpty() || !trustedTree(dependency, seen, why)) {
                if (why)
                    *why = QStringLiteral("%1 (needed by %2)").arg(*why, canonical);
                return false;
            }
            break;
        }
    }
    return true;
}

} // namespace

namespace {

bool trustedFolders(const QString& canonical, QString* why) {
    for (QString folder = canonical;; folder = QFileInfo(folder).path()) {
        if (!ownedAndClosed(folder, true, why))
            return false;
        if (folder == QLatin1String("/"))
            return true;
    }
}

} // namespace

QString trustedFile(const QString& path, QString* why) {
    const QString canonical = resolved(path, why);
    if (canonical.isEmpty() || !ownedAndClosed(canonical, false, why) ||
        !trustedFolders(QFileInfo(canonical).path(), why))
        return {};
    return canonical;
}

QString trustedFolder(const QString& path, QString* why) {
    const QString canonical = resolved(path, why);
    if (canonical.isEmpty() || !trustedFolders(canonical, why))
        return {};
    return canonical;
}

QString trustedLibrary(const QString& path, QString* why) {
    const QString canonical = trustedFile(path, why);
    QSet<QString> seen;
    if (canonical.isEmpty() || !trustedTree(canonical, seen, why))
        return {};
    return canonical;
}

} // namespace kestu::system
