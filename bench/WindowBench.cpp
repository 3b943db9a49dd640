// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window, offscreen unless QT_QPA_PLATFORM says otherwise,
// with a large address file: Open through the File menu's command until the
// list shows its rows, a click on a column header and a second one,
// scrolling from top to bottom, and the memory of the window with the list
// loaded.
//
//   quorvel_bench_window FILE     prints "window.*" figures, one per line

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FMain.h"
#include "Headless.h"
#include "Measure.h"
#include "Usage.h"

using quorvel::TAddressForm;

namespace {

using quorvel::bench::Now;

double ResidentMB() { return quorvel::bench::StatusMB("VmRSS:"); }

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Notes when the list's viewport has painted since it was last asked.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* viewport) : viewport_(viewport) { viewport->installEventFilter(this); }
    // Lets the event loop run until the viewport has painted; returns when.
    double WaitForPaint() {
        painted_ = false;
        viewport_->update();
        const double giveUp = Now() + 60;
        while (!painted_) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (Now() > giveUp) Fail("the list did not paint within a minute");
        }
        return Now();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport_ && event->type() == QEvent::Paint) painted_ = true;
        return false;
    }

private:
    QWidget* viewport_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (!quorvel::bench::OneFileArgument(argc, argv))
        return quorvel::bench::UsageExit(
            "usage: quorvel_bench_window FILE\n"
            "Starts the main window offscreen (or on the platform QT_QPA_PLATFORM\n"
            "names, such as xcb on Xvfb), opens the address file FILE through the File\n"
            "menu, clicks a column header twice and scrolls from top to bottom; prints\n"
            "the \"window.*\" figures, one per line.\n",
            argc, argv);
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    PrepareHeadlessQt();
    int qtArgc = 1;
    char arg0[] = "quorvel_bench_window";
    char* qtArgv[] = {arg0, nullptr};
    QApplication app(qtArgc, qtArgv);

    // As the program starts: the main window, which makes its two dialogs.
    TAddressForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) Fail("the main window never showed");
    QTableView* view = form.findChild<QTableView*>(QStringLiteral("LVAddressen"));
    if (view == nullptr) Fail("no list");
    PaintWatch watch(view->viewport());
    watch.WaitForPaint();
    const double emptyMB = ResidentMB();

    // Open: the command shows the open dialog; the file name is typed into
    // it and Enter pressed, as a user would. The time runs from the Enter
    // until the list has painted its rows.
    double accepted = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QLatin1String("OpenDialog")) Fail("no open dialog");
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit == nullptr) Fail("no file name box in the open dialog");
        // Typing needs the focus, or the dialog keeps the file selected in
        // its list.
        if (!QTest::qWaitFor([&] {
                if (!edit->hasFocus()) {
                    dialog->activateWindow();
                    edit->setFocus();
                }
                return edit->hasFocus();
            }))
            Fail("the file name box never got the focus");
        edit->setText(file);
        accepted = Now();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    form.findChild<QAction*>(QStringLiteral("FileOpenCmd"))->trigger();
    const double shown = watch.WaitForPaint();
    if (view->model() == nullptr || view->model()->rowCount() == 0) Fail("no rows after the Open");
    std::printf("window.rows %d\n", view->model()->rowCount());
    std::printf("window.open %.9g\n", shown - accepted);
    std::printf("window.rssMB %.6g\nwindow.emptyMB %.6g\n", ResidentMB(), emptyMB);

    // A row is selected, as it usually is; it goes along with every sort.
    view->setFocus();
    view->selectRow(10);

    // A click on the "Vorname" header, then a second one on the same header.
    QHeaderView* header = view->horizontalHeader();
    const QPoint vorname(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    double t0 = Now();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, vorname);
    std::printf("window.click %.9g\n", watch.WaitForPaint() - t0);
    t0 = Now();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, vorname);
    std::printf("window.again %.9g\n", watch.WaitForPaint() - t0);

    // Scrolling from the top to the bottom in even steps, each painted
    // before the next: the slowest step shows whether scrolling stalls.
    QScrollBar* bar = view->verticalScrollBar();
    const int steps = 400;
    const double start = Now();
    double worst = 0;
    bar->setValue(bar->minimum());
    watch.WaitForPaint();
    for (int i = 1; i <= steps; ++i) {
        const double s = Now();
        bar->setValue(bar->minimum() + static_cast<int>(static_cast<long long>(bar->maximum() - bar->minimum()) * i / steps));
        worst = std::max(worst, watch.WaitForPaint() - s);
    }
    std::printf("window.scroll %.9g\nwindow.scroll.worst %.9g\nwindow.scroll.steps %d\n", Now() - start, worst, steps);
    std::printf("window.endMB %.6g\n", ResidentMB());
    std::fflush(stdout);
    // The process ends here; tearing a million rows down is not measured.
    std::_Exit(0);
}
