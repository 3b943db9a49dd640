// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Failures of the system. Every failure a user sees is an exception of one
// of these types; its message is Windows-1252 text, shown as it stands (plus
// the full stop rule) by the application's one error handler.
//
// How each layer says that something failed:
// - SafeFile returns an IOCode (kNoError: done), which the caller must look
//   at ([[nodiscard]]);
// - LineReader keeps the errno of a failed read (LineReader::Error);
// - a channel (TextChannel and those built on it) keeps the first IOCode as
//   its pending error; CheckIO turns it into an EInOutError at the points
//   where the address file's reader and writer look;
// - the address file's loads and saves return a FileResult (AddressFile.h):
//   how far they got, the file, and the failure as the exception it is;
//   they throw nothing themselves. The command that called one raises the
//   failure (FileResult::Raise) once it has decided what the list and the
//   document keep;
// - from there up (the commands, the rescue), failures are exceptions of
//   the types below (or std::bad_alloc), and only the application's
//   handler shows them.
#include <exception>
#include <string>

namespace quorvel {

class Error : public std::exception {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    // The message in Windows-1252 bytes.
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// The codes of I/O failures, in the numbering the messages are chosen by.
// Only the first four, kSaveLocked and kFileChanged have texts of their
// own; every other code, these named ones and any errno passed on as it is,
// shows as "E/A-Fehler n".
enum IOCode : int {
    kNoError = 0,
    kFileNotFound = 2,      // "Datei nicht gefunden"
    kPathNotFound = 3,      // "Ung\xFCltiger Dateiname": a missing folder, a name too long
    kTooManyOpenFiles = 4,  // "Zu viele ge\xF6" "ffnete Dateien"
    kAccessDenied = 5,      // "Dateizugriff verweigert"
    kInUse = 32,            // the file is in use by another program (EBUSY, ETXTBSY)
    // A save that found its file locked by another save for longer than it
    // waits (the file is left as it is): a text of its own.
    kSaveLocked = 33,
    kNotOpen = 103,         // an operation on a channel that is not open
    kDiskFull = 112,        // no room left on the disk, or the quota used up
    // A save that found another file at the name than the one it was to
    // replace (one changed, replaced or made since it was last read or
    // written): nothing is written, and the command asks the user. A text
    // of its own, should it ever be shown.
    kFileChanged = 1006,
    kDeviceError = 1117,    // the device failed (EIO; errno 5 would read as kAccessDenied)
};

// An I/O failure with its IOCode (or an errno passed on as it is).
class EInOutError : public Error {
public:
    explicit EInOutError(IOCode code);
    IOCode Code() const noexcept { return code_; }
    static std::string MessageFor(IOCode code);

private:
    IOCode code_;
};

// A text that is no valid date, or a date a control refuses.
class EConvertError : public Error {
public:
    using Error::Error;
};

// Text typed into a field that the address file cannot keep.
class EInputError : public Error {
public:
    using Error::Error;
};

// The printer cannot be reached or is busy.
class EPrinterError : public Error {
public:
    using Error::Error;
};

// Maps a POSIX errno to the IOCode the messages are chosen by; an errno
// without one of its own is passed on as it is. `path` lets ENOENT tell a
// missing file from a missing folder.
[[nodiscard]] IOCode IOCodeFromErrno(int err, const std::string& path = std::string());

// The text the error box shows for a message: a "." is appended when the
// message is not empty and its last byte is above "." (unsigned).
std::string ErrorBoxText(const std::string& message);

}  // namespace quorvel
