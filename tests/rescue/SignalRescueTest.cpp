// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A session that ends by a signal loses nothing. The program runs as a
// process of its own (this test program started again with --window: the
// real window set up as the program sets it up, a file opened and an entry
// added through the window's commands), is sent the signal, and must leave
// its unsaved list whole in a rescue file the address file filter lists,
// beside the document or in the home folder, and end by that signal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../data/TestFiles.h"
#include "ErrorBox.h"
#include "MainWindowHarness.h"
#include "SignalRescue.h"

using quorvel::CurrentDocument;
using quorvel::TAddressForm;

namespace {

using quorvel::test::FolderNames;
using quorvel::test::TempDir;
using windowtest::FileOf;
using windowtest::ManyRows;
using windowtest::ModalScript;
using windowtest::ReadBytes;
using windowtest::WriteBytes;

// The line of the entry the window adds: the untouched date picker gives
// no birthday.
const std::string kAdded = FileOf({{"Gerettet"}});

// The child: the window as the program sets it up; `file` opened unless it
// is "-", an entry added when `change` is "1"; then "ready" on stdout and
// the event loop.
int Window(int argc, char** argv, const char* file, bool change) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(
        quorvel::ApplicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    TAddressForm form;
    quorvel::RescueOnSignals(form, {form.Addresses(), CurrentDocument()});
    form.show();
    ModalScript script;
    if (std::string(file) != "-") {
        script.Then(windowtest::Type(QString::fromLocal8Bit(file)));
        form.findChild<QAction*>(QStringLiteral("FileOpenCmd"))->trigger();
    }
    if (change) {
        script.Then([](QWidget* w) {
            w->findChild<QLineEdit*>(QStringLiteral("EName"))->setText(QStringLiteral("Gerettet"));
            w->findChild<QPushButton*>(QStringLiteral("BOK"))->click();
        });
        form.findChild<QAction*>(QStringLiteral("EditAddCmd"))->trigger();
    }
    if (!script.Done() || CurrentDocument().Modified != change) return 3;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

// How the child ended. `signal` is the signal's number, or the exit code negated where no signal
// ended it: 15 for SIGTERM, -3 for a window in the wrong state, -127 where exec failed. `seconds`
// counts from the signal, not from the start of the process.
struct Ended {
    bool bySignal = false;
    int signal = 0;
    double seconds = 0;
    std::string err;
};

// Starts the window in a process of its own with HOME at `home`, sends it
// `signo` once it is ready (after `before` has run; no signal where it is
// 0), and waits for its end. `display` is the X display it shows on, where
// it is not the headless one.
Ended SignalWindow(const std::string& file, bool change, const std::string& home, int signo,
                   const std::function<void()>& before = {}, const std::string& display = {}) {
    // One pipe for "ready", one for the messages on stderr. The checks are EXPECT because ASSERT
    // returns without a value, which a function returning Ended cannot do.
    int out[2], err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    // The child sets up its descriptors and environment and then starts this same executable
    // afresh, so the window begins with a clean process image and the new HOME.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", display.empty() ? "offscreen" : "xcb", 1);
        if (!display.empty()) {
            ::setenv("DISPLAY", display.c_str(), 1);
            // The X keyboard library hands strndup a name without its NUL,
            // which strndup allows and the sanitizer's strict string check
            // does not: that check is off for this child's X connection.
            if (const char* asan = ::getenv("ASAN_OPTIONS"))
                ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
        }
        // The four strings make the argc of 4 that main looks for; the null pointer only ends the
        // list for execv.
        const char* args[] = {"quorvel", "--window", file.c_str(), change ? "1" : "0", nullptr};
        ::execv("/proc/self/exe", const_cast<char**>(args));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Ended ended;
    // Gathered over several reads, since a pipe may deliver "ready" in pieces or together with
    // other output.
    std::string said;
    char buf[256];
    pollfd p{out[0], POLLIN, 0};
    // The minute is the limit for each wait, not for the whole start. The parent has closed its
    // own write ends, so a child that dies early gives end of file, read returns 0, and the loop
    // stops at once.
    while (said.find("ready\n") == std::string::npos && ::poll(&p, 1, 60000) == 1) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, static_cast<size_t>(n));
    }
    EXPECT_NE(said.find("ready\n"), std::string::npos) << "the window did not get ready";
    // Runs while the window is up and before the clock starts, so its time is not counted. With a
    // `signo` of 0 it is this step that has to bring the child to its end.
    if (before) before();
    const auto start = std::chrono::steady_clock::now();
    if (signo) ::kill(child, signo);
    int status = 0;
    // Asks every 10 ms without blocking, so that a child that hangs can be killed after a minute.
    // The loop goes on after SIGKILL until the child is reaped, and `signal` is then 9.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
            ADD_FAILURE() << "still running a minute after the signal";
            ::kill(child, SIGKILL);
        }
        ::usleep(10000);
    }
    ended.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ended.bySignal = WIFSIGNALED(status);
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    // The child has ended and its write end is closed, so reading stops at end of file.
    ssize_t n;
    while ((n = ::read(err[0], buf, sizeof buf)) > 0) ended.err.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    ::close(err[0]);
    return ended;
}

