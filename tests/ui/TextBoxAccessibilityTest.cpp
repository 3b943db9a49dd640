// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader asks of a text box and gets back: the word or the
// sentence at an offset (at the cursor, after Ctrl+Right to the end of the
// field) answered, never a frozen program; the text's attributes as one run
// over the whole text, so no character is left out when the text is read.
//
// Qt 6.4's own answer for the word or sentence at the end of a text never
// returns, so these questions run under a watchdog that fails the test
// instead of letting it hang.
#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateEdit>
#include <QLineEdit>
#include <csignal>
#include <unistd.h>

#include "MainWindowHarness.h"

using quorvel::TDataForm;

namespace {

using namespace windowtest;

// Ends the test program with a message when a question is not answered
// within a few seconds.
class Watchdog {
public:
    Watchdog() {
        std::signal(SIGALRM, [](int) {
            static const char message[] = "\nA text box's accessible interface did not answer: the program hangs.\n";
            (void)!write(STDERR_FILENO, message, sizeof message - 1);
            _exit(3);
        });
        alarm(10);
    }
    ~Watchdog() { alarm(0); }
};

struct Piece {
    int start, end;
    QString text;
};

Piece AtOffset(QWidget* box, int offset, QAccessible::TextBoundaryType boundary) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    if (!text) return {-9, -9, QStringLiteral("no text interface")};
    Piece piece{-9, -9, {}};
    piece.text = text->textAtOffset(offset, boundary, &piece.start, &piece.end);
    return piece;
}

// The attributes' run at every offset, as "start-end" when it is not the
// whole text.
std::string RunsThatAreNotWhole(QWidget* box) {
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(box)->textInterface();
    QString wrong;
    for (int offset = 0; offset <= text->characterCount(); ++offset) {
        int start = -9, end = -9;
        text->attributes(offset, &start, &end);
        if (start != 0 || end != text->characterCount())
            wrong += QStringLiteral("%1:%2-%3 ").arg(offset).arg(start).arg(end);
    }
    return wrong.toStdString();
}

struct Case {
    const char* text;
    QAccessible::TextBoundaryType boundary;
    int offset;  // -2 the cursor (at the end), -1 the end
    Piece expected;
};

TEST(TextBoxAnswers, TheWordAndSentenceAtAnOffsetAndAtTheEnd) {
    using A = QAccessible;
    const Case cases[] = {
        // At the end: the word or sentence the text ends with.
        {"Müller", A::WordBoundary, 6, {0, 6, "Müller"}},
        {"Müller", A::SentenceBoundary, 6, {0, 6, "Müller"}},
        {"Müller", A::WordBoundary, -2, {0, 6, "Müller"}},
        {"Müller", A::SentenceBoundary, -1, {0, 6, "Müller"}},
        {"a", A::WordBoundary, 1, {0, 1, "a"}},
        {"Hans Müller", A::WordBoundary, 11, {5, 11, "Müller"}},
        {"Hans Müller.", A::WordBoundary, 12, {11, 12, "."}},
        {"Hans Müller.", A::SentenceBoundary, 12, {0, 12, "Hans Müller."}},
        {"Dr. Hans. Müller", A::SentenceBoundary, 16, {10, 16, "Müller"}},
        {"Müller ", A::WordBoundary, 7, {6, 7, " "}},
        {"Müller ", A::SentenceBoundary, 7, {0, 7, "Müller "}},
        {"(030) 1234", A::WordBoundary, 10, {6, 10, "1234"}},
        // At the start of a text that begins with no word.
        {" Müller", A::WordBoundary, 0, {0, 1, " "}},
        {"(030) 1234", A::WordBoundary, 0, {0, 1, "("}},
        // Inside: as Qt answers.
        {"Hans Müller", A::WordBoundary, 0, {0, 4, "Hans"}},
        {"Hans Müller", A::WordBoundary, 4, {4, 5, " "}},
        {"Hans Müller", A::WordBoundary, 7, {5, 11, "Müller"}},
        {"(030) 1234", A::WordBoundary, 4, {4, 6, ") "}},
        {"Dr. Hans. Müller", A::SentenceBoundary, 5, {4, 10, "Hans. "}},
        // Nothing: no text, past the end, before the start.
        {"", A::WordBoundary, 0, {-1, -1, ""}},
        {"", A::SentenceBoundary, -2, {-1, -1, ""}},
        {"Müller", A::WordBoundary, 7, {-1, -1, ""}},
        {"Müller", A::SentenceBoundary, -3, {-1, -1, ""}},
        // The other kinds at the end, Qt's own answers.
        {"Müller", A::CharBoundary, 6, {-1, -1, ""}},
        {"Müller", A::CharBoundary, 5, {5, 6, "r"}},
        {"Müller", A::LineBoundary, 6, {0, 6, "Müller"}},
    };
    QLineEdit box;
    Watchdog watchdog;
    for (const Case& c : cases) {
        box.setText(QString::fromUtf8(c.text));
        const Piece got = AtOffset(&box, c.offset, c.boundary);
        EXPECT_EQ(got.start, c.expected.start) << c.text << " " << c.boundary << " at " << c.offset;
        EXPECT_EQ(got.end, c.expected.end) << c.text << " " << c.boundary << " at " << c.offset;
        EXPECT_EQ(got.text, c.expected.text) << c.text << " " << c.boundary << " at " << c.offset;
    }
}

