// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the start-up: a bare Qt program showing a main window
// with an empty 8-column table, nothing else. Reports its first picture
// through the pipe FD (see FirstPicture.h) and ends.
//
//   quorvel_bench_bare_window FD
#include <QApplication>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdlib>

#include "FirstPicture.h"
#include "Headless.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int pipe = std::atoi(argv[1]);
    PrepareHeadlessQt();
    QApplication app(argc, argv);
    QMainWindow window;
    QStandardItemModel model(0, 8);
    auto* table = new QTableView;
    table->setModel(&model);
    window.setCentralWidget(table);
    window.show();
    FirstPicture watch(window, pipe);
    return QApplication::exec();
}
