// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A log-out or shut-down: the desktop's session manager asks the program
// whether it may end (QGuiApplication::commitDataRequest), before it closes
// the windows. With unsaved changes the answer must never drop them.
#include <QSessionManager>

#include "MainWindowHarness.h"

namespace {

using namespace windowtest;

class SessionEndTest : public MainWindowHarness {
protected:
    // The session's question, as the desktop puts it: through the
    // application's own session manager, to whoever listens.
    void SessionAsks() {
        QSessionManager* manager = qApp->findChild<QSessionManager*>();
        ASSERT_TRUE(manager) << "the application has no session manager";
        emit qApp->commitDataRequest(*manager);
        Settle();
    }
    bool Interactive() const {
        QSessionManager* manager = qApp->findChild<QSessionManager*>();
        return manager && manager->allowsInteraction();
    }
    void OpenChanged() {
        WriteBytes(Path("liste.csv"), ManyRows(3));
        OpenAndChange(Path("liste.csv"));
    }
};

TEST_F(SessionEndTest, UnsavedChangesStayWhenTheSessionAllowsNoQuestion) {
    // The headless platform's session allows no question; a desktop's
    // that does gets Exit's question (the same QueryClose the window tests
    // answer).
    ASSERT_FALSE(Interactive());
    OpenChanged();
    // No question may be put, so the log-out is refused: nothing is asked
    // (the script would record a box), nothing saved, nothing dropped.
    SessionAsks();
    EXPECT_TRUE(Doc().Modified);
    EXPECT_EQ(ReadBytes(Path("liste.csv")), ManyRows(3));
    // The window's close that follows still asks; cancelled, it stays.
    script_->Then(Click("Abbrechen"));
    form_->close();
    EXPECT_TRUE(script_->Done());
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(Doc().Modified);
}

// The question put as a session that allows interaction (a desktop's
// log-out) or one that does not; it records what the window answered.
class Request : public quorvel::SessionEndRequest {
public:
    explicit Request(bool interactive) : interactive_(interactive) {}
    bool AllowsInteraction() override { return interactive_; }
    void Release() override { ++released; }
    void Cancel() override { ++cancelled; }
    int released = 0, cancelled = 0;

private:
    bool interactive_;
};

// With unsaved changes a session that allows interaction gets Exit's
// question and its answer: "Ja" drops the changes, "Nein" saves them, and
// either lets the session end, the window's close that follows asking
// nothing more; "Abbrechen" keeps the session. A session that allows no
// question is refused without one.
TEST_F(SessionEndTest, LogOutAsksWhereItMayAndHonoursTheAnswer) {
    const std::string changed = ManyRows(3).substr(ManyRows(1).size());  // the first row deleted
    const struct {
        const char* what;
        bool interactive;
        const char* answer;  // the button clicked; nullptr: no question may come
        bool sessionEnds;
        bool saved;
    } cases[] = {
        {"Ja", true, "&Ja", true, false},
        {"Nein", true, "&Nein", true, true},
        {"Abbrechen", true, "Abbrechen", false, false},
        {"no interaction", false, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!form_->isVisible()) {  // closed by the case before: opened again
            form_->show();
            form_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        }
        OpenChanged();
        QString question;
        if (c.answer) {
            script_->Then([&question, answer = QString::fromLatin1(c.answer)](QWidget* w) {
                if (auto* box = AsQuestion(w)) question = box->text();
                Click(answer)(w);
            });
        }
        Request request(c.interactive);
        form_->CommitData(request);
        Settle();
        EXPECT_TRUE(script_->Done()) << "the question was not asked";
        if (c.answer) EXPECT_EQ(question.toStdString(), "Sollen alle \xC3\x84nderungen verworfen werden?");
        EXPECT_EQ(request.cancelled, c.sessionEnds ? 0 : 1);
        EXPECT_EQ(request.released, c.interactive ? 1 : 0);
        EXPECT_EQ(ReadBytes(Path("liste.csv")), c.saved ? changed : ManyRows(3));
        EXPECT_EQ(Doc().Modified, !c.saved);

        // The window's close that follows: asks nothing more once the
        // session may end, else asks again (and is cancelled here).
        if (!c.sessionEnds) script_->Then(Click("Abbrechen"));
        form_->close();
        EXPECT_TRUE(script_->Done());
        EXPECT_EQ(form_->isVisible(), !c.sessionEnds);
    }
}

TEST_F(SessionEndTest, WithoutUnsavedChangesNothingIsAskedAndTheWindowCloses) {
    WriteBytes(Path("liste.csv"), ManyRows(3));
    Open(Path("liste.csv"));
    ASSERT_FALSE(Doc().Modified);
    SessionAsks();  // a box would be recorded by the script
    form_->close();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(ReadBytes(Path("liste.csv")), ManyRows(3));
}

}  // namespace
