#include "PrinterDefaults.h"

#include <cups/cups.h>

#include <QByteArray>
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

}  // namespace

std::pair<QByteArray, QByteArray> CupsQueueAndInstance(const QString& destination) {
    const QByteArray full = destination.toUtf8();
    const int slash = full.indexOf('/');
    if (slash < 0) return {full, QByteArray()};
    return {full.left(slash), full.mid(slash + 1)};
}

PrinterDefaults CupsDefaults(const QString& destination) {
    PrinterDefaults defaults;
    const auto [name, instance] = CupsQueueAndInstance(destination);
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) return defaults;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    const auto option = [&](const char* key) { return cupsGetOption(key, dest->num_options, dest->options); };
    const auto printerDefault = [&](const char* key) -> ipp_attribute_t* {
        return info ? cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, key) : nullptr;
    };

    // The paper with its margins where the printer describes its media,
    // else the named size of the default media over the whole sheet.
    cups_size_t size;
    if (info && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        defaults.paper = PaperOf(size.width, size.length, "");
        defaults.margins = QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
    } else {
        const char* media = option("media");
        if (!media) media = option("PageSize");
        if (!media) {
            if (ipp_attribute_t* attr = printerDefault("media")) media = ippGetString(attr, 0, nullptr);
        }
        pwg_media_t* pwg = nullptr;
        if (media) {
            pwg = pwgMediaForPWG(media);
            if (!pwg) pwg = pwgMediaForLegacy(media);
            if (!pwg) pwg = pwgMediaForPPD(media);
        }
        if (pwg) defaults.paper = PaperOf(pwg->width, pwg->length, "");
    }

    if (const char* requested = option("orientation-requested")) {
        defaults.orientation = OrientationOf(std::atoi(requested));
    } else if (option("landscape")) {
        defaults.orientation = QPageLayout::Landscape;
    } else if (ipp_attribute_t* attr = printerDefault("orientation-requested")) {
        if (ippGetValueTag(attr) == IPP_TAG_ENUM) defaults.orientation = OrientationOf(ippGetInteger(attr, 0));
    }

    if (const char* text = option("printer-resolution")) {
        defaults.resolution = ParseResolution(text);
    } else if (const char* ppd = option("Resolution")) {
        defaults.resolution = ParseResolution(ppd);
    }
    if (defaults.resolution == 0) {
        if (ipp_attribute_t* attr = printerDefault("printer-resolution")) {
            if (ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
                int x = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                const int y = ippGetResolution(attr, 0, &x, &units);
                defaults.resolution = units == IPP_RES_PER_CM ? static_cast<int>(y * 2.54 + 0.5) : y;
            }
        }
    }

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
