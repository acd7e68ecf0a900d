#pragma once

#include <filesystem>
#include <string>

namespace tavrine::engine {

// Folders on file systems of their own that fail the way real disks do: one
// that fills after 256 KiB (writes then fail with ENOSPC) and one mounted
// read-only (every change fails with EROFS, even for root, whom permissions
// do not stop).
struct FaultyFolders {
    std::filesystem::path full;
    std::filesystem::path readOnly;
    // Why there are none, when mounting was not allowed.
    std::string unavailable;
};

// Moves this process into a mount namespace of its own, so nothing mounted
// here is seen outside it or outlives it, and mounts the folders. Must run
// before any thread starts: the kernel refuses a new mount namespace to a
// process whose threads share its file-system view.
void mountFaultyFolders();
const FaultyFolders& faultyFolders();
// Unmounts and removes them; harmless when none were made.
void removeFaultyFolders();

}  // namespace tavrine::engine
