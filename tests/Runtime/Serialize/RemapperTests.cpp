/*
 * Checks the two-way mapping between instance ids and pairs of file index and path id. New ids
 * come from one counter that rises in steps of two, either singly for a pair or as a reserved
 * block whose ids are worked out by arithmetic instead of being stored. Both routes share the
 * counter, so the tests follow its value through creation, removal, reservation and the end of the
 * int32 range.
 */
#include "Runtime/Serialize/Remapper.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/LogCapture.h"

namespace
{
void ExpectLocation(const Remapper& remapper, InstanceID id, int fileIndex, int32_t pathID, bool found)
{
    // Both outputs start at 99, a value no test expects, so a failed lookup has to write -1 and 0
    // itself to pass.
    int file = 99;
    int32_t path = 99;
    EXPECT_EQ(remapper.InstanceIDToFileLocation(id, file, path), found) << id;
    EXPECT_EQ(file, fileIndex) << id;
    EXPECT_EQ(path, pathID) << id;
}
} // namespace

TEST(Remapper, HandsOutEvenIdsFromTheCounterAndKeepsThem)
{
    Remapper remapper;
    remapper.RaiseHighestInstanceID(10000);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(0, 7), 10002);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(1, 7), 10004);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(0, 7), 10002);
    // A negative file index gets the null id and uses none up: the counter checked next is still
    // at 10004.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(-1, 7), 0);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 10004);
    // The counter is only ever raised.
    remapper.RaiseHighestInstanceID(20);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 10004);

    ExpectLocation(remapper, 10004, 1, 7, true);
    ExpectLocation(remapper, 10006, -1, 0, false);
    remapper.Remove(10002);
    ExpectLocation(remapper, 10002, -1, 0, false);
    // A removed pair gets a new id.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(0, 7), 10006);
    // The two are (1, 7) with 10004 and (0, 7) with its new id. The freed 10002 is not handed out
    // again.
    EXPECT_EQ(remapper.GetMappedCount(), 2u);
    // Both maps take their nodes from the pool.
    EXPECT_GE(remapper.GetPool().GetBubbleCount(), 1u);
}

TEST(Remapper, PreallocatedRangeGivesConsecutiveIdsOutsideTheMaps)
{
    Remapper remapper;
    remapper.RaiseHighestInstanceID(10010);
    InstanceID first = 0;
    // Path ids 0 to 5 need six ids. They start one step above the counter at 10012 and end at
    // 10012 + 2 * 5 = 10022, which becomes the new counter value.
    ASSERT_TRUE(remapper.PreallocateIDs(3, 5, first));
    EXPECT_EQ(first, 10012);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 10022);
    for (int32_t p = 0; p <= 5; ++p)
        EXPECT_EQ(remapper.GetOrCreateInstanceID(3, p), 10012 + 2 * p);
    EXPECT_EQ(remapper.GetMappedCount(), 0u);
    // The way back is computed as well: (10016 - 10012) / 2 = 2.
    ExpectLocation(remapper, 10016, 3, 2, true);

    // Path ids past the range would collide with later ids: they take the ordinary road.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(3, 6), 10024);
    // By the range formula path id -1 would give 10010, below the block. It takes the next counter
    // value after 10024 instead.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(3, -1), 10026);
    // Refused while a range is active.
    InstanceID second = 0;
    {
        LogCapture log;
        EXPECT_FALSE(remapper.PreallocateIDs(4, 1, second));
        EXPECT_TRUE(log.HasMessage("can't be reserved"));
    }

    remapper.ClearPreallocatedIDs();
    // An id from the block is known only while the range is active. The pair for path id 6 went
    // into the maps, so it outlives the range.
    ExpectLocation(remapper, 10016, -1, 0, false);
    ExpectLocation(remapper, 10024, 3, 6, true);
}

TEST(Remapper, RefusesRangesAndIdsBeyondTheInt32Range)
{
    struct Case
    {
        InstanceID counter;
        int fileIndex;
        int32_t largest;
        const char* message;
    };
    // In the third case six ids would end at INT32_MAX - 11 + 12, one past the limit. In the last
    // one the number of ids alone is too large.
    const Case cases[] = {
        {10010, 0, -1, "can't be reserved"},
        {10010, -1, 4, "can't be reserved"},
        {INT32_MAX - 11, 0, 5, "would overflow"},
        {10000, 0, INT32_MAX, "would overflow"},
    };
    for (const Case& c : cases)
    {
        Remapper remapper;
        remapper.RaiseHighestInstanceID(c.counter);
        const InstanceID before = remapper.GetHighestInstanceID();
        LogCapture log;
        // Starts at 1 so that the 0 expected below must come from the refusal.
        InstanceID first = 1;
        EXPECT_FALSE(remapper.PreallocateIDs(c.fileIndex, c.largest, first)) << c.largest;
        EXPECT_EQ(first, 0);
        EXPECT_TRUE(log.HasMessage(c.message)) << c.largest;
        EXPECT_EQ(remapper.GetHighestInstanceID(), before);
        EXPECT_FALSE(remapper.HasPreallocatedRange());
    }

    // The largest range that fits ends on the last even id.
    Remapper edge;
    // Six steps of two lead to INT32_MAX - 13 + 12 = INT32_MAX - 1, so this block just fits.
    edge.RaiseHighestInstanceID(INT32_MAX - 13);
    InstanceID first = 0;
    EXPECT_TRUE(edge.PreallocateIDs(0, 5, first));
    EXPECT_EQ(edge.GetHighestInstanceID(), INT32_MAX - 1);

    // Once the ids are used up new pairs get 0, never a wrapped id.
    Remapper full;
    full.RaiseHighestInstanceID(INT32_MAX - 1);
    LogCapture log;
    EXPECT_EQ(full.GetOrCreateInstanceID(0, 1), 0);
    EXPECT_TRUE(log.HasMessage("No instance id is left for path id 1 of file 0."));
}
