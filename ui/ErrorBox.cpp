// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "Cp1252.h"

namespace quorvel {

QString ApplicationTitle(const QString& executableFileName) {
    QString title = executableFileName.section(QLatin1Char('.'), 0, 0);
    if (!title.isEmpty()) title = title.left(1) + title.mid(1).toLower();
    return title;
}

std::string MessageFromLocal8Bit(const char* what) {
    return ToCp1252(QString::fromLocal8Bit(what));
}

ERefusedInput::ERefusedInput(const QString& text) : EInputError(ToCp1252(text)), text_(text) {}

void ShowErrorBox(QWidget* parent, const std::string& message) { ShowErrorText(parent, FromCp1252(message)); }

void ShowErrorText(QWidget* parent, const QString& message) {
    // The full-stop rule looks at the last character's byte.
    const std::string bytes = ToCp1252(message);
    const QString text = ErrorBoxText(bytes).size() > bytes.size() ? message + QLatin1Char('.') : message;
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);  // a file name with "<" must not turn into markup
    // Its caption stays "OK" in every language Qt's own texts may speak.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace quorvel
