// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The About box, driven as a user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "FInfo.h"
#include "../PrintTo.h"

using quorvel::ModalResult;
using quorvel::TAboutBox;

namespace {

// Shows the box modally and, once it is up, lets `user` act on it.
ModalResult ShowAndAct(TAboutBox& box, std::function<void(QWidget*)> user) {
    // ShowModal blocks until the box closes, so the action has to be queued before the call. The
    // zero timer then fires from the dialog's own event loop, when the box is already the active
    // modal widget. `user` has to end the dialog, or ShowModal does not return.
    QTimer::singleShot(0, [user] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        user(modal);
    });
    return box.ShowModal();
}

void Key(QWidget* window, Qt::Key key) {
    // Keys go to the focused child, as from a real keyboard, and to the window itself when no
    // child has the focus.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}

}  // namespace

TEST(AboutBox, Contents) {
    TAboutBox box;
    EXPECT_EQ(box.objectName(), "AboutBox");
    EXPECT_EQ(box.windowTitle(), "Info");
    EXPECT_EQ(box.size(), QSize(298, 213));
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(box.windowFlags() & Qt::WindowCloseButtonHint);

    auto* panel = box.findChild<QWidget*>("Panel1");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(8, 8, 281, 161));
    auto* icon = box.findChild<QLabel*>("ProgramIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->parentWidget(), panel);
    EXPECT_EQ(icon->geometry(), QRect(8, 8, 65, 57));
    // The picture is read when the box is first shown (polished for that).
    EXPECT_TRUE(icon->pixmap().isNull());
    // Delivers the pending polish event without putting the window on screen.
    box.ensurePolished();
    EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
    // The 32 x 32 picture is stretched over the 65 x 57 label.
    EXPECT_TRUE(icon->hasScaledContents());

    const struct { const char* name; const char* text; QPoint at; } labels[] = {
        {"ProductName", "Quorvel", {88, 16}},
        {"Version", "Version 1.0", {88, 40}},
        {"Comments", "Kommentare:", {8, 104}},
    };
    for (const auto& l : labels) {
        auto* label = box.findChild<QLabel*>(l.name);
        ASSERT_NE(label, nullptr) << l.name;
        EXPECT_EQ(label->parentWidget(), panel) << l.name;
        EXPECT_EQ(label->text(), l.text);
        EXPECT_EQ(label->pos(), l.at) << l.name;
    }
    auto* comments = box.findChild<QLabel*>("Comments");
    EXPECT_TRUE(comments->wordWrap());
    // The width depends on the font: a caption 50 pixels wide leaves the label at 62, one of 80
    // widens it to 80.
    EXPECT_EQ(comments->width(), std::max(62, comments->fontMetrics().horizontalAdvance("Kommentare:")));

    auto* ok = box.findChild<QPushButton*>("OKButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(ok->geometry(), QRect(111, 180, 75, 25));
    EXPECT_TRUE(ok->isDefault());
}

TEST(AboutBox, EscDoesNothingEnterCloses) {
    TAboutBox box;
    bool openAfterEsc = false;
    const ModalResult result = ShowAndAct(box, [&](QWidget* w) {
        Key(w, Qt::Key_Escape);
        // Lets a close that Esc might have queued take effect before visibility is read.
        QApplication::processEvents();
        // Has to be read in here: once ShowModal has returned, the box is hidden in either case.
        openAfterEsc = w->isVisible();
        Key(w, Qt::Key_Return);
    });
    EXPECT_TRUE(openAfterEsc);
    EXPECT_EQ(result, ModalResult::OK);
    EXPECT_FALSE(box.isVisible());
}

TEST(AboutBox, OkButtonAndCloseBox) {
    TAboutBox box;
    EXPECT_EQ(ShowAndAct(box, [](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("OKButton"), Qt::LeftButton); }), ModalResult::OK);
    // The same box is shown a second time, so the OK of the first run must not carry over into
    // this result.
    EXPECT_EQ(ShowAndAct(box, [](QWidget* w) { w->close(); }), ModalResult::Cancel);
}

TEST(AboutBox, CentredFirstThenWhereTheUserLeftIt) {
    QWidget owner;
    TAboutBox box(&owner);
    const QRect screen = QApplication::primaryScreen()->geometry();
    QPoint first, second;
    ShowAndAct(box, [&](QWidget* w) {
        // frameGeometry and move both count from the window frame's corner, so the two positions
        // can be compared directly.
        first = w->frameGeometry().topLeft();
        w->move(first + QPoint(37, -21));  // the user drags it
        Key(w, Qt::Key_Return);
    });
    ShowAndAct(box, [&](QWidget* w) {
        second = w->frameGeometry().topLeft();
        Key(w, Qt::Key_Return);
    });
    const QSize outer = box.frameGeometry().size();
    // Centred on the screen, not on the owner, with halves rounded down: an outer size of 298 x
    // 213 on a 1920 x 1080 screen at 0, 0 gives 811, 433, and the second showing 848, 412.
    EXPECT_EQ(first, QPoint(screen.left() + (screen.width() - outer.width()) / 2,
                            screen.top() + (screen.height() - outer.height()) / 2));
    EXPECT_EQ(second, first + QPoint(37, -21));
}
