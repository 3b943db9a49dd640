// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Windows that fit the screen they open on: at their designed places where
// those fit, else moved, and the main window shrunk, into the screen's free
// area; at 1.5 and 2 times the size on a 1280 x 800 screen.
#include <QCalendarWidget>
#include <QDateEdit>
#include <QScreen>
#include <QTemporaryFile>
#include <QWindow>

#include "ChildTest.h"
#include "MainWindowHarness.h"
#include "ScreenFit.h"

namespace {

using namespace windowtest;

TEST(FitIntoArea, MovesOnlyAsFarAsNeededAndShrinksOnlyWhatIsTooLarge) {
    const QRect area(0, 30, 640, 370);  // a panel of 30 along the top
    const struct {
        const char* what;
        QRect outer, fitted;
    } cases[] = {
        {"fits", {270, 129, 300, 200}, {270, 129, 300, 200}},
        {"fits exactly", {0, 30, 640, 370}, {0, 30, 640, 370}},
        {"past the right edge", {500, 100, 300, 200}, {340, 100, 300, 200}},
        {"past the bottom", {100, 300, 300, 200}, {100, 200, 300, 200}},
        {"past both", {600, 390, 300, 200}, {340, 200, 300, 200}},
        {"left of and above the area", {-50, 0, 300, 200}, {0, 30, 300, 200}},
        {"wider than the area", {270, 129, 721, 200}, {0, 129, 640, 200}},
        {"larger than the area", {270, 129, 721, 454}, {0, 30, 640, 370}},
    };
    for (const auto& c : cases) EXPECT_EQ(quorvel::FitIntoArea(c.outer, area), c.fitted) << c.what;
}

// On each axis a window either keeps its designed place or, where that
// reaches past the area, touches the area's far edge; only a window larger
// than the area is shrunk, to the area.
// The place is the window's with its frame: `frame` as shown, `client` its
// client area as shown, `designedClient` as designed.
void ExpectFitted(const QRect& frame, const QRect& client, const QRect& designedClient, const QRect& area,
                  const char* what) {
    SCOPED_TRACE(what);
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect shown = frame;
    // Where the window is left at its designed place, the frame goes round it.
    const QRect designed = designedClient.marginsAdded(margins);
    EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    if (designed.right() <= area.right())
        EXPECT_EQ(shown.left(), designed.left());
    else if (designed.width() <= area.width())
        EXPECT_EQ(shown.right(), area.right());
    if (designed.bottom() <= area.bottom())
        EXPECT_EQ(shown.top(), designed.top());
    else if (designed.height() <= area.height())
        EXPECT_EQ(shown.bottom(), area.bottom());
    EXPECT_EQ(shown.width(), std::min(designed.width(), area.width()));
    EXPECT_EQ(shown.height(), std::min(designed.height(), area.height()));
}

class ScreenFitTest : public MainWindowHarness {};

TEST_F(ScreenFitTest, WindowsFitAScreenScaledBy1Point5And2) {
    const QByteArray scale = qgetenv("QUORVEL_SCALE_CHILD");
    if (scale.isEmpty()) {
        // A 1280 x 800 screen, and Qt scales every window by the factor.
        QTemporaryFile screen(QDir::tempPath() + QStringLiteral("/screen-XXXXXX.json"));
        ASSERT_TRUE(screen.open());
        screen.write(R"({"screens": [{"name": "wide", "width": 1280, "height": 800, "logicalDpi": 96}]})");
        screen.close();
        for (const char* factor : {"1.5", "2"}) {
            SCOPED_TRACE(factor);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen.fileName());
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(factor));
            env.insert(QStringLiteral("QUORVEL_SCALE_CHILD"), QLatin1String(factor));
            ExpectPassesInChild(QStringLiteral("ScreenFitTest.WindowsFitAScreenScaledBy1Point5And2"), env, 60000);
        }
        return;
    }
    const QRect area = form_->screen()->availableGeometry();
    EXPECT_EQ(area.width(), qRound(1280 / scale.toDouble()));
    ExpectFitted(form_->frameGeometry(), form_->geometry(), QRect(270, 129, 713, 427), area, "main window");

    // A dialog shown by `command`, dragged to `dragTo` by the user, then
    // shown again: where it was each time, with its frame (and its client
    // area the first time).
    const auto shownTwice = [this](const char* command, QPoint dragTo, QRect* firstClient) {
        QRect first, second;
        script_->Then([&](QWidget* w) {
            first = w->frameGeometry();
            *firstClient = w->geometry();
            w->move(dragTo);
            static_cast<QDialog*>(w)->reject();
        });
        script_->Then([&](QWidget* w) {
            second = w->frameGeometry();
            static_cast<QDialog*>(w)->reject();
        });
        Run(command);
        Run(command);
        return std::pair{first, second};
    };

    // The data dialog at its designed place, then where the user left it
    // (half off the screen), unless that reaches past the edge.
    QRect client;
    const auto [first, second] = shownTwice("EditAddCmd", QPoint(area.right() - 40, area.top() + 10), &client);
    ExpectFitted(first, client, QRect(726, 126, 264, 247), area, "data dialog");
    EXPECT_EQ(second.topLeft(), QPoint(area.right() + 1 - second.width(), area.top() + 10));

    // The About box, centred, then dragged half off the screen.
    const auto [about, aboutAgain] = shownTwice("HelpAboutItem", QPoint(area.left() + 10, area.bottom() - 40), &client);
    EXPECT_TRUE(area.contains(about));
    EXPECT_EQ(aboutAgain.topLeft(), QPoint(area.left() + 10, area.bottom() + 1 - aboutAgain.height()));
}

