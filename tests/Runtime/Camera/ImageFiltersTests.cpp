// Image-filter chains, their temporary textures and the blit primitive, over a headless device whose
// render surfaces are tokens and whose immediate-mode quads are recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestFixture.h"

namespace
{
class FilterDevice : public FakeShaderDevice
{
public:
    struct Quad
    {
        std::vector<Vector3f> vertices;
        std::vector<Vector3f> texCoords;
        Matrix4x4f world;
        Matrix4x4f projection;
        RenderSurfaceHandle color;
        RenderSurfaceHandle depth;
    };

    FilterDevice()
    {
        SetMaxRenderBufferSize(4096);
        // A device that stores render textures upside down, so the flip marks show.
        m_UprightRenderTextures = 0;
        // Colour, HDR and depth targets, as an ES 2.0 device with float targets has them.
        for (int format : {GetDefaultRTFormat(), GetDefaultHDRRTFormat(), 1})
            gGraphicsCaps.supportsRenderTextureFormat[format] = true;
    }

    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, TextureDimension, uint32_t, int) override
    {
        return NewSurface();
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int) override { return NewSurface(); }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        if (surface.object == m_Color.object)
            m_Color = RenderSurfaceHandle();
        if (surface.object == m_Depth.object)
            m_Depth = RenderSurfaceHandle();
        surface = RenderSurfaceHandle();
    }
    bool SetRenderTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int, int) override
    {
        const bool changed = color.object != m_Color.object || depth.object != m_Depth.object;
        m_Color = color;
        m_Depth = depth;
        return changed;
    }
    RenderSurfaceHandle GetActiveRenderColorSurface() const override { return m_Color; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_Depth; }

    void ImmediateBegin(GfxPrimitiveType type) override
    {
        EXPECT_EQ(type, kPrimitiveQuads);
        quads.push_back({{}, {}, GetWorldMatrix(), GetProjectionMatrix(), m_Color, m_Depth});
    }
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        quads.back().texCoords.push_back(Vector3f(x, y, z));
    }
    void ImmediateVertex(float x, float y, float z) override { quads.back().vertices.push_back(Vector3f(x, y, z)); }

    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                               int height) override
    {
        grabs.push_back({color, {x, y, width, height}});
    }

    struct Grab
    {
        RenderSurfaceHandle color;
        int rect[4];
    };
    std::vector<Quad> quads;
    std::vector<Grab> grabs;

private:
    RenderSurfaceHandle NewSurface()
    {
        m_Tokens.emplace_back(new char);
        return RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(m_Tokens.back().get()));
    }

    RenderSurfaceHandle m_Color, m_Depth;
    std::vector<std::unique_ptr<char>> m_Tokens;
};

// What one filter call saw.
struct FilterCall
{
    std::string name;
    RenderTexture* source;
    RenderTexture* destination;
    // The source's vertical texel size at the call: negative when stored upside down.
    float sourceTexelY;
};

std::vector<FilterCall> gCalls;
// Run inside the callbacks that blit.
Halvo::Material* gFilterMaterial = nullptr;

void RecordFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    gCalls.push_back({behaviour != nullptr ? behaviour->GetGameObjectPtr()->GetName() : "", source, destination,
                      source != nullptr ? source->GetTexelSizeY() : 0.0f});
    EXPECT_TRUE(IsBlitInFilter());
}

// A second callback, so one behaviour can carry two filters.
void RecordOtherFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    RecordFilter(behaviour, source, destination);
    gCalls.back().name += "'";
}

void BlitFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    RecordFilter(behaviour, source, destination);
    Blit(source, destination, gFilterMaterial, -1, true);
}

const char* const kTwoPasses = R"(Shader "Two Passes" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass { SetTexture [_MainTex] { combine texture } } Pass { SetTexture [_MainTex] { combine texture } } }
})";
const char* const kOnePass = R"(Shader "One Pass" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass { SetTexture [_MainTex] { combine texture } } }
})";

class ImageFiltersTest : public RenderLoopFixture
{
protected:
    ImageFiltersTest() { RegisterTestClasses({{CLASS_Skybox, &RegisterClass_Skybox}}, ClassStage::kInitialized); }

