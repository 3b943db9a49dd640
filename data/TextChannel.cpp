// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextChannel.h"

#include <algorithm>
#include <cstring>

#include "Errors.h"

namespace quorvel {

void CheckIO(TextChannel& channel) {
    if (const int code = channel.TakeIOError()) throw EInOutError(code);
}

void TextReader::ReadLines(LineSink& sink) {
    std::string line;
    char* buffer = nullptr;
    size_t left = 0;
    while (PendingIOError() == 0 && !Eof()) {
        ReadLineInto(line);
        if (PendingIOError() != 0) return;
        if (line.size() + 1 > left) buffer = sink.Buffer(std::max<size_t>(line.size() + 1, 64 << 10), left);
        std::memcpy(buffer, line.data(), line.size());
        buffer[line.size()] = '\n';
        char* text = buffer;
        buffer += line.size() + 1;
        left -= line.size() + 1;
        sink.Line(text, line.size());
    }
}

}  // namespace quorvel
