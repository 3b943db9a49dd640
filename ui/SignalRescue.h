// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A session that ends by a signal loses no changes. SIGTERM (a log-out
// without a session manager that asks, a service manager stopping the
// session, kill), SIGHUP (the terminal that started the program closed) and
// SIGINT (Ctrl+C there) end the program; with unsaved changes the list as
// it stands is first written, through the safe save, to a new file beside
// the document that the address file filter lists, "NAME (ungesichert
// 2026-12-16 17.12).csv" (an untitled list, or a folder that takes no file:
// in the home folder), never over any file, readable by whoever can read the
// document. Where it cannot be written, stderr says what was lost. The same
// happens where Qt reports that the connection to the display broke.
//
// The signal itself only writes its number into a pipe; the rescue runs in
// the event loop. A second signal, or a rescue that takes longer than half
// a minute, ends the program at once.
#include <string>

class QObject;

namespace quorvel {

class AddressList;
struct DocumentState;

// What the rescue saves, handed to it at start-up: the list, and the
// document it belongs to (its file name, and whether it has unsaved
// changes). Both are read only when the rescue runs; they must outlive the
// event loop.
struct RescueSource {
    const AddressList& List;
    const DocumentState& Document;
};

// Installs the handlers, which save what `source` names. What the event
// loop needs of them lives as long as `owner`, which must outlive the loop.
void RescueOnSignals(QObject& owner, RescueSource source);

// Writes `list` to the first free rescue name for `document` (its file name,
// empty when untitled) beside it, or in `home`; `stamp` is the local time
// as "2026-12-16 17.12". Returns the path written; throws the last failure.
std::string RescueList(const AddressList& list, const std::string& document, const std::string& home,
                       const std::string& stamp);

}  // namespace quorvel