// The names in `dir` that are not in `before`.
std::vector<std::string> NewNames(const std::string& dir, const std::vector<std::string>& before) {
    // Hidden names count too, so a temporary file left behind shows up as well. A folder that
    // cannot be opened gives an empty list.
    std::vector<std::string> added;
    for (const std::string& name : FolderNames(dir))
        if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    return added;
}

// Accepts, for the stem "adressen", "adressen (ungesichert 2026-03-05 14.07).csv" and the numbered
// "adressen (ungesichert 2026-03-05 14.07 2).csv". The stem is escaped, so its own characters are
// not read as pattern signs.
bool IsRescueName(const std::string& name, const std::string& stem) {
    return QRegularExpression(QRegularExpression::escape(QString::fromStdString(stem)) +
                              QStringLiteral(R"( \(ungesichert \d{4}-\d\d-\d\d \d\d\.\d\d( \d+)?\)\.csv)"))
        .match(QString::fromStdString(name))
        .hasMatch();
}

const struct {
    const char* name;
    int signo;
} kSignals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};

TEST(SignalRescue, UnsavedChangesGoToARescueFileBesideTheDocumentOrAtHome) {
    const std::string old = ManyRows(30);
    for (const auto& s : kSignals) {
        for (const bool titled : {true, false}) {
            SCOPED_TRACE(std::string(s.name) + (titled ? ", a list from a file" : ", an untitled list"));
            // Fresh folders for each pass, or the rescue file of the signal before would be
            // counted again.
            TempDir docs, home;
            const std::string file = docs.File("adressen.csv");
            WriteBytes(QString::fromStdString(file), old);
            // A mode that the common umask of 022 would not give a new file (0644), so the check
            // of st_mode below shows that the rescue takes over the document's mode.
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
            const auto docsBefore = FolderNames(docs.Path());
            const Ended ended = SignalWindow(titled ? file : "-", true, home.Path(), s.signo);
            EXPECT_TRUE(ended.bySignal);
            EXPECT_EQ(ended.signal, s.signo);
            EXPECT_EQ(ReadBytes(QString::fromStdString(file)), old) << "the document was touched";
            const std::string where = titled ? docs.Path() : home.Path();
            const auto added = NewNames(where, titled ? docsBefore : std::vector<std::string>{});
            // Exactly one: the rescue is there, and no partly written file beside it.
            ASSERT_EQ(added.size(), 1u) << ended.err;
            EXPECT_TRUE(IsRescueName(added[0], titled ? "adressen" : "Unbenannt")) << added[0];
            // The added entry stands first, before the 30 lines of the file; an untitled list
            // holds that entry alone.
            EXPECT_EQ(ReadBytes(QString::fromStdString(where + "/" + added[0])), titled ? kAdded + old : kAdded);
            EXPECT_NE(ended.err.find("stehen in " + where + "/" + added[0]), std::string::npos) << ended.err;
            struct stat st{};
            ASSERT_EQ(::stat((where + "/" + added[0]).c_str(), &st), 0);
            if (titled) EXPECT_EQ(st.st_mode & 07777, 0640u);
            if (titled) EXPECT_TRUE(NewNames(home.Path(), {}).empty());
        }
    }
}

