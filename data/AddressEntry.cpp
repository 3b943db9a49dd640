#include "AddressEntry.h"

namespace quorvel {
namespace {
constexpr std::string AddressEntry::* kFields[FieldCount] = {
    &AddressEntry::Name, &AddressEntry::VName, &AddressEntry::Str, &AddressEntry::PLZ,
    &AddressEntry::Tel, &AddressEntry::Handy, &AddressEntry::Geb, &AddressEntry::Email,
};
}  // namespace

std::string& AddressEntry::Field(int i) { return this->*kFields[i]; }
const std::string& AddressEntry::Field(int i) const { return this->*kFields[i]; }

bool AddressEntry::operator==(const AddressEntry& o) const {
    for (int i = 0; i < FieldCount; ++i)
        if (Field(i) != o.Field(i)) return false;
    return true;
}

}  // namespace quorvel
