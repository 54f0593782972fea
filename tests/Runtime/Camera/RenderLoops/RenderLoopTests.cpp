/*
 * Checks how a camera's RenderLoopContext turns a list of visible renderers into opaque and
 * transparent records, and what DoRenderLoop leaves in the context. The record cases place a
 * camera, give test renderers their materials, take VisibleList, call Prepare and then
 * BuildRecords, and read the context's arrays directly. Records point at elements of the visible
 * list, so each case keeps that list in a local that outlives its checks. The last case uses no
 * fixture and covers only the global combiner reuse flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestFixture.h"

namespace
{
class RenderLoopSelectionTest : public RenderLoopFixture
{
protected:
    // A camera at the origin looking along +z.
    Camera* MakeCameraAtOrigin()
    {
        Camera* camera = MakePlacedCamera(Vector3f(0, 0, 0));
        return camera;
    }

    // Call it once the camera's settings are final and before BuildRecords: Prepare empties both
    // arrays and takes the camera's position and view matrix. The false leaves
    // m_SkipCameraRenderables off.
    RenderLoopContext& Prepared(Camera& camera)
    {
        RenderLoopContext& context = camera.GetRenderLoopContext();
        context.Prepare(false);
        return context;
    }
};

TEST_F(RenderLoopSelectionTest, EachSlotGoesToTheArrayOfItsQueue)
{
    Camera* camera = MakeCameraAtOrigin();
    Shader* shader = Shader::GetDefault();
    Halvo::Material* geometry = MakeMaterial(shader, 2000, "geometry");
    Halvo::Material* transparent = MakeMaterial(shader, 3000, "transparent");
    // 2500 and 2501 are the two sides of the split: the first still counts as opaque, the second
    // is already transparent. A comparison off by one would move one of them to the other array.
    Halvo::Material* lastOpaque = MakeMaterial(shader, 2500, "last opaque");
    Halvo::Material* firstTransparent = MakeMaterial(shader, 2501, "first transparent");
    rendertest::TestRenderer& renderer =
        MakeRenderer("four slots", Vector3f(0, 0, 5), {geometry, transparent, lastOpaque, firstTransparent});
    // Three different non-zero values, so a record that mixed up these fields would fail. The
    // subset index is the base plus the slot: slot 2 must give 12.
    renderer.SetSubsetBase(10);
    renderer.SetStaticBatchIndex(3);
    renderer.SetLightmapIndex(7);
    const VisibleRendererList visible = VisibleList();

    RenderLoopContext& context = Prepared(*camera);
    context.BuildRecords(visible);

    ASSERT_EQ(context.m_OpaqueObjects.size(), 2u);
    ASSERT_EQ(context.m_TransparentObjects.size(), 2u);
    struct Expected
    {
        // Refers straight into the context's arrays, so the table must not be read after the
        // Prepare further down empties them.
        const RenderObjectRecord& record;
        Halvo::Material* material;
        int queue;
        int slot;
    };
    // Within an array the records keep slot order and are not yet sorted by queue: 3000 from slot
    // 1 comes before 2501 from slot 3.
    const Expected expected[] = {{context.m_OpaqueObjects[0], geometry, 2000, 0},
                                 {context.m_OpaqueObjects[1], lastOpaque, 2500, 2},
                                 {context.m_TransparentObjects[0], transparent, 3000, 1},
                                 {context.m_TransparentObjects[1], firstTransparent, 2501, 3}};
    for (const Expected& e : expected)
    {
        EXPECT_EQ(e.record.material, e.material) << e.queue;
        // MakeMaterial sets the top bit on the custom queue, but the record holds the plain
        // number: 0x800009C4 is read back as 2500.
        EXPECT_EQ(e.record.queueIndex, e.queue);
        EXPECT_EQ(e.record.sourceMaterialIndex, e.slot);
        EXPECT_EQ(e.record.subsetIndex, 10 + e.slot);
        EXPECT_EQ(e.record.lightmapIndex, 7);
        EXPECT_EQ(e.record.staticBatchIndex, 3);
        // Compares addresses: the record must point at the list's own element, not at a copy.
        EXPECT_EQ(e.record.visibleRecord, &visible[0]);
        EXPECT_EQ(e.record.shader, shader);
        EXPECT_FLOAT_EQ(e.record.viewDepth, 5.0f);
    }

    // The next render starts empty again, keeping what the arrays grew to.
    const size_t capacity = context.m_OpaqueObjects.capacity();
    context.Prepare(false);
    EXPECT_TRUE(context.m_OpaqueObjects.empty());
    EXPECT_TRUE(context.m_TransparentObjects.empty());
    EXPECT_EQ(context.m_OpaqueObjects.capacity(), capacity);
}

TEST_F(RenderLoopSelectionTest, AZeroScaleGivesNoRecordsAndEmptySlotsTheDefaultMaterial)
{
    Camera* camera = MakeCameraAtOrigin();
    Halvo::Material* material = MakeMaterial(Shader::GetDefault(), 2000);
    MakeRenderer("flat", Vector3f(0, 0, 5), {material}).SetScale(0.0f);
    MakeRenderer("doubled", Vector3f(0, 0, 5), {material}).SetScale(2.0f);
    Halvo::Material* gone = MakeMaterial(Shader::GetDefault(), 2000);
    MakeRenderer("empty and gone", Vector3f(0, 0, 6), {nullptr, gone});
    // Destroyed after the renderer was given it and before the list is built, so slot 1 still
    // refers to a material that no longer exists.
    DestroySingleObject(gone);
    const VisibleRendererList visible = VisibleList();
    // Confirms the premise first: a scale of zero reaches the visible record as an infinite
    // inverse scale.
    ASSERT_TRUE(std::isinf(visible[0].transformInfo.invScale));

    RenderLoopContext& context = Prepared(*camera);
    context.BuildRecords(visible);

    // None from the flat renderer, one from the doubled one and two from the last, whose null and
    // destroyed slots still yield records.
    ASSERT_EQ(context.m_OpaqueObjects.size(), 3u);
    EXPECT_EQ(context.m_OpaqueObjects[0].visibleRecord, &visible[1]);
    EXPECT_EQ(context.m_OpaqueObjects[0].material, material);
    for (size_t i = 1; i < 3; ++i)
    {
        const RenderObjectRecord& record = context.m_OpaqueObjects[i];
        EXPECT_EQ(record.material, Halvo::Material::GetDefault()) << i;
        EXPECT_EQ(record.shader, Halvo::Material::GetDefault()->GetShader()) << i;
        EXPECT_EQ(record.sourceMaterialIndex, i - 1);
        EXPECT_EQ(record.visibleRecord, &visible[2]);
    }
}

// Slots that repeat their neighbour's material, or a destroyed one, each resolve as they would alone.
TEST_F(RenderLoopSelectionTest, RepeatedAndDestroyedMaterialsResolveSlotBySlot)
{
    Camera* camera = MakeCameraAtOrigin();
    Halvo::Material* a = MakeMaterial(Shader::GetDefault(), 2000, "a");
    Halvo::Material* b = MakeMaterial(Shader::GetDefault(), 3000, "b");
    Halvo::Material* gone = MakeMaterial(Shader::GetDefault(), 2000, "gone");
    // The order covers repeats of a live and of a destroyed material, changes between them, and a
    // null right after a live one. A result wrongly carried over from the slot before would show
    // up here.
    MakeRenderer("first", Vector3f(0, 0, 5), {a, a, gone, gone, b, a, nullptr});
    MakeRenderer("second", Vector3f(0, 0, 6), {gone, a});
    DestroySingleObject(gone);
    const VisibleRendererList visible = VisibleList();

    RenderLoopContext& context = Prepared(*camera);
    context.BuildRecords(visible);

    Halvo::Material* fallback = Halvo::Material::GetDefault();
    // Nine slots in all, less slot 4 of the first renderer, whose material b is transparent, leave
    // eight. Slot numbers start again at 0 for the second renderer.
    const struct
    {
        Halvo::Material* material;
        int slot;
        int visibleIndex;
    } opaque[] = {{a, 0, 0},        {a, 1, 0}, {fallback, 2, 0}, {fallback, 3, 0},
                  {a, 5, 0},        {fallback, 6, 0}, {fallback, 0, 1}, {a, 1, 1}};
    ASSERT_EQ(context.m_OpaqueObjects.size(), sizeof(opaque) / sizeof(opaque[0]));
    for (size_t i = 0; i < context.m_OpaqueObjects.size(); ++i)
    {
        const RenderObjectRecord& record = context.m_OpaqueObjects[i];
        EXPECT_EQ(record.material, opaque[i].material) << i;
        EXPECT_EQ(record.shader, opaque[i].material->GetShader()) << i;
        EXPECT_EQ(record.sourceMaterialIndex, opaque[i].slot) << i;
        EXPECT_EQ(record.visibleRecord, &visible[static_cast<size_t>(opaque[i].visibleIndex)]) << i;
    }
    ASSERT_EQ(context.m_TransparentObjects.size(), 1u);
    EXPECT_EQ(context.m_TransparentObjects[0].material, b);
    EXPECT_EQ(context.m_TransparentObjects[0].queueIndex, 3000);
    EXPECT_EQ(context.m_TransparentObjects[0].sourceMaterialIndex, 4);
}

TEST_F(RenderLoopSelectionTest, SortModesOneAndTwoOverrideTheProjection)
{
    struct Case
    {
        int sortMode;
        bool orthographic;
        bool byViewDepth;
    };
    // Mode 0 follows the projection: distance for perspective, view depth for orthographic. Mode 1
    // keeps to distance and mode 2 to view depth under both projections.
    const Case cases[] = {{0, false, false}, {0, true, true}, {1, true, false}, {1, false, false},
                          {2, false, true},  {2, true, true}};
    Camera* camera = MakeCameraAtOrigin();
    Halvo::Material* material = MakeMaterial(Shader::GetDefault(), 3000);
    // Off the view axis, so the view depth (4) and the squared distance (9 + 16) differ.
    MakeRenderer("aside", Vector3f(3, 0, 4), {material}).SetSortingOffset(0.5f);
    const VisibleRendererList visible = VisibleList();
    for (const Case& c : cases)
    {
        camera->SetTransparencySortMode(c.sortMode);
        camera->SetOrthographic(c.orthographic);
        // The same context serves every round; Prepare empties it, so the count below stays at one
        // instead of growing.
        RenderLoopContext& context = Prepared(*camera);
        context.BuildRecords(visible);
        EXPECT_EQ(context.m_SortByViewDepth, c.byViewDepth) << c.sortMode << " " << c.orthographic;
        ASSERT_EQ(context.m_TransparentObjects.size(), 1u);
        // The sorting offset is subtracted from either measure: -4 - 0.5 = -4.5 by view depth, -25
        // - 0.5 = -25.5 by squared distance. The record's viewDepth stays positive and leaves the
        // offset out.
        const RenderObjectRecord& record = context.m_TransparentObjects[0];
        // Camera space looks down -z: the view-space z of a point 4 ahead is -4.
        EXPECT_FLOAT_EQ(record.sortDistance, (c.byViewDepth ? -4.0f : -25.0f) - 0.5f);
        EXPECT_FLOAT_EQ(record.viewDepth, 4.0f);
    }
}

TEST_F(RenderLoopSelectionTest, PrepareTakesTheCameraStateAndTheShadowCullData)
{
    Camera* camera = MakePlacedCamera(Vector3f(1, 2, 3));
    RenderLoopContext& context = camera->GetRenderLoopContext();
    context.Prepare(true);
    EXPECT_TRUE(context.m_SkipCameraRenderables);
    EXPECT_EQ(context.m_CameraPosition, Vector3f(1, 2, 3));
    // This pointer and m_Self refer back to the context itself, so a memberwise copy would still
    // point at the original.
    EXPECT_EQ(context.m_ShadowCullDataPtr, &context.m_ShadowCullData);
    EXPECT_EQ(context.m_ShadowCullData.camera, camera);
    EXPECT_EQ(context.m_Self, &context);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(context.m_ViewMatrix[i], camera->GetWorldToCameraMatrix()[i]);
    // The flag follows the argument of each call; an earlier true does not stick.
    context.Prepare(false);
    EXPECT_FALSE(context.m_SkipCameraRenderables);
}

TEST_F(RenderLoopSelectionTest, ThePrepassPathIsRefusedEachRenderAndTheQueueRangesAreSet)
{
    Camera* camera = MakeCameraAtOrigin();
    RenderLoopContext& context = camera->GetRenderLoopContext();
    const VisibleRendererList visible;
    // The pre-pass path comes first and last to show that the message is logged on each such
    // render, not just once. Those renders still set the queue ranges and run the opaque stage,
    // hence four stages for four paths.
    for (int path : {kRenderingPathPrepass, kRenderingPathForward, kRenderingPathVertexLit, kRenderingPathPrepass})
    {
        // A new capture for each path, so that messages from an earlier render are not counted
        // again.
        LogCapture log;
        DoRenderLoop(context, path, visible, false);
        EXPECT_EQ(log.CountMessages("Pre-pass rendering loop should never happen on this platform!"),
                  path == kRenderingPathPrepass ? 1u : 0u)
            << path << log.Console();
        // The transparent range is the last one set.
        EXPECT_EQ(context.m_FirstQueue, 2501);
        EXPECT_EQ(context.m_LastQueue, 5000);
    }
    // The opaque stage of the image effects ran once per render.
    EXPECT_EQ(context.GetOpaqueStageCount(), 4);
}

TEST(CombinerReuseTest, SetClearAndAsk)
{
    // The flag outlives a single test, so the case starts from a known state and clears it again
    // at the end.
    ClearCombinerReuse();
    EXPECT_FALSE(IsCombinerReuse());
    SetCombinerReuse();
    // Set twice on purpose: it is a flag and not a counter, so the single clear below is enough to
    // undo both.
    SetCombinerReuse();
    EXPECT_TRUE(IsCombinerReuse());
    ClearCombinerReuse();
    EXPECT_FALSE(IsCombinerReuse());
}
} // namespace
