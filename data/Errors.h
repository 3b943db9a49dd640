// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Failures of the system. Every failure is an exception of one of these
// types; its message is Windows-1252 text, shown as it stands (plus the
// full stop rule) by the application's one error handler.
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

// An I/O failure with the system's error code in the table's numbering
// (2 missing file, 3 missing folder, 4 no handles, 5 access refused,
// 112 disk full, anything else "E/A-Fehler n").
class EInOutError : public Error {
public:
    explicit EInOutError(int code);
    int Code() const noexcept { return code_; }
    static std::string MessageFor(int code);

private:
    int code_;
};

// The code of a save that found its file locked by another save for longer
// than it waits (the file is left as it is).
constexpr int kSaveLocked = 33;

// The code of a save that found another file at the name than the one it
// was to replace (one changed, replaced or made since it was last read or
// written): nothing is written, and the caller asks the user.
constexpr int kFileChanged = 1006;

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

// Ends a command without any message.
class EAbort : public Error {
public:
    EAbort() : Error(std::string()) {}
};

// Maps a POSIX errno to the error code the messages are chosen by.
// `path` lets ENOENT tell a missing file (2) from a missing folder (3).
int IOCodeFromErrno(int err, const std::string& path = std::string());

// The text the error box shows for a message: a "." is appended when the
// message is not empty and its last byte is above "." (unsigned).
std::string ErrorBoxText(const std::string& message);

}  // namespace quorvel
