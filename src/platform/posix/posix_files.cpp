/*
 * Makes, opens, writes and removes files and folders on a POSIX system, reporting failure by a
 * false or null result. Each operation that takes a path refuses one with a NUL inside before
 * touching the disk. Opening for writing does not create the file, so it must already exist, for
 * instance from createFile. The handle it returns owns the descriptor until it is closed or
 * destroyed.
 */
#include "platform/posix/posix_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace tavrine {
namespace fs = std::filesystem;

namespace {

// A path with a NUL inside would be cut short by the kernel and name another
// file than the one asked for; refuse it outright.
bool representable(const fs::path& path) {
    return path.native().find('\0') == std::string::npos;
}

class PosixFileHandle : public FileHandle {
public:
    explicit PosixFileHandle(int fd) : fd_(fd) {}
    ~PosixFileHandle() override { close(); }

    bool write(std::span<const std::byte> bytes) override {
        if (fd_ < 0) return false;
        const std::byte* data = bytes.data();
        std::size_t left = bytes.size();
        // One call may take only part of the bytes: with 10 left and 4 written, data moves on by 4
        // and 6 remain. An empty span succeeds without a call.
        while (left > 0) {
            ssize_t written = ::write(fd_, data, left);
            if (written < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        return true;
    }

    bool close() override {
        if (fd_ < 0) return true;
        int fd = fd_;
        // Forgotten before the call, so that a second close or the destructor cannot close a
        // number the system has since given to another file.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

PosixFileSystem::PosixFileSystem(std::optional<fs::path> temporaryDirectory)
    : temporaryDirectory_(std::move(temporaryDirectory)) {}

bool PosixFileSystem::createDirectory(const fs::path& path, bool withIntermediates) {
    if (!representable(path)) return false;
    std::error_code error;
    if (withIntermediates) {
        fs::create_directories(path, error);
        // For a folder that already exists create_directories returns false without an error, so
        // is_directory decides; without intermediates an existing folder counts as failure.
        return !error && fs::is_directory(path, error);
    }
    return fs::create_directory(path, error) && !error;
}

bool PosixFileSystem::createFile(const fs::path& path) {
    if (!representable(path)) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    return ::close(fd) == 0;
}

std::unique_ptr<FileHandle> PosixFileSystem::openForWriting(const fs::path& path) {
    if (!representable(path)) return nullptr;
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFileHandle>(fd);
}

bool PosixFileSystem::removeItem(const fs::path& path) {
    if (!representable(path)) return false;
    std::error_code error;
    auto removed = fs::remove_all(path, error);
    // A missing path gives no error but a count of 0, and is reported as failure.
    return !error && removed > 0;
}

fs::path systemTemporaryDirectory() {
    if (const char* dir = std::getenv("TMPDIR"); dir && *dir) {
        std::error_code error;
        if (fs::is_directory(dir, error)) return dir;
    }
    return "/tmp";
}

}  // namespace tavrine
