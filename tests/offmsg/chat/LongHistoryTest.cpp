// A conversation of 10,000 stored messages: it opens at the newest, with only the rows in
// view laid out, and scrolling up shows the older ones in order, each row as tall as its
// bubble, without moving what was already on screen.
#include "offmsg/chat/ChatTestSupport.h"

#include "offmsg/views/OffChatMessageCell.h"
#include "platform/foundation/Log.h"
#include "platform/ui/lists/TableView.h"

#include <fmt/format.h>

#include <algorithm>

using namespace chattest;
using platform::ui::IndexPath;
using platform::ui::TableView;

namespace {

constexpr int kCount = 10000;

// Every fifth message runs over several lines, so that estimated heights are wrong often.
std::string textOf(int i) {
    return i % 5 == 0 ? fmt::format("第{}条 长长的一段话，说了很多很多的事情 and some more words here", i)
                      : fmt::format("第{}条", i);
}

struct LongHistoryTest : ChatTest {
    LongHistoryTest() {
        platform::LogCapture quiet;  // a line per insert
        PDataBase store;
        store.open();
        store.doBegin();
        for (int i = 0; i < kCount; ++i)
            store
                .insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
                    kUser, kPartner, i % 2, 4, 2, textOf(i), "2024-06-01 12:00:00", kRoom, "", "a", "b");
        store.doCommit();
        store.close();
    }

    TableView& table() { return *screen->tableView(); }
    double offset() { return table().contentOffset().y; }

    // What is in view is a run of consecutive rows, each cell showing its own message at the
    // height of its bubble, placed edge to edge.
    void expectConsistentView() {
        const auto rows = table().indexPathsForVisibleRows();
        ASSERT_FALSE(rows.empty());
        for (size_t k = 0; k < rows.size(); ++k) {
            const int row = rows[k].row;
            SCOPED_TRACE(fmt::format("row {}", row));
            if (k > 0) {
                EXPECT_EQ(row, rows[k - 1].row + 1);
                EXPECT_EQ(table().rectForRowAtIndexPath(rows[k]).minY(),
                          table().rectForRowAtIndexPath(rows[k - 1]).maxY());
            }
            auto cell = std::dynamic_pointer_cast<OffChatMessageCell>(table().cellForRowAtIndexPath(rows[k]));
            ASSERT_TRUE(cell);
            ASSERT_TRUE(cell->message());
            EXPECT_EQ(cell->message()->messageContent, textOf(row));
            const auto& bubble = screen->allVoiceBtnArray()[static_cast<size_t>(row)];
            ASSERT_TRUE(bubble);
            EXPECT_EQ(table().rectForRowAtIndexPath(rows[k]).size.height, bubble->frame().size.height + 50);
            EXPECT_EQ(cell->frame(), table().rectForRowAtIndexPath(rows[k]));
        }
    }
};

TEST_F(LongHistoryTest, OpensAtTheNewestMessageLayingOutOnlyWhatIsInView) {
    open(partner());
    ASSERT_EQ(screen->wholeChatArray().size(), static_cast<size_t>(kCount));
    table().layoutIfNeeded();
    expectConsistentView();
    const auto rows = table().indexPathsForVisibleRows();
    EXPECT_EQ(rows.back().row, kCount - 1);
    EXPECT_EQ(offset(), table().maximumContentOffset().y);
    EXPECT_EQ(table().rectForRowAtIndexPath(rows.back()).maxY(), offset() + table().bounds().height());
    const auto built = std::count_if(screen->allVoiceBtnArray().begin(), screen->allVoiceBtnArray().end(),
                                     [](const auto& bubble) { return bubble != nullptr; });
    EXPECT_LT(built, 100);
}

TEST_F(LongHistoryTest, ScrollingUpShowsOlderMessagesWithoutMovingThoseInView) {
    open(partner());
    table().layoutIfNeeded();
    const double step = table().bounds().height() * 0.75;
    for (int move = 0; move < 60; ++move) {
        SCOPED_TRACE(fmt::format("move {}", move));
        const IndexPath top = table().indexPathsForVisibleRows().front();
        const double onScreen = table().rectForRowAtIndexPath(top).minY() - offset();
        table().setContentOffset({0, offset() - step});
        drain();
        expectConsistentView();
        EXPECT_DOUBLE_EQ(table().rectForRowAtIndexPath(top).minY() - offset(), onScreen + step);
    }
    EXPECT_LT(table().indexPathsForVisibleRows().front().row, kCount - 200);

    table().setContentOffset({0, 0});
    drain();
    expectConsistentView();
    EXPECT_EQ(table().indexPathsForVisibleRows().front().row, 0);
    EXPECT_EQ(offset(), 0);
}

}  // namespace
