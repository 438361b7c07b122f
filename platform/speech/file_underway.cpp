#include "platform/speech/file_underway.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <random>
#include <string>

namespace speech {

namespace {

std::atomic<bool> namedTemporaryFiles{false};

// A name beside @p target that nobody uses: ".<name>.<six random letters>".
std::filesystem::path HiddenNameBeside(const std::filesystem::path& target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = "." + target.filename().string() + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return target.parent_path() / name;
}

// The file @p path names: symbolic links are followed (to a file that may not exist yet), so that a link
// stays a link and the file it points to is what gets replaced.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
        const std::filesystem::path to = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

// Whether @p target is something written into rather than replaced: a named pipe or a device.
bool WrittenInto(const std::filesystem::path& target) {
    struct stat status {};
    return stat(target.c_str(), &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

// Gives the file under way the owner, group and permissions of the file it is to replace, where there is
// one (a document's name is not followed to one): a private file stays private. Where the group cannot be
// kept, the group's rights are not given.
void TakeOverOwnerAndMode(int descriptor, const std::filesystem::path& target, NamedBy by) {
    struct stat old {};
    if ((by == NamedBy::User ? stat : lstat)(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    mode_t mode = old.st_mode & 0777;
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0 && fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0)
        mode &= ~static_cast<mode_t>(S_IRWXG);
    fchmod(descriptor, mode);
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace

bool FileUnderway::OpenOn(int open) {
    direct_ = true;
    descriptor_ = fcntl(open, F_DUPFD_CLOEXEC, 0);
    return descriptor_ >= 0;
}

bool FileUnderway::Open(const std::filesystem::path& target, NamedBy by) {
    if (by == NamedBy::User && WrittenInto(target)) {
        direct_ = true;
        descriptor_ = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        return descriptor_ >= 0;
    }
    if (!namedTemporaryFiles) {
        descriptor_ = open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) TakeOverOwnerAndMode(descriptor_, target, by);
        if (descriptor_ >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return descriptor_ >= 0;
    }
    // mkostemp fills in the name where the clean-up reads it, which is registered before the file is
    // made: a signal between the two would otherwise leave the file behind.
    const auto name = std::make_shared<std::string>(HiddenNameBeside(target).string());
    name->replace(name->size() - 6, 6, "XXXXXX");
    removeNamed_.emplace([name] { unlink(name->c_str()); });
    descriptor_ = mkostemp(name->data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        removeNamed_.reset();
        return false;
    }
    named_ = *name;
    // mkostemp makes the file private; the finished file gets the usual permissions, or those of the
    // file it replaces.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor_, 0666 & ~mask);
    TakeOverOwnerAndMode(descriptor_, target, by);
    return true;
}

void FileUnderway::Close(bool kept) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
    if (!kept && !named_.empty()) unlink(named_.c_str());
    removeNamed_.reset();
}

bool FileUnderway::PutInPlace(const std::filesystem::path& target) const {
    if (direct_) return true;
    if (!named_.empty()) return rename(named_.c_str(), target.c_str()) == 0;
    // linkat cannot replace a file, so the unnamed file first gets a hidden
    // name of its own and then replaces the target. A death between the two
    // steps by kill -9 is the one moment that can leave a hidden file behind.
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
    std::filesystem::path hidden;
    std::optional<termination::Cleanup> removeHidden;
    for (;;) {
        hidden = HiddenNameBeside(target);
        // Registered before the name is made, so that no signal finds it unguarded.
        removeHidden.emplace([hidden] { unlink(hidden.c_str()); });
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        const int error = errno;
        removeHidden.reset();
        if (error != EEXIST) return false;
    }
    if (rename(hidden.c_str(), target.c_str()) == 0) return true;
    unlink(hidden.c_str());
    return false;
}

bool FileUnderway::Write(const void* data, std::size_t size) const {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t written = 0; written < size;) {
        const ssize_t done = write(descriptor_, bytes + written, size - written);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return false;
        written += static_cast<std::size_t>(done);
    }
    return true;
}

std::filesystem::path FileToReplace(const std::filesystem::path& path, NamedBy by) {
    return by == NamedBy::Document || WrittenInto(path) ? path : FollowLinks(path);
}

void UseNamedTemporaryFiles(bool named) { namedTemporaryFiles = named; }

}  // namespace speech