TEST(SignalRescue, WithoutUnsavedChangesTheProgramEndsAtOnceAndWritesNothing) {
    for (const auto& s : kSignals) {
        for (const bool titled : {true, false}) {
            SCOPED_TRACE(std::string(s.name) + (titled ? ", a list from a file" : ", an untitled list"));
            TempDir docs, home;
            const std::string file = docs.File("adressen.csv");
            WriteBytes(QString::fromStdString(file), ManyRows(30));
            const Ended ended = SignalWindow(titled ? file : "-", false, home.Path(), s.signo);
            EXPECT_TRUE(ended.bySignal);
            EXPECT_EQ(ended.signal, s.signo);
            EXPECT_LT(ended.seconds, 5.0);
            // The full listing is compared, so a rescue file or a hidden leftover would fail here.
            EXPECT_EQ(FolderNames(docs.Path()), std::vector<std::string>{"adressen.csv"});
            EXPECT_TRUE(FolderNames(home.Path()).empty());
            // Only the program's own report is ruled out; other text on stderr, such as a warning
            // from Qt, does not fail the test.
            EXPECT_EQ(ended.err.find("Quorvel:"), std::string::npos) << ended.err;
        }
    }
}

TEST(SignalRescue, NeverOverAFileAndAtHomeWhereTheDocumentsFolderTakesNone) {
    // Files of the rescue's names for this minute and the next are there:
    // the rescue takes the next number. Where the document's folder is gone,
    // the rescue goes home.
    const std::string old = ManyRows(30);
    TempDir docs, home;
    const std::string file = docs.File("adressen.csv");
    WriteBytes(QString::fromStdString(file), old);
    std::vector<std::string> planted;
    // Two stamps because the clock may move on before the rescue: planted at 14.07, the names for
    // 14.07 and 14.08 are both taken, and a rescue at 14.08 still meets one.
    for (int minute = 0; minute < 2; ++minute) {
        const QString stamp =
            QDateTime::currentDateTime().addSecs(60 * minute).toString(QStringLiteral("yyyy-MM-dd HH.mm"));
        const std::string name = "adressen (ungesichert " + stamp.toStdString() + ").csv";
        WriteBytes(QString::fromStdString(docs.File(name)), "mine");
        planted.push_back(name);
    }
    auto before = FolderNames(docs.Path());
    Ended ended = SignalWindow(file, true, home.Path(), SIGTERM);
    auto added = NewNames(docs.Path(), before);
    ASSERT_EQ(added.size(), 1u) << ended.err;
    EXPECT_TRUE(IsRescueName(added[0], "adressen")) << added[0];
    // The planted file without a number counts as the first, so the rescue gets 2.
    EXPECT_NE(added[0].find(" 2).csv"), std::string::npos) << added[0];
    EXPECT_EQ(ReadBytes(QString::fromStdString(docs.File(added[0]))), kAdded + old);
    for (const std::string& name : planted) EXPECT_EQ(ReadBytes(QString::fromStdString(docs.File(name))), "mine");

    const std::string moved = docs.Path() + ".weg";
    // Renamed only once the window has opened the file, so the document's path is valid at opening
    // and gone at the signal.
    ended = SignalWindow(file, true, home.Path(), SIGHUP, [&] { ASSERT_EQ(::rename(docs.Path().c_str(), moved.c_str()), 0); });
    // Moved back before any check can leave the test, because TempDir removes the folder under its
    // old name.
    ASSERT_EQ(::rename(moved.c_str(), docs.Path().c_str()), 0);
    EXPECT_EQ(ended.signal, SIGHUP);
    // Home was not cleared after the first run, so a single name also shows that the first rescue
    // left nothing here.
    added = NewNames(home.Path(), {});
    ASSERT_EQ(added.size(), 1u) << ended.err;
    EXPECT_TRUE(IsRescueName(added[0], "adressen")) << added[0];
    EXPECT_EQ(ReadBytes(QString::fromStdString(home.File(added[0]))), kAdded + old);
}

