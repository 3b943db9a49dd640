// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Address file lines: an entry's FieldCount fields joined by commas, in
// kFields' order, one entry per line.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "AddressEntry.h"
#include "DocumentState.h"
#include "Errors.h"
#include "FileIdentity.h"

namespace quorvel {

class AddressList;
class FileWriter;
class TextReader;
class TextWriter;

// Field n (0 to FieldCount - 1) of a line: the line split at every comma,
// piece n, or "" when the line has fewer pieces.
std::string_view GetField(std::string_view line, int n);

// Where the fields of a line end: field k is text[k == 0 ? 0 : ends[k-1] + 1,
// ends[k]). A missing field is empty and lies one byte after the one before
// it (past the line's end); pieces after the last field are never used.
void SplitFields(const char* text, size_t length, size_t (&ends)[FieldCount]);

// Writes every entry, in display order, as one line to a channel open for
// writing; checks the pending I/O error after each line.
void WriteAddresses(const AddressList& list, TextWriter& channel);

// Replaces the entries of the list by the lines of a channel open for
// reading. Rows are placed as a re-sort by `sort` after every line with a
// name would place them. On a failure part-way, the list keeps the lines
// read completely before it, placed the same way, and the failure is raised.
void ReadAddresses(AddressList& list, TextReader& channel, SortState sort);

// The extension of address files, as their file filter lists it: a backup
// copy or a rescue file beside one is named with it.
inline constexpr char kAddressExtension[] = ".csv";

// How far a load or a save got.
enum class Reached {
    Nothing,  // nothing was touched: the list, or the file, is as it was
    Part,     // a load failed after the list was emptied for the file's lines:
              // it holds those read completely before the failure
    All,      // the list holds the whole file, or the file the whole list
};

// What a load or a save of an address file did: how far it got, the file
// it read or wrote, and its failure. The loads and saves below throw
// nothing themselves (memory aside); the caller decides what to keep and
// then raises the failure (Raise).
struct [[nodiscard]] FileResult {
    Reached Done = Reached::Nothing;
    // The file read or written, for a later save to check against (see
    // SaveAddressFile with `seen`); after Changed, the file found at the
    // name; none (Known, not Exists) when the file could not be opened.
    FileIdentity File;
    // A save found another file at the name than the one it was to replace
    // (one changed, replaced or made since it was last read or written):
    // nothing is written, and there is no failure; the command asks.
    bool Changed = false;
    // The failure as the exception it is (EInOutError with its IOCode, or
    // std::bad_alloc for a file larger than memory); null when none.
    std::exception_ptr Failure;

    // The failure's IOCode where it is an EInOutError; kNoError where there
    // is no failure, or it is none of I/O (memory).
    IOCode Code() const;
    // Throws the failure, where there is one.
    void Raise() const {
        if (Failure) std::rethrow_exception(Failure);
    }
};

// Open and Save on a file: open the channel, check, read or write, close,
// check. A channel dropped by a failure is closed, and a save dropped by
// one leaves the old file as it was.
// A load that cannot open the file leaves the list as it was (Nothing); one
// that fails later has replaced it (Part).
FileResult LoadAddressFile(AddressList& list, const std::string& path, SortState sort);
FileResult SaveAddressFile(const AddressList& list, const std::string& path);
// Save over the file `seen` describes, as Open or the last save left it
// (not Known: over whatever is there). When the name holds another file now
// (one changed, replaced or made since), nothing is written and the result
// is Changed, its File the file found, so saving again with that replaces
// it, unless it changes once more meanwhile. A file that has gone is simply
// saved.
FileResult SaveAddressFile(const AddressList& list, const std::string& path, const FileIdentity& seen);
// Save to a name where no file may be: nothing is ever replaced (a file at
// the name fails with the code of EEXIST). The file gets the group, mode
// and access list of `accessLike` where that is a file.
FileResult SaveNewAddressFile(const AddressList& list, const std::string& path, const std::string& accessLike);
// Save through an unopened channel of the caller's (one whose system calls
// fail, say); on a failure the caller drops it.
FileResult SaveAddressFile(const AddressList& list, const std::string& path, FileWriter& channel);

}  // namespace quorvel
