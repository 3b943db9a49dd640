// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include "AddressModel.h"
#include "../PrintTo.h"

using namespace quorvel;

namespace {

// Checks the item model that shows an address list: decoded cells and captions, the signals for
// each change, persistent indexes across a re-sort, and renaming. Rows are stored in the list and
// read back through the model, so a change the list fails to announce shows up here. A model
// tester watches throughout and reports broken model rules as Qt warnings; the message handler
// gathers them in this list, which must be empty when a test ends.
QStringList g_warnings;

// Qt's message handler is a plain function without a context argument, so the messages go to a
// global.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_warnings.append(message);
}

AddressEntry Entry(const std::string& name, const std::string& vname = "", const std::string& plz = "") {
    AddressEntry e;
    e.Name = name;
    e.VName = vname;
    e.PLZ = plz;
    return e;
}

class AddressModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_warnings.clear();
        previous_ = qInstallMessageHandler(CollectWarnings);
        // Created after the handler is installed, because the tester already checks the model
        // while it is constructed.
        tester_ = std::make_unique<QAbstractItemModelTester>(
            &model_, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override {
        tester_.reset();
        qInstallMessageHandler(previous_);
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
    }

    // Storing a new name sorts the row into place by `sort_`, so it need not stay last.
    void Add(const AddressEntry& e) { list_.StoreEntry(list_.AppendEmpty(), e, sort_); }

    QStringList Names() const {
        QStringList names;
        for (int r = 0; r < model_.rowCount(); ++r) names << model_.index(r, 0).data().toString();
        return names;
    }

    AddressList list_;
    SortState sort_;
    // Declared after the list and the sort state it uses. The lambda reads `sort_` at each call,
    // so a test only has to assign it.
    AddressModel model_{list_, [this] { return sort_; }};
    std::unique_ptr<QAbstractItemModelTester> tester_;
    QtMessageHandler previous_ = nullptr;
};

TEST_F(AddressModelTest, ShowsTheFieldsDecodedAndTheCaptions) {
    Add(Entry("M\xFCller", "J\x81rgen", "12345 K\xF6ln"));
    ASSERT_EQ(model_.rowCount(), 1);
    ASSERT_EQ(model_.columnCount(), 8);
    EXPECT_EQ(model_.index(0, 0).data().toString(), QString::fromUtf8("M\xC3\xBCller"));
    // Byte 0x81 is undefined in Windows-1252 and appears as the control character U+0081.
    EXPECT_EQ(model_.index(0, 1).data().toString(), QString::fromUtf16(u"J\u0081rgen"));
    EXPECT_EQ(model_.index(0, 3).data(Qt::EditRole).toString(), QString::fromUtf8("12345 K\xC3\xB6ln"));
    EXPECT_FALSE(model_.index(0, 0).data(Qt::ToolTipRole).isValid());

    QStringList captions;
    for (int c = 0; c < 8; ++c) captions << model_.headerData(c, Qt::Horizontal).toString();
    // The literal is split because the "e" would otherwise be read as part of the hex escape.
    EXPECT_EQ(captions.join('|'), QString::fromUtf8("Name|Vorname|Stra\xC3\x9F" "e|PLZ / Ort|Telefon|Handy|Geburtstag|E-Mail"));
    EXPECT_FALSE(model_.headerData(0, Qt::Vertical).isValid());

    EXPECT_TRUE(model_.flags(model_.index(0, 0)) & Qt::ItemIsEditable);
    for (int c = 1; c < 8; ++c) EXPECT_FALSE(model_.flags(model_.index(0, c)) & Qt::ItemIsEditable) << c;
}

TEST_F(AddressModelTest, AnnouncesEachChangeExactly) {
    QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model_, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&model_, &QAbstractItemModel::layoutChanged);

    Add(Entry("Zander"));
    Add(Entry("Maier"));  // a new name: appended, then placed
    EXPECT_EQ(Names(), QStringList({"Maier", "Zander"}));
    // Zander is alone at first and has nowhere to move; Maier is appended at row 1 and moves to
    // row 0, hence two inserts but one layout change.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_GE(changed.count(), 2);

    list_.Delete(0);
    EXPECT_EQ(removed.count(), 1);
    // Argument 1 of rowsRemoved is the first removed row; argument 0 is the parent.
    EXPECT_EQ(removed.first().at(1).toInt(), 0);
    EXPECT_EQ(reset.count(), 0);

    list_.Clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model_.rowCount(), 0);
}

TEST_F(AddressModelTest, PersistentIndexesFollowTheirRowsThroughAReSort) {
    for (const char* n : {"Maier", "Zander", "Adler", "M\xFCller"}) Add(Entry(n));
    ASSERT_EQ(Names(), QStringList({"Adler", "Maier", QString::fromUtf8("M\xC3\xBCller"), "Zander"}));
    const QPersistentModelIndex zander = model_.index(3, 5);
    const QPersistentModelIndex adler = model_.index(0, 0);

    sort_ = {0, -1};
    list_.Sort(sort_);
    ASSERT_EQ(Names(), QStringList({"Zander", QString::fromUtf8("M\xC3\xBCller"), "Maier", "Adler"}));
    EXPECT_EQ(zander.row(), 0);
    EXPECT_EQ(zander.column(), 5);
    EXPECT_EQ(adler.row(), 3);
}

TEST_F(AddressModelTest, RenameStoresTheTypedTextAndReSortsByTheCurrentState) {
    Add(Entry("Maier", "Bernd"));
    Add(Entry("Zander", "Anna"));
    // Assigning the state moves nothing: Maier (Bernd) stays at row 0 until the rename sorts it
    // behind Zander (Anna).
    sort_ = {1, +1};  // by first name; the rows are out of that order
    const QPersistentModelIndex maier = model_.index(0, 0);

    // Text Windows-1252 cannot hold becomes "?"; a name change re-sorts.
    EXPECT_TRUE(model_.setData(model_.index(0, 0), QString::fromUtf16(u"\u00D6zil \u2603")));
    EXPECT_EQ(list_.Name(1), "\xD6zil ?");
    EXPECT_EQ(list_.Name(0), "Zander");
    EXPECT_EQ(maier.row(), 1);

    // Only column 0 can be edited; row 0 is now Zander's, and her first name stays.
    EXPECT_FALSE(model_.setData(model_.index(0, 1), QStringLiteral("Berta")));
    EXPECT_EQ(list_.Field(0, 1), "Anna");
}

}  // namespace