// Under a window manager, which frames each window with borders and a
// title bar once it takes the window on: every window, frame included,
// inside the screen's free area, on a 1280 x 800 screen at 1, 1.5 and 2
// times the size; on a screen of the design's size at 1 times, the main
// window and the data dialog at their designed places. Run by
// tests/screen-reader/world.sh (QUORVEL_WINDOW_MANAGER).
TEST_F(ScreenFitTest, FramesFitTheScreenUnderAWindowManager) {
    if (!qEnvironmentVariableIsSet("QUORVEL_WINDOW_MANAGER"))
        GTEST_SKIP() << "no window manager: run through tests/screen-reader/world.sh";
    const QRect area = form_->screen()->availableGeometry();
    const bool designScreen = area.size() == QSize(1024, 768);
    // The window's frame once the window manager has framed it (a frame
    // larger than the client area) and the program has fitted it.
    const auto framed = [&](QWidget* w, const char* what) {
        QWindow* native = w->windowHandle();
        const bool inside = QTest::qWaitFor([&] {
            return native && native->isExposed() && native->frameMargins() != QMargins() &&
                   area.contains(native->frameGeometry());
        }, 20000);
        const QRect frame = native ? native->frameGeometry() : QRect();
        EXPECT_TRUE(inside) << what << ": frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                            << frame.height() << " in " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
        return frame;
    };
    const QRect main = framed(form_.get(), "main window");
    if (designScreen) EXPECT_EQ(main.topLeft(), QPoint(270, 129)) << "the main window moved";

    QRect data;
    script_->Then([&](QWidget* w) {
        data = framed(w, "data dialog");
        // The birthday's calendar drops down below its box.
        auto* picker = w->findChild<QDateEdit*>(QStringLiteral("DTPGeb"));
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_F4);
        QWidget* calendar = picker->calendarWidget() ? picker->calendarWidget()->window() : nullptr;
        if (calendar && QTest::qWaitFor([&] { return calendar->isVisible(); }, 20000)) {
            (void)QTest::qWaitFor([&] { return area.contains(calendar->frameGeometry()); }, 20000);
            EXPECT_TRUE(area.contains(calendar->frameGeometry())) << "calendar";
            calendar->close();
        } else {
            ADD_FAILURE() << "the calendar did not open";
        }
        static_cast<QDialog*>(w)->reject();
    });
    Run("EditAddCmd");
    if (designScreen) EXPECT_EQ(data.topLeft(), QPoint(726, 126)) << "the data dialog moved";

    for (const char* command : {"FileOpenCmd", "FileSaveAsCmd"}) {
        script_->Then([&](QWidget* w) {
            framed(w, command);
            static_cast<QDialog*>(w)->reject();
        });
        Run(command);
    }
    // The question about unsaved changes.
    WriteBytes(Path("a.csv"), "Alpha,A,,,,,,\r\n");
    OpenAndChange(Path("a.csv"));
    script_->Then([&](QWidget* w) {
        framed(w, "question");
        static_cast<QDialog*>(w)->reject();
    });
    Run("FileNewCmd");
}

}  // namespace
