// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalRescue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <optional>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "AddressFile.h"
#include "AddressList.h"
#include "Cp1252.h"
#include "DocumentState.h"
#include "ErrorBox.h"
#include "Paths.h"
#include "NamesBeside.h"

namespace quorvel {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
// How long the rescue may take before the program ends without it.
constexpr unsigned kRescueSeconds = 30;
// Rescue names tried in one folder before the next place is tried.
constexpr int kNames = 100;

int wakeUp[2] = {-1, -1};               // the pipe from the signal handler into the event loop
volatile sig_atomic_t caught = 0;       // the first signal, once one came
std::atomic<bool> rescued{false};       // the rescue runs once, whatever asked for it
std::optional<RescueSource> source;     // what the rescue saves, once installed
QtMessageHandler qtHandler = nullptr;  // Qt's own, or the one installed before

// Only what is safe inside a signal: the first one is passed on through the
// pipe and starts the clock; a second one ends the program at once.
void OnSignal(int signo) {
    if (caught != 0) {
        ::signal(signo, SIG_DFL);
        ::raise(signo);  // delivered as this handler returns
        return;
    }
    caught = signo;
    ::alarm(kRescueSeconds);
    const int saved = errno;
    const char c = static_cast<char>(signo);
    if (::write(wakeUp[1], &c, 1) != 1) {
        // The pipe is there for the life of the program; nothing else to do.
    }
    errno = saved;
}

void OnAlarm(int) {
    static const char kTooLong[] =
        "Quorvel: Die ungesicherten \xC3\x84nderungen konnten nicht rechtzeitig gespeichert werden.\n";
    if (::write(STDERR_FILENO, kTooLong, sizeof kTooLong - 1) < 0) {
        // Ends anyway.
    }
    ::signal(caught, SIG_DFL);
    ::raise(caught);
    ::_exit(128 + caught);
}

void Say(const QString& text) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Writes the unsaved changes to a rescue file, once, and says on stderr
// where they went or what was lost.
void RescueChanges() {
    if (!source || rescued.exchange(true)) return;
    const DocumentState& document = source->Document;
    if (!document.Modified) return;
    const std::string stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm")).toStdString();
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    const AddressList& list = source->List;
    try {
        const std::string path = RescueList(list, document.FileName, home, stamp);
        Say(QStringLiteral("Quorvel: Die ungesicherten \u00C4nderungen stehen in %1.").arg(QFile::decodeName(path.c_str())));
    } catch (const Error& e) {
        const QString what = document.FileName.empty()
                                 ? QStringLiteral("an der unbenannten Liste")
                                 : QStringLiteral("an %1").arg(QFile::decodeName(document.FileName.c_str()));
        const QString count = list.Count() == 1 ? QStringLiteral("1 Adresse")
                                                : QStringLiteral("%1 Adressen").arg(list.Count());
        Say(QStringLiteral("Quorvel: Die ungesicherten \u00C4nderungen %1 (%2) konnten nicht gespeichert "
                           "werden und sind verloren: %3")
                .arg(what, count)
                .arg(FromCp1252(ErrorBoxText(e.Message()))));
    } catch (const std::exception& e) {
        Say(QStringLiteral("Quorvel: Die ungesicherten \u00C4nderungen konnten nicht gespeichert werden: %1")
                .arg(QString::fromLocal8Bit(e.what())));
    }
}

// Qt says so when the connection to the display breaks, and then ends the
// program without going back to the event loop.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("connection broke")))
        RescueChanges();
    if (qtHandler) qtHandler(type, context, message);
}

}  // namespace

std::string RescueList(const AddressList& list, const std::string& document, const std::string& home,
                       const std::string& stamp) {
    const std::string label = "ungesichert " + stamp;
    const std::string name = document.empty() ? "Unbenannt.csv" : NameOf(document);
    std::vector<std::string> places;  // a file in each folder tried; the rescue goes beside it
    if (!document.empty()) places.push_back(document);
    places.push_back(home + "/" + name);
    const IOCode taken = IOCodeFromErrno(EEXIST);
    IOCode code = taken;
    for (const std::string& place : places) {
        for (int n = 1; n <= kNames; ++n) {
            const std::string path = NameBeside(place, label, n, kAddressExtension);
            const FileResult saved = SaveNewAddressFile(list, path, document);
            if (saved.Done == Reached::All) return path;
            code = saved.Code();
            if (code == kNoError) saved.Raise();  // none of I/O (memory): no other place does better
            if (code != taken) break;             // this folder takes no file: the next place
        }
    }
    throw EInOutError(code);
}

void RescueOnSignals(QObject& owner, RescueSource what) {
    source.emplace(what);
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return;  // no rescue, as before
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, &owner);
    QObject::connect(notifier, &QSocketNotifier::activated, &owner, [] {
        char c = 0;
        if (::read(wakeUp[0], &c, 1) != 1) return;
        const int signo = static_cast<unsigned char>(c);
        RescueChanges();
        ::signal(signo, SIG_DFL);
        ::raise(signo);
        ::_exit(128 + signo);
    });

    struct sigaction action{};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    for (const int signo : kSignals) {
        // A signal the program was started to ignore (nohup, a background
        // job) stays ignored.
        struct sigaction old{};
        if (::sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(signo, &action, nullptr);
    }
    // A write to a display whose connection broke would end the program at
    // once by SIGPIPE, before Qt sees the connection gone and the changes
    // are rescued; ignored, the write fails and Qt says the connection broke.
    ::signal(SIGPIPE, SIG_IGN);
    qtHandler = qInstallMessageHandler(OnQtMessage);
}

}  // namespace quorvel
