// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressEntry.h"

namespace quorvel {

// Row i of kFields holds the pointer to the member, so i must lie from 0 to FieldCount - 1.
std::string& AddressEntry::Field(int i) { return this->*kFields[i].Member; }
const std::string& AddressEntry::Field(int i) const { return this->*kFields[i].Member; }

bool AddressEntry::operator==(const AddressEntry& o) const {
    // Looping over kFields takes in a newly added field too; texts compare byte for byte, case
    // included.
    for (int i = 0; i < FieldCount; ++i)
        if (Field(i) != o.Field(i)) return false;
    return true;
}

}  // namespace quorvel
