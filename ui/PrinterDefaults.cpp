// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrinterDefaults.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QList>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvel {

namespace {

// A resolution as CUPS writes it: "300dpi", "600x300dpi", "118dpcm".
int ParseResolution(const char* text) {
    if (!text) return 0;
    int x = 0, y = 0;
    char units[8] = {};
    if (std::sscanf(text, "%dx%d%7s", &x, &y, units) != 3) {
        if (std::sscanf(text, "%d%7s", &x, units) != 2) return 0;
        y = x;
    }
    if (std::strcmp(units, "dpcm") == 0) return static_cast<int>(y * 2.54 + 0.5);
    return std::strcmp(units, "dpi") == 0 ? y : 0;
}

QPageLayout::Orientation OrientationOf(int requested) {
    // 4 landscape, 5 reverse landscape; 3 portrait, 6 reverse portrait.
    return requested == 4 || requested == 5 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QPageSize PaperOf(int width, int length, const char* name) {
    // CUPS gives hundredths of a millimetre; a standard size gets its name.
    return QPageSize(QSizeF(width / 100.0, length / 100.0), QPageSize::Millimeter, QString::fromUtf8(name),
                     QPageSize::FuzzyMatch);
}

// The paper a media keyword names: a PWG name ("iso_a4_210x297mm"), an
// IPP or PPD name ("a4", "A4", "Letter"); in a list ("A4,Tray1") the first
// item that is a paper.
const pwg_media_t* MediaIn(const char* text) {
    if (!text) return nullptr;
    const QList<QByteArray> items = QByteArray(text).split(',');
    for (const QByteArray& item : items) {
        const QByteArray name = item.trimmed();
        if (name.isEmpty()) continue;
        const pwg_media_t* pwg = pwgMediaForPWG(name.constData());
        if (!pwg) pwg = pwgMediaForLegacy(name.constData());
        if (!pwg) pwg = pwgMediaForPPD(name.constData());
        if (pwg) return pwg;
    }
    return nullptr;
}

// A media collection's size and margins (hundredths of a millimetre).
bool SizeOfCollection(ipp_t* collection, cups_size_t& size) {
    if (!collection) return false;
    ipp_attribute_t* media = ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* dimensions = media ? ippGetCollection(media, 0) : nullptr;
    ipp_attribute_t* x = dimensions ? ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER) : nullptr;
    ipp_attribute_t* y = dimensions ? ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER) : nullptr;
    if (!x || !y) return false;
    size = cups_size_t{};
    size.width = ippGetInteger(x, 0);
    size.length = ippGetInteger(y, 0);
    const auto margin = [&](const char* name) {
        ipp_attribute_t* attr = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
        return attr ? ippGetInteger(attr, 0) : 0;
    };
    size.left = margin("media-left-margin");
    size.right = margin("media-right-margin");
    size.top = margin("media-top-margin");
    size.bottom = margin("media-bottom-margin");
    return size.width > 0 && size.length > 0;
}

// Whether a size is the named paper, give or take the rounding of a PPD's
// points (A4 there is 20990 x 29704).
bool SameSize(const cups_size_t& size, const pwg_media_t* pwg) {
    return std::abs(size.width - pwg->width) <= 100 && std::abs(size.length - pwg->length) <= 100;
}

}  // namespace

std::pair<QByteArray, QByteArray> CupsQueueAndInstance(const QString& destination) {
    const QByteArray full = destination.toUtf8();
    const int slash = full.indexOf('/');
    if (slash < 0) return {full, QByteArray()};
    return {full.left(slash), full.mid(slash + 1)};
}

