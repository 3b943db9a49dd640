// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the print system gives as a printer's default paper, orientation,
// printable area and resolution.
#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <utility>

class QPrinter;

namespace quorvel {

struct PrinterDefaults {
    QPageSize paper;               // invalid when the printer names none
    QMarginsF margins;             // millimetres outside the printable area
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int resolution = 0;            // dots per inch, vertically; 0 when none is given
};

// A CUPS destination ("queue" or "queue/instance") as its queue's name
// and its instance (empty when none).
std::pair<QByteArray, QByteArray> CupsQueueAndInstance(const QString& destination);

// The defaults of a CUPS destination ("queue" or "queue/instance"), the
// options the user set for it (lpoptions) before the printer's own.
PrinterDefaults CupsDefaults(const QString& destination);

// Sets the printer to those defaults; what is not given stays as it is.
void ApplyDefaults(QPrinter& printer, const PrinterDefaults& defaults);

}  // namespace quorvel
