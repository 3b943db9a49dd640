// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RefusedInput.h"

#include <QLineEdit>
#include <QObject>
#include <algorithm>

#include "Cp1252.h"
#include "ErrorBox.h"
#include "FieldText.h"

namespace quorvel {
namespace {

bool IsBreak(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

QString Code(char32_t c) { return QString::asprintf("U+%04X", unsigned(c)); }

// Text the file keeps as it stands.
bool Keepable(const QString& text) {
    if (text.isEmpty()) return false;
    for (const char32_t c : text.toUcs4())
        if (UnkeptCharacter(c) != Unkept::None) return false;
    return true;
}

// What to type instead of a character the code page lacks, where one of its
// own looks alike: the letter without its marks ("\u015E" gives "S"), the
// plain form of a compatibility character ("\uFB01" gives "fi"), and a few
// letters and signs Unicode does not take apart.
QString LookAlike(char32_t c) {
    static const struct { char32_t from; const char* to; } kAlike[] = {
        {0x0131, "i"}, {0x0141, "L"}, {0x0142, "l"}, {0x0110, "D"}, {0x0111, "d"}, {0x0126, "H"},
        {0x0127, "h"}, {0x0166, "T"}, {0x0167, "t"}, {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"},
        {0x2015, "-"}, {0x2212, "-"}, {0x2032, "'"}, {0x2033, "\""},
    };
    for (const auto& a : kAlike)
        if (a.from == c) return QLatin1String(a.to);
    QString plain;
    for (const QChar part : QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD))
        if (!part.isMark()) plain += part;
    return Keepable(plain) && plain != QString::fromUcs4(&c, 1) ? plain : QString();
}

// The sentence after "Das Feld „X“ enthält ": the character shown where it
// can be seen, named in words where it cannot, and what to do about it.
QString WhatAndWhatToDo(char32_t c, Unkept why) {
    const QString cannot = QString::fromUtf16(u", das die Adressdatei nicht speichern kann. ");
    const QString cannotHim = QString::fromUtf16(u", den die Adressdatei nicht speichern kann. ");
    const QString remove = QStringLiteral("Bitte entfernen Sie es.");
    if (why == Unkept::Comma)
        return QString::fromUtf16(u"ein Komma, das die Adressdatei nicht speichern kann: Dort trennen Kommas die "
                                  u"Felder. Bitte ersetzen Sie es, etwa durch \u201E;\u201C, oder entfernen Sie es.");
    if (c == u'\t') return QStringLiteral("einen Tabulator") + cannotHim + QStringLiteral("Bitte ersetzen Sie ihn, etwa durch ein Leerzeichen.");
    if (c <= 0xFFFF && IsBreak(char16_t(c)))
        return QStringLiteral("einen Zeilenumbruch") + cannotHim +
               QStringLiteral("Bitte ersetzen Sie ihn, etwa durch ein Leerzeichen.");
    if (c == 0x1A) return QStringLiteral("das Steuerzeichen Strg+Z (U+001A)") + cannot + remove;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
        return QStringLiteral("ein unsichtbares Steuerzeichen (%1)").arg(Code(c)) + cannot + remove;
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return QStringLiteral("ein unsichtbares Zeichen (%1)").arg(Code(c)) + cannot + remove;
    case QChar::Separator_Space:
        return QStringLiteral("ein besonderes Leerzeichen (%1)").arg(Code(c)) + cannot +
               QStringLiteral("Bitte ersetzen Sie es durch ein gew\u00F6hnliches Leerzeichen.");
    default: break;
    }
    // A mark on its own is drawn on a dotted circle, as character tables do.
    const QString shown = (QChar::isMark(c) ? QString(QChar(0x25CC)) : QString()) + QString::fromUcs4(&c, 1);
    const QString alike = LookAlike(c);
    return QString::fromUtf16(u"das Zeichen \u201E%1\u201C (%2)").arg(shown, Code(c)) + cannot +
           (alike.isEmpty() ? QStringLiteral("Bitte ersetzen oder entfernen Sie es.")
                            : QString::fromUtf16(u"Bitte ersetzen Sie es, etwa durch \u201E%1\u201C.").arg(alike));
}

}  // namespace

void CheckFieldText(const char* caption, const QString& text, qsizetype* at, qsizetype* length) {
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const Unkept why = UnkeptCharacter(c);
        if (why == Unkept::None) {
            i += pair ? 2 : 1;
            continue;
        }
        if (at) *at = i;
        if (length) *length = pair ? 2 : 1;
        throw ERefusedInput(QString::fromUtf16(u"Das Feld \u201E%1\u201C enth\u00E4lt ").arg(FromCp1252(caption)) +
                            WhatAndWhatToDo(c, why));
    }
}

void TakeBreaksAsSpaces(QLineEdit* box) {
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        if (std::none_of(text.begin(), text.end(), [](QChar c) { return IsBreak(c.unicode()); })) return;
        const int cursor = box->cursorPosition();
        QString kept;
        int keptCursor = 0;
        bool inRun = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool isBreak = IsBreak(text.at(i).unicode());
            if (!isBreak) kept += text.at(i);
            else if (!inRun) kept += QLatin1Char(' ');
            inRun = isBreak;
            if (i + 1 == cursor) keptCursor = int(kept.size());
        }
        box->setText(kept);
        box->setCursorPosition(keptCursor);
    });
}

}  // namespace quorvel
