// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A print server that stops taking the document part-way: the job ends
// with the server's own reason in the message.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QTemporaryDir>
#include <string>

#include "AddressFile.h"
#include "AddressGenerator.h"
#include "AddressList.h"
#include "ChildTest.h"
#include "OwnPrintServer.h"
#include "Printing.h"

using namespace quorvel;

// A scheduler that takes requests of 64 KiB at most stops reading the
// job's document (5,000 entries, about 230 KB) part-way and answers why:
// the message gives that answer, not what the server said before.
TEST(PrintServer, DocumentRefusedPartWayGivesTheServersReason) {
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("QUORVEL_PRINT_OUT"))
        GTEST_SKIP() << "no private CUPS server for the test run (scripts/cups-private.sh)";
    if (qEnvironmentVariableIsSet("QUORVEL_LIMITED_QUEUE")) {
        // The run on the limited server.
        qputenv("LPDEST", qgetenv("QUORVEL_LIMITED_QUEUE"));
        QTemporaryDir dir;
        const std::string csv = dir.filePath("in.csv").toStdString();
        ASSERT_TRUE(quorvel::bench::WriteAddressFile(csv, 5000));
        AddressList list;
        LoadAddressFile(list, csv, SortState{}).Raise();
        AddressPrinter printer;
        std::string message = "(printed)";
        try {
            printer.Print(list);
        } catch (const EPrintRefused& e) {
            message = e.Message();
        }
        // The scheduler's answer to a request too large, in the words the
        // print library gives it.
        EXPECT_EQ(message, std::string("Der Drucker hat den Druckauftrag abgelehnt: ") +
                               httpStatus(HTTP_STATUS_REQUEST_TOO_LARGE));
        EXPECT_FALSE(printer.Busy());
        return;
    }
    printtest::OwnPrintServer server(QStringLiteral("file"), {QStringLiteral("MaxRequestSize 64k")});
    ASSERT_TRUE(server.error.isEmpty()) << server.error.toStdString();
    server.MakeQueue(QStringLiteral("Quorvel-Limited"), QString(), {"-o", "media-default=iso_a4_210x297mm"});
    QProcessEnvironment env = server.Environment();
    env.insert(QStringLiteral("QUORVEL_LIMITED_QUEUE"), QStringLiteral("Quorvel-Limited"));
    ExpectPassesInChild(QStringLiteral("PrintServer.DocumentRefusedPartWayGivesTheServersReason"), env);
    EXPECT_EQ(server.Client(QStringLiteral("lpstat"), {"-o", "Quorvel-Limited"}).trimmed(), QString())
        << "no job is left behind";
}