TEST(TextBoxAnswers, APasswordBoxTellsNoWords) {
    QLineEdit box(QStringLiteral("geheim"));
    box.setEchoMode(QLineEdit::Password);
    Watchdog watchdog;
    const Piece got = AtOffset(&box, 6, QAccessible::WordBoundary);
    EXPECT_EQ(got.start, -1);
    EXPECT_TRUE(got.text.isEmpty()) << got.text.toStdString();
}

// Every text box of the program, filled, answers for the word and the
// sentence at its end (here the whole text), and tells its attributes as
// one run.
class TextBoxesTest : public MainWindowHarness {
protected:
    void ExpectAnswers(QWidget* box, const QString& lastWord) {
        SCOPED_TRACE(box->objectName().toStdString() + " " + box->metaObject()->className());
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(box)->textInterface();
        ASSERT_TRUE(text);
        const int length = text->characterCount();
        ASSERT_GT(length, 0);
        Watchdog watchdog;
        const QString all = text->text(0, length);
        for (const auto& [boundary, piece] : {std::pair{QAccessible::WordBoundary, lastWord},
                                              std::pair{QAccessible::SentenceBoundary, all}}) {
            const Piece got = AtOffset(box, length, boundary);
            EXPECT_EQ(got.text, piece) << boundary;
            EXPECT_EQ(got.start, length - piece.size()) << boundary;
            EXPECT_EQ(got.end, length) << boundary;
        }
        EXPECT_EQ(RunsThatAreNotWhole(box), "");
    }
};

TEST_F(TextBoxesTest, TheDataDialogsBoxesTheRenameEditorAndTheFileDialogsNameBox) {
    auto* data = form_->findChild<TDataForm*>();
    ASSERT_TRUE(data);
    const QList<QLineEdit*> boxes = data->findChildren<QLineEdit*>();
    int ownBoxes = 0;
    for (QLineEdit* box : boxes) {
        if (qobject_cast<QDateEdit*>(box->parent())) continue;
        ++ownBoxes;
        box->setText(QStringLiteral("Jürgen Müller"));
        ExpectAnswers(box, QStringLiteral("Müller"));
    }
    EXPECT_EQ(ownBoxes, quorvel::FieldCount - 1);  // every field's but the birthday's
    // The birthday box reads its text through the line edit inside it. It
    // shows the window's German format; a date's digits and full stops are
    // one word.
    auto* birthday = data->findChild<QDateEdit*>();
    ASSERT_TRUE(birthday);
    birthday->setDate(QDate(1975, 3, 14));
    ASSERT_EQ(birthday->text(), QStringLiteral("14.03.1975"));
    ExpectAnswers(birthday, QStringLiteral("14.03.1975"));

    // The name box of the program's Open dialog, with a name typed.
    WriteBytes(Path("adressen.csv"), FileOf({{"M\xfcller", "J\xfcrgen"}}));
    script_->Then([this](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "no file name box in " << w->metaObject()->className();
            return static_cast<QDialog*>(w)->reject();
        }
        name->setText(QStringLiteral("adressen.csv"));
        ExpectAnswers(name, QStringLiteral("csv"));
        Type(Path("adressen.csv"))(w);
    });
    Run("FileOpenCmd");
    ASSERT_EQ(list_->model()->rowCount(), 1);

    // The list's rename editor, opened by F2.
    list_->setCurrentIndex(list_->model()->index(0, 0));
    Key(list_, Qt::Key_F2);
    auto* rename = list_->findChild<QLineEdit*>();
    ASSERT_TRUE(rename && rename->isVisible());
    ExpectAnswers(rename, QStringLiteral("Müller"));
    Key(rename, Qt::Key_Escape);
}

