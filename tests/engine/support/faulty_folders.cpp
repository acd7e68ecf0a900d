/*
 * Gives the process two small tmpfs mounts under one temporary folder and keeps their paths, or
 * the reason there are none, in file-level variables. One call fills those variables, one lends
 * them out by reference, and one takes the mounts and the folder away again by the remembered
 * root.
 */
#include "support/faulty_folders.hpp"

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace tavrine::engine {
namespace {

FaultyFolders folders;
std::filesystem::path root;

// Reads errno, so it must run straight after the failed call.
std::string failure(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

std::string mountAll() {
    if (unshare(CLONE_NEWNS) != 0) return failure("unshare(CLONE_NEWNS)");
    // Private from the top down, so the mounts below never reach the host.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failure("making / private");
    char pattern[] = "/tmp/tavrine-faults-XXXXXX";
    if (!mkdtemp(pattern)) return failure("mkdtemp");
    // Remembered before the mounts, so cleanup finds the folder even when a mount fails.
    root = pattern;
    std::filesystem::create_directories(root / "full");
    std::filesystem::create_directories(root / "read-only");
    if (mount("tavrine-full", (root / "full").c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0)
        return failure("mounting the small tmpfs");
    folders.full = root / "full";
    if (mount("tavrine-ro", (root / "read-only").c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV,
              "size=64k,mode=0700") != 0)
        return failure("mounting the read-only tmpfs");
    folders.readOnly = root / "read-only";
    return {};
}

}  // namespace

void mountFaultyFolders() {
    folders.unavailable = mountAll();
    // The second mount can fail after full was set, so both are cleared.
    if (!folders.unavailable.empty()) {
        folders.full.clear();
        folders.readOnly.clear();
    }
}

const FaultyFolders& faultyFolders() {
    return folders;
}

void removeFaultyFolders() {
    if (root.empty()) return;
    // Unmounted before remove_all, which cannot delete a mount point.
    for (const char* name : {"full", "read-only"}) umount2((root / name).c_str(), MNT_DETACH);
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

}  // namespace tavrine::engine
