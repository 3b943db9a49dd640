// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A print server of one test's own (scripts/cups-private.sh in a folder of
// its own), in the form asked for, with lines of its own added to the
// scheduler's settings where the test needs them; stopped when it goes.
// Its queues are made with lpadmin, and tests that print there run again
// as a child of this test program with its environment (ChildTest.h).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace printtest {

// A client command of the print system (lpadmin, lpstat) with `env` and
// untranslated answers; its output. It must succeed.
inline QString PrintClient(const QProcessEnvironment& env, const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment c = env;
    c.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(c);
    p.start(program, args);
    const bool done = p.waitForFinished(60000);
    EXPECT_TRUE(done && p.exitCode() == 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A queue of the server `env` reaches that prints where its other queues
// print: on `driver` (an lpadmin -m model), or without one, handing the
// document on as it is; `options` as lpadmin takes them.
inline void MakeQueue(const QProcessEnvironment& env, const QString& name, const QString& driver,
                      const QStringList& options) {
    const QString device = env.value(QStringLiteral("QUORVEL_PRINT_FORM")) == QStringLiteral("file")
                               ? QStringLiteral("quorvel-file:/")
                               : QStringLiteral("cups-pdf:/");
    QStringList args{"-p", name, "-E", "-v", device};
    if (!driver.isEmpty()) args << "-m" << driver << "-o" << "pdftops-renderer-default=pdftocairo";
    PrintClient(env, QStringLiteral("lpadmin"), args + options);
}

class OwnPrintServer {
public:
    // `form`: "file" for the plain file form, empty for the one the
    // scheduler takes itself (cups-pdf as root). `settings` need the file
    // form: the scheduler is started again with them.
    explicit OwnPrintServer(const QString& form, const QStringList& settings = {})
        : env_(QProcessEnvironment::systemEnvironment()) {
        env_.insert(QStringLiteral("QUORVEL_CUPS_DIR"), folder_.path());
        if (form.isEmpty())
            env_.remove(QStringLiteral("QUORVEL_CUPS_FORM"));
        else
            env_.insert(QStringLiteral("QUORVEL_CUPS_FORM"), form);
        const QString out = Script(QStringLiteral("start"));
        if (!error.isEmpty()) return;
        // Its exports, as the shell would take them.
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            const auto m = QRegularExpression(QStringLiteral("^export (\\w+)=(.*)$")).match(line);
            if (m.hasMatch()) env_.insert(m.captured(1), m.captured(2));
        }
        if (!settings.isEmpty()) Restart(settings);
    }
    ~OwnPrintServer() {
        if (own_ > 0) {
            ::kill(static_cast<pid_t>(own_), SIGTERM);
            if (!QTest::qWaitFor([&] { return ::kill(static_cast<pid_t>(own_), 0) != 0; }, 30000))
                ADD_FAILURE() << "the scheduler " << own_ << " did not end";
        }
        Script(QStringLiteral("stop"));
    }
    OwnPrintServer(const OwnPrintServer&) = delete;
    OwnPrintServer& operator=(const OwnPrintServer&) = delete;

    const QProcessEnvironment& Environment() const { return env_; }
    QString Form() const { return env_.value(QStringLiteral("QUORVEL_PRINT_FORM")); }

    QString Client(const QString& program, const QStringList& args) const { return PrintClient(env_, program, args); }
    void MakeQueue(const QString& name, const QString& driver, const QStringList& options) const {
        printtest::MakeQueue(env_, name, driver, options);
    }

    QString error;  // why it did not start

private:
    QString Script(const QString& command) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/cups-private.sh"), {command});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            error = command + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The scheduler stopped, its settings given the lines, and started
    // again as a process of this test.
    void Restart(const QStringList& settings) {
        if (Form() != QStringLiteral("file")) {
            error = QStringLiteral("settings of its own need the file form");
            return;
        }
        // Stopped, with its folder kept: the settings are changed there.
        Script(QStringLiteral("halt"));
        const QString conf = folder_.filePath(QStringLiteral("conf/cupsd.conf"));
        QFile file(conf);
        if (!file.open(QIODevice::Append)) {
            error = QStringLiteral("cannot change ") + conf;
            return;
        }
        file.write((settings.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        file.close();
        QProcess cupsd;
        cupsd.setProgram(QStringLiteral("cupsd"));
        cupsd.setArguments({"-f", "-c", conf, "-s", folder_.filePath(QStringLiteral("conf/cups-files.conf"))});
        cupsd.setStandardOutputFile(folder_.filePath(QStringLiteral("log/cupsd.own")));
        cupsd.setStandardErrorFile(folder_.filePath(QStringLiteral("log/cupsd.own")), QIODevice::Append);
        if (!cupsd.startDetached(&own_)) {
            error = QStringLiteral("cupsd did not start");
            return;
        }
        const bool up = QTest::qWaitFor(
            [&] {
                QProcess p;
                QProcessEnvironment env = env_;
                env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
                p.setProcessEnvironment(env);
                p.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
                p.waitForFinished(10000);
                return p.readAllStandardOutput().contains("scheduler is running");
            },
            30000);
        if (!up) error = QStringLiteral("cupsd did not answer; see ") + folder_.filePath(QStringLiteral("log"));
    }

    QTemporaryDir folder_;
    QProcessEnvironment env_;
    qint64 own_ = 0;  // the scheduler this test started itself
};

}  // namespace printtest
