// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace quorvel {

QFont DesignFont() {
    const QString family = QStringLiteral("MS Sans Serif");
    // QFont accepts a missing family and substitutes another silently, so the installed list is
    // asked first.
    if (QFontDatabase::families().contains(family)) return QFont(family, 8);
    QFont font(QStringLiteral("Sans Serif"), 8);
    // Guides Qt's matching when no family has that name.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace quorvel
