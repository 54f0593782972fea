/*
 * Checks how shadow casters are chosen, which planes limit the search for them, and how complete
 * shadow maps are rendered. The first fixture offers single renderers to
 * CullDirectionalShadowCaster, which reports through a context pointing at the fixture's caster,
 * part and bounds members. The plane tests need no fixture: they pass a simple box frustum to
 * SetupShadowCasterCullPlanes and compare planes by their normals. The last fixture adds a device
 * with dummy surfaces, quality settings and a scene, then runs RenderShadowMap from start to end.
 * There, cull data has to be set up again after the quality settings change and before rendering.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/CameraUtil.h"
#include "core-math/AABB.h"
#include "core-math/Intersection.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestFixture.h"

namespace
{
// The two shaders differ only in the ShadowCaster pass, so a difference in the result comes from
// that pass alone.
const char* const kCasterShader = R"(Shader "Caster" {
SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } }
    Pass { Tags { "LightMode" = "ShadowCaster" } }
}
})";

const char* const kNoCasterShader = R"(Shader "No Caster" {
SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } }
}
})";
} // namespace

class ShadowCastersTest : public RenderLoopFixture
{
protected:
    // The context stores the addresses of fixture members, so a test can change m_CullData or
    // clear the lists afterwards and the next Offer sees it. The base set-up has to run before the
    // camera and the materials are made.
    void SetUp() override
    {
        RenderLoopFixture::SetUp();
        m_Camera = MakePlacedCamera(Vector3f(0, 0, 0));
        SetupShadowCullData(*m_Camera, m_Camera->GetPosition(), m_CullData);
        m_Caster = MakeMaterial(MakeShaderFromText(kCasterShader), -1, "caster");
        m_NoCaster = MakeMaterial(MakeShaderFromText(kNoCasterShader), -1, "no caster");
        m_Context.cullData = &m_CullData;
        m_Context.casters = &m_Casters;
        m_Context.parts = &m_Parts;
        m_Context.casterBounds = &m_Bounds;
        m_Context.cullingMask = 0xFFFFFFFFu;
    }

    // Runs the directional callback for the renderer as the scene would.
    bool Offer(rendertest::TestRenderer& renderer)
    {
        // Nodes and boxes are allocated one by one, so their addresses stay the same when the
        // vectors grow over several offers.
        m_Nodes.emplace_back(new SceneNode());
        m_Nodes.back()->renderer = &renderer;
        m_Nodes.back()->layer = renderer.GetLayer();
        // The box is copied at this moment; moving the renderer later does not change what was
        // offered.
        m_Boxes.emplace_back(new AABB(renderer.GetTransformInfo().worldAABB));
        return CullDirectionalShadowCaster(&m_Context, *m_Nodes.back(), *m_Boxes.back());
    }

    Camera* m_Camera = nullptr;
    ShadowCullData m_CullData;
    Halvo::Material* m_Caster = nullptr;
    Halvo::Material* m_NoCaster = nullptr;
    ShadowCasterList m_Casters;
    ShadowCasterPartList m_Parts;
    MinMaxAABB m_Bounds;
    ShadowCasterCullContext m_Context;
    std::vector<std::unique_ptr<SceneNode>> m_Nodes;
    std::vector<std::unique_ptr<AABB>> m_Boxes;
};

TEST_F(ShadowCastersTest, OnlyCastingRenderersWithACasterPassAreRecorded)
{
    struct Case
    {
        const char* name;
        bool castShadows;
        bool withCaster;
        int lightmapIndex;
        bool excludeLightmapped;
        int layer;
        uint32_t cullingMask;
        bool recorded;
    };
    // Each rejecting row departs from the plain caster in what should reject it. Index 255 counts
    // as not lightmapped and index 3 as lightmapped, so with exclusion on, 3 is dropped and 255 is
    // kept. In the last row the mask has every bit set but bit 4, and the renderer is on layer 4.
    const Case cases[] = {
        {"plain caster", true, true, 255, false, 0, 0xFFFFFFFFu, true},
        {"cast shadows off", false, true, 255, false, 0, 0xFFFFFFFFu, false},
        {"no caster pass", true, false, 255, false, 0, 0xFFFFFFFFu, false},
        {"lightmapped, excluded", true, true, 3, true, 0, 0xFFFFFFFFu, false},
        {"lightmapped, not excluded", true, true, 3, false, 0, 0xFFFFFFFFu, true},
        {"not lightmapped, excluded", true, true, 255, true, 0, 0xFFFFFFFFu, true},
        {"layer outside the mask", true, true, 255, false, 4, ~(1u << 4), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lists keep growing from one offer to the next, so they are emptied for the size to
        // be 0 or 1 in each case.
        m_Casters.clear();
        m_Parts.clear();
        rendertest::TestRenderer& renderer =
            MakeRenderer(c.name, Vector3f(0, 0, 10), {c.withCaster ? m_Caster : m_NoCaster});
        renderer.SetCastShadows(c.castShadows);
        renderer.SetLightmapIndex(c.lightmapIndex);
        renderer.SetLayer(c.layer);
        m_Context.excludeLightmapped = c.excludeLightmapped;
        m_Context.cullingMask = c.cullingMask;
        Offer(renderer);
        EXPECT_EQ(m_Casters.size(), c.recorded ? 1u : 0u);
    }
}

TEST_F(ShadowCastersTest, PartsKeepOnlyTheMaterialsWithACasterPass)
{
    // Three slots: one without a caster pass, one with it and one empty. Only slot 1 can produce a
    // part.
    rendertest::TestRenderer& renderer = MakeRenderer("two", Vector3f(0, 0, 10), {m_NoCaster, m_Caster, nullptr});
    renderer.SetSubsetBase(5);
    ASSERT_TRUE(Offer(renderer));
    ASSERT_EQ(m_Casters.size(), 1u);
    // Parts form a half-open range in the shared part list: first 0 and end 1 mean one part.
    EXPECT_EQ(m_Casters[0].firstPart, 0u);
    EXPECT_EQ(m_Casters[0].endPart, 1u);
    EXPECT_EQ(m_Casters[0].cascadeMask, 1u);
    ASSERT_EQ(m_Parts.size(), 1u);
    // The subset index is the base plus the material slot, 5 + 1 = 6. Skipped slots still count,
    // otherwise the part would draw the wrong subset.
    EXPECT_EQ(m_Parts[0].subsetIndex, 6);
    EXPECT_EQ(m_Parts[0].material, m_Caster);
}

TEST_F(ShadowCastersTest, DirectionalCasterOutsideTheViewIsRecordedWithoutGrowingTheBounds)
{
    rendertest::TestRenderer& seen = MakeRenderer("seen", Vector3f(0, 0, 10), {m_Caster});
    rendertest::TestRenderer& behind = MakeRenderer("behind", Vector3f(0, 0, -50), {m_Caster});
    // These two checks secure the premise: this camera sees the box at z 10 but not the one at z
    // -50.
    ASSERT_TRUE(IntersectAABBPlanes(seen.GetTransformInfo().worldAABB, m_CullData.cameraCullPlanes, 6));
    ASSERT_FALSE(IntersectAABBPlanes(behind.GetTransformInfo().worldAABB, m_CullData.cameraCullPlanes, 6));

    // A directional light can throw a shadow into the view from a caster outside it, so the caster
    // is recorded. The bounds grow from casters in view only and are still invalid here.
    EXPECT_TRUE(Offer(behind));
    EXPECT_EQ(m_Casters.size(), 1u);
    EXPECT_FALSE(m_Bounds.IsValid());

    EXPECT_TRUE(Offer(seen));
    EXPECT_EQ(m_Casters.size(), 2u);
    const AABB& box = seen.GetTransformInfo().worldAABB;
    // Exact equality shows that the caster behind the camera added nothing, although it was
    // offered first.
    EXPECT_EQ(m_Bounds.min, box.GetMin());
    EXPECT_EQ(m_Bounds.max, box.GetMax());
}

TEST_F(ShadowCastersTest, LayerCullDistancesRejectOnlyWhenSet)
{
    struct Case
    {
        const char* name;
        float distance;
        bool spherical;
        bool recorded;
    };
    // The renderer's box reaches from z 9.5 to 10.5.
    const Case cases[] = {
        {"no distance", 0.0f, false, true},
        {"planar, short", 5.0f, false, false},
        {"planar, far enough", 10.0f, false, true},
        {"spherical, short", 9.9f, true, false},
        {"spherical, far enough", 10.0f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Casters.clear();
        // The index is the layer number and has to match the SetLayer call below. A distance of 0
        // means no limit.
        m_CullData.layerCullDistances[2] = c.distance;
        // The spherical rows show what is measured: 9.9 reaches past the near face of the box at
        // 9.5 and is still rejected, while 10.0, the distance to its centre, is accepted.
        m_CullData.layerCullSpherical = c.spherical;
        rendertest::TestRenderer& renderer = MakeRenderer(c.name, Vector3f(0, 0, 10), {m_Caster});
        renderer.SetLayer(2);
        Offer(renderer);
        EXPECT_EQ(m_Casters.size(), c.recorded ? 1u : 0u);
    }
}

namespace
{
// An orthographic box from x -10..10, y -10..10, looking down -z from 1 to 100.
void BoxFrustum(Plane planes[6], Matrix4x4f& clipToWorld)
{
    // No view transform is involved, so the projection alone maps world to clip space, and its
    // inverse is the clipToWorld matrix that the tests need.
    Matrix4x4f projection;
    projection.SetOrtho(-10, 10, -10, 10, 1, 100);
    ExtractProjectionPlanes(projection, planes);
    InvertMatrix4x4Full(projection, clipToWorld);
}

// Compares normals only, with a tolerance of about 1e-4 in length, so a plane that was shifted
// along its normal is still found. Returns the first match or null; the pointer refers into planes
// and lives no longer than it.
const Plane* FindPlane(const ShadowCasterCullPlanes& planes, const Vector3f& normal)
{
    for (int i = 0; i < planes.count; ++i)
        if (SqrMagnitude(planes.planes[i].normal - normal) < 1e-8f)
            return &planes.planes[i];
    return nullptr;
}
} // namespace

TEST(ShadowCasterPlanes, PointLightJustBehindAFaceMovesThePlaneThroughTheLight)
{
    Plane frustum[6];
    Matrix4x4f clipToWorld;
    BoxFrustum(frustum, clipToWorld);
    // The normals point into the frustum. For the left face that is +x, and the plane x + 10 = 0
    // has distance 10.
    const Vector3f leftNormal = frustum[0].normal;
    ASSERT_NEAR(leftNormal.x, 1.0f, 1e-6f);
    struct Case
    {
        float d;
        bool added;
        float distance;
    };
    // d is the light's signed distance to the left face (x = -10); a moved face passes through the light.
    const Case cases[] = {{-0.005f, true, 10.005f}, {-0.02f, false, 0.0f}, {0.005f, true, 10.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.d);
        // Worked through for d = -0.005: the light is at x = -10.005, and the plane through it
        // with normal +x has distance 10.005. At d = -0.02 the light is too far behind the face,
        // which is dropped. At d = 0.005 the light is in front, so the face stays at 10.
        const Vector3f light(-10.0f + c.d, 0.0f, -50.0f);
        ShadowCasterCullPlanes planes;
        SetupShadowCasterCullPlanes(frustum, clipToWorld, Light::kLightPoint, light, planes);
        const Plane* left = FindPlane(planes, leftNormal);
        ASSERT_EQ(left != nullptr, c.added);
        if (left == nullptr)
            continue;
        EXPECT_NEAR(left->distance, c.distance, 1e-4f);
        // A kept face must not cut off the light itself, apart from rounding.
        EXPECT_GE(left->GetDistanceToPoint(light), -1e-4f);
    }
}

TEST(ShadowCasterPlanes, DirectionalLightKeepsTheLitFacesAndItsSilhouette)
{
    Plane frustum[6];
    Matrix4x4f clipToWorld;
    BoxFrustum(frustum, clipToWorld);
    // Light travelling along +x: the left face (normal +x) faces away, the right face (normal -x) faces it.
    ShadowCasterCullPlanes planes;
    SetupShadowCasterCullPlanes(frustum, clipToWorld, Light::kLightDirectional, Vector3f(1, 0, 0), planes);
    // One lit face, the right one, and one plane for each of its four edges. The side towards the
    // light stays open.
    ASSERT_EQ(planes.count, 1 + 4);
    EXPECT_NE(FindPlane(planes, frustum[1].normal), nullptr);
    EXPECT_EQ(FindPlane(planes, frustum[0].normal), nullptr);
    // Every plane keeps the frustum inside and the region the light comes from (far on -x) too.
    Vector3f corners[] = {Vector3f(-10, -10, -1), Vector3f(10, 10, -100), Vector3f(-1000, 0, -50)};
    // The first two points are opposite corners of the box and the third lies far out towards the
    // light. For the right face, with normal -x and distance 10, that third point gives 1000 + 10
    // = 1010.
    for (int i = 0; i < planes.count; ++i)
        for (const Vector3f& p : corners)
            EXPECT_GE(planes.planes[i].GetDistanceToPoint(p), -1e-3f) << "plane " << i;
    // A point beyond the lit face is culled.
    bool culled = false;
    // One plane with a negative distance is enough to cull. Here the right face gives -20 + 10 =
    // -10.
    for (int i = 0; i < planes.count; ++i)
        culled = culled || planes.planes[i].GetDistanceToPoint(Vector3f(20, 0, -50)) < 0.0f;
    EXPECT_TRUE(culled);
}

#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Makes stand-in surfaces, so render textures can be created without GL; nothing is drawn.
class SurfaceDevice : public FakeShaderDevice
{
public:
    // The handle is only a non-null marker. It points at an int and not at a surface, and colour
    // and depth surfaces share the same address, so it must not be dereferenced or used to tell
    // surfaces apart.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, TextureDimension, uint32_t, int) override
    {
        return RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(&m_Token));
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int) override
    {
        return RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(&m_Token));
    }

    // Lets a test switch the device kind between renders, on which the cascade count depends.
    void SetRendererType(int renderer) { m_Renderer = renderer; }
    bool IsRenderTargetSizeSupported(int width, int height) const override
    {
        return width <= 4096 && height <= 4096;
    }

private:
    int m_Token = 0;
};
} // namespace

class ShadowMapRenderTest : public ShadowCastersTest
{
protected:
    // Registration happens in the constructor, before any SetUp, because lights and quality
    // settings can only be created by class ID once their classes are known.
    ShadowMapRenderTest()
    {
        RegisterTestClasses({{CLASS_Light, &RegisterClass_Light}, {CLASS_QualitySettings, &RegisterClass_QualitySettings}},
                            ClassStage::kInitialized);
    }

    void SetUp() override
    {
        ShadowCastersTest::SetUp();
        // The first reset destroys the old device before the new one is constructed. With a single
        // reset the two would exist side by side for a moment.
        m_Device.reset();
        m_Device.reset(new SurfaceDevice());
        // Fixed capabilities make the expected map sizes independent of the machine that runs the
        // tests.
        gGraphicsCaps.videoMemoryMB = 256;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.maxCubeMapSize = 4096;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.hasNativeShadowMap = false;
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        gGraphicsCaps.supportsRenderTextureFormat[1] = true;
        m_Quality = MakeManager<QualitySettings>(CLASS_QualitySettings, ManagerTable::kQualitySettings);
        ASSERT_NE(m_Quality, nullptr);
        // GetCurrent gives read-only access, hence the cast. A distance of 50 comfortably includes
        // the casters at z 10.
        const_cast<QualitySetting&>(m_Quality->GetCurrent()).shadowDistance = 50.0f;
        InitRenderBufferManager();
        m_PreviousScene = GetSceneRendererList();
        SetSceneRendererList(&m_Scene);
    }
    // The scene is switched back first, and the buffer pool is emptied before the base class tears
    // down. The objects are made inactive before the quality settings are destroyed.
    void TearDown() override
    {
        SetSceneRendererList(m_PreviousScene);
        CleanupRenderBufferManager();
        for (Halvo::GameObject* gameObject : m_GameObjects)
            gameObject->SetActive(false);
        DestroySingleObject(m_Quality);
        ShadowCastersTest::TearDown();
    }

    Light* MakeSpotLight()
    {
        Halvo::GameObject* gameObject = MakeObject("spot", Vector3f(0, 0, 0));
        Light* light = Make<Light>(CLASS_Light);
        light->Reset();
        light->SetType(Light::kLightSpot);
        light->SetRange(30.0f);
        light->SetSpotAngle(60.0f);
        // Resolution 3 is the highest step and gives a shift of 0, so the map size is not reduced.
        light->GetWritableShadows().m_Resolution = 3;
        gameObject->AttachComponent(*light);
        gameObject->Activate();
        // Half the window in each direction. The spot map size is calculated from this rectangle.
        light->SetScreenRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f));
        return light;
    }

    QualitySettings* m_Quality = nullptr;
    HalvoScene m_Scene;
    HalvoScene* m_PreviousScene = nullptr;
};

TEST_F(ShadowMapRenderTest, SpotMapDrawsItsCastersOnlyWithinTheShadowDistance)
{
    Light* light = MakeSpotLight();
    rendertest::TestRenderer& caster = MakeRenderer("caster", Vector3f(0, 0, 10), {m_Caster});
    const SceneHandle handle = m_Scene.AddRenderer(caster);
    MinMaxAABB receivers;
    // The receivers lie at z 12, just behind the caster at z 10 as seen from the light, so there
    // is something for the shadow to fall on.
    receivers.Encapsulate(AABB(Vector3f(0, 0, 12), Vector3f(5, 5, 0.1f)));

    // The cull data from the base SetUp was made before the quality settings existed, so it is
    // built again.
    SetupShadowCullData(*m_Camera, m_Camera->GetPosition(), m_CullData);
    Matrix4x4f matrices[4];
    RenderTexture* map = RenderShadowMap(m_CullData, receivers, false, *light, matrices);
    ASSERT_NE(map, nullptr);
    // 800 x 600 window, half of it covered: 2 x 400 -> 1024.
    EXPECT_EQ(map->GetDataWidth(), 1024);
    EXPECT_EQ(map->GetDataHeight(), 1024);
    EXPECT_EQ(m_Device->GetFrameStats().shadowCasters, 1);
    ASSERT_EQ(m_Calls.size(), 1u);
    EXPECT_EQ(m_Calls[0].name, "caster");
    EXPECT_EQ(m_Calls[0].world.GetPosition(), Vector3f(0, 0, 10));
    // A spot light uses a single cascade, which spans the whole range and so ends at fraction 1.
    EXPECT_EQ(m_CullData.cascadeCount, 1);
    EXPECT_EQ(m_CullData.splitFractions[1], 1.0f);
    EXPECT_EQ(m_CullData.resolutionShift, 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(matrices[i][15], 0.0f) << i;
    // The caster's centre lands in the middle of the map.
    const Vector4f centre = Vector4f(0, 0, 10, 1);
    // The matrix is stored by columns, so elements 3, 7, 11 and 15 form the row that gives w.
    // After the division by w, map coordinates run from 0 to 1, and a point on the light's axis
    // lands at 0.5.
    const float* m = matrices[0].GetPtr();
    const float w = m[3] * centre.x + m[7] * centre.y + m[11] * centre.z + m[15];
    EXPECT_NEAR((m[0] * centre.x + m[4] * centre.y + m[8] * centre.z + m[12]) / w, 0.5f, 1e-4f);
    EXPECT_NEAR((m[1] * centre.x + m[5] * centre.y + m[9] * centre.z + m[13]) / w, 0.5f, 1e-4f);
    GetRenderBufferManagerPtr()->ReleaseTemporaryBuffer(map);

    // A shadow distance not beyond the near plane collects nothing.
    const_cast<QualitySetting&>(m_Quality->GetCurrent()).shadowDistance = m_Camera->GetNear();
    SetupShadowCullData(*m_Camera, m_Camera->GetPosition(), m_CullData);
    // The device counter is reset by hand but m_Calls is not, so the one call expected below is
    // still the one from the first render.
    m_Device->GetFrameStats().shadowCasters = 0;
    EXPECT_EQ(RenderShadowMap(m_CullData, receivers, false, *light, matrices), nullptr);
    EXPECT_EQ(m_Device->GetFrameStats().shadowCasters, 0);
    EXPECT_EQ(m_Calls.size(), 1u);
    // Equal counts mean that no pooled buffer is still taken, so the early return did not keep
    // one.
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetFreeCount(), GetRenderBufferManagerPtr()->GetPooledCount());
    m_Scene.RemoveRenderer(handle);
}

TEST_F(ShadowMapRenderTest, DirectionalCascadesShareOneAtlas)
{
    Halvo::GameObject* gameObject = MakeObject("sun", Vector3f(0, 0, 0));
    Light* light = Make<Light>(CLASS_Light);
    light->Reset();
    light->SetType(Light::kLightDirectional);
    light->GetWritableShadows().m_Resolution = 3;
    gameObject->AttachComponent(*light);
    gameObject->Activate();
    rendertest::TestRenderer& caster = MakeRenderer("caster", Vector3f(0, 0, 10), {m_Caster});
    const SceneHandle handle = m_Scene.AddRenderer(caster);
    MinMaxAABB receivers;
    receivers.Encapsulate(AABB(Vector3f(0, 0, 12), Vector3f(5, 5, 0.1f)));
    // Both cases ask for two cascades; the first device still gets only one.
    const_cast<QualitySetting&>(m_Quality->GetCurrent()).shadowCascades = 2;

    struct Case
    {
        const char* name;
        int renderer;
        int cascades, width, height;
        int viewport[4];
    };
    // 800 x 600: 800 x 3.8 -> 4096, limited to 2048. A lone cascade leaves the outer pixel ring undrawn.
    const Case cases[] = {{"ES 2.0 device", kGfxRendererOpenGLES20Mobile, 1, 2048, 2048, {1, 1, 2046, 2046}},
                          {"another device", kGfxRendererOpenGLES, 2, 2048, 1024, {1024, 0, 1024, 1024}}};
    // One cascade fills the 2048 map, and the inset of one pixel per side leaves 2048 - 2 = 2046.
    // Two cascades become 1024 tiles side by side in a 2048 x 1024 atlas.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        static_cast<SurfaceDevice*>(m_Device.get())->SetRendererType(c.renderer);
        SetupShadowCullData(*m_Camera, m_Camera->GetPosition(), m_CullData);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderShadowMap(m_CullData, receivers, false, *light, matrices);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(m_CullData.cascadeCount, c.cascades);
        EXPECT_EQ(map->GetDataWidth(), c.width);
        EXPECT_EQ(map->GetDataHeight(), c.height);
        int viewport[4];
        // The viewport left on the device belongs to the cascade drawn last. With two cascades
        // that is the right-hand tile, starting at x 1024.
        m_Device->GetViewport(viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], c.viewport[i]) << i;
        GetRenderBufferManagerPtr()->ReleaseTemporaryBuffer(map);
    }
    // m_CullData still holds the last case. The second cascade is twice as long as the first, so
    // the first ends at 1 / (1 + 2).
    EXPECT_NEAR(m_CullData.splitFractions[1], 1.0f / 3, 1e-6f);
    m_Scene.RemoveRenderer(handle);
}
