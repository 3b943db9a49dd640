/*
 * Chooses the 8-point interface font, checking the installed families on every call.
 */
#include "DesignFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace quorvel {

QFont DesignFont() {
    const QString family = QStringLiteral("MS Sans Serif");
    if (QFontDatabase::families().contains(family)) return QFont(family, 8);
    QFont font(QStringLiteral("Sans Serif"), 8);
    // Steers Qt's substitution when no installed family matches that name.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace quorvel
