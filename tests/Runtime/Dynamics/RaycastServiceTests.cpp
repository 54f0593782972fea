// The batch segment service over the physics world's main scene, including batches from several threads.

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/PhysicsManager.h"

namespace
{
// Starts the kit without managers or registered classes: InitializePhysics alone provides the
// scene and installs the service, and CleanupPhysics must take the service out again. Tests
// therefore place bare kit actors in the scene, with no colliders behind them.
class RaycastServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializePhysics();
        ASSERT_NE(GetRaycastInterface(), nullptr);
        ASSERT_NE(GetPhysicsScene(), nullptr);
    }
    void TearDown() override
    {
        CleanupPhysics();
        EXPECT_EQ(GetRaycastInterface(), nullptr);
    }

    // Makes a unit cube, so its faces lie 0.5 either side of the position. The group is the bit
    // number that a batch's mask is tested against.
    physkit::Actor* Box(const Vector3f& position, bool dynamic = false, int group = 0)
    {
        physkit::ShapeDesc shape;
        shape.type = physkit::kShapeBox;
        shape.halfExtents = Vector3f(0.5f, 0.5f, 0.5f);
        shape.group = group;
        physkit::ActorDesc desc;
        desc.dynamic = dynamic;
        desc.globalPose.position = position;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        return GetPhysicsScene()->createActor(desc);
    }

    static void Add(dynamic_array<RaycastSegment>& segments, int user, const Vector3f& start, const Vector3f& end)
    {
        segments.push_back({user, start, end});
    }

    int Cast(const dynamic_array<RaycastSegment>& segments, dynamic_array<RaycastSegmentHit>& hits, int mask = -1,
             bool staticOnly = false)
    {
        // A segment gives at most one hit, so the batch size is always enough room. The entries
        // start uninitialised, and only as many as the returned count may be read.
        hits.resize_uninitialized(segments.size());
        return GetRaycastInterface()->Raycast(segments, hits, mask, staticOnly);
    }
};

TEST_F(RaycastServiceTest, AnEmptyBatchWritesNothing)
{
    Box(Vector3f(0, 0, 5));
    dynamic_array<RaycastSegment> segments;
    dynamic_array<RaycastSegmentHit> hits;
    EXPECT_EQ(Cast(segments, hits), 0);
}

TEST_F(RaycastServiceTest, TheNearerOfTwoShapesWinsAndHitsNameTheBatchPosition)
{
    Box(Vector3f(0, 0, 5));
    Box(Vector3f(0, 0, 8));
    dynamic_array<RaycastSegment> segments;
    Add(segments, 40, Vector3f(0, 10, 0), Vector3f(0, 11, 0)); // misses everything
    // The boxes span 4.5 to 5.5 and 7.5 to 8.5. Going forward this segment enters at 4.5; the next
    // one runs the other way and enters at 8.5.
    Add(segments, 41, Vector3f(0, 0, 0), Vector3f(0, 0, 10));
    Add(segments, 42, Vector3f(0, 0, 10), Vector3f(0, 0, 0));
    // Floats near 4.6 are about 4.8e-7 apart, so the end is a single float step from the start.
    Add(segments, 43, Vector3f(0, 0, 4.6f), Vector3f(0, 0, 4.6f + 5e-7f)); // too short, inside a box
    dynamic_array<RaycastSegmentHit> hits;
    ASSERT_EQ(Cast(segments, hits), 2);
    // Hits are packed without gaps and carry the position in the batch, not the user value: the
    // first hit says 1, not 41.
    EXPECT_EQ(hits[0].segment, 1);
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hits[1].segment, 2);
    EXPECT_NEAR(hits[1].point.z, 8.5f, 1e-3f);
}

TEST_F(RaycastServiceTest, MasksAndTheStaticOnlyFlagChooseTheCandidates)
{
    Box(Vector3f(0, 0, 5), true);
    Box(Vector3f(0, 0, 8), false, 3);
    GetPhysicsScene()->setGravity(Vector3f(0, 0, 0));
    dynamic_array<RaycastSegment> segments;
    Add(segments, 0, Vector3f(0, 0, 0), Vector3f(0, 0, 10));
    dynamic_array<RaycastSegmentHit> hits;
    // The dynamic box stands in front at 4.5. With static shapes only, the segment passes it and
    // stops at 7.5 on the box behind.
    ASSERT_EQ(Cast(segments, hits, -1, true), 1);
    EXPECT_NEAR(hits[0].point.z, 7.5f, 1e-3f);
    ASSERT_EQ(Cast(segments, hits, -1, false), 1);
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-3f);
    EXPECT_EQ(Cast(segments, hits, 0), 0);
    // The mask drops group 3, which holds the static box, and the flag drops the dynamic one, so
    // no candidate is left.
    EXPECT_EQ(Cast(segments, hits, ~(1 << 3), true), 0);
}

