// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelArt.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <map>
#include <utility>

namespace quorvel {

namespace {

// Draws an icon from a single picture held in memory. A paint request is turned into device pixels
// and passed to pixmap(), which fits the picture to that size, scales it and keeps the result.
// Later requests of the same size and mode are answered from that store, which belongs to one
// engine.
class PixelArtEngine : public QIconEngine {
public:
    explicit PixelArtEngine(QImage picture) : picture_(std::move(picture)) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // The largest size of the picture's proportions that fits: a 16 x 16 picture asked for at
        // 24 x 32 gives 24 x 24.
        return picture_.size().scaled(size, Qt::KeepAspectRatio).boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {picture_.size()}; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize target = actualSize(size, mode, state);
        // A null picture needs its own test, as scaling its empty size gives back the size asked
        // for.
        if (picture_.isNull() || target.isEmpty()) return QPixmap();
        // The state is left out of the key because on and off look the same here.
        const auto key = std::make_pair(std::make_pair(target.width(), target.height()), int(mode));
        auto found = made_.find(key);
        if (found != made_.end()) return found->second;
        QPixmap made = QPixmap::fromImage(
            target == picture_.size() ? picture_
                                      : picture_.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        if (mode != QIcon::Normal && mode != QIcon::Active) {
            // Disabled and selected looks as the style makes them, from the
            // already grown pixels.
            QStyleOption option;
            option.palette = QApplication::palette();
            made = QApplication::style()->generatedIconPixmap(mode, made, &option);
        }
        made_.emplace(key, made);
        return made;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap made = pixmap((QSizeF(rect.size()) * scale).toSize(), mode, state);
        // Changes this copy only; the stored pixmap keeps its ratio of 1.
        made.setDevicePixelRatio(scale);
        const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
        // With a fractional scale the rounded pixmap may not match the rectangle exactly, and
        // smoothing would then blur it.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawPixmap(rect, made);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }

    // The copy starts with no stored pixmaps.
    QIconEngine* clone() const override { return new PixelArtEngine(picture_); }
    QString key() const override { return QStringLiteral("quorvel.pixelart"); }

private:
    QImage picture_;
    std::map<std::pair<std::pair<int, int>, int>, QPixmap> made_;
};

}  // namespace

// The icon owns the engine; an unreadable file gives a null picture and so empty pixmaps.
QIcon PixelArtIcon(const QString& file) { return QIcon(new PixelArtEngine(QImage(file))); }

}  // namespace quorvel
