#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace tavrine {

// A handle open for writing; each write continues where the previous ended.
class FileHandle {
public:
    virtual ~FileHandle() = default;
    virtual bool write(std::span<const std::byte> bytes) = 0;
    virtual bool close() = 0;
};

// The device's file services. Every call reports success; none throws.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The folder for the app's temporary files, which only this user can
    // reach; none when no such folder could be made.
    virtual std::optional<std::filesystem::path> temporaryDirectory() const = 0;
    virtual bool createDirectory(const std::filesystem::path& path, bool withIntermediates) = 0;
    // Creates an empty file, replacing an existing one.
    virtual bool createFile(const std::filesystem::path& path) = 0;
    virtual std::unique_ptr<FileHandle> openForWriting(const std::filesystem::path& path) = 0;
    // Removes a file or a folder with everything in it.
    virtual bool removeItem(const std::filesystem::path& path) = 0;
};

}  // namespace tavrine
