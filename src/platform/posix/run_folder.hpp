#pragma once

#include <filesystem>
#include <memory>

namespace tavrine {

// The folder one run of the app keeps its saves in, inside a root folder that
// only the user can reach.
//
// The root must be a real folder (not a symbolic link), owned by the user,
// with mode 0700. One that is not (made first by someone else, open to
// others, a link) is never written into: a fresh root is made beside it with
// mkdtemp instead (the preferred root's name, "-" and six letters or digits),
// and goes away with the run.
//
// Each run makes a folder of its own in the root and holds a lock on it for as
// long as it lives. At start a run removes the folders whose lock nobody holds
// any more (left by a crash or a failed start), never those of a run still
// going; runs take their turns at this under a lock on the root. A fresh root
// is locked by its run for the whole run; at start every run also removes the
// fresh roots beside the preferred one that no run holds any more, whatever
// they still hold, but only its user's own private folders, and never through
// a link.
//
// Every lock is taken on a file opened for writing (a folder's ".lock"):
// where flock is carried out as a POSIX record lock, as on NFS, an exclusive
// lock needs a file open for writing, and a folder cannot be opened so.
class RunFolder {
public:
    // None when no such folder could be made.
    static std::unique_ptr<RunFolder> make(const std::filesystem::path& root);
    // Removes the run's folder, with whatever it still holds.
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    RunFolder(std::filesystem::path path, int lock, std::filesystem::path freshRoot, int freshRootLock);

    std::filesystem::path path_;
    int lock_;                         // the lock file in the run's folder, locked
    std::filesystem::path freshRoot_;  // a root made for this run alone, if any
    int freshRootLock_;                // its lock file, locked; -1 without one
};

}  // namespace tavrine
