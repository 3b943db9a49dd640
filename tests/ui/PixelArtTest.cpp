// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel art on a screen of twice the resolution: the tool-bar glyphs and
// the About picture grow by whole pixels, each becoming two by two screen
// pixels of its own colour, never smoothed into its neighbours.
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "MainWindowHarness.h"

using quorvel::TAboutBox;

namespace {

using namespace windowtest;

QImage Doubled(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32)
        .scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

class PixelArtTest : public MainWindowHarness {};

TEST_F(PixelArtTest, ToolBarGlyphsAtTwiceTheResolutionAreTheirPixelsDoubled) {
    // Each button with the glyph drawn for it: the table also pins which
    // button carries which picture.
    const char* const buttons[] = {"TBFileNew", "TBFileOpen", "TBFileSave",  "TBFilePrint",
                                   "TBEditAdd", "TBEditEdit", "TBEditDelete"};
    const char* const files[] = {"glyph0_new", "glyph1_open", "glyph2_save", "glyph3_print",
                                 "glyph4_add", "glyph5_edit", "glyph6_delete"};
    for (int i = 0; i < 7; ++i) {
        const auto* button = form_->findChild<QToolButton*>(QLatin1String(buttons[i]));
        ASSERT_TRUE(button) << buttons[i];
        const QIcon icon = button->icon();
        const QImage art(QStringLiteral(":/quorvel/%1.png").arg(QLatin1String(files[i])));
        ASSERT_EQ(art.size(), QSize(16, 16)) << files[i];
        const QPixmap shown = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(16, 16)) << files[i];
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32), Doubled(art)) << files[i];
        // At the designed resolution the glyph is the art itself.
        EXPECT_EQ(icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                  art.convertToFormat(QImage::Format_ARGB32))
            << files[i];
    }
}

TEST_F(PixelArtTest, AboutPictureAtTwiceTheResolutionIsTheDesignedPictureDoubled) {
    auto* about = form_->findChild<TAboutBox*>();
    ASSERT_TRUE(about);
    about->ensurePolished();
    auto* picture = about->findChild<QLabel*>(QStringLiteral("ProgramIcon"));
    ASSERT_TRUE(picture);
    auto render = [picture](qreal scale) {
        QImage image(picture->size() * scale, QImage::Format_ARGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        picture->render(&image);
        image.setDevicePixelRatio(1.0);
        return image;
    };
    const QImage designed = render(1.0);
    // The 32 x 32 picture stretched to 65 x 57, square-edged.
    EXPECT_EQ(designed, picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32).scaled(
                            picture->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    EXPECT_EQ(render(2.0), Doubled(designed));
}

}  // namespace