    void SetUp() override
    {
        RenderLoopFixture::SetUp();
        m_Device.reset();
        m_Device.reset(new FilterDevice());
        m_Filters = static_cast<FilterDevice*>(m_Device.get());
        InitRenderBufferManager();
        m_Camera = MakeCamera("camera");
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Manager->SetCurrentCamera(m_Camera);
        gCalls.clear();
        gFilterMaterial = MakeMaterial(MakeShaderFromText(kOnePass));
    }

    void TearDown() override
    {
        RenderBufferManager* buffers = GetRenderBufferManagerPtr();
        // Every texture the filters took went back to the pool.
        EXPECT_EQ(buffers->GetPooledCount(), buffers->GetFreeCount());
        RenderTexture::SetActive(nullptr);
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            for (int frame = 0; frame <= RenderBufferManager::kFramesBeforeExpiry; ++frame)
                pool->ExpireUnusedBuffers();
        RenderBufferManager::Cleanup();
        CleanupRenderBufferManager();
        gFilterMaterial = nullptr;
        RenderLoopFixture::TearDown();
    }

    // A native filter behaviour on the camera's game object (a component of its own there).
    Behaviour* AddBehaviour()
    {
        Skybox* behaviour = Make<Skybox>(CLASS_Skybox);
        m_Camera->GetGameObjectPtr()->AttachComponent(*behaviour);
        return behaviour;
    }

    static ImageFilterEntry Entry(Behaviour* behaviour, ImageFilterCallback callback = &RecordFilter,
                                  bool opaque = false, bool toLDR = false)
    {
        ImageFilterEntry entry;
        entry.behaviour = behaviour;
        entry.callback = callback;
        entry.opaque = opaque;
        entry.transformsToLDR = toLDR;
        return entry;
    }

    void Render() { m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, ""); }

    ImageFilters& Filters() { return m_Camera->GetRenderLoopContext().GetImageFilters(); }

    // The built-in copy shader, as the data writer ships it, known to the script mapper.
    void AddBlitCopyShader()
    {
        Shader* shader = MakeShaderFromText(FindBuiltinShaderText("Internal-BlitCopy.shader")->text);
        ASSERT_TRUE(shader->IsSupported());
        m_Mapper->AddShader(shader, "Hidden/BlitCopy");
    }

    FilterDevice* m_Filters = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(ImageFiltersTest, FiltersRunInComponentOrderAndKeepTheirPlace)
{
    Behaviour* first = AddBehaviour();
    Behaviour* second = AddBehaviour();
    Behaviour* third = AddBehaviour();
    // Added against the component order; two filters of one behaviour keep the order they came in.
    m_Camera->AddImageFilter(Entry(third));
    m_Camera->AddImageFilter(Entry(first));
    m_Camera->AddImageFilter(Entry(second));
    m_Camera->AddImageFilter(Entry(second, &RecordOtherFilter));
    auto order = [&]() {
        std::vector<Behaviour*> behaviours;
        for (const ImageFilterEntry& entry : Filters().GetFinalFilters())
            behaviours.push_back(entry.behaviour);
        return behaviours;
    };
    EXPECT_EQ(order(), (std::vector<Behaviour*>{first, second, second, third}));
    EXPECT_EQ(Filters().GetFinalFilters()[2].callback, &RecordOtherFilter);

    // Disabled and enabled again: back at its place by component index.
    m_Camera->RemoveImageFilter(Entry(first));
    EXPECT_EQ(order(), (std::vector<Behaviour*>{second, second, third}));
    m_Camera->AddImageFilter(Entry(first));
    EXPECT_EQ(order(), (std::vector<Behaviour*>{first, second, second, third}));
    // Removal takes the behaviour's entries of that callback only.
    m_Camera->RemoveImageFilter(Entry(second, &RecordOtherFilter));
    EXPECT_EQ(order(), (std::vector<Behaviour*>{first, second, third}));
    EXPECT_TRUE(Filters().GetOpaqueFilters().empty());
    EXPECT_FALSE(m_Camera->NeedsImageEffectTarget());

    // A render runs them in that order, each reading what the one before wrote, the last into the screen.
    Render();
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_NE(gCalls[0].source, nullptr);
    EXPECT_EQ(gCalls[1].source, gCalls[0].destination);
    EXPECT_EQ(gCalls[2].source, gCalls[1].destination);
    EXPECT_EQ(gCalls[2].destination, nullptr);
    EXPECT_FALSE(IsBlitInFilter());
    // The scene was drawn into the first filter texture, given back after the render.
    EXPECT_EQ(Filters().GetFirstTexture(), nullptr);
    EXPECT_EQ(m_Camera->GetCurrentTargetTexture(), nullptr);
}

