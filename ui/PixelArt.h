// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pixel art shown at any scale of the screen without blurring.
#include <QIcon>
#include <QString>

namespace quorvel {

// An icon of one small picture (a 16 x 16 glyph) that grows by repeating
// its pixels, never by smoothing them: on a screen of twice the resolution
// each pixel becomes two by two. The picture is read once, here; larger
// sizes are made when first asked for.
QIcon PixelArtIcon(const QString& file);

}  // namespace quorvel
