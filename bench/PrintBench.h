#pragma once
// The print layout measured on a surface that measures text but draws
// nothing, so only the layout's own work is timed.
#include <cstddef>

namespace quorvel {
class AddressList;

struct PrintResult {
    size_t pages = 0;
    size_t lines = 0;
};

// Whether this tree has the printer channel's layout.
bool PrintLayoutAvailable();
// Lays out every entry as Print does. False when the layout is missing.
bool MeasurePrintLayout(const AddressList& list, PrintResult& result);

}  // namespace quorvel
