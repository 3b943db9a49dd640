// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows and how its keyboard goes, beyond the commands:
// the height of the list's rows, and Tab in the list, the one control in
// the window's tab order. (Which picture each tool button carries:
// PixelArtTest.)
#include <QFontMetrics>

#include "DesignFont.h"
#include "MainWindowHarness.h"

namespace {

using namespace windowtest;

class ListAndToolBarTest : public MainWindowHarness {};

TEST_F(ListAndToolBarTest, EveryRowIsOneLineOfTheDesignFontAndFourPixelsHigh) {
    WriteBytes(Path("liste.csv"), ManyRows(5));
    Open(Path("liste.csv"));
    ASSERT_EQ(list_->model()->rowCount(), 5);
    const int line = QFontMetrics(quorvel::DesignFont()).height() + 4;
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(list_->rowHeight(r), line) << r;
        EXPECT_EQ(list_->visualRect(list_->model()->index(r, 0)).height(), line) << r;
    }
    // A row's place follows from that height alone: a million rows cost no
    // more than a few.
    EXPECT_EQ(list_->rowViewportPosition(4) - list_->rowViewportPosition(0), 4 * line);
}

TEST_F(ListAndToolBarTest, TabAndShiftTabKeepTheFocusAndTheRowInTheList) {
    WriteBytes(Path("liste.csv"), ManyRows(3));
    Open(Path("liste.csv"));
    ClickRow(1);
    ASSERT_TRUE(list_->hasFocus());
    const QModelIndex current = list_->currentIndex();
    for (const Qt::KeyboardModifiers mod : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        Key(list_, Qt::Key_Tab, mod);
        EXPECT_TRUE(list_->hasFocus()) << "the focus went to "
                                       << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                       : std::string("nothing"));
        EXPECT_EQ(list_->currentIndex(), current);
        EXPECT_EQ(SelectedRow(), 1);
    }
}

}  // namespace
