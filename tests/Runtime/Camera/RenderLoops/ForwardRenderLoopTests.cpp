/*
 * Runs the forward render loop over small scenes and checks what it leaves behind: pass records,
 * batch starts, light blocks and recorded draws. Draw() in the first fixture keeps the order the
 * loop needs: prepare the context, build the records, set the queue range, then render. Renderers
 * and camera renderables log into the same m_Calls list, so a test can read their relative order
 * from it. The light fixture adds a light manager and quality settings, and its tests spell the
 * steps out because lights have to be culled after the context is prepared and before the loop
 * picks among them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/glazework/Library/Pass.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestFixture.h"

namespace
{
// Pass order matters here: the base pass is index 0 and the additional one index 1, which the pass
// index checks rely on.
const char* const kBaseAndAdd = R"(Shader "Base And Add" {
SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } }
    Pass { Tags { "LightMode" = "ForwardAdd" } }
}
})";

// Two untagged passes make an object multi-pass without needing a light. The batching test
// recognises this shader by comparing the pointer, so its table has to hold this constant and not
// a copy of the text.
const char* const kTwoPlainPasses = R"(Shader "Two Plain" {
SubShader {
    Pass { }
    Pass { }
}
})";

const char* const kOnePlainPass = R"(Shader "One Plain" {
SubShader {
    Pass { }
}
})";

// Notes its draw among the renderers' draws.
class NamedRenderable : public CameraRenderable
{
public:
    // The call list is held by reference and has to outlive the object; the name is copied into a
    // string.
    NamedRenderable(const char* name, std::vector<rendertest::RenderCall>& calls) : m_Name(name), m_Calls(calls) {}
    // Tests that add renderables compare names alone, so the remaining members are fillers.
    void RenderNow() override { m_Calls.push_back({m_Name, -1, nullptr, Matrix4x4f(), Vector4f(0, 0, 0, 0)}); }

private:
    std::string m_Name;
    std::vector<rendertest::RenderCall>& m_Calls;
};

class ForwardRenderLoopTest : public RenderLoopFixture
{
protected:
    void SetUp() override
    {
        RenderLoopFixture::SetUp();
        // With the camera at the origin, a renderer at z 5 is nearer than one at z 6, which the
        // nearest-first check depends on.
        m_Camera = MakePlacedCamera(Vector3f(0, 0, 0));
    }
    // Renderables are unregistered before they are deleted, so the manager is not left with a
    // reference to a freed object. The base fixture goes last because the loop still uses
    // m_Manager.
    void TearDown() override
    {
        for (NamedRenderable* renderable : m_Renderables)
        {
            m_Manager->RemoveCameraRenderable(*renderable);
            delete renderable;
        }
        m_Renderables.clear();
        RenderLoopFixture::TearDown();
    }

    // The fixture owns what it creates here until TearDown. The vector stores pointers, so its
    // growth does not move an object the manager was given by reference.
    void AddRenderable(const char* name, int queue)
    {
        m_Renderables.push_back(new NamedRenderable(name, m_Calls));
        m_Manager->AddCameraRenderable(*m_Renderables.back(), queue);
    }

    // One forward call over the renderers made so far, for the queue range given.
    ForwardRenderLoop& Draw(bool opaque)
    {
        // Starts from an empty list, so a second Draw in the same test does not carry over entries
        // of the first.
        m_Visible = VisibleList();
        RenderLoopContext& context = m_Camera->GetRenderLoopContext();
        context.Prepare(false);
        context.BuildRecords(m_Visible);
        // Both ranges use kRenderLoopOpaqueEnd, one as its end and the other as its start, so a
        // renderable is not drawn by both calls. The first test checks the far end: a renderable
        // at 5000 stays out of the transparent call.
        context.m_FirstQueue = opaque ? 0 : kRenderLoopOpaqueEnd;
        context.m_LastQueue = opaque ? kRenderLoopOpaqueEnd : kRenderLoopTransparentEnd;
        ForwardRenderLoop& loop = context.GetForwardLoop();
        loop.PerformRendering(context, opaque ? context.m_OpaqueObjects : context.m_TransparentObjects, opaque, false,
                              nullptr, false);
        // Handed back so that a test can read the pass records and the batch count after the draw.
        return loop;
    }

    std::vector<std::string> CallNames() const
    {
        std::vector<std::string> names;
        for (const rendertest::RenderCall& call : m_Calls)
            names.push_back(call.name);
        return names;
    }

    Camera* m_Camera = nullptr;
    // A member and not a local of Draw, so the list still exists when a test inspects the loop's
    // results.
    VisibleRendererList m_Visible;
    std::vector<NamedRenderable*> m_Renderables;
};

// There are no renderers, so queues alone decide: of 1000, 2501, 3000 and 5000 the transparent
// call yields the middle two and the opaque call the first.
TEST_F(ForwardRenderLoopTest, AnEmptyCallDrawsTheRangesRenderablesAndRestoresTheViewMatrix)
{
    AddRenderable("background", 1000);
    AddRenderable("first transparent", 2501);
    AddRenderable("halo", 3000);
    AddRenderable("end of range", 5000);
    // The camera stands at the origin, so its view matrix cannot hold this translation. A match
    // after the draw shows that the call itself put the camera's matrix on the device.
    Matrix4x4f elsewhere;
    elsewhere.SetTranslate(Vector3f(7, 8, 9));
    m_Device->SetViewMatrix(elsewhere);

    Draw(false);

    EXPECT_EQ(CallNames(), (std::vector<std::string>{"first transparent", "halo"}));
    const Matrix4x4f& view = m_Camera->GetWorldToCameraMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m_Device->GetViewMatrix()[i], view[i]) << i;

    // The opaque call draws the background, never the transparent ones.
    m_Calls.clear();
    // The four renderables are still registered, so the same set is now offered to the opaque
    // range.
    Draw(true);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"background"}));
}

// Both objects share one position, which leaves their queues, 2501 and 3000, to order them. The
// renderable at 2800 has no object at its queue and must still come out between the two, the one
// at 4000 after the last object, and the one at 2000 not at all.
TEST_F(ForwardRenderLoopTest, RenderablesAtAQueueDrawAfterItsObjectsAndBeforeHigherOnes)
{
    Shader* shader = MakeShaderFromText(kOnePlainPass);
    MakeRenderer("at 2501", Vector3f(0, 0, 5), {MakeMaterial(shader, 2501)});
    MakeRenderer("at 3000", Vector3f(0, 0, 5), {MakeMaterial(shader, 3000)});
    AddRenderable("below the range", 2000);
    AddRenderable("renderable 2501", 2501);
    AddRenderable("renderable 2800", 2800);
    AddRenderable("renderable 3000", 3000);
    AddRenderable("renderable 4000", 4000);

    Draw(false);

    EXPECT_EQ(CallNames(), (std::vector<std::string>{"at 2501", "renderable 2501", "renderable 2800",
                                                     "renderable 3000", "at 3000", "renderable 4000"}));
}

TEST_F(ForwardRenderLoopTest, AnAdditionalPassWithoutAdditionalLightsAddsNoRecord)
{
    Shader* shader = MakeShaderFromText(kBaseAndAdd);
    MakeRenderer("lit by nothing", Vector3f(0, 0, 5), {MakeMaterial(shader, 2000)});

    ForwardRenderLoop& loop = Draw(true);

    // Sizes are asserted, not just expected, because the following lines index element 0.
    ASSERT_EQ(loop.GetObjectData().size(), 1u);
    EXPECT_EQ(loop.GetLightsBlock(0).addLightCount, 0);
    ASSERT_EQ(loop.GetPasses().size(), 1u);
    const ForwardPassRecord& pass = loop.GetPasses()[0];
    EXPECT_EQ(pass.GetPassIndex(), 0);
    EXPECT_EQ(pass.GetLightMode(), Glazework::kLightModeForwardBase);
    // The flags are separate bits of passWord: a lone pass is marked as first without being marked
    // as one of several.
    EXPECT_NE(pass.passWord & kForwardPassFirst, 0u);
    // With one usable pass the object is not multi-pass.
    EXPECT_EQ(pass.passWord & kForwardPassMultiple, 0u);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"lit by nothing"}));
}

// Has no forward pass, so objects using it take the vertex-lit fallback. The order gives the
// indices 0, 1 and 2 expected by the table below.
const char* const kVertexLit = R"(Shader "Vertex Lit" {
SubShader {
    Pass { Tags { "LightMode" = "Vertex" } }
    Pass { Tags { "LightMode" = "VertexLM" } }
    Pass { Tags { "LightMode" = "VertexLMRGBM" } }
}
})";

// Which passes of a subshader an object draws: the forward subshader's, else the vertex-lit fallback's by
// lightmap and RGBM support.
TEST_F(ForwardRenderLoopTest, TheFallbackDrawsTheVertexPassThatFitsTheLightmap)
{
    struct Case
    {
        const char* what;
        const char* shaderText;
        bool lightmapped;
        bool rgbm;
        int lightMode;
        int passIndex;
    };
    // The second row turns RGBM support on without a lightmap: support alone must not move the
    // object off the plain vertex pass.
    const Case cases[] = {
        {"forward: the base pass", kBaseAndAdd, false, false, Glazework::kLightModeForwardBase, 0},
        {"fallback, not lightmapped: the vertex pass", kVertexLit, false, true, Glazework::kLightModeVertex, 0},
        {"fallback, lightmapped: the lightmapped pass", kVertexLit, true, false, Glazework::kLightModeVertexLM, 1},
        {"fallback, lightmapped with RGBM: the RGBM pass", kVertexLit, true, true, Glazework::kLightModeVertexLMRGBM,
         2},
    };
    for (const Case& c : cases)
    {
        // The renderers of the previous row would otherwise be drawn again and break the count of
        // one pass.
        m_Renderers.clear();
        m_Calls.clear();
        // This flag is global, so each row writes it, false included, and does not inherit the
        // value of the row before.
        gGraphicsCaps.supportsRGBMLightmaps = c.rgbm;
        rendertest::TestRenderer& renderer =
            MakeRenderer("object", Vector3f(0, 0, 5), {MakeMaterial(MakeShaderFromText(c.shaderText), 2000)});
        if (c.lightmapped)
            renderer.SetLightmapIndex(0);

        ForwardRenderLoop& loop = Draw(true);

        ASSERT_EQ(loop.GetPasses().size(), 1u) << c.what;
        EXPECT_EQ(loop.GetPasses()[0].GetLightMode(), c.lightMode) << c.what;
        EXPECT_EQ(loop.GetPasses()[0].GetPassIndex(), c.passIndex) << c.what;
        EXPECT_EQ(m_Calls.size(), 1u) << c.what;
    }
}

// Two objects with two passes make four draws. Unbatched, each of the four starts a batch;
// statically batched, the records run a0, b0, a1, b1, so a batch starts only where the pass
// changes, which gives two.
TEST_F(ForwardRenderLoopTest, MultiPassObjectsBreakBatchesUnlessStaticallyBatched)
{
    struct Case
    {
        const char* what;
        const char* shaderText;
        // In the table 0 means not batched, while 1 puts both renderers into the same static
        // batch.
        int staticBatchIndex;
        // The second renderer's own lightmap placement differs from the first one's.
        bool otherPlacement;
        int batchStarts;
    };
    const Case cases[] = {
        {"two passes each, not batched: every pass alone", kTwoPlainPasses, 0, false, 4},
        {"two passes each, statically batched: one batch per pass", kTwoPlainPasses, 1, false, 2},
        {"one pass, equal objects share a batch", kOnePlainPass, 0, false, 1},
        {"one pass, another lightmap placement breaks it", kOnePlainPass, 0, true, 2},
        {"statically batched ones draw with (1, 1, 0, 0), so the placement does not matter", kOnePlainPass, 1, true,
         1},
    };
    for (const Case& c : cases)
    {
        m_Renderers.clear();
        m_Calls.clear();
        Halvo::Material* material = MakeMaterial(MakeShaderFromText(c.shaderText), 2000);
        // Nearer than b, so this one becomes object 0 in the checks below.
        rendertest::TestRenderer& a = MakeRenderer("a", Vector3f(0, 0, 5), {material});
        rendertest::TestRenderer& b = MakeRenderer("b", Vector3f(0, 0, 6), {material});
        a.SetStaticBatchIndex(c.staticBatchIndex);
        b.SetStaticBatchIndex(c.staticBatchIndex);
        if (c.otherPlacement)
            b.SetLightmapTilingOffset(Vector4f(2, 2, 0.5f, 0.5f));

        ForwardRenderLoop& loop = Draw(true);

        EXPECT_EQ(loop.GetBatchStartCount(), c.batchStarts) << c.what;
        // A pointer comparison, valid because the table stores the constant itself.
        const size_t passes = c.shaderText == kTwoPlainPasses ? 2u : 1u;
        // Batching lowers the number of batch starts, not of draws: an object is still drawn once
        // per pass.
        EXPECT_EQ(m_Calls.size(), 2 * passes) << c.what;
        // Passes of both objects: the first passes of all objects come first, nearer objects first.
        ASSERT_EQ(loop.GetPasses().size(), 2 * passes) << c.what;
        // For two passes, indices 0 then 1 rule out an order by object, which would give 0 and 0.
        EXPECT_EQ(loop.GetPasses()[0].objectIndex, 0) << c.what;
        EXPECT_EQ(loop.GetPasses()[1].objectIndex, 1) << c.what;
        // The cast gives both branches the same unsigned type as the masked pass word.
        const uint32_t multiple = passes == 2 ? static_cast<uint32_t>(kForwardPassMultiple) : 0u;
        for (const ForwardPassRecord& pass : loop.GetPasses())
            EXPECT_EQ(pass.passWord & kForwardPassMultiple, multiple) << c.what;
    }
}

class ForwardLightsTest : public ForwardRenderLoopTest
{
protected:
    // Registration happens in the constructor, ahead of SetUp, because objects of these classes
    // are created by class ID from there on.
    ForwardLightsTest()
    {
        RegisterTestClasses({{CLASS_Light, &RegisterClass_Light}, {CLASS_QualitySettings, &RegisterClass_QualitySettings}},
                            ClassStage::kInitialized);
    }

    void SetUp() override
    {
        ForwardRenderLoopTest::SetUp();
        CreateLightManager();
        QualitySettings* quality = MakeManager<QualitySettings>(CLASS_QualitySettings, ManagerTable::kQualitySettings);
        // A failed ASSERT leaves SetUp with m_Quality still null, which is the case TearDown tests
        // for.
        ASSERT_NE(quality, nullptr);
        m_Quality = quality;
    }
    void TearDown() override
    {
        if (m_Quality != nullptr)
            DestroySingleObject(m_Quality);
        ForwardRenderLoopTest::TearDown();
    }

    // Caps the additional per-pixel lights, so a test calls it before drawing: 2 in the fade test,
    // 1 in the test of pass choice.
    void SetPixelLightCount(int count)
    {
        // The level's fields have no setters; the test edits the level in use.
        const_cast<QualitySetting&>(m_Quality->GetCurrent()).pixelLightCount = count;
    }

    // Type and intensity are set before the object is activated, so the light joins the manager in
    // its final state.
    Light* MakeDirectionalLight(const char* name, float intensity)
    {
        Halvo::GameObject* gameObject = MakeObject(name, Vector3f(0, 0, 0));
        Light* light = Make<Light>(CLASS_Light);
        light->Reset();
        light->SetType(Light::kLightDirectional);
        light->SetIntensity(intensity);
        gameObject->AttachComponent(*light);
        gameObject->Activate();
        return light;
    }

    QualitySettings* m_Quality = nullptr;
};

// Four white directional lights: the brightest is the main light, the next two the additional ones, and
// the second of those fades against its neighbours' scores.
TEST_F(ForwardLightsTest, TheLastAdditionalLightTakesTheBlocksFade)
{
    SetPixelLightCount(2);
    Light* main = MakeDirectionalLight("main", 1.0f);
    Light* first = MakeDirectionalLight("first", 0.9f);
    Light* second = MakeDirectionalLight("second", 0.8f);
    MakeDirectionalLight("rest", 0.7f);
    MakeRenderer("lit", Vector3f(0, 0, 5), {MakeMaterial(MakeShaderFromText(kBaseAndAdd), 2000)});

    // Draw() has no step for lights. FindActiveLights reads m_ShadowCullData of the prepared
    // context, and its result has to exist before PerformRendering selects lights per object.
    RenderLoopContext& context = m_Camera->GetRenderLoopContext();
    m_Visible = VisibleList();
    context.Prepare(false);
    GetLightManager().FindActiveLights(context.m_ShadowCullData, false);
    context.BuildRecords(m_Visible);
    context.m_FirstQueue = 0;
    context.m_LastQueue = kRenderLoopOpaqueEnd;
    ForwardRenderLoop& loop = context.GetForwardLoop();
    loop.PerformRendering(context, context.m_OpaqueObjects, true, false, nullptr, false);
    // Ends the camera's light list, but the block read below keeps pointers to the lights
    // themselves, which are still alive.
    GetLightManager().EndCameraLights();

    const ForwardLightsBlock& block = loop.GetLightsBlock(0);
    EXPECT_EQ(block.mainLight, main);
    ASSERT_EQ(block.addLightCount, 2);
    EXPECT_EQ(block.GetAddLights()[0], first);
    EXPECT_EQ(block.GetAddLights()[1], second);
    // (0.8 - 0.7) / (0.9 - 0.7 + 0.001) of the scores.
    EXPECT_NEAR(block.lastAddLightFade, 0.1f / 0.201f, 1e-4f);

    // The base pass once, then the additional pass once per light with that light's colour and fade.
    ASSERT_EQ(loop.GetPasses().size(), 2u);
    ASSERT_EQ(m_Calls.size(), 3u);
    // The fade belongs to the last additional light, so the colour of the one before it is
    // compared unscaled.
    EXPECT_NEAR(m_Calls[1].lightColor.x, first->GetFinalColor().r, 1e-5f);
    EXPECT_NEAR(m_Calls[2].lightColor.x, second->GetFinalColor().r * block.lastAddLightFade, 1e-5f);
    EXPECT_NEAR(m_Calls[2].lightColor.w, second->GetFinalColor().a * block.lastAddLightFade, 1e-5f);
}

// Neighbours that share a shader still draw the passes their own lightmap and lights allow: the choice
// follows each object, not the one before it.
TEST_F(ForwardLightsTest, EachObjectGetsThePassesOfItsShaderLightmapAndLights)
{
    SetPixelLightCount(1);
    MakeDirectionalLight("main", 1.0f);
    // Reaches layer 0 only.
    MakeDirectionalLight("extra", 0.9f)->SetCullingMask(1u << 0);
    Shader* forward = MakeShaderFromText(kBaseAndAdd);
    Shader* vertex = MakeShaderFromText(kVertexLit);
    gGraphicsCaps.supportsRGBMLightmaps = false;
    const int base = Glazework::kLightModeForwardBase;
    const int add = Glazework::kLightModeForwardAdd;
    // An object on layer 1 lies outside the extra light's mask and so loses the additional pass,
    // although its shader has one. Rows with the same shader follow each other with different
    // answers, so reusing the previous object's choice would fail.
    struct Case
    {
        const char* name;
        Shader* shader;
        int layer;
        bool lightmapped;
        std::vector<int> lightModes;
    };
    const Case cases[] = {
        {"lit twice", forward, 0, false, {base, add}},
        {"lit once", forward, 1, false, {base}},
        {"lit twice again", forward, 0, false, {base, add}},
        {"fallback", vertex, 0, false, {Glazework::kLightModeVertex}},
        {"fallback, lightmapped", vertex, 0, true, {Glazework::kLightModeVertexLM}},
        {"fallback again", vertex, 0, false, {Glazework::kLightModeVertex}},
        {"lit once again", forward, 1, false, {base}},
    };
    for (const Case& c : cases)
    {
        rendertest::TestRenderer& renderer = MakeRenderer(c.name, Vector3f(0, 0, 5), {MakeMaterial(c.shader, 2000)});
        renderer.SetLayer(c.layer);
        if (c.lightmapped)
            renderer.SetLightmapIndex(0);
    }

    RenderLoopContext& context = m_Camera->GetRenderLoopContext();
    m_Visible = VisibleList();
    context.Prepare(false);
    GetLightManager().FindActiveLights(context.m_ShadowCullData, false);
    context.BuildRecords(m_Visible);
    ForwardRenderLoop& loop = context.GetForwardLoop();
    // Pass records are all this test reads, so it stops short of drawing.
    loop.PreparePasses(context, context.m_OpaqueObjects, true);
    GetLightManager().EndCameraLights();

    const size_t count = sizeof(cases) / sizeof(cases[0]);
    ASSERT_EQ(context.m_OpaqueObjects.size(), count);
    // The walk below maps a counter to object pass / 2 and pass index pass % 2, so 3 means object
    // 1, pass 1. This collects modes in pass order however the records are sorted. It does not
    // visit pass index 2, the RGBM pass, so it needs supportsRGBMLightmaps off.
    std::vector<std::vector<int>> modes(count);
    for (size_t pass = 0; pass < count * 2; ++pass)
        for (const ForwardPassRecord& record : loop.GetPasses())
            if (static_cast<size_t>(record.GetPassIndex()) == pass % 2 && static_cast<size_t>(record.objectIndex) ==
                                                                              pass / 2)
                modes[pass / 2].push_back(record.GetLightMode());
    for (size_t i = 0; i < count; ++i)
    {
        const Case& c = cases[i];
        // Everything shares one position and queue, and the objects are expected in creation
        // order; this ties object i to row i before the modes are compared.
        ASSERT_EQ(context.m_OpaqueObjects[i].visibleRecord->renderer, m_Renderers[i].get()) << c.name;
        EXPECT_EQ(modes[i], c.lightModes) << c.name;
    }
}

TEST_F(ForwardRenderLoopTest, BatchStatesCompareTheirLightsAndTolerances)
{
    ForwardLightsBlock lightsA = {};
    ForwardLightsBlock lightsB = {};
    lightsA.lastAddLightFade = lightsB.lastAddLightFade = 1.0f;
    ForwardBatchState a;
    a.rendererType = 1;
    a.transformType = 0;
    a.lights = &lightsA;
    ForwardBatchState b = a;
    // The two states point at different blocks with equal contents, so equality has to look into
    // the blocks and not at their addresses.
    b.lights = &lightsB;
    EXPECT_TRUE(a == b);

    // The initial state has no lights block: it equals only itself.
    ForwardBatchState initial;
    EXPECT_TRUE(initial == initial);
    EXPECT_FALSE(initial == ForwardBatchState());

    struct Case
    {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing.
        void (*change)(ForwardBatchState& state, ForwardLightsBlock& lights);
        bool equal;
    };
    // The steps straddle the tolerances: 5e-7 against 1e-6, and 0.06 and 0.07 around 1/16 =
    // 0.0625. SH coefficients have no tolerance, so even 1e-30 separates two states.
    const Case cases[] = {
        {"inverse scale within 1e-6", [](ForwardBatchState& s, ForwardLightsBlock&) { s.invScale += 5e-7f; }, true},
        {"inverse scale beyond", [](ForwardBatchState& s, ForwardLightsBlock&) { s.invScale += 1e-4f; }, false},
        {"LOD fade within 1/16", [](ForwardBatchState& s, ForwardLightsBlock&) { s.lodFade += 0.06f; }, true},
        {"LOD fade beyond", [](ForwardBatchState& s, ForwardLightsBlock&) { s.lodFade += 0.07f; }, false},
        {"fade within 1e-6", [](ForwardBatchState&, ForwardLightsBlock& l) { l.lastAddLightFade += 5e-7f; }, true},
        {"fade beyond", [](ForwardBatchState&, ForwardLightsBlock& l) { l.lastAddLightFade -= 0.5f; }, false},
        {"an SH coefficient", [](ForwardBatchState&, ForwardLightsBlock& l) { l.shCoefficients[26] = 1e-30f; }, false},
        {"the light counts", [](ForwardBatchState&, ForwardLightsBlock& l) { l.vertexLightCount = 1; }, false},
        {"the lightmap placement",
         [](ForwardBatchState& s, ForwardLightsBlock&) { s.lightmapScaleOffset.w = 0.5f; }, false},
        {"the receiver flag", [](ForwardBatchState& s, ForwardLightsBlock&) { s.receiveShadows = 1; }, false},
        {"the pass", [](ForwardBatchState& s, ForwardLightsBlock&) { s.passIndex = 1; }, false},
        {"the light mode", [](ForwardBatchState& s, ForwardLightsBlock&) { s.lightMode = 4; }, false},
    };
    for (const Case& c : cases)
    {
        // Each row edits its own copy. Were changed.lights left pointing at lightsA, an edit would
        // alter both sides and they would still compare equal.
        ForwardLightsBlock lights = lightsA;
        ForwardBatchState changed = a;
        changed.lights = &lights;
        c.change(changed, lights);
        EXPECT_EQ(a == changed, c.equal) << c.what;
    }
}
} // namespace