TEST_F(RaycastServiceTest, OnlyTheFirst256CandidatesAreTested)
{
    // 300 boxes in a row; a batch spanning all of them overlaps more than the service tests.
    for (int i = 0; i < 300; ++i)
        Box(Vector3f(static_cast<float>(i) * 2.0f, 0, 0));
    dynamic_array<RaycastSegment> segments;
    // Boxes one unit wide and two apart leave gaps, so a segment crosses its own box and no other.
    // The number of hits thus equals the number of boxes tested: 256 of 300. Which boxes are left
    // out is not checked.
    for (int i = 0; i < 300; ++i)
        Add(segments, i, Vector3f(static_cast<float>(i) * 2.0f, 2, 0), Vector3f(static_cast<float>(i) * 2.0f, -2, 0));
    dynamic_array<RaycastSegmentHit> hits;
    EXPECT_EQ(Cast(segments, hits), PhysXRaycast::kMaxCandidates);
}

TEST_F(RaycastServiceTest, HitsNeverGoPastTheCallersArray)
{
    Box(Vector3f(0, 0, 5));
    dynamic_array<RaycastSegment> segments;
    for (int i = 0; i < 4; ++i)
        Add(segments, i, Vector3f(0, 0, 0), Vector3f(0, 0, 10));
    dynamic_array<RaycastSegmentHit> hits;
    // All four segments would hit, but the array has room for two. Its size is the limit, and the
    // return value counts what was written.
    hits.resize_uninitialized(2);
    EXPECT_EQ(GetRaycastInterface()->Raycast(segments, hits, -1, false), 2);
}

TEST_F(RaycastServiceTest, FourThreadsRunBatchesAtOnce)
{
    for (int i = 0; i < 20; ++i)
        Box(Vector3f(static_cast<float>(i), 0, 5));
    dynamic_array<RaycastSegment> segments;
    for (int i = 0; i < 20; ++i)
        Add(segments, i, Vector3f(static_cast<float>(i), 0, 0), Vector3f(static_cast<float>(i), 0, 10));
    int results[4] = {0, 0, 0, 0};
    std::vector<std::thread> threads;
    // The threads share the segments, which they only read. Each has its own hit array and adds to
    // its own element of results, so the test itself needs no lock.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&segments, &results, t]() {
            dynamic_array<RaycastSegmentHit> hits;
            hits.resize_uninitialized(segments.size());
            for (int round = 0; round < 10; ++round)
                results[t] += GetRaycastInterface()->Raycast(segments, hits, -1, true);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Twenty segments hit once in each of ten rounds, which makes 200. The sums are read after all
    // the threads have joined.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(results[t], 200) << t;
}

TEST(RaycastServiceNoKitTest, TheServiceStaysInstalledAndFindsNothingWithoutTheKit)
{
    physkit::SetCreateSdkFailsForTests(true);
    InitializePhysics();
    // The switch is cleared right after the start, ahead of the ASSERT, so an early exit cannot
    // leave the kit disabled for later tests.
    physkit::SetCreateSdkFailsForTests(false);
    ASSERT_NE(GetRaycastInterface(), nullptr);
    dynamic_array<RaycastSegment> segments;
    segments.push_back({0, Vector3f(0, 0, 0), Vector3f(0, 0, 10)});
    dynamic_array<RaycastSegmentHit> hits;
    hits.resize_uninitialized(1);
    // The segment is an ordinary one; with no scene to search, the service must answer 0 and leave
    // the hit array unread.
    EXPECT_EQ(GetRaycastInterface()->Raycast(segments, hits, -1, false), 0);
    CleanupPhysics();
    EXPECT_EQ(GetRaycastInterface(), nullptr);
}
} // namespace