// What a screen reader gets over the desktop's accessibility bus
// (accessibility-bus.sh): the attributes of a field as one run over its
// whole text, and the word at its end. Asked through a connection of the
// test's own, answered by Qt's bridge in this process's event loop.
TEST_F(TextBoxesTest, OverTheAccessibilityBusTheFieldsTextIsOneRunAndItsLastWordIsAnswered) {
    const bool bus = qEnvironmentVariableIsSet("QUORVEL_ACCESSIBILITY_BUS");
    if (!bus) GTEST_SKIP() << "no accessibility bus: run through tests/ui/accessibility-bus.sh";
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000)) << "Qt does not talk to the accessibility bus";
    const QDBusMessage address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    ASSERT_EQ(address.type(), QDBusMessage::ReplyMessage) << address.errorMessage().toStdString();
    QDBusConnection a11y =
        QDBusConnection::connectToBus(address.arguments().value(0).toString(), QStringLiteral("quorvel-test-a11y"));
    ASSERT_TRUE(a11y.isConnected());
    // Qt's bridge is the other connection of this process on that bus.
    QString bridge;
    for (const QString& name : a11y.interface()->registeredServiceNames().value())
        if (name.startsWith(u':') && name != a11y.baseService() &&
            a11y.interface()->servicePid(name).value() == uint(QCoreApplication::applicationPid()))
            bridge = name;
    ASSERT_FALSE(bridge.isEmpty());

    auto* box = form_->findChild<TDataForm*>()->findChild<QLineEdit*>(QStringLiteral("EName"));
    ASSERT_TRUE(box);
    box->setText(QStringLiteral("Müller"));
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/%1")
                             .arg(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(box)));
    const auto ask = [&](const char* method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(bridge, path, QStringLiteral("org.a11y.atspi.Text"),
                                                           QLatin1String(method));
        call.setArguments(arguments);
        QDBusPendingCall pending = a11y.asyncCall(call, 5000);
        Watchdog watchdog;
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 8000)) << method;
        return pending.reply();
    };
    for (int offset : {0, 3, 5, 6}) {
        const QDBusMessage run = ask("GetAttributes", {offset});
        ASSERT_EQ(run.type(), QDBusMessage::ReplyMessage) << run.errorMessage().toStdString();
        ASSERT_EQ(run.arguments().size(), 3);
        EXPECT_EQ(run.arguments().at(1).toInt(), 0) << "at " << offset;
        EXPECT_EQ(run.arguments().at(2).toInt(), 6) << "at " << offset;
    }
    // Where the cursor stands after Ctrl+Right to the field's end; 1 is the
    // boundary "word start".
    const QDBusMessage word = ask("GetTextAtOffset", {6, 1u});
    ASSERT_EQ(word.type(), QDBusMessage::ReplyMessage) << word.errorMessage().toStdString();
    EXPECT_EQ(word.arguments().value(0).toString(), QStringLiteral("Müller"));
    QDBusConnection::disconnectFromBus(QStringLiteral("quorvel-test-a11y"));
}

}  // namespace
