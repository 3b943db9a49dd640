// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive tools (screen readers) learn about the windows through
// Qt's accessibility interface: every control that can take the keyboard
// focus has a name, and the data dialog's fields are named by their
// captions.
#include <QAccessible>
#include <map>
#include <set>
#include <vector>

#include "MainWindowHarness.h"

using quorvel::TDataForm;

namespace {

using namespace windowtest;

struct Named {
    QString role, name;
    QObject* object;
};

// The visible controls under an accessible object that can take the focus,
// with their names.
void Walk(QAccessibleInterface* node, std::vector<Named>& out) {
    if (!node || node->state().invisible) return;
    if (node->state().focusable)
        out.push_back({QString::number(node->role(), 16), node->text(QAccessible::Name), node->object()});
    for (int i = 0; i < node->childCount(); ++i) Walk(node->child(i), out);
}

std::vector<Named> Focusable(QWidget* window) {
    std::vector<Named> out;
    Walk(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

QString Describe(const Named& n) {
    return (n.object ? n.object->objectName() + QLatin1Char(' ') + QLatin1String(n.object->metaObject()->className())
                     : QStringLiteral("(no object)")) +
           QStringLiteral(" role 0x") + n.role;
}

class AccessibleNamesTest : public MainWindowHarness {};

TEST_F(AccessibleNamesTest, MainWindowHasNoNamelessControlAndTheListIsNamed) {
    const std::vector<Named> controls = Focusable(form_.get());
    ASSERT_FALSE(controls.empty());
    bool listSeen = false;
    for (const Named& c : controls) {
        EXPECT_FALSE(c.name.trimmed().isEmpty()) << Describe(c).toStdString();
        if (c.object == list_) {
            listSeen = true;
            EXPECT_EQ(c.name.toStdString(), "Adressen");
        }
    }
    EXPECT_TRUE(listSeen);
}

TEST_F(AccessibleNamesTest, DataDialogFieldsAreNamedByTheirCaptions) {
    std::vector<Named> controls;
    script_->Then([&](QWidget* w) {
        controls = Focusable(w);
        static_cast<QDialog*>(w)->done(2);
    });
    Run("EditAddCmd");
    const std::map<QString, std::string> expected = {
        {QStringLiteral("EName"), "Name"},     {QStringLiteral("EVName"), "Vorname"},
        {QStringLiteral("EStr"), "Strasse"},   {QStringLiteral("EPLZ"), "PLZ / Ort"},
        {QStringLiteral("DTPGeb"), "Geburtstag"}, {QStringLiteral("ETel"), "Telefon"},
        {QStringLiteral("EHandy"), "Handy"},   {QStringLiteral("EEmail"), "E-Mail"},
        {QStringLiteral("BOK"), "OK"},         {QStringLiteral("BCancel"), "Abbrechen"},
    };
    std::set<QString> seen;
    for (const Named& c : controls) {
        EXPECT_FALSE(c.name.trimmed().isEmpty()) << Describe(c).toStdString();
        const QString id = c.object ? c.object->objectName() : QString();
        const auto it = expected.find(id);
        if (it == expected.end()) continue;
        seen.insert(id);
        EXPECT_EQ(c.name.toStdString(), it->second) << id.toStdString();
    }
    EXPECT_EQ(seen.size(), expected.size());
}

// Each field is labelled by its caption: the relation a screen reader
// follows from a box to the text that names it (Qt's Label: the related
// object is the label of this one; "labelled-by" on the desktop's
// accessibility bus).
TEST_F(AccessibleNamesTest, DataDialogFieldsAreLabelledByTheirCaptions) {
    auto* data = form_->findChild<TDataForm*>();
    ASSERT_TRUE(data);
    const std::pair<const char*, const char*> fields[] = {
        {"EName", "LName"}, {"EVName", "LVName"}, {"EStr", "LStr"},     {"EPLZ", "LPLZ"},
        {"DTPGeb", "LGeb"}, {"ETel", "LTel"},     {"EHandy", "LHandy"}, {"EEmail", "LEmail"}};
    for (const auto& [field, caption] : fields) {
        QWidget* control = data->findChild<QWidget*>(QLatin1String(field));
        ASSERT_TRUE(control) << field;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(iface) << field;
        QStringList labels;
        for (const auto& relation : iface->relations(QAccessible::Label))
            if (relation.first && relation.first->object()) labels << relation.first->object()->objectName();
        EXPECT_EQ(labels, QStringList{QLatin1String(caption)}) << field;
    }
}

}  // namespace