namespace {

// The paper and its printable area: the user's choice for this destination
// (lpoptions, which the destination's options carry), else the queue's own
// default. The library's media-default call is the last resort only:
// without a "media" option it answers US Letter for any printer that has
// it, whatever the queue's default.
bool DefaultPaper(const DestinationFacts& d, cups_size_t& size) {
    const pwg_media_t* pwg = nullptr;
    for (const char* key : {"media", "PageSize"}) {
        if (!pwg) pwg = MediaIn(d.Option(key));
    }
    if (!pwg) {
        if (ipp_attribute_t* attr = d.PrinterDefault("media")) pwg = MediaIn(ippGetString(attr, 0, nullptr));
    }
    size = cups_size_t{};
    bool sized = false;
    if (!pwg) {
        // A printer that names its default only by its dimensions.
        if (ipp_attribute_t* attr = d.PrinterDefault("media-col")) sized = SizeOfCollection(ippGetCollection(attr, 0), size);
        if (sized) pwg = pwgMediaForSize(size.width, size.length);
    }
    // The printable area is the printer's description of that paper; what
    // the default collection says serves where the printer describes none.
    cups_size_t described{};
    if (pwg && d.DescribedPaper(pwg->pwg, described) && SameSize(described, pwg)) {
        size = described;
        sized = true;
    } else if (pwg && !(sized && SameSize(size, pwg))) {
        size = cups_size_t{};
        size.width = pwg->width;
        size.length = pwg->length;
        sized = true;
    }
    if (!sized && d.LibraryPaper(size)) sized = true;
    return sized;
}

QPageLayout::Orientation DefaultOrientation(const DestinationFacts& d) {
    if (const char* requested = d.Option("orientation-requested")) return OrientationOf(std::atoi(requested));
    if (d.Option("landscape")) return QPageLayout::Landscape;
    if (ipp_attribute_t* attr = d.PrinterDefault("orientation-requested")) {
        if (ippGetValueTag(attr) == IPP_TAG_ENUM) return OrientationOf(ippGetInteger(attr, 0));
    }
    return PrinterDefaults().orientation;
}

// Dots per inch, 0 where nothing says.
int DefaultResolution(const DestinationFacts& d) {
    int resolution = 0;
    if (const char* text = d.Option("printer-resolution")) {
        resolution = ParseResolution(text);
    } else if (const char* ppd = d.Option("Resolution")) {
        resolution = ParseResolution(ppd);
    }
    if (resolution != 0) return resolution;
    if (ipp_attribute_t* attr = d.PrinterDefault("printer-resolution")) {
        if (ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
            int x = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int y = ippGetResolution(attr, 0, &x, &units);
            return units == IPP_RES_PER_CM ? static_cast<int>(y * 2.54 + 0.5) : y;
        }
    }
    return 0;
}

// A destination of the print server: its options (the user's lpoptions
// among them) and the printer's own description.
class ServerDestination : public DestinationFacts {
public:
    ServerDestination(cups_dest_t* dest, cups_dinfo_t* info) : dest_(dest), info_(info) {}
    const char* Option(const char* key) const override {
        return cupsGetOption(key, dest_->num_options, dest_->options);
    }
    ipp_attribute_t* PrinterDefault(const char* key) const override {
        return info_ ? cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest_, info_, key) : nullptr;
    }
    bool DescribedPaper(const char* pwgName, cups_size_t& size) const override {
        return info_ && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest_, info_, pwgName, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    }
    bool LibraryPaper(cups_size_t& size) const override {
        return info_ && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    }

private:
    cups_dest_t* dest_;
    cups_dinfo_t* info_;  // nullptr where the printer describes nothing
};

}  // namespace

PrinterDefaults DefaultsOf(const DestinationFacts& destination) {
    PrinterDefaults defaults;
    cups_size_t size{};
    if (DefaultPaper(destination, size)) {
        defaults.paper = PaperOf(size.width, size.length, "");
        defaults.margins = QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
    }
    defaults.orientation = DefaultOrientation(destination);
    defaults.resolution = DefaultResolution(destination);
    return defaults;
}

PrinterDefaults CupsDefaults(const QString& destination) {
    const auto [name, instance] = CupsQueueAndInstance(destination);
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) return PrinterDefaults();
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    const PrinterDefaults defaults = DefaultsOf(ServerDestination(dest, info));
    if (info) cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return defaults;
}

void ApplyDefaults(QPrinter& printer, const PrinterDefaults& defaults) {
    // The resolution first: the printer checks the margins in its pixels.
    if (defaults.resolution > 0) printer.setResolution(defaults.resolution);
    if (defaults.paper.isValid()) {
        printer.setPageLayout(
            QPageLayout(defaults.paper, defaults.orientation, defaults.margins, QPageLayout::Millimeter));
    } else {
        printer.setPageOrientation(defaults.orientation);
    }
}

}  // namespace quorvel
