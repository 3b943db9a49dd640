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