TEST(SignalRescue, ARescueThatCannotBeWrittenIsReportedAndTheProgramEnds) {
    const std::string old = ManyRows(30);
    for (const bool titled : {true, false}) {
        SCOPED_TRACE(titled ? "a list from a file whose folder is gone" : "an untitled list");
        TempDir docs;
        const std::string file = docs.File("adressen.csv");
        WriteBytes(QString::fromStdString(file), old);
        const std::string moved = docs.Path() + ".weg";
        // Inside the document's folder, so that creating it would show in the listing of that
        // folder below.
        const std::string home = docs.Path() + "/kein/zuhause";  // no such folder
        const Ended ended = SignalWindow(titled ? file : "-", true, home, SIGTERM, [&] {
            if (titled) ASSERT_EQ(::rename(docs.Path().c_str(), moved.c_str()), 0);
        });
        if (titled) ASSERT_EQ(::rename(moved.c_str(), docs.Path().c_str()), 0);
        EXPECT_EQ(ended.signal, SIGTERM);
        // 31 is the 30 rows read plus the added one; the untitled list has only the added one and
        // takes the singular.
        const std::string what = titled ? "an " + file + " (31 Adressen)" : "an der unbenannten Liste (1 Adresse)";
        EXPECT_NE(ended.err.find("Die ungesicherten \xC3\x84nderungen " + what +
                                 " konnten nicht gespeichert werden und sind verloren: Ung\xC3\xBCltiger Dateiname."),
                  std::string::npos)
            << ended.err;
        EXPECT_EQ(FolderNames(docs.Path()), std::vector<std::string>{"adressen.csv"});
        EXPECT_EQ(ReadBytes(QString::fromStdString(file)), old);
    }
}

TEST(SignalRescue, UnsavedChangesAreRescuedWhenTheDisplayGoes) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb to take away";
    // Xvfb chooses a free display itself and writes its number and a line end to this pipe, so no
    // fixed number can clash with a running server.
    int number[2];
    ASSERT_EQ(::pipe(number), 0);
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        ::close(number[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        // The descriptor keeps its number across exec, as pipe sets no close-on-exec flag.
        const std::string fd = std::to_string(number[1]);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(number[1]);
    std::string display;
    char c = 0;
    pollfd p{number[0], POLLIN, 0};
    while (::poll(&p, 1, 30000) == 1 && ::read(number[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(number[0]);
    // Empty where Xvfb could not be started, which closes the pipe, or where it said nothing for
    // 30 seconds.
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    const std::string old = ManyRows(30);
    TempDir docs, home;
    const std::string file = docs.File("adressen.csv");
    WriteBytes(QString::fromStdString(file), old);
    // No signal is sent to the window: stopping the server is what ends it. A display number read
    // as "5" becomes ":5", which also switches the child from offscreen to xcb.
    const Ended ended = SignalWindow(file, true, home.Path(), 0, [&] {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }, ":" + display);
    // Qt's own message, which shows that the child ended over the lost display and not for some
    // other reason.
    EXPECT_NE(ended.err.find("X11 connection broke"), std::string::npos) << ended.err;
    const auto added = NewNames(docs.Path(), {"adressen.csv"});
    ASSERT_EQ(added.size(), 1u) << ended.err;
    EXPECT_TRUE(IsRescueName(added[0], "adressen")) << added[0];
    EXPECT_EQ(ReadBytes(QString::fromStdString(docs.File(added[0]))), kAdded + old);
    EXPECT_EQ(ReadBytes(QString::fromStdString(file)), old);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before GoogleTest is set up, so the child is only the window and never runs the tests,
    // which would start further children.
    if (argc == 4 && std::string(argv[1]) == "--window") return Window(1, argv, argv[2], std::string(argv[3]) == "1");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
