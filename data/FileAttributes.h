#pragma once
// Who may read and write a saved file must not change because it was saved.
//
// A save normally writes a new file and renames it over the old one; the new
// file then takes over the old one's owner, group, mode, access control list
// and other extended attributes. Where that cannot be done (the user may not
// give the file its owner or group, the file system refuses an attribute, or
// the old file has more than one name), the old file is rewritten in place
// instead, after a complete copy of its old bytes has been put beside it.
// The calls here are those steps; they report failures as errno values.
#include <string>

struct stat;

namespace quorvel {

// Gives the open file `to` the owner, group, mode bits, access control list
// and other extended attributes of the open file `from` (whose status is
// `fromStatus`), and drops attributes `to` has that `from` has not (such as
// an access list inherited from the folder). False when any of them could
// not be given.
bool TakeOverAttributes(int from, const struct stat& fromStatus, int to);

// Whether a file with this status must be rewritten in place: it has more
// than one name, and a rename would part them.
bool HasOtherNames(const struct stat& status);

// A complete copy of an open file's bytes, beside it, for the time it is
// rewritten in place; only its owner may read it.
class BackupCopy {
public:
    BackupCopy() = default;
    // Drops the copy if it is still there (see Keep).
    ~BackupCopy();
    BackupCopy(const BackupCopy&) = delete;
    BackupCopy& operator=(const BackupCopy&) = delete;

    // Copies every byte of the open file `file` (readable) into a new file
    // of a name of its own in the folder `dir`, and flushes it to disk.
    // Returns 0 or the errno of the failure; nothing is left behind then.
    int Make(int file, const std::string& dir);
    // Writes the copied bytes back over `file` (writable) and cuts it to
    // their length, flushed to disk. Returns 0 or errno.
    int Restore(int file) const;
    // Removes the copy, once the file it was made of is safe on disk.
    void Drop();
    // Leaves the copy where it is: the file could not be restored from it,
    // and it is the only whole copy of the old bytes.
    void Keep() { path_.clear(); }

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string dir_;
};

// Copies the bytes of `from` from its start over `to` from its start, and
// cuts `to` to that length; `sync` flushes `to` to disk afterwards.
// Returns 0 or errno.
int CopyBytesOver(int from, int to, bool sync);

}  // namespace quorvel
