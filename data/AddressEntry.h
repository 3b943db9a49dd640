// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One address: the fields kFields lists, FieldCount of them, each 8-bit text
// (Windows-1252 bytes, never converted).
#include <iterator>
#include <string>

namespace quorvel {

// A new field takes four steps, all in this file but the last: a member of
// AddressEntry, its index in FieldIndex, its row in kFields, and its place
// in the data entry dialog (its row in the table of places in
// TDataForm::CreateFields, ui/FData.cpp, with a label and a box member in
// ui/FData.h). FieldCount, the rows of the list, the columns, the file's
// lines and the dialog's tab order follow from these; a member without a
// row, or a dialog without a place, does not compile. What a new field does
// to the files (they gain a column; older builds drop it when they save)
// and which tests pin the designed eight fields: README, "A new field".

// Field indices, also the column indices of the list, in kFields' order.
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

// The fields in file order, which is also the order of the list's columns
// and of the printed line. Texts are Windows-1252 bytes.
struct FieldInfo {
    std::string AddressEntry::*Member;
    const char* Caption;  // the list's column header
    const char* Label;    // the data entry dialog's label; the street's reads "Strasse" there
    int Width;            // the column's width in pixels when the window opens
};

inline constexpr FieldInfo kFields[] = {
    {&AddressEntry::Name, "Name", "Name", 60},
    {&AddressEntry::VName, "Vorname", "Vorname", 60},
    {&AddressEntry::Str, "Stra\xDF" "e", "Strasse", 90},
    {&AddressEntry::PLZ, "PLZ / Ort", "PLZ / Ort", 90},
    {&AddressEntry::Tel, "Telefon", "Telefon", 90},
    {&AddressEntry::Handy, "Handy", "Handy", 90},
    {&AddressEntry::Geb, "Geburtstag", "Geburtstag", 70},
    {&AddressEntry::Email, "E-Mail", "E-Mail", 90},
};

constexpr int FieldCount = static_cast<int>(std::size(kFields));
static_assert(sizeof(AddressEntry) == FieldCount * sizeof(std::string),
              "every member of AddressEntry has its row in kFields");

}  // namespace quorvel
