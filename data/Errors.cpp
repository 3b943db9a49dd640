// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"

#include <cerrno>
#include <sys/stat.h>

namespace quorvel {

EInOutError::EInOutError(int code) : Error(MessageFor(code)), code_(code) {}

std::string EInOutError::MessageFor(int code) {
    switch (code) {
    case 2: return "Datei nicht gefunden";
    case 3: return "Ung\xFCltiger Dateiname";
    case 4: return "Zu viele ge\xF6" "ffnete Dateien";
    case 5: return "Dateizugriff verweigert";
    case kFileChanged: return "Die Datei wurde seit dem letzten \xD6" "ffnen oder Speichern von einem anderen Programm ge\xE4ndert und bleibt unver\xE4ndert";
    case kSaveLocked: return "Die Datei wird gerade von einem anderen Programm gespeichert und bleibt unver\xE4ndert";
    default: return "E/A-Fehler " + std::to_string(code);
    }
}

namespace {

// Whether the folder that would hold `path` exists.
bool ParentExists(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    const std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st{};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int IOCodeFromErrno(int err, const std::string& path) {
    switch (err) {
    case 0: return 0;
    case ENOENT: return ParentExists(path) ? 2 : 3;
    case ENOTDIR: return 3;
    case ENAMETOOLONG: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return 5;
    case ENOSPC:
    case EDQUOT: return 112;
    case EBUSY:
    case ETXTBSY: return 32;   // in use by another program
    case EIO: return 1117;     // device I/O error; errno 5 would read as "access refused"
    default: return err;       // shown as "E/A-Fehler n"
    }
}

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

}  // namespace quorvel
