// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A printer for the window tests: prints into a PDF file in place of the
// system's default printer, and counts how often it is asked for one.
#include <QPrinter>
#include <QString>
#include <memory>
#include <utility>

#include "Printing.h"

namespace windowtest {

class PdfPrinter : public quorvel::AddressPrinter {
public:
    explicit PdfPrinter(QString path) : path_(std::move(path)) {}
    QString defaultName = QStringLiteral("Quorvel-Test");
    bool canOpen = true;
    mutable int finds = 0, creates = 0;

protected:
    QString FindDefaultPrinter() const override {
        ++finds;
        return defaultName;
    }
    std::unique_ptr<QPrinter> CreatePrinter(const QString&) const override {
        ++creates;
        if (!canOpen) return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path_);
        return printer;
    }

private:
    QString path_;
};

}  // namespace windowtest
