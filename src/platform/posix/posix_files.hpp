#pragma once

#include "platform/files.hpp"

namespace tavrine {

// Files on a POSIX file system, with a given temporary directory (or none).
class PosixFileSystem : public FileSystem {
public:
    explicit PosixFileSystem(std::optional<std::filesystem::path> temporaryDirectory);

    std::optional<std::filesystem::path> temporaryDirectory() const override { return temporaryDirectory_; }
    bool createDirectory(const std::filesystem::path& path, bool withIntermediates) override;
    bool createFile(const std::filesystem::path& path) override;
    std::unique_ptr<FileHandle> openForWriting(const std::filesystem::path& path) override;
    bool removeItem(const std::filesystem::path& path) override;

private:
    std::optional<std::filesystem::path> temporaryDirectory_;
};

// The directory for temporary files: $TMPDIR when it names a folder, else /tmp.
std::filesystem::path systemTemporaryDirectory();

}  // namespace tavrine
