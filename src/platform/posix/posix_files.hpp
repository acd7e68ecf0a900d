#pragma once

#include "platform/files.hpp"

namespace tavrine {

// Files on a POSIX file system, rooted at a given temporary directory.
class PosixFileSystem : public FileSystem {
public:
    explicit PosixFileSystem(std::filesystem::path temporaryDirectory);

    std::filesystem::path temporaryDirectory() const override { return temporaryDirectory_; }
    bool createDirectory(const std::filesystem::path& path, bool withIntermediates) override;
    bool createFile(const std::filesystem::path& path) override;
    std::unique_ptr<FileHandle> openForWriting(const std::filesystem::path& path) override;
    bool removeItem(const std::filesystem::path& path) override;

private:
    std::filesystem::path temporaryDirectory_;
};

// The directory for temporary files: $TMPDIR when it names a folder, else /tmp.
std::filesystem::path systemTemporaryDirectory();

}  // namespace tavrine
