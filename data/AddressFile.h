// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Address file lines: eight fields joined by commas, one entry per line.
#include <cstddef>
#include <string>
#include <string_view>

#include "AddressEntry.h"
#include "DocumentState.h"
#include "FileIdentity.h"

namespace quorvel {

class AddressList;
class FileWriter;
class TextReader;
class TextWriter;

// Field n (0..7) of a line: the line split at every comma, piece n, or ""
// when the line has fewer pieces.
std::string_view GetField(std::string_view line, int n);

// Where the fields of a line end: field k is text[k == 0 ? 0 : ends[k-1] + 1,
// ends[k]). A missing field is empty and lies one byte after the one before
// it (past the line's end); pieces after the eighth are never used.
void SplitFields(const char* text, size_t length, size_t (&ends)[FieldCount]);

// Writes every entry, in display order, as one line to a channel open for
// writing; checks the pending I/O error after each line.
void WriteAddresses(const AddressList& list, TextWriter& channel);

// Replaces the entries of the list by the lines of a channel open for
// reading. Rows are placed as a re-sort by `sort` after every line with a
// name would place them. On a failure part-way, the list keeps the lines
// read completely before it, placed the same way, and the failure is raised.
void ReadAddresses(AddressList& list, TextReader& channel, SortState sort);

// Open and Save on a file: open the channel, check, read or write, close,
// check. A failure is raised where it happens; a channel dropped by it is
// closed, and a save dropped by it leaves the old file as it was.
// `reading`, when given, becomes true once the file is open and the list has
// been emptied for its lines: a failure after that has replaced the list.
// `seen`, when given, becomes the file that was opened (none when it could
// not be), for a later save to check against.
void LoadAddressFile(AddressList& list, const std::string& path, SortState sort, bool* reading = nullptr,
                     FileIdentity* seen = nullptr);
void SaveAddressFile(const AddressList& list, const std::string& path);
// Save over the file `seen` describes, as Open or the last save left it
// (not Known: over whatever is there). True when saved; `seen` is then the
// file written. False when the name holds another file now (one changed,
// replaced or made since): nothing is written, and `seen` becomes the file
// found, so saving again with it replaces that one, unless it changes once
// more meanwhile. A file that has gone is simply saved.
bool SaveAddressFile(const AddressList& list, const std::string& path, FileIdentity& seen);
// Save to a name where no file may be: nothing is ever replaced (a file at
// the name fails with the code of EEXIST). The file gets the group, mode
// and access list of `accessLike` where that is a file.
void SaveNewAddressFile(const AddressList& list, const std::string& path, const std::string& accessLike);
// Save through an unopened channel of the caller's (one whose system calls
// fail, say); on a failure the caller drops it.
void SaveAddressFile(const AddressList& list, const std::string& path, FileWriter& channel);

}  // namespace quorvel
