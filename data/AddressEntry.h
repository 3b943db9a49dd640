#pragma once
// One address: eight 8-bit text fields (Windows-1252 bytes, never converted).
#include <array>
#include <string>

namespace quorvel {

constexpr int FieldCount = 8;

// Field indices, also the column indices of the list.
enum FieldIndex : int {
    FieldName = 0,
    FieldVName = 1,
    FieldStr = 2,
    FieldPLZ = 3,
    FieldTel = 4,
    FieldHandy = 5,
    FieldGeb = 6,
    FieldEmail = 7,
};

struct AddressEntry {
    std::string Name;   // surname, the row's caption
    std::string VName;  // first name
    std::string Str;    // street
    std::string PLZ;    // postcode and town
    std::string Tel;    // telephone
    std::string Handy;  // mobile
    std::string Geb;    // birthday text, "dd.mm.yy" when stored by the dialog
    std::string Email;  // e-mail

    std::string& Field(int i);
    const std::string& Field(int i) const;

    bool operator==(const AddressEntry& o) const;
    bool operator!=(const AddressEntry& o) const { return !(*this == o); }
};

}  // namespace quorvel
