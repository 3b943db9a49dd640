// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the print system gives as a printer's default paper, orientation,
// printable area and resolution.
#include <cups/cups.h>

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

// What a destination tells of its defaults, as the print server answers:
// the options set for it, the printer's own default attributes and its
// description of each paper. The defaults are worked out from these alone,
// so tests can give a printer of their own.
class DestinationFacts {
public:
    virtual ~DestinationFacts() = default;
    // An option of the destination ("media", "orientation-requested"), the
    // user's lpoptions among them; nullptr when it has none.
    virtual const char* Option(const char* key) const = 0;
    // The printer's default for an attribute ("media" for media-default);
    // nullptr when it gives none.
    virtual ipp_attribute_t* PrinterDefault(const char* key) const = 0;
    // The printer's description of a paper named by its PWG name: its size
    // and printable area (hundredths of a millimetre); false when it has none.
    virtual bool DescribedPaper(const char* pwgName, cups_size_t& size) const = 0;
    // The print library's own choice of a default paper for the printer.
    virtual bool LibraryPaper(cups_size_t& size) const = 0;
};

// The defaults those facts give: the options before the printer's own.
PrinterDefaults DefaultsOf(const DestinationFacts& destination);

// The defaults of a CUPS destination ("queue" or "queue/instance"), the
// options the user set for it (lpoptions) before the printer's own.
PrinterDefaults CupsDefaults(const QString& destination);

// Sets the printer to those defaults; what is not given stays as it is.
void ApplyDefaults(QPrinter& printer, const PrinterDefaults& defaults);

}  // namespace quorvel
