/*
 * Reads and writes whole regular files, reporting each failure as a short text and success as an
 * empty string. Reading opens first and then checks what it opened. Writing checks the target and
 * its folder, fills a temporary file beside it and renames that over the target as the last step,
 * so a failure before then leaves the target as it was.
 */
#include "labsim/RegularFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace labsim {

namespace {

// Where the system's words are unclear in this use; a missing name is
// always a missing folder, since a missing file is simply created.
const struct {
    int Error;
    const char* Words;
} PlainReasons[] = {
    {ENOENT, "no such folder"},
    {ENOTDIR, "a part of the path is not a folder"},
    {EISDIR, "it is a folder"},
    {ENOSPC, "the disk is full"},
    {EROFS, "the disk is read-only"},
};

// Symbolic links need no entry, because stat and fstat report the type of what a link leads to.
const struct {
    mode_t Type;
    const char* Words;
} Kinds[] = {
    {S_IFDIR, "it is a folder"},
    {S_IFIFO, "not a regular file but a pipe"},
    {S_IFCHR, "not a regular file but a device"},
    {S_IFBLK, "not a regular file but a device"},
    {S_IFSOCK, "not a regular file but a socket"},
};

// The kernel's own file systems: their files look regular, and writing one
// changes a setting of the system.
const unsigned long SystemFileSystems[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,         DEBUGFS_MAGIC, SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC, TRACEFS_MAGIC, BPF_FS_MAGIC,  EFIVARFS_MAGIC,   PSTOREFS_MAGIC,
};

// One write may take only part of the bytes, so the loop goes on with the rest. A write that takes
// nothing counts as an I/O error, as repeating it might never end.
std::string WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return Reason(wrote < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return {};
}

} // namespace

std::string Reason(int error)
{
    const auto* plain = std::find_if(std::begin(PlainReasons), std::end(PlainReasons),
                                     [error](const auto& r) { return r.Error == error; });
    if (plain != std::end(PlainReasons)) return plain->Words;
    std::string words = std::strerror(error);
    // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
    if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

// A refusal before the first read leaves bytes untouched; a later failure leaves in it what was
// read so far.
std::string ReadRegularFile(const std::string& path, std::size_t most, std::string& bytes)
{
    // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before its type could
    // be checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // When reading, the file itself may be what is missing, so the table's words about a folder
    // would mislead.
    if (fd < 0) return errno == ENOENT ? "no such file" : Reason(errno);
    const auto closer = std::unique_ptr<int, void (*)(int*)>(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    struct stat info {};
    // Asks the descriptor, not the path, so the file checked is the very one read, even if the
    // name changes hands meanwhile.
    if (::fstat(fd, &info) != 0) return Reason(errno);
    if (!S_ISREG(info.st_mode)) {
        const auto* kind = std::find_if(std::begin(Kinds), std::end(Kinds),
                                        [&](const auto& k) { return (info.st_mode & S_IFMT) == k.Type; });
        return kind != std::end(Kinds) ? kind->Words : "not a regular file";
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Reason(errno);
        if (got == 0) return {};
        // Tested before appending and on the bytes really read, so a file that grows meanwhile is
        // still bounded. Exactly most bytes are accepted.
        if (bytes.size() + static_cast<std::size_t>(got) > most) return "larger than a bench file can be";
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string WriteRegularFile(const std::string& path, std::string_view bytes)
{
    std::string target = path;
    struct stat info {};
    const bool replacing = ::stat(path.c_str(), &info) == 0;
    if (replacing) {
        const auto* kind = std::find_if(std::begin(Kinds), std::end(Kinds),
                                        [&](const auto& k) { return (info.st_mode & S_IFMT) == k.Type; });
        if (kind != std::end(Kinds)) return kind->Words;
        if (!S_ISREG(info.st_mode)) return "not a regular file";
        // The rename must hit the file behind a link, not the link, so the path is resolved first.
        // realpath allocates the result with malloc, hence free.
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (real == nullptr) return Reason(errno);
        target = real.get();
        // Replacing goes by the folder's permissions; a file made read-only
        // stays as refused as it was to writing it in place.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return Reason(errno);
    } else if (errno != ENOENT) {
        return Reason(errno);
    }
    const std::size_t slash = target.rfind('/');
    // "a.png" gives folder ".", "/a.png" gives "/", and "out/a.png" gives "out". A path ending in
    // a slash leaves an empty name and is refused below.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return "not a file name";

    struct statfs system {};
    // Asks about the folder, since the file itself may not exist yet.
    if (::statfs(folder.c_str(), &system) != 0) return Reason(errno);
    if (std::find(std::begin(SystemFileSystems), std::end(SystemFileSystems),
                  static_cast<unsigned long>(system.f_type)) != std::end(SystemFileSystems)) {
        return "a file of the system, not a regular file";
    }

    // It lies in the target's folder because rename cannot cross file systems. mkostemp overwrites
    // the X's in place, so afterwards this string holds the real name.
    std::string temporary = folder + "/.labsim-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return Reason(errno);
    // A new file gets the usual permissions, a replaced one keeps its own.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkostemp creates the file for its owner alone, so the mode has to be set. With a mask of 022
    // a new file gets 0644; a replaced one keeps its permission bits but not set-user-ID and the
    // like.
    const mode_t mode = replacing ? info.st_mode & 0777 : 0666 & ~mask;
    std::string why = ::fchmod(fd, mode) != 0 ? Reason(errno) : WriteAll(fd, bytes);
    // Closes whatever happened before, and can itself report a late write error. The first reason
    // found is the one kept, and any reason prevents the rename.
    if (::close(fd) != 0 && why.empty()) why = Reason(errno);
    if (why.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) why = Reason(errno);
    if (!why.empty()) ::unlink(temporary.c_str());
    return why;
}

} // namespace labsim
