/*
 * Checks which passes the vertex-lit loop picks, how it orders and batches them, and where camera
 * renderables come in between. Draw culls the scene, builds the context's records, sets a queue
 * range and runs the loop over either the opaque or the transparent objects; the static batch
 * order test goes through DoRenderLoop instead. Renderers and NamedRenderable objects append to
 * the same m_Calls list, so their relative order can be compared by name. Tests may change
 * gGraphicsCaps and the level's lightmaps, which TearDown restores or destroys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestFixture.h"

namespace
{
// The position of a pass is what the tests compare: 0 is the vertex pass, 1 the lightmapped and 2
// the RGBM one. An object draws just one of the three, so it adds a single name to the calls.
const char* const kVertexLit = R"(Shader "Vertex Lit" {
SubShader {
    Pass { Tags { "LightMode" = "Vertex" } }
    Pass { Tags { "LightMode" = "VertexLM" } }
    Pass { Tags { "LightMode" = "VertexLMRGBM" } }
}
})";

// Neither pass has a LightMode tag, so both are drawn and every object becomes a multi-pass
// object.
const char* const kTwoPlainPasses = R"(Shader "Two Plain" {
SubShader {
    Pass { }
    Pass { }
}
})";

// Notes its draw among the renderers' draws.
class NamedRenderable : public CameraRenderable
{
public:
    NamedRenderable(const char* name, std::vector<rendertest::RenderCall>& calls) : m_Name(name), m_Calls(calls) {}
    // Subset -1 and null channels fill the fields that only a renderer's draw has. A draw made
    // during combiner reuse changes the recorded name, so comparing names also catches that.
    void RenderNow() override
    {
        // Camera renderables never draw while combiners are being reused.
        m_Calls.push_back({IsCombinerReuse() ? m_Name + " (reusing)" : m_Name, -1, nullptr, Matrix4x4f(),
                           Vector4f(0, 0, 0, 0)});
    }

private:
    std::string m_Name;
    // Refers to the fixture's m_Calls, which puts these draws in sequence with those of the
    // renderers. The list must outlive this object.
    std::vector<rendertest::RenderCall>& m_Calls;
};

class VertexLitRenderLoopTest : public RenderLoopFixture
{
protected:
    // The constructor runs before SetUp, so the classes are registered before any test asks
    // SetLevelLightmap for a LightmapSettings or a Texture2D.
    VertexLitRenderLoopTest()
    {
        RegisterTestClasses({{CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_LevelGameManager, &RegisterClass_LevelGameManager},
                             {CLASS_LightmapSettings, &RegisterClass_LightmapSettings}},
                            ClassStage::kInitialized);
    }

    void SetUp() override
    {
        RenderLoopFixture::SetUp();
        m_Camera = MakePlacedCamera(Vector3f(0, 0, 0));
        m_Camera->SetRenderingPath(kRenderPathVertexLit);
        // The device test overwrites fields of the global caps; TearDown copies this back so later
        // suites see the real values.
        m_SavedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        // The manager lists renderables by address, so each one is taken off its list before it is
        // deleted.
        for (NamedRenderable* renderable : m_Renderables)
        {
            m_Manager->RemoveCameraRenderable(*renderable);
            delete renderable;
        }
        m_Renderables.clear();
        gGraphicsCaps = m_SavedCaps;
        if (m_Lightmaps != nullptr)
            DestroySingleObject(m_Lightmaps);
        if (m_LightmapTexture != nullptr)
            DestroySingleObject(m_LightmapTexture);
        RenderLoopFixture::TearDown();
    }

    // With one, lightmap 0 of the level has a main texture; without, the level has no lightmaps.
    void SetLevelLightmap(bool one)
    {
        // Made on the first call and reused by later ones, so a test that loops over cases has one
        // settings object and one texture for TearDown to destroy.
        if (m_Lightmaps == nullptr)
        {
            m_Lightmaps = MakeManager<LightmapSettings>(CLASS_LightmapSettings, ManagerTable::kLightmapSettings);
            m_LightmapTexture = Make<Texture2D>(CLASS_Texture2D);
        }
        LightmapData entry;
        entry.m_Lightmap = m_LightmapTexture;
        m_Lightmaps->SetLightmaps(one ? std::vector<LightmapData>{entry} : std::vector<LightmapData>{});
    }

    // Runs one half of the frame, opaque or transparent, as a separate loop call. The returned
    // loop belongs to the camera's context, so its passes and batch count should be read before
    // the next Draw.
    VertexLitRenderLoop& Draw(bool opaque)
    {
        m_Visible = VisibleList();
        RenderLoopContext& context = m_Camera->GetRenderLoopContext();
        // The order matters: the records have to be built from the visible list before the object
        // lists handed to PerformRendering have anything in them.
        context.Prepare(false);
        context.BuildRecords(m_Visible);
        // The two calls share kRenderLoopOpaqueEnd as a boundary, the end of the opaque range and
        // the start of the transparent one. The range also decides which camera renderables a call
        // may draw.
        context.m_FirstQueue = opaque ? 0 : kRenderLoopOpaqueEnd;
        context.m_LastQueue = opaque ? kRenderLoopOpaqueEnd : kRenderLoopTransparentEnd;
        VertexLitRenderLoop& loop = context.GetVertexLitLoop();
        loop.PerformRendering(context, opaque ? context.m_OpaqueObjects : context.m_TransparentObjects, opaque, false);
        return loop;
    }

    std::vector<std::string> CallNames() const
    {
        std::vector<std::string> names;
        for (const rendertest::RenderCall& call : m_Calls)
            names.push_back(call.name);
        return names;
    }

    void AddRenderable(const char* name, int queue)
    {
        m_Renderables.push_back(new NamedRenderable(name, m_Calls));
        m_Manager->AddCameraRenderable(*m_Renderables.back(), queue);
    }

    Camera* m_Camera = nullptr;
    VisibleRendererList m_Visible;
    // Owned here: AddRenderable allocates them and TearDown deletes them.
    std::vector<NamedRenderable*> m_Renderables;
    GraphicsCaps m_SavedCaps;
    LightmapSettings* m_Lightmaps = nullptr;
    Texture2D* m_LightmapTexture = nullptr;
};

// Which of the vertex, lightmapped and RGBM-lightmapped passes an object draws.
TEST_F(VertexLitRenderLoopTest, TheLightmapAndTheDeviceChooseTheVertexPass)
{
    struct Case
    {
        const char* what;
        int lightmapIndex;
        bool levelHasLightmap;
        bool rgbm;
        int texUnits;
        int passIndex;
    };
    // Each row changes what the choice depends on. An RGBM lightmap needs both device support and
    // a third texture unit; with two units the object falls back to pass 1 instead of losing its
    // lightmap.
    const Case cases[] = {
        {"no lightmap index (255): the vertex pass", 255, true, false, 8, 0},
        {"index 0 of a level without lightmaps: the vertex pass", 0, false, false, 8, 0},
        {"index 0 with a lightmap: the lightmapped pass", 0, true, false, 8, 1},
        {"RGBM with three units: the RGBM pass", 0, true, true, 3, 2},
        {"RGBM with two units: the plain lightmapped pass", 0, true, true, 2, 1},
    };
    for (const Case& c : cases)
    {
        // Both clears keep an earlier case's object and draws out of the counts of one expected
        // below.
        m_Renderers.clear();
        m_Calls.clear();
        SetLevelLightmap(c.levelHasLightmap);
        gGraphicsCaps.supportsRGBMLightmaps = c.rgbm;
        gGraphicsCaps.maxTexUnits = c.texUnits;
        rendertest::TestRenderer& renderer =
            MakeRenderer("object", Vector3f(0, 0, 5), {MakeMaterial(MakeShaderFromText(kVertexLit), 2000)});
        renderer.SetLightmapIndex(c.lightmapIndex);

        VertexLitRenderLoop& loop = Draw(true);

        ASSERT_EQ(loop.GetPasses().size(), 1u) << c.what;
        EXPECT_EQ(loop.GetPasses()[0].GetPassIndex(), c.passIndex) << c.what;
        // An object with a single pass still carries the first-pass flag.
        EXPECT_NE(loop.GetPasses()[0].passWord & kVertexLitPassFirst, 0u) << c.what;
        EXPECT_EQ(m_Calls.size(), 1u) << c.what;
    }
}

TEST_F(VertexLitRenderLoopTest, PassUsabilityFollowsLightModeLightmapAndRGBM)
{
    struct Case
    {
        bool softVegetation;
        uint32_t options;
        int lightMode;
        bool lightmapped;
        bool rgbm;
        bool usable;
    };
    // Columns are soft vegetation, options, light mode, lightmapped, RGBM and the expected answer.
    // Mode 0 ignores the lightmap, but option 1 rules the pass out unless soft vegetation is on.
    // Mode 1 needs an object without a lightmap, mode 2 a lightmap without RGBM and mode 3 a
    // lightmap with RGBM. Modes 4 and 5 are refused in the rows given.
    const Case cases[] = {
        {false, 0, 0, true, true, true},   {false, 1, 0, false, false, false}, {true, 1, 0, false, false, true},
        {false, 0, 1, false, false, true}, {false, 0, 1, true, false, false},  {false, 0, 2, true, false, true},
        {false, 0, 2, true, true, false},  {false, 0, 2, false, false, false}, {false, 0, 3, true, true, true},
        {false, 0, 3, true, false, false}, {false, 0, 4, false, false, false}, {false, 0, 5, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVertexLitPassUsable(c.softVegetation, c.options, c.lightMode, c.lightmapped, c.rgbm), c.usable)
            << "mode " << c.lightMode << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm;
}

// Through the selection step: path 0 draws through this loop, statically batched objects in ascending
// batch index (the forward loop sorts them the other way), and the combiner reuse is off afterwards.
TEST_F(VertexLitRenderLoopTest, StaticBatchIndicesDrawAscendingThroughTheVertexLitPath)
{
    Halvo::Material* material = MakeMaterial(MakeShaderFromText(kVertexLit), 2000);
    // By distance the order would be 3, 1, 2, so the expected 1, 2, 3 can come only from the batch
    // index.
    MakeRenderer("batch 3", Vector3f(0, 0, 5), {material}).SetStaticBatchIndex(3);
    MakeRenderer("batch 1", Vector3f(0, 0, 6), {material}).SetStaticBatchIndex(1);
    MakeRenderer("batch 2", Vector3f(0, 0, 7), {material}).SetStaticBatchIndex(2);
    m_Visible = VisibleList();

    DoRenderLoop(m_Camera->GetRenderLoopContext(), kRenderingPathVertexLit, m_Visible, false);

    EXPECT_EQ(CallNames(), (std::vector<std::string>{"batch 1", "batch 2", "batch 3"}));
    EXPECT_FALSE(IsCombinerReuse());
}

TEST_F(VertexLitRenderLoopTest, MultiPassObjectsBreakBatchesUnlessStaticallyBatched)
{
    struct Case
    {
        const char* what;
        int staticBatchIndex;
        int batchStarts;
    };
    // Two objects with two passes make four records, sorted as a0, b0, a1, b1. Unbatched, each
    // record starts a batch, which gives 4. With static batch index 1, a0 and b0 share a batch and
    // so do a1 and b1, which gives 2. The number of draws stays 4 either way.
    const Case cases[] = {
        {"not batched: every pass alone", 0, 4},
        {"statically batched: one batch per pass", 1, 2},
    };
    for (const Case& c : cases)
    {
        m_Renderers.clear();
        m_Calls.clear();
        Halvo::Material* material = MakeMaterial(MakeShaderFromText(kTwoPlainPasses), 2000);
        MakeRenderer("a", Vector3f(0, 0, 5), {material}).SetStaticBatchIndex(c.staticBatchIndex);
        MakeRenderer("b", Vector3f(0, 0, 6), {material}).SetStaticBatchIndex(c.staticBatchIndex);

        VertexLitRenderLoop& loop = Draw(true);

        EXPECT_EQ(loop.GetBatchStartCount(), c.batchStarts) << c.what;
        EXPECT_EQ(m_Calls.size(), 4u) << c.what;
        ASSERT_EQ(loop.GetPasses().size(), 4u) << c.what;
        for (const VertexLitPassRecord& pass : loop.GetPasses())
            EXPECT_NE(pass.passWord & kVertexLitPassMultiple, 0u) << c.what;
        // First passes of both objects, nearer first, then the second passes.
        EXPECT_EQ(loop.GetPasses()[0].objectIndex, 0) << c.what;
        EXPECT_EQ(loop.GetPasses()[1].objectIndex, 1) << c.what;
        // The third record is where the second passes begin, so no object has both its passes
        // drawn before the other's first.
        EXPECT_EQ(loop.GetPasses()[2].GetPassIndex(), 1) << c.what;
    }
}

TEST_F(VertexLitRenderLoopTest, ATransparentOrderDrawsFartherFirst)
{
    // Queue 3000 puts both objects in the transparent list. The nearer one is added first, so
    // insertion order would give the wrong result.
    Halvo::Material* material = MakeMaterial(MakeShaderFromText(kVertexLit), 3000);
    MakeRenderer("near", Vector3f(0, 0, 5), {material});
    MakeRenderer("far", Vector3f(0, 0, 9), {material});

    Draw(false);

    EXPECT_EQ(CallNames(), (std::vector<std::string>{"far", "near"}));
}
TEST_F(VertexLitRenderLoopTest, CameraRenderablesDrawWhenTheQueueRisesAndOnlyInTheirCallsRange)
{
    Halvo::Material* geometry = MakeMaterial(MakeShaderFromText(kVertexLit), 2000);
    Halvo::Material* later = MakeMaterial(MakeShaderFromText(kVertexLit), 2450);
    Halvo::Material* transparent = MakeMaterial(MakeShaderFromText(kVertexLit), 3000);
    MakeRenderer("geometry", Vector3f(0, 0, 5), {geometry});
    MakeRenderer("later", Vector3f(0, 0, 5), {later});
    MakeRenderer("transparent", Vector3f(0, 0, 5), {transparent});
    // The renderable at 2000 has the same queue as the first object and is expected ahead of it.
    // The one at 4000 lies beyond the last object, so the loop must still draw what remains in its
    // range once the objects run out.
    AddRenderable("at 2000", 2000);
    AddRenderable("at 2600", 2600);
    AddRenderable("at 4000", 4000);

    Draw(true);
    // Queue 2450 still belongs to the opaque call, while the renderable at 2600 is left for the
    // transparent one.
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"at 2000", "geometry", "later"}));

    m_Calls.clear();
    Draw(false);
    // The transparent call never draws the renderables below its first queue.
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"at 2600", "transparent", "at 4000"}));
    EXPECT_FALSE(IsCombinerReuse());
}
} // namespace
