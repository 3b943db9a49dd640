// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextChannel.h"

#include "Errors.h"

namespace quorvel {

void CheckIO(TextChannel& channel) {
    if (const IOCode code = channel.TakeIOError()) throw EInOutError(code);
}

}  // namespace quorvel
