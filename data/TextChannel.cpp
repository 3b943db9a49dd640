#include "TextChannel.h"

#include "Errors.h"

namespace quorvel {

void CheckIO(TextChannel& channel) {
    if (const int code = channel.TakeIOError()) throw EInOutError(code);
}

}  // namespace quorvel
