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

void ShowErrorBox(QWidget* parent, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    FromCp1252(ErrorBoxText(message)), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);  // a file name with "<" must not turn into markup
    // Its caption stays "OK" in every language Qt's own texts may speak.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace quorvel
