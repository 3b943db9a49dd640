#pragma once
// Address entries for the data tests, written as their fields in column
// order; fields not given stay empty.
#include <string>
#include <vector>

#include "AddressEntry.h"

namespace quorvel::test {

inline AddressEntry Entry(const std::vector<std::string>& fields) {
    AddressEntry e;
    for (size_t i = 0; i < fields.size(); ++i) e.Field(static_cast<int>(i)) = fields[i];
    return e;
}

}  // namespace quorvel::test