TEST_F(ImageFiltersTest, WithoutRenderTexturesTheErrorIsLoggedOnceAndNoFilterRuns)
{
    m_Camera->AddImageFilter(Entry(AddBehaviour()));
    LogCapture log;
    struct Case
    {
        int npotSupport;
        bool renderToTexture;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{0, true}})
    {
        gGraphicsCaps.npotSupport = c.npotSupport;
        gGraphicsCaps.hasRenderToTexture = c.renderToTexture;
        Render();
        EXPECT_EQ(Filters().GetFirstTexture(), nullptr);
    }
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(log.CountMessages("can't use image filters (npot-RT are not supported or RT are disabled completely)"),
              1u);
    // With the device able again the filter runs.
    gGraphicsCaps.npotSupport = 1;
    gGraphicsCaps.hasRenderToTexture = true;
    Render();
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(ImageFiltersTest, AnLDRFilterMidChainMakesEveryLaterTextureLDR)
{
    const int hdr = m_Device->GetDefaultHDRRTFormat();
    const int ldr = m_Device->GetDefaultRTFormat();
    ASSERT_NE(hdr, ldr);
    ImageFilters& filters = Filters();
    Behaviour* b = AddBehaviour();
    filters.AddImageFilter(Entry(b));
    filters.AddImageFilter(Entry(b, &RecordFilter, false, true));
    filters.AddImageFilter(Entry(b));
    filters.AddImageFilter(Entry(b));
    filters.Prepare(false, true);
    ASSERT_NE(filters.GetFirstTexture(), nullptr);
    EXPECT_EQ(filters.GetFirstTexture()->GetColorFormat(), hdr);
    EXPECT_EQ(filters.GetFirstTexture()->GetDepthFormat(), kTempBufferDepth24);
    EXPECT_EQ(filters.GetSecondTexture()->GetDepthFormat(), kTempBufferNoDepth);
    filters.DoImageFilters(nullptr, false, false, false, true);
    ASSERT_EQ(gCalls.size(), 4u);
    struct Expect
    {
        int source;
        int destination;
    };
    const Expect expected[] = {{hdr, hdr}, {hdr, ldr}, {ldr, ldr}, {ldr, -1}};
    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_NE(gCalls[i].source, nullptr) << i;
        EXPECT_EQ(gCalls[i].source->GetColorFormat(), expected[i].source) << i;
        if (expected[i].destination < 0)
            EXPECT_EQ(gCalls[i].destination, nullptr);
        else
        {
            ASSERT_NE(gCalls[i].destination, nullptr) << i;
            EXPECT_EQ(gCalls[i].destination->GetColorFormat(), expected[i].destination) << i;
            // Every intermediate texture has no depth and is marked stored upside down.
            EXPECT_EQ(gCalls[i].destination->GetDepthFormat(), kTempBufferNoDepth) << i;
            EXPECT_LT(gCalls[i].destination->GetTexelSizeY(), 0.0f) << i;
        }
    }
    EXPECT_EQ(filters.GetFirstTexture(), nullptr);
    EXPECT_EQ(filters.GetSecondTexture(), nullptr);

    // Without HDR the whole chain is LDR and the LDR filter changes nothing.
    gCalls.clear();
    filters.Prepare(false, false);
    filters.DoImageFilters(nullptr, false, false, false, false);
    ASSERT_EQ(gCalls.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(gCalls[i].destination->GetColorFormat(), ldr) << i;
}

