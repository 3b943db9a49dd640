// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts in the user's language: the standard file dialogs, the
// context menus of edit boxes, the calendar of the date picker. The
// program's own captions and messages are German whatever the language.
#include <QLocale>

class QTranslator;

namespace quorvel {

// Loads Qt's translations for the first of the locale's UI languages that
// has one in Qt's translations folder (QLibraryInfo::TranslationsPath) and
// installs them in the application, which owns them from then on. Returns
// the installed translator, or nullptr when no language has a translation
// there (an English system, or Qt's translations not installed); the texts
// then stay Qt's English ones. The layout stays left to right. Needs the
// application object.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale::system());

}  // namespace quorvel
