// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"

#include <cerrno>
#include <sys/stat.h>

#include "Paths.h"

namespace quorvel {

// Carries a system failure from errno to the text a user reads. IOCodeFromErrno picks the code,
// EInOutError builds its message from that code on construction, and ErrorBoxText finishes the
// message for display. MessageFor is static and takes the code as a parameter because it runs
// before code_ is set.
EInOutError::EInOutError(IOCode code) : Error(MessageFor(code)), code_(code) {}

std::string EInOutError::MessageFor(IOCode code) {
    switch (code) {
    case kFileNotFound: return "Datei nicht gefunden";
    case kPathNotFound: return "Ung\xFCltiger Dateiname";
    // The literal is split because the f's after \xF6 would otherwise be read as more hex digits.
    case kTooManyOpenFiles: return "Zu viele ge\xF6" "ffnete Dateien";
    case kAccessDenied: return "Dateizugriff verweigert";
    case kSaveLocked: return "Die Datei wird gerade von einem anderen Programm gespeichert und bleibt unver\xE4ndert";
    case kFileChanged:
        return "Die Datei wurde seit dem letzten \xD6" "ffnen oder Speichern von einem anderen Programm ge\xE4ndert "
               "und bleibt unver\xE4ndert";
    default: return "E/A-Fehler " + std::to_string(static_cast<int>(code));
    }
}

namespace {

// Whether the folder that would hold `path` exists.
bool ParentExists(const std::string& path) {
    // Any failure of stat counts as a missing folder.
    struct stat st{};
    return ::stat(FolderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

IOCode IOCodeFromErrno(int err, const std::string& path) {
    switch (err) {
    case 0: return kNoError;
    case ENOENT: return ParentExists(path) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kAccessDenied;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EBUSY:
    case ETXTBSY: return kInUse;
    case EIO: return kDeviceError;
    default: return static_cast<IOCode>(err);  // shown as "E/A-Fehler n"
    }
}

std::string ErrorBoxText(const std::string& message) {
    // Compared unsigned, since a final byte such as \xE4 is negative where char is signed and
    // would get no full stop. "!" lies below "." and stays as it is; "?" lies above and gets one.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

}  // namespace quorvel