TEST_F(ImageFiltersTest, OnlyOpaqueFiltersEndWithACopyOfWhatTheyWrote)
{
    AddBlitCopyShader();
    Behaviour* b = AddBehaviour();
    m_Camera->AddImageFilter(Entry(b, &BlitFilter, true));
    EXPECT_TRUE(m_Camera->NeedsImageEffectTarget());
    RenderTexture* target = MakeTarget(64, 32);
    m_Camera->SetTargetTexture(target);

    Render();
    Halvo::Material* copy = GetBlitCopyMaterial();
    ASSERT_NE(copy, nullptr);
    m_Assets.push_back(copy->GetInstanceID());
    EXPECT_EQ(copy->GetHideFlags(), 13);
    ASSERT_EQ(gCalls.size(), 1u);
    RenderTexture* scene = gCalls[0].source;
    RenderTexture* written = gCalls[0].destination;
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(written, nullptr);
    EXPECT_NE(scene, written);
    EXPECT_NE(written, target);
    // The filter's blit drew into the ping-pong texture over the scene's depth; the final stage copied it
    // into the camera's target with the built-in copy material.
    ASSERT_EQ(m_Filters->quads.size(), 2u);
    EXPECT_EQ(m_Filters->quads[0].color.object, written->GetColorSurface().object);
    EXPECT_EQ(m_Filters->quads[0].depth.object, scene->GetDepthSurface().object);
    EXPECT_EQ(m_Filters->quads[1].color.object, target->GetColorSurface().object);
    EXPECT_EQ(copy->GetTexture(Glazework::PropertyNameToID("_MainTex")), written);
    EXPECT_EQ(m_Camera->GetCurrentTargetTexture(), target);
}

TEST_F(ImageFiltersTest, ACameraThatDrewStraightToTheScreenHandsItsFiltersAGrabOfIt)
{
    m_Camera->AddImageFilter(Entry(AddBehaviour()));
    // A depth-only camera draws over what the screen holds, so it draws there and the filters get a copy.
    m_Camera->SetClearFlags(kCameraClearDepthOnly);
    Render();
    ASSERT_EQ(gCalls.size(), 1u);
    ASSERT_NE(gCalls[0].source, nullptr);
    // After the opaque queues and again after everything, each time the whole camera rectangle.
    ASSERT_EQ(m_Filters->grabs.size(), 2u);
    const int whole[4] = {0, 0, 800, 600};
    for (const FilterDevice::Grab& grab : m_Filters->grabs)
    {
        EXPECT_EQ(grab.color.object, gCalls[0].source->GetColorSurface().object);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(grab.rect[i], whole[i]) << i;
    }
    // The grab is stored upright; the texture is marked upside down again after the filter.
    EXPECT_GT(gCalls[0].sourceTexelY, 0.0f);
    EXPECT_EQ(gCalls[0].destination, nullptr);

    // Cleared cameras draw into the filter texture and grab nothing.
    m_Filters->grabs.clear();
    gCalls.clear();
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    Render();
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_TRUE(m_Filters->grabs.empty());
    EXPECT_LT(gCalls[0].sourceTexelY, 0.0f);
}

TEST_F(ImageFiltersTest, BlitDrawsOneQuadPerPassAndRefusesOtherPasses)
{
    Halvo::Material* material = MakeMaterial(MakeShaderFromText(kTwoPasses));
    RenderTexture* source = MakeTarget(16, 16);
    ASSERT_TRUE(source->Create());
    RenderTexture* destination = MakeTarget(16, 16);
    struct Case
    {
        int pass;
        size_t quads;
        bool error;
    };
    const Case cases[] = {{-1, 2, false}, {0, 1, false}, {1, 1, false}, {2, 0, true}, {-2, 0, true}};
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(5, 6, 7));
    for (const Case& c : cases)
    {
        m_Filters->quads.clear();
        m_Device->SetWorldMatrix(moved);
        m_Device->SetProjectionMatrix(moved);
        LogCapture log;
        Blit(source, destination, material, c.pass, true);
        EXPECT_EQ(m_Filters->quads.size(), c.quads) << c.pass;
        EXPECT_EQ(log.CountMessages("Invalid pass number for Graphics.Blit"), c.error ? 1u : 0u) << c.pass;
        EXPECT_EQ(RenderTexture::GetActive(), destination) << c.pass;
        // The matrices are back as they were.
        EXPECT_EQ(m_Device->GetWorldMatrix().Get(0, 3), 5.0f) << c.pass;
        EXPECT_EQ(m_Device->GetProjectionMatrix().Get(2, 3), 7.0f) << c.pass;
    }
    EXPECT_EQ(material->GetTexture(Glazework::PropertyNameToID("_MainTex")), source);

    // The quad: the unit square at z 0.1 through the unit ortho box (near -1, far 100), whatever world
    // matrix the last object left; v mirrored for a source stored upside down.
    for (bool upright : {true, false})
    {
        source->SetTexelSizeUpright(upright);
        m_Filters->quads.clear();
        Blit(source, destination, material, 0, false);
        ASSERT_EQ(m_Filters->quads.size(), 1u);
        const FilterDevice::Quad& quad = m_Filters->quads[0];
        ASSERT_EQ(quad.vertices.size(), 4u);
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(quad.vertices[i], Vector3f(corners[i][0], corners[i][1], 0.1f));
            EXPECT_EQ(quad.texCoords[i],
                      Vector3f(corners[i][0], upright ? corners[i][1] : 1.0f - corners[i][1], 0.0f));
        }
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(quad.world[e], Matrix4x4f::identity()[e]) << e;
        EXPECT_FLOAT_EQ(quad.projection.Get(0, 0), 2.0f);
        EXPECT_FLOAT_EQ(quad.projection.Get(0, 3), -1.0f);
        EXPECT_FLOAT_EQ(quad.projection.Get(2, 2), -2.0f / 101.0f);
        EXPECT_FLOAT_EQ(quad.projection.Get(2, 3), -99.0f / 101.0f);
    }
}

