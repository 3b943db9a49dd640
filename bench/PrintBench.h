#pragma once
// The print layout measured on a surface that measures text but draws
// nothing, so only the layout's own work is timed.
#include <cstddef>

namespace quorvel {
class AddressList;

struct PrintResult {
    size_t pages = 0;
    size_t lines = 0;  // texts drawn: one per line, more for lines that wrap
};

// Whether this tree has the printer channel's layout.
bool PrintLayoutAvailable();
// Lays out every entry as Print does and times it with `now` (seconds).
// False when the layout is missing.
bool MeasurePrintLayout(const AddressList& list, PrintResult& result, double& seconds, double (*now)());

}  // namespace quorvel
