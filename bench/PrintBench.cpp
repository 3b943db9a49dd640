#include "PrintBench.h"

namespace quorvel {

bool PrintLayoutAvailable() { return false; }
bool MeasurePrintLayout(const AddressList&, PrintResult&) { return false; }

}  // namespace quorvel