// Inside a filter the stage's destination shares the source's depth buffer when it has the source's size.
struct DepthProbe
{
    RenderTexture* other;
    RenderSurfaceHandle destinationDepth;
    RenderSurfaceHandle otherDepth;
};
DepthProbe gProbe;

void ProbeDepth(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    RecordFilter(behaviour, source, destination);
    SetRenderTargetForBlit(destination, 0);
    gProbe.destinationDepth = GetGraphicsDevice()->GetActiveRenderDepthSurface();
    SetRenderTargetForBlit(gProbe.other, 0);
    gProbe.otherDepth = GetGraphicsDevice()->GetActiveRenderDepthSurface();
}

TEST_F(ImageFiltersTest, ABlitIntoTheDestinationOfTheSourcesSizeSharesItsDepth)
{
    // An opaque filter writes into the ping-pong texture, which has no depth of its own.
    m_Camera->AddImageFilter(Entry(AddBehaviour(), &ProbeDepth, true));
    gProbe.other = MakeTarget(32, 32);
    gProbe.other->SetDepthFormat(kTempBufferDepth24);
    Render();
    ASSERT_EQ(gCalls.size(), 1u);
    ASSERT_NE(gCalls[0].source, nullptr);
    EXPECT_TRUE(gProbe.destinationDepth.IsValid());
    EXPECT_EQ(gProbe.destinationDepth.object, gCalls[0].source->GetDepthSurface().object);
    // Any other texture keeps its own surfaces.
    EXPECT_EQ(gProbe.otherDepth.object, gProbe.other->GetDepthSurface().object);
    EXPECT_NE(gProbe.otherDepth.object, gProbe.destinationDepth.object);

    // Outside a filter the destination is made current with its own surfaces.
    RenderTexture* destination = MakeTarget(32, 32);
    SetRenderTargetForBlit(destination, 0);
    EXPECT_EQ(RenderTexture::GetActive(), destination);
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface().object, destination->GetDepthSurface().object);
}

TEST_F(ImageFiltersTest, APrepareWithoutAFinalStageGivesTheLastPairBack)
{
    ImageFilters& filters = Filters();
    filters.AddImageFilter(Entry(AddBehaviour()));
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    filters.Prepare(false, false);
    EXPECT_EQ(buffers->GetPooledCount() - buffers->GetFreeCount(), 2);
    // As when the camera was disabled while it drew: the next render's prepare runs without a final stage.
    filters.Prepare(false, false);
    EXPECT_EQ(buffers->GetPooledCount(), 2);
    EXPECT_EQ(buffers->GetPooledCount() - buffers->GetFreeCount(), 2);
    // Forced without filters: the pair is taken; otherwise nothing.
    filters.RemoveImageFilter(filters.GetFinalFilters()[0]);
    filters.Prepare(false, false);
    EXPECT_EQ(filters.GetFirstTexture(), nullptr);
    EXPECT_EQ(buffers->GetPooledCount(), buffers->GetFreeCount());
    filters.Prepare(true, false);
    EXPECT_NE(filters.GetFirstTexture(), nullptr);
    filters.DoImageFilters(nullptr, false, false, false, false);
    EXPECT_EQ(filters.GetFirstTexture(), nullptr);
}
} // namespace
