// The scene's light list and main light, per-camera light culling, per-object light selection and the
// device setup of forward and vertex-lit passes, on a headless device that records what it is handed.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "External/glazework/Library/ShaderKeywords.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/Camera/RenderLoops/MemoryBlock.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "core-math/ColorSpace.h"
#include "core-math/Quaternion.h"
#include "tests/GameObjectTeardown.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/Camera/LightTestFixture.h"

namespace
{
// A drawn object with bounds of its own; it draws nothing.
class TestRenderer : public BaseRenderer
{
public:
    TestRenderer() : BaseRenderer(kRendererIntermediate) {}
    void Render(int, const ChannelAssignments&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Halvo::Material> GetMaterial(int) const override { return PPtr<Halvo::Material>(); }

    // On layer 0 by default, so a light whose mask is 1 << 5 does not reach objects that use this
    // renderer.
    int layer = 0;
};

// The defaults describe a white real-time point light of range 10 without shadows that reaches all
// 32 layers, so a test sets just the members it is about.
struct LightDesc
{
    int type = Light::kLightPoint;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    // Where the light shines: its rotation applied to (0, 0, 1).
    Vector3f shine = Vector3f(0.0f, 0.0f, 1.0f);
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    int renderMode = Light::kRenderAuto;
    int lightmapping = Light::kLightmappingRealtimeOnly;
    // Separate from the mode above: a light set to baked-only still counts as real-time while this
    // is false, as the rating table shows.
    bool actuallyLightmapped = false;
    int shadowType = kShadowNone;
    uint32_t cullingMask = 0xFFFFFFFFu;
};

// Turns about the cross product by atan2(|cross|, dot). From (0, 0, 1) to (1, 0, 0) the axis is
// (0, 1, 0) and the angle atan2(1, 0), a quarter turn. Both vectors should have unit length, since
// the parallel test compares against a fixed 1e-6.
Quaternionf RotationFromTo(const Vector3f& from, const Vector3f& to)
{
    const Vector3f axis = Cross(from, to);
    const float length = Magnitude(axis);
    const float cosine = Dot(from, to);
    // Parallel vectors have no usable cross product, and dividing by its length would fail. Equal
    // directions need no rotation; opposite ones take a half turn about y, which fits because the
    // caller passes z as the start and y is perpendicular to it.
    if (length < 1e-6f)
        return cosine > 0.0f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)
                             : AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f);
    return AxisAngleToQuaternion(axis / length, std::atan2(length, cosine));
}

// The default tolerance suits values computed in float; tests whose constants are rounded pass a
// wider one.
void ExpectVector(const Vector4f& actual, const Vector4f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}
} // namespace

// Fixture for the light tests: lights join a real light manager, Cull() builds the camera's active
// list, FindForward() selects lights for one object, and the setup calls write to m_Device, where
// Values() reads them back.
class LightSetupTest : public ManagerTest
{
protected:
    // Tests create objects by class ID, so their classes have to be in this table. Texture2D is
    // here for cookies, MeshRenderer and LightmapSettings for the light probe test.
    LightSetupTest()
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass, nullptr,
                        &Behaviour::CleanupClass},
                       {CLASS_Transform, &RegisterClass_Transform},
                       {CLASS_Light, &RegisterClass_Light, &Light::InitializeClass},
                       {CLASS_NamedObject, &RegisterClass_NamedObject},
                       {CLASS_Texture, &RegisterClass_Texture},
                       {CLASS_Texture2D, &RegisterClass_Texture2D},
                       {CLASS_Renderer, &RegisterClass_Renderer},
                       {CLASS_MeshRenderer, &RegisterClass_MeshRenderer},
                       {CLASS_LightmapSettings, &RegisterClass_LightmapSettings}},
                      ClassStage::kInitialized)
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        // Has to exist before a light is activated, since that is when the light joins it.
        CreateLightManager();
        SetGraphicsDevice(&m_Device);
        // Tests change the global caps, so they are saved here and put back in TearDown.
        m_SavedCaps = gGraphicsCaps;
        // Four is the starting value; the vertex-lit tests switch between 4 and 8.
        gGraphicsCaps.maxLights = 4;
        m_SavedColorSpace = GetActiveColorSpace();
        // In gamma space light colours reach the device unconverted, so expected values can be
        // written as intensity times colour. One test switches to linear and relies on TearDown to
        // switch back.
        SetActiveColorSpace(kGammaColorSpace);
        Glazework::SetGlobalKeywordSet(0);
        ShaderKeyword::GetRegisteredCount();
    }

    void TearDown() override
    {
        // The game objects take their lights with them while the light manager still exists to be
        // left; destroying the manager first would pull it from under them.
        DestroyTestGameObjects(m_GameObjects);
        for (Object* object : m_Loose)
            DestroySingleObject(object);
        DestroyLightManager();
        // The global pointer refers to m_Device, a member, and would dangle once the fixture is
        // gone.
        SetGraphicsDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
        SetActiveColorSpace(m_SavedColorSpace);
        Glazework::SetGlobalKeywordSet(0);
        ManagerTest::TearDown();
    }

    // The cast is unchecked, so classID has to be the ID of T.
    template <class T> T* Make(int classID)
    {
        return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    }

    // An enabled light on an active game object of its own: it joins the light manager.
    Light* MakeLight(const LightDesc& desc)
    {
        // The fixture keeps the game object for TearDown; the components attached below go with
        // it.
        Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
        m_GameObjects.push_back(gameObject);
        Transform* transform = Make<Transform>(CLASS_Transform);
        transform->Reset();
        gameObject->AttachComponent(*transform);
        // Placed before the light is attached and activated, so the light starts from its final
        // position.
        transform->SetLocalPosition(desc.position);
        // Normalising lets a test give a direction of any length but zero.
        transform->SetLocalRotation(RotationFromTo(Vector3f(0.0f, 0.0f, 1.0f), Normalize(desc.shine)));
        Light* light = Make<Light>(CLASS_Light);
        light->Reset();
        light->SetType(desc.type);
        light->SetColor(desc.color);
        light->SetIntensity(desc.intensity);
        light->SetRange(desc.range);
        light->SetSpotAngle(desc.spotAngle);
        light->SetRenderMode(desc.renderMode);
        light->SetLightmappingMode(desc.lightmapping);
        light->SetActuallyLightmapped(desc.actuallyLightmapped);
        light->GetWritableShadows().m_Type = desc.shadowType;
        light->SetCullingMask(desc.cullingMask);
        gameObject->AttachComponent(*light);
        // Activation comes after all the settings. The manager chooses its main light as lights
        // join, so activating earlier would rate a half-configured light.
        gameObject->Activate();
        return light;
    }

    // shine is the direction in which the light travels; the vector toward the light, which
    // shaders receive, is its negative.
    Light* MakeDirectional(float intensity, const Vector3f& shine = Vector3f(0.0f, 0.0f, 1.0f))
    {
        LightDesc desc;
        desc.type = Light::kLightDirectional;
        desc.intensity = intensity;
        desc.shine = shine;
        return MakeLight(desc);
    }

    // White, so its score for an object is its intensity times the attenuation at the object's
    // distance.
    Light* MakePoint(const Vector3f& position, float intensity, float range = 10.0f)
    {
        LightDesc desc;
        desc.position = position;
        desc.intensity = intensity;
        desc.range = range;
        return MakeLight(desc);
    }

    Texture2D* MakeCookie()
    {
        Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
        // No game object owns the texture, so it goes on the list that TearDown destroys one by
        // one.
        m_Loose.push_back(texture);
        return texture;
    }

    // An unscaled object at the position with the given half size.
    VisibleRendererRecord MakeRecord(const Vector3f& position, float halfSize = 0.5f)
    {
        VisibleRendererRecord record;
        // Matrix, world box and local box have to describe the same object. They agree here
        // because there is no scale; the scale test replaces the matrix, the local box and
        // invScale together.
        record.transformInfo.worldMatrix.SetTranslate(position);
        record.transformInfo.worldAABB = AABB(position, Vector3f(halfSize, halfSize, halfSize));
        record.transformInfo.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(halfSize, halfSize, halfSize));
        record.transformInfo.invScale = 1.0f;
        record.transformInfo.transformType = 0;
        // All records share this renderer unless a test swaps it, so changing its layer affects
        // each of them.
        record.renderer = &m_Renderer;
        record.lodFade = 0.0f;
        return record;
    }

    // A camera at the origin looking down -z: 90 degrees, square, near 0.3, far 100, shadows to 50.
    static ShadowCullData MakeCullData()
    {
        ShadowCullData data;
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
        // A camera at the origin without rotation has an identity view matrix, so the projection
        // alone maps world to clip space.
        data.worldToClip = projection;
        data.clipToWorld = projection;
        // A projection is not affine, which is why the full inverse is used.
        data.clipToWorld.Invert_Full();
        data.position = Vector3f(0.0f, 0.0f, 0.0f);
        data.viewDirection = Vector3f(0.0f, 0.0f, -1.0f);
        // Camera and shadow culling get the same planes, so differences between them in these
        // tests come from the shadow distance.
        ExtractProjectionPlanes(data.worldToClip, data.cameraCullPlanes);
        ExtractProjectionPlanes(data.worldToClip, data.shadowCullPlanes);
        data.cameraNear = 0.3f;
        data.cameraFar = 100.0f;
        data.shadowDistance = 50.0f;
        // The shadow distance over the far distance: 50 / 100.
        data.shadowDistanceFraction = 0.5f;
        data.useFadeSphere = false;
        return data;
    }

    LightManager& Manager() { return GetLightManager(); }

    // Selection reads the active list built here, so this runs after the lights are made and again
    // after one is added or switched off.
    void Cull() { Manager().FindActiveLights(MakeCullData(), false); }

    // Appends one block to m_Blocks and returns a reference into it. A later call that makes
    // m_Blocks grow can move the bytes, so a test with many objects keeps offsets and resolves
    // them afterwards.
    const ForwardLightsBlock& FindForward(const VisibleRendererRecord& record, int pixelLightCount,
                                          bool lightmapped = false, bool vertexLitFallback = false,
                                          const ColorRGBAf& ambient = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f))
    {
        // The new block begins at the size in use before the call.
        m_LastOffset = m_Blocks.GetUsedSize();
        FindForwardLightsForObject(Manager(), record, lightmapped, false, vertexLitFallback, pixelLightCount, false,
                                   ambient, m_Blocks, m_Scratch);
        return *m_Blocks.GetPointer<ForwardLightsBlock>(m_LastOffset);
    }

    // Works out the expected score apart from the selection code: intensity times luminance, times
    // the attenuation at the box centre unless directional. The render mode then shifts it by
    // 1000, so it outweighs brightness: a white directional light of 0.5 scores 0.5, or 1000.5
    // when important.
    static float Score(const Light& light, const VisibleRendererRecord& record)
    {
        const ColorRGBAf& c = light.GetColor();
        float score = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
        if (light.GetType() != Light::kLightDirectional)
            score *= light.AttenuateApprox(
                SqrMagnitude(record.transformInfo.worldAABB.GetCenter() - light.GetWorldPosition()));
        if (light.GetRenderMode() == Light::kRenderImportant)
            score += 1000.0f;
        if (light.GetRenderMode() == Light::kRenderNotImportant)
            score -= 1000.0f;
        return score;
    }

    // The braces pick the vector's iterator-range constructor, because a Light* const* cannot
    // convert to an element of type Light*.
    static std::vector<Light*> Lights(Light* const* lights, int count) { return {lights, lights + count}; }

    BuiltinShaderParamValues& Values() { return m_Device.GetBuiltinParamValues(); }

    // Installed as the global device by SetUp, so it has to stay alive until TearDown clears that
    // pointer.
    LightingDevice m_Device;
    TestRenderer m_Renderer;
    MemoryBlock m_Blocks;
    // Selection uses this for its candidates and leaves it empty; tests that call
    // CollectLightCandidates directly find the list at offset 0.
    MemoryBlock m_Scratch;
    // Where the newest forward block starts; the size test adds the block's own size to it.
    uint32_t m_LastOffset = 0;
    GraphicsCaps m_SavedCaps;
    int m_SavedColorSpace = kGammaColorSpace;
    std::vector<Halvo::GameObject*> m_GameObjects;
    // Objects without a game object to destroy them.
    std::vector<Object*> m_Loose;
};

// ---------------------------------------------------------------------------------------------------------
// MemoryBlock

TEST(MemoryBlockTest, GrowsToTwiceTheNeededSizeAndKeepsOffsetsAndBytes)
{
    MemoryBlock block;
    EXPECT_EQ(block.GetCapacity(), 8192u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.GetData()) % 16, 0u);

    const uint32_t first = block.Allocate(100);
    EXPECT_EQ(first, 0u);
    // A pattern to recognise after the growth below, which has to carry the old bytes over.
    std::memset(block.GetPointer<uint8_t>(first), 0xAB, 100);
    const uint32_t second = block.Allocate(12);
    // Records start at multiples of 8 so the pointers they hold stay aligned.
    EXPECT_EQ(second, 104u);
    // The 12 bytes are rounded up to 16: 104 + 16 = 120.
    EXPECT_EQ(block.GetUsedSize(), 120u);

    // 120 + 20000 needed: twice that beats twice the capacity.
    const uint32_t third = block.Allocate(20000);
    EXPECT_EQ(third, 120u);
    // Twice the 20120 needed is 40240, well above twice the old capacity, 16384.
    EXPECT_EQ(block.GetCapacity(), 2u * 20120u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.GetData()) % 16, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block.GetPointer<uint8_t>(first)[i], 0xAB);

    // Growing always needs more than the capacity, so the block becomes twice what is needed.
    block.Allocate(block.GetCapacity() - block.GetUsedSize() + 8);
    // The request overshoots the capacity by 8: 20120 used plus 20128 asked for makes 40248, and
    // doubling gives 80496.
    EXPECT_EQ(block.GetCapacity(), 2u * (2u * 20120u + 8u));

    const uint32_t capacity = block.GetCapacity();
    // Rewinding moves the end of the used part back and keeps the capacity, so a block can be
    // filled again without allocating.
    block.Rewind(second);
    EXPECT_EQ(block.GetUsedSize(), second);
    block.Rewind();
    EXPECT_EQ(block.GetUsedSize(), 0u);
    EXPECT_EQ(block.GetCapacity(), capacity);
}

// ---------------------------------------------------------------------------------------------------------
// Main light

TEST_F(LightSetupTest, MainLightRatingTable)
{
    struct Case
    {
        const char* name;
        LightDesc desc;
        float expected;
    };
    auto directional = [](float intensity) {
        LightDesc desc;
        desc.type = Light::kLightDirectional;
        desc.intensity = intensity;
        return desc;
    };
    // Rows are pushed one at a time because their descriptions are built in steps.
    std::vector<Case> cases;
    cases.push_back({"white directional", directional(0.5f), 0.5f});
    LightDesc coloured = directional(2.0f);
    coloured.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    // 0.3 + 0.295 + 0.0275 = 0.6225, and twice that is 1.245.
    cases.push_back({"luminance of the colour", coloured, 2.0f * (0.3f + 0.59f * 0.5f + 0.11f * 0.25f)});
    LightDesc shadowed = directional(0.5f);
    shadowed.shadowType = kShadowSoft;
    // 0.5 x 16 = 8, so a dim light with shadows beats an unshadowed one up to sixteen times as
    // bright.
    cases.push_back({"shadows weigh 16", shadowed, 8.0f});
    LightDesc important = directional(0.5f);
    important.renderMode = Light::kRenderImportant;
    // The rating has no bonus for this mode, unlike the per-object score with its 1000.
    cases.push_back({"always per pixel still rates", important, 0.5f});
    LightDesc vertexOnly = directional(0.5f);
    vertexOnly.renderMode = Light::kRenderNotImportant;
    // A rating of 0 keeps a light from becoming the main light.
    cases.push_back({"never per pixel", vertexOnly, 0.0f});
    LightDesc bakedOnly = directional(0.5f);
    bakedOnly.actuallyLightmapped = true;
    bakedOnly.lightmapping = Light::kLightmappingBakedOnly;
    cases.push_back({"baked only", bakedOnly, 0.0f});
    LightDesc bakedAuto = directional(0.5f);
    bakedAuto.actuallyLightmapped = true;
    bakedAuto.lightmapping = Light::kLightmappingAuto;
    cases.push_back({"baked automatically still rates", bakedAuto, 0.5f});
    LightDesc notBaked = directional(0.5f);
    notBaked.lightmapping = Light::kLightmappingBakedOnly;
    // actuallyLightmapped is still false, so until a bake has happened the light has to shine in
    // real time.
    cases.push_back({"baked only but not baked yet", notBaked, 0.5f});
    LightDesc point;
    cases.push_back({"point light", point, 0.0f});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = MakeLight(c.desc);
        // The rating is a static function of one light, so the lights of earlier rows, which are
        // still in the manager, have no influence.
        EXPECT_FLOAT_EQ(LightManager::RateMainLight(*light), c.expected);
    }
}

// No camera is culled in this test: the manager updates its main light as lights join, change and
// leave.
TEST_F(LightSetupTest, MainLightFollowsAddsChangesAndRemovals)
{
    Light* dim = MakeDirectional(0.5f);
    EXPECT_EQ(Manager().GetMainLight(), dim);
    Light* bright = MakeDirectional(2.0f);
    Light* tie = MakeDirectional(2.0f);
    EXPECT_EQ(Manager().GetMainLight(), bright) << "a tie keeps the earlier light";
    EXPECT_FLOAT_EQ(Manager().GetMainLightScore(), 2.0f);
    // Counts the lights that are in the list, not just the directional ones that could win; it
    // drops as they are disabled below.
    EXPECT_EQ(Manager().GetLightCount(), 3);

    // Removing a light that is not the main light leaves main light and score alone.
    dim->SetEnabled(false);
    EXPECT_EQ(Manager().GetMainLight(), bright);
    EXPECT_FLOAT_EQ(Manager().GetMainLightScore(), 2.0f);

    // The main light dims: the whole list is rated again and the tie wins.
    bright->SetIntensity(1.0f);
    EXPECT_EQ(Manager().GetMainLight(), tie);
    EXPECT_FLOAT_EQ(Manager().GetMainLightScore(), 2.0f);

    // A brighter change takes over at once.
    bright->SetIntensity(3.0f);
    EXPECT_EQ(Manager().GetMainLight(), bright);

    // Removing the main light rates the rest from the oldest.
    bright->SetEnabled(false);
    EXPECT_EQ(Manager().GetMainLight(), tie);
    // The last light leaves, so pointer and score both have to fall back to their empty values.
    tie->SetEnabled(false);
    EXPECT_EQ(Manager().GetMainLight(), nullptr);
    EXPECT_FLOAT_EQ(Manager().GetMainLightScore(), 0.0f);
    EXPECT_EQ(Manager().GetLightCount(), 0);
}

// Covers a light that goes away without the usual notice, which could leave the manager pointing
// at freed memory.
TEST_F(LightSetupTest, DestroyedMainLightIsNotHandedOn)
{
    Light* other = MakeDirectional(1.0f);
    Light* main = MakeDirectional(2.0f);
    ASSERT_EQ(Manager().GetMainLight(), main);
    // Taken off its game object and destroyed while still added: it unlinks without telling the manager.
    Halvo::GameObject* gameObject = main->GetGameObjectPtr();
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(main));
    DestroySingleObject(main);
    // The light took itself off the list on destruction, so the count is right even though the
    // manager was not told.
    EXPECT_EQ(Manager().GetLightCount(), 1);

    // Culling comes first on purpose: the main light is asked for afterwards, when the manager
    // must have settled on the survivor.
    Cull();
    EXPECT_EQ(Manager().GetMainLight(), other);
    const ForwardLightsBlock& block = FindForward(MakeRecord(Vector3f(0.0f, 0.0f, -10.0f)), 1);
    EXPECT_EQ(block.mainLight, other);
}

// The directional light joins between two point lights, so a list grouped by type would show up in
// either check.
TEST_F(LightSetupTest, ListKeepsJoiningOrder)
{
    Light* a = MakePoint(Vector3f(0.0f, 0.0f, -5.0f), 1.0f);
    Light* b = MakeDirectional(1.0f);
    Light* c = MakePoint(Vector3f(0.0f, 0.0f, -6.0f), 1.0f);
    std::vector<Light*> order;
    Manager().ForEachLight([&](Light& light) { order.push_back(&light); });
    EXPECT_EQ(order, (std::vector<Light*>{a, b, c}));

    Cull();
    ASSERT_EQ(Manager().GetActiveLights().size(), 3u);
    EXPECT_EQ(Manager().GetActiveLights()[0].light, a);
    EXPECT_EQ(Manager().GetActiveLights()[1].light, b);
    EXPECT_EQ(Manager().GetActiveLights()[2].light, c);
}

// ---------------------------------------------------------------------------------------------------------
// Culling per camera

TEST_F(LightSetupTest, CullingSkipsLightsThatCannotLight)
{
    // The four lights up to the dark one each break one rule: area type, baked-only after a bake,
    // an empty layer mask, too low an intensity.
    LightDesc area;
    area.type = Light::kLightArea;
    MakeLight(area);
    LightDesc bakedOnly;
    bakedOnly.position = Vector3f(0.0f, 0.0f, -5.0f);
    bakedOnly.actuallyLightmapped = true;
    bakedOnly.lightmapping = Light::kLightmappingBakedOnly;
    MakeLight(bakedOnly);
    LightDesc noLayers;
    noLayers.position = Vector3f(0.0f, 0.0f, -5.0f);
    noLayers.cullingMask = 0;
    MakeLight(noLayers);
    LightDesc dark;
    dark.position = Vector3f(0.0f, 0.0f, -5.0f);
    // Together with the next light this brackets the limit: 0.009 is dropped and 0.01 is kept.
    dark.intensity = 0.009f;
    MakeLight(dark);
    LightDesc justBright;
    justBright.position = Vector3f(0.0f, 0.0f, -5.0f);
    justBright.intensity = 0.01f;
    Light* kept = MakeLight(justBright);

    Cull();
    ASSERT_EQ(Manager().GetActiveLights().size(), 1u);
    EXPECT_EQ(Manager().GetActiveLights()[0].light, kept);
}

TEST_F(LightSetupTest, CullingBoundsDepthAndScreenRectangles)
{
    Light* directional = MakeDirectional(1.0f);
    // Range 4 at depth 20 covers depths 16 to 24, hence the nearest depth of 16 checked below.
    Light* front = MakePoint(Vector3f(0.0f, 0.0f, -20.0f), 1.0f, 4.0f);
    Light* behind = MakePoint(Vector3f(0.0f, 0.0f, 20.0f), 1.0f, 4.0f);
    // Covers depths 56 to 64: past the shadow distance of 50 but well before the far plane at 100.
    Light* beyondShadows = MakePoint(Vector3f(0.0f, 0.0f, -60.0f), 1.0f, 4.0f);
    // Touches the frustum, but its influence covers no pixel.
    Light* speck = MakePoint(Vector3f(0.0f, 0.0f, -20.0f), 1.0f, 1e-7f);
    LightDesc spotDesc;
    spotDesc.type = Light::kLightSpot;
    spotDesc.position = Vector3f(0.0f, 0.0f, -10.0f);
    spotDesc.shine = Vector3f(0.0f, 0.0f, -1.0f);
    spotDesc.range = 5.0f;
    Light* spot = MakeLight(spotDesc);
    // Points away from the camera, with its whole cone beyond the far plane.
    spotDesc.position = Vector3f(0.0f, 0.0f, -101.0f);
    Light* farSpot = MakeLight(spotDesc);
    // A stale rectangle from an earlier camera. Culling has to clear it even though the light
    // turns out to be invisible.
    behind->SetScreenRect(Rectf(0.1f, 0.1f, 0.5f, 0.5f));

    Cull();
    const ActiveLights& active = Manager().GetActiveLights();
    // Lights the camera cannot see stay in the list with visible set to false; they are not
    // removed.
    ASSERT_EQ(active.size(), 7u);

    EXPECT_EQ(active[0].light, directional);
    EXPECT_TRUE(active[0].visible);
    EXPECT_TRUE(active[0].withinShadowDistance);
    // A directional light has no position, so it counts as nearer than everything and its bounds
    // are infinite.
    EXPECT_EQ(active[0].viewDepth, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isinf(active[0].bounds.GetExtent().x));
    EXPECT_EQ(directional->GetScreenRect(), Rectf(0.0f, 0.0f, 1.0f, 1.0f));

    EXPECT_EQ(active[1].light, front);
    EXPECT_TRUE(active[1].visible);
    EXPECT_TRUE(active[1].withinShadowDistance);
    // Depth of the nearest point of the light's sphere: 20 - 4.
    EXPECT_FLOAT_EQ(active[1].viewDepth, 16.0f);
    EXPECT_EQ(active[1].bounds, AABB(Vector3f(0.0f, 0.0f, -20.0f), Vector3f(4.0f, 4.0f, 4.0f)));
    const Rectf frontRect = front->GetScreenRect();
    EXPECT_GT(frontRect.width, 0.0f);
    EXPECT_GT(frontRect.height, 0.0f);
    // The light is on the view axis, so its rectangle has to be centred on the screen.
    EXPECT_NEAR(frontRect.x + frontRect.width * 0.5f, 0.5f, 1e-4f);

    EXPECT_EQ(active[2].light, behind);
    EXPECT_FALSE(active[2].visible);
    EXPECT_EQ(behind->GetScreenRect(), Rectf(0.0f, 0.0f, 0.0f, 0.0f)) << "an invisible light keeps no rectangle";

    EXPECT_EQ(active[3].light, beyondShadows);
    EXPECT_TRUE(active[3].visible);
    EXPECT_FALSE(active[3].withinShadowDistance);

    EXPECT_EQ(active[4].light, speck);
    EXPECT_FALSE(active[4].visible);
    EXPECT_EQ(speck->GetScreenRect(), Rectf(0.0f, 0.0f, 0.0f, 0.0f));

    // The spot's bounds hold its apex and its far corners; the nearest depth is its apex's.
    EXPECT_EQ(active[5].light, spot);
    EXPECT_TRUE(active[5].visible);
    // The spot shines away from the camera, so nothing of its cone is nearer than the apex at
    // depth 10.
    EXPECT_NEAR(active[5].viewDepth, 10.0f, 1e-4f);
    const Vector3f spotMin = active[5].bounds.GetMin();
    const Vector3f spotMax = active[5].bounds.GetMax();
    EXPECT_NEAR(spotMax.z, -10.0f, 1e-4f);
    EXPECT_NEAR(spotMin.z, -15.0f, 1e-4f);
    // The cone's half width at its far end is range times the tangent of half the angle. With 30
    // degrees and range 5 that is 5 x tan 15, about 1.34.
    const float halfWidth = 5.0f / spot->GetCotanHalfSpotAngle();
    EXPECT_NEAR(spotMax.x, halfWidth, 1e-3f);
    EXPECT_NEAR(spotMin.y, -halfWidth, 1e-3f);

    EXPECT_EQ(active[6].light, farSpot);
    EXPECT_FALSE(active[6].visible);
    // Just past the far plane at 100; the depth is still worked out for an invisible light.
    EXPECT_NEAR(active[6].viewDepth, 101.0f, 1e-3f);
}

TEST_F(LightSetupTest, AutoBakedLightBeyondTheShadowDistanceIsNotVisible)
{
    // The same description serves twice at different depths, 20 and 60. A plain real-time light at
    // depth 60 stays visible in the test above, so the baked state makes the difference here.
    LightDesc desc;
    desc.actuallyLightmapped = true;
    desc.lightmapping = Light::kLightmappingAuto;
    desc.range = 4.0f;
    desc.position = Vector3f(0.0f, 0.0f, -20.0f);
    MakeLight(desc);
    desc.position = Vector3f(0.0f, 0.0f, -60.0f);
    MakeLight(desc);
    Cull();
    ASSERT_EQ(Manager().GetActiveLights().size(), 2u);
    EXPECT_TRUE(Manager().GetActiveLights()[0].visible);
    EXPECT_FALSE(Manager().GetActiveLights()[1].visible);
}

TEST_F(LightSetupTest, CullingFlagsAndTheJobForm)
{
    MakeDirectional(1.0f);
    EXPECT_FALSE(Manager().IsCullingStarted());
    // The second argument asks for the job form, which shows up in IsCullingJob alone.
    Manager().FindActiveLights(MakeCullData(), true);
    // The job form culls at once too: its list is what the loops read.
    EXPECT_TRUE(Manager().IsCullingStarted());
    EXPECT_TRUE(Manager().IsCullingJob());
    EXPECT_TRUE(Manager().IsCullingDone());
    EXPECT_EQ(Manager().GetActiveLights().size(), 1u);

    // Ending the camera's lights resets the three flags and empties the list, which leaves the
    // manager ready for the next camera.
    Manager().EndCameraLights();
    EXPECT_FALSE(Manager().IsCullingStarted());
    EXPECT_FALSE(Manager().IsCullingJob());
    EXPECT_FALSE(Manager().IsCullingDone());
    EXPECT_EQ(Manager().GetActiveLights().size(), 0u);

    Manager().FindActiveLights(MakeCullData(), false);
    EXPECT_FALSE(Manager().IsCullingJob());
    EXPECT_TRUE(Manager().IsCullingDone());
}

// ---------------------------------------------------------------------------------------------------------
// Candidates

TEST_F(LightSetupTest, CandidateSkipRuleTable)
{
    // Kept exactly: only a light baked on the automatic mode is left out, and only when asked to.
    struct Case
    {
        bool actuallyLightmapped;
        int lightmapping;
        bool excludeAutoBaked;
        bool kept;
    };
    // A row with a baked light on the baked-only mode is absent because culling already drops such
    // a light, so it does not get as far as this choice.
    const Case cases[] = {
        {false, Light::kLightmappingRealtimeOnly, false, true}, {false, Light::kLightmappingRealtimeOnly, true, true},
        {false, Light::kLightmappingAuto, false, true},         {false, Light::kLightmappingAuto, true, true},
        {false, Light::kLightmappingBakedOnly, true, true},     {true, Light::kLightmappingRealtimeOnly, false, true},
        {true, Light::kLightmappingRealtimeOnly, true, true},   {true, Light::kLightmappingAuto, false, true},
        {true, Light::kLightmappingAuto, true, false},
    };
    const VisibleRendererRecord record = MakeRecord(Vector3f(0.0f, 0.0f, -5.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "baked " << c.actuallyLightmapped << " mode " << c.lightmapping
                                        << " exclude " << c.excludeAutoBaked);
        LightDesc desc;
        desc.type = Light::kLightDirectional;
        desc.actuallyLightmapped = c.actuallyLightmapped;
        desc.lightmapping = c.lightmapping;
        Light* light = MakeLight(desc);
        // The active list has to be rebuilt for the light of this row.
        Cull();
        const int count = CollectLightCandidates(Manager(), record.transformInfo.worldAABB,
                                                 record.transformInfo.localAABB, record.transformInfo.worldMatrix,
                                                 1.0f, 1u, m_Scratch, c.excludeAutoBaked);
        EXPECT_EQ(count, c.kept ? 1 : 0);
        // CollectLightCandidates leaves its list in the scratch block, so the caller takes it
        // back.
        m_Scratch.Rewind();
        // Takes the light out of the manager, so the next row again starts with a single one.
        light->SetEnabled(false);
    }
}

// Makes eight lights around one object. Four miss it by layer, distance, direction or size, and
// the other four have to come back sorted by falling score.
TEST_F(LightSetupTest, CandidatesReachAndOrder)
{
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    VisibleRendererRecord record = MakeRecord(objectPosition);
    // Set along with the mask 1u << 3 passed below, so renderer and mask name the same layer.
    m_Renderer.layer = 3;

    LightDesc desc;
    desc.type = Light::kLightDirectional;
    // Dim enough for the near point light to rank above it.
    desc.intensity = 0.1f;
    Light* directional = MakeLight(desc);
    desc.cullingMask = ~(1u << 3);
    MakeLight(desc); // not on the object's layer
    Light* nearPoint = MakePoint(objectPosition + Vector3f(2.0f, 0.0f, 0.0f), 1.0f, 5.0f);
    MakePoint(objectPosition + Vector3f(8.0f, 0.0f, 0.0f), 1.0f, 5.0f); // out of range
    // Starts from the defaults again, so the type and mask of the directional lights do not carry
    // over.
    desc = LightDesc();
    desc.type = Light::kLightSpot;
    // Four units above the object with range 6 and shining down, so the object lies inside the
    // cone.
    desc.position = objectPosition + Vector3f(0.0f, 4.0f, 0.0f);
    desc.shine = Vector3f(0.0f, -1.0f, 0.0f);
    desc.range = 6.0f;
    desc.renderMode = Light::kRenderImportant;
    Light* spotAtObject = MakeLight(desc);
    desc.shine = Vector3f(0.0f, 1.0f, 0.0f);
    MakeLight(desc); // points away
    desc.shine = Vector3f(0.0f, -1.0f, 0.0f);
    desc.range = 0.0005f;
    MakeLight(desc); // too small to render
    desc = LightDesc();
    desc.position = objectPosition + Vector3f(0.0f, 0.0f, 1.0f);
    desc.renderMode = Light::kRenderNotImportant;
    Light* vertexPoint = MakeLight(desc);

    Cull();
    const int count = CollectLightCandidates(Manager(), record.transformInfo.worldAABB, record.transformInfo.localAABB,
                                             record.transformInfo.worldMatrix, 1.0f, 1u << 3, m_Scratch, false);
    ASSERT_EQ(count, 4);
    // Scratch was empty before the call, so the list starts at offset 0.
    const LightCandidate* candidates = m_Scratch.GetPointer<LightCandidate>(0);
    EXPECT_EQ(candidates[0].light, spotAtObject);
    EXPECT_EQ(candidates[1].light, nearPoint);
    EXPECT_EQ(candidates[2].light, directional);
    EXPECT_EQ(candidates[3].light, vertexPoint);
    EXPECT_FLOAT_EQ(candidates[0].score, Score(*spotAtObject, record));
    EXPECT_FLOAT_EQ(candidates[1].score, Score(*nearPoint, record));
    EXPECT_FLOAT_EQ(candidates[2].score, 0.1f);
    EXPECT_FLOAT_EQ(candidates[3].score, Score(*vertexPoint, record));
    // Intensity 1 times an attenuation below 1, minus 1000, stays under -999, so lights that are
    // not per pixel sort behind the ordinary ones.
    EXPECT_LT(candidates[3].score, -999.0f);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(candidates[i].visible);
}

TEST_F(LightSetupTest, LightWithBrokenIntensityRanksLast)
{
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    const VisibleRendererRecord record = MakeRecord(objectPosition);
    // Comparisons with NaN are false, so sorting by a plain less-than on such a score would break
    // the ordering std::sort requires. The light also passes the intensity cut, which is why 21
    // candidates are expected.
    Light* broken = MakePoint(objectPosition + Vector3f(1.0f, 0.0f, 0.0f), std::numeric_limits<float>::quiet_NaN());
    std::vector<Light*> lights;
    // The distances grow from 0.1 to 2.0, so falling scores match the order of creation.
    for (int i = 0; i < 20; ++i)
        lights.push_back(MakePoint(objectPosition + Vector3f(0.0f, 0.1f * (i + 1), 0.0f), 1.0f));
    Cull();
    const int count = CollectLightCandidates(Manager(), record.transformInfo.worldAABB, record.transformInfo.localAABB,
                                             record.transformInfo.worldMatrix, 1.0f, 1u, m_Scratch, false);
    ASSERT_EQ(count, 21);
    const LightCandidate* candidates = m_Scratch.GetPointer<LightCandidate>(0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(candidates[i].light, lights[i]);
    EXPECT_EQ(candidates[20].light, broken);
}

TEST_F(LightSetupTest, PointReachFollowsTheObjectsScale)
{
    // An object scaled by 2: its local box of half size 0.5 covers 1 world unit either side.
    VisibleRendererRecord record = MakeRecord(Vector3f(0.0f, 0.0f, -10.0f), 1.0f);
    record.transformInfo.worldMatrix.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    record.transformInfo.worldMatrix.Scale(Vector3f(2.0f, 2.0f, 2.0f));
    record.transformInfo.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    // The reciprocal of the scale. In the object's units the lights below are at 1.5 and the box
    // corner at 0.5 on x and y, 1.414 apart; the ranges 3 and 2.5 shrink to 1.5 and 1.25, so the
    // first reaches and the second does not.
    record.transformInfo.invScale = 0.5f;
    // Off a corner, sqrt(8) from it: both light boxes overlap the object's box, only range 3 reaches it.
    MakePoint(Vector3f(3.0f, 3.0f, -10.0f), 1.0f, 3.0f);
    MakePoint(Vector3f(-3.0f, -3.0f, -10.0f), 1.0f, 2.5f);
    Cull();
    const int count = CollectLightCandidates(Manager(), record.transformInfo.worldAABB, record.transformInfo.localAABB,
                                             record.transformInfo.worldMatrix, 0.5f, 1u, m_Scratch, false);
    ASSERT_EQ(count, 1);
    // The sign of x tells which of the two lights was kept.
    EXPECT_EQ(m_Scratch.GetPointer<LightCandidate>(0)->light->GetWorldPosition().x, 3.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Per-object forward lights

TEST_F(LightSetupTest, NoPixelLightsFillsFourVertexSlotsAndTheRestGoesToSH)
{
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    const VisibleRendererRecord record = MakeRecord(objectPosition);
    Light* main = MakeDirectional(1.0f);
    // Shines along x, across the main light, so it leaves its own trace in the direction terms of
    // the SH.
    MakeDirectional(0.5f, Vector3f(1.0f, 0.0f, 0.0f));
    std::vector<Light*> points;
    for (int i = 0; i < 5; ++i)
        points.push_back(MakePoint(objectPosition + Vector3f(1.0f + i, 0.0f, 0.0f), 1.0f));
    Cull();

    const ForwardLightsBlock& block = FindForward(record, 0, false, false, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    // The main light does not count against the pixel light limit, so it is there even when that
    // is 0.
    EXPECT_EQ(block.mainLight, main);
    EXPECT_EQ(block.addLightCount, 0);
    ASSERT_EQ(block.vertexLightCount, 4);
    // The points stand 1 to 5 units away, so the nearest four take the slots.
    EXPECT_EQ(Lights(block.GetVertexLights(), 4), (std::vector<Light*>{points[0], points[1], points[2], points[3]}));
    EXPECT_EQ(block.lastAddLightFade, 1.0f);
    // The used size ends exactly where the block does, so the next block can follow directly.
    EXPECT_EQ(m_Blocks.GetUsedSize(), m_LastOffset + block.GetTotalSize());
    // Selection cleans up its own candidates.
    EXPECT_EQ(m_Scratch.GetUsedSize(), 0u);

    // The second directional light and the fifth point light are in the SH, on top of the ambient term.
    ForwardLightsBlock expected;
    // The struct does not clear itself, and AddLightToSH adds to what is there.
    std::fill(expected.shCoefficients, expected.shCoefficients + kSHCoefficientCount, 0.0f);
    // The ambient colour touches the first three coefficients, one per channel. The factor is the
    // reciprocal of 0.282094806, the constant of the first SH term in the point light test.
    expected.shCoefficients[0] = 0.2f * 3.5449078f;
    expected.shCoefficients[1] = 0.4f * 3.5449078f;
    expected.shCoefficients[2] = 0.6f * 3.5449078f;
    for (const ActiveLight& active : Manager().GetActiveLights())
        if (active.light != main && active.light->GetType() == Light::kLightDirectional)
            AddLightToSH(1.0f, record, *active.light, expected);
    AddLightToSH(1.0f, record, *points[4], expected);
    for (int i = 0; i < kSHCoefficientCount; ++i)
        EXPECT_NEAR(block.shCoefficients[i], expected.shCoefficients[i], 1e-5f) << i;
    // The ambient term stops at index 2, so a value here proves that the lights were added.
    EXPECT_GT(std::fabs(block.shCoefficients[9]), 0.01f);
}

TEST_F(LightSetupTest, LightmappedObjectGetsOnlyTheAmbientTerm)
{
    // The same lights as in the test before, but on a lightmapped object: those that would go to
    // vertex slots or into the SH are dropped.
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    const VisibleRendererRecord record = MakeRecord(objectPosition);
    MakeDirectional(1.0f);
    MakeDirectional(0.5f, Vector3f(1.0f, 0.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
        MakePoint(objectPosition + Vector3f(1.0f + i, 0.0f, 0.0f), 1.0f);
    LightDesc baked;
    baked.position = objectPosition + Vector3f(0.0f, 1.0f, 0.0f);
    baked.actuallyLightmapped = true;
    baked.lightmapping = Light::kLightmappingAuto;
    // With 1000 added to its score it would lead the candidates if it were one.
    baked.renderMode = Light::kRenderImportant;
    MakeLight(baked);
    Cull();

    const ForwardLightsBlock& block = FindForward(record, 0, true, false, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_EQ(block.addLightCount, 0) << "the baked light is not even a candidate";
    EXPECT_FLOAT_EQ(block.shCoefficients[0], 0.2f * 3.5449078f);
    EXPECT_FLOAT_EQ(block.shCoefficients[1], 0.4f * 3.5449078f);
    EXPECT_FLOAT_EQ(block.shCoefficients[2], 0.6f * 3.5449078f);
    for (int i = 3; i < kSHCoefficientCount; ++i)
        EXPECT_EQ(block.shCoefficients[i], 0.0f) << i;

    // Real-time lights may still be drawn per pixel on it.
    const ForwardLightsBlock& pixel = FindForward(record, 2, true);
    // A limit of 2 takes the two best-scored lights after the main one; the others are still
    // dropped.
    EXPECT_EQ(pixel.addLightCount, 2);
    EXPECT_EQ(pixel.vertexLightCount, 0);
}

TEST_F(LightSetupTest, DirectionalLightWithCookieIsNeverTheMainLight)
{
    const VisibleRendererRecord record = MakeRecord(Vector3f(0.0f, 0.0f, -10.0f));
    Light* cookieLight = MakeDirectional(2.0f);
    cookieLight->SetCookie(MakeCookie());
    ASSERT_NE(cookieLight->GetCookie(), nullptr);
    Light* plain = MakeDirectional(1.0f);
    // The manager's main light and the block's can differ: the manager rates lights for the scene,
    // while selection applies further rules per object.
    EXPECT_EQ(Manager().GetMainLight(), cookieLight) << "the rating does not look at cookies";
    Cull();

    const ForwardLightsBlock& pixel = FindForward(record, 1);
    EXPECT_EQ(pixel.mainLight, plain);
    ASSERT_EQ(pixel.addLightCount, 1);
    // Passed over as main light, it is drawn by an additional pass instead.
    EXPECT_EQ(pixel.GetAddLights()[0], cookieLight);

    const ForwardLightsBlock& none = FindForward(record, 0);
    EXPECT_EQ(none.mainLight, plain);
    EXPECT_EQ(none.addLightCount, 0);
    // Vertex slots are for lights with a position, so a leftover directional light goes to the SH.
    EXPECT_EQ(none.vertexLightCount, 0);
    EXPECT_GT(std::fabs(none.shCoefficients[0]), 0.0f) << "the cookie light went to the SH";
}

TEST_F(LightSetupTest, MainLightOutsideTheObjectsLayersIsLeftOut)
{
    LightDesc desc;
    desc.type = Light::kLightDirectional;
    desc.intensity = 2.0f;
    // The object is on layer 0. This light is the brighter one, so ignoring the mask would pick
    // it.
    desc.cullingMask = 1u << 5;
    MakeLight(desc);
    Light* other = MakeDirectional(1.0f);
    Cull();
    // The record is a temporary, but the returned block lives in m_Blocks and stays valid after
    // it.
    const ForwardLightsBlock& block = FindForward(MakeRecord(Vector3f(0.0f, 0.0f, -10.0f)), 1);
    EXPECT_EQ(block.mainLight, other);
    EXPECT_EQ(block.addLightCount, 0);
}

TEST_F(LightSetupTest, AdditionalLightFadeOnlyBetweenCloseScores)
{
    // Directional lights only: their scores are their intensities, the first is the main light.
    struct Case
    {
        const char* name;
        float intensities[4];
        int firstRenderMode;
        float expectedFade;
    };
    // With a limit of 1 the second light is the last additional one, and its fade is (s1 - s2) /
    // (s0 - s2 + 0.001): 0.2 / 0.401, about 0.499. In the second row the first light scores 1001,
    // too far above the others to blend, so the fade is 1.
    const Case cases[] = {
        {"close scores fade", {1.0f, 0.8f, 0.6f, 0.3f}, Light::kRenderAuto, (0.8f - 0.6f) / (0.4f + 0.001f)},
        {"1000 apart never blend", {1.0f, 0.8f, 0.6f, 0.3f}, Light::kRenderImportant, 1.0f},
    };
    const VisibleRendererRecord record = MakeRecord(Vector3f(0.0f, 0.0f, -10.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Light*> lights;
        for (int i = 0; i < 4; ++i)
        {
            LightDesc desc;
            desc.type = Light::kLightDirectional;
            desc.intensity = c.intensities[i];
            // Slightly different directions, so mixing up two lights in the SH would change the
            // coefficients.
            desc.shine = Vector3f(0.1f * i, -1.0f, 0.0f);
            // The cast keeps both branches of the choice an int.
            desc.renderMode = i == 0 ? c.firstRenderMode : static_cast<int>(Light::kRenderAuto);
            lights.push_back(MakeLight(desc));
        }
        Cull();
        const ForwardLightsBlock& block = FindForward(record, 1);
        EXPECT_EQ(block.mainLight, lights[0]);
        ASSERT_EQ(block.addLightCount, 1);
        EXPECT_EQ(block.GetAddLights()[0], lights[1]);
        EXPECT_EQ(block.vertexLightCount, 0);
        EXPECT_NEAR(block.lastAddLightFade, c.expectedFade, 1e-5f);

        // The faded directional light also reaches the SH with the rest of its weight.
        ForwardLightsBlock expected;
        std::fill(expected.shCoefficients, expected.shCoefficients + kSHCoefficientCount, 0.0f);
        // Lights 2 and 3 are past the pixel limit and, being directional, enter the SH at full
        // weight.
        AddLightToSH(1.0f, record, *lights[2], expected);
        AddLightToSH(1.0f, record, *lights[3], expected);
        if (c.expectedFade != 1.0f)
            AddLightToSH(1.0f - c.expectedFade, record, *lights[1], expected);
        for (int i = 0; i < kSHCoefficientCount; ++i)
            EXPECT_NEAR(block.shCoefficients[i], expected.shCoefficients[i], 1e-5f) << i;

        // Disabling them empties the manager for the next row.
        for (Light* light : lights)
            light->SetEnabled(false);
    }
}

TEST_F(LightSetupTest, FadingPointLightAlsoLeadsTheVertexLights)
{
    // The candidates in order are the main light and p1 to p4. With one pixel light p1 is drawn
    // additionally and, because it fades, also takes the first vertex slot with the rest of its
    // weight.
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    const VisibleRendererRecord record = MakeRecord(objectPosition);
    Light* main = MakeDirectional(2.0f);
    Light* p1 = MakePoint(objectPosition + Vector3f(1.0f, 0.0f, 0.0f), 1.0f);
    Light* p2 = MakePoint(objectPosition + Vector3f(2.0f, 0.0f, 0.0f), 1.0f);
    Light* p3 = MakePoint(objectPosition + Vector3f(3.0f, 0.0f, 0.0f), 1.0f);
    Light* p4 = MakePoint(objectPosition + Vector3f(4.0f, 0.0f, 0.0f), 1.0f);
    Cull();

    // Scores by candidate index, with the main light at 0: white and directional, so its score is
    // its intensity of 2.
    const float s[5] = {2.0f, Score(*p1, record), Score(*p2, record), Score(*p3, record), Score(*p4, record)};
    const ForwardLightsBlock& block = FindForward(record, 1);
    EXPECT_EQ(block.mainLight, main);
    ASSERT_EQ(block.addLightCount, 1);
    EXPECT_EQ(block.GetAddLights()[0], p1);
    ASSERT_EQ(block.vertexLightCount, 4);
    EXPECT_EQ(Lights(block.GetVertexLights(), 4), (std::vector<Light*>{p1, p2, p3, p4}));
    EXPECT_NEAR(block.lastAddLightFade, (s[1] - s[2]) / (s[0] - s[2] + 0.001f), 1e-5f);
    // The vertex fade reads candidates by list position: last = 1 + 3 - 1, so candidates 2, 3 and 4.
    EXPECT_NEAR(block.lastVertexLightFade, (s[3] - s[4]) / (s[2] - s[4] + 0.001f), 1e-5f);

    // With a fifth vertex light the fading one pushes the last out of the list altogether.
    MakePoint(objectPosition + Vector3f(5.0f, 0.0f, 0.0f), 1.0f);
    // The fifth point joined after the first cull, so the active list has to be rebuilt.
    Cull();
    // A second block behind the first one.
    const ForwardLightsBlock& full = FindForward(record, 1);
    ASSERT_EQ(full.vertexLightCount, 4);
    EXPECT_EQ(Lights(full.GetVertexLights(), 4), (std::vector<Light*>{p1, p2, p3, p4}));
    // last = 1 + 4 - 1, less one for the light pushed out: candidates 2, 3 and 4 again.
    EXPECT_NEAR(full.lastVertexLightFade, (s[3] - s[4]) / (s[2] - s[4] + 0.001f), 1e-5f);
    // The light pushed out is not moved to the SH. The ambient colour is black by default, so
    // every coefficient stays 0.
    for (int i = 0; i < kSHCoefficientCount; ++i)
        EXPECT_EQ(full.shCoefficients[i], 0.0f) << i;
}

TEST_F(LightSetupTest, InvisibleAdditionalLightIsDropped)
{
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    const VisibleRendererRecord record = MakeRecord(objectPosition);
    MakeDirectional(1.0f);
    Light* visiblePoint = MakePoint(objectPosition + Vector3f(1.0f, 0.0f, 0.0f), 1.0f);
    Light* hidden = MakePoint(objectPosition + Vector3f(2.0f, 0.0f, 0.0f), 1.0f);
    // Culling comes before the override below, because it writes the visible flags itself.
    Cull();
    // The camera saw it nowhere on screen, though its sphere reaches the object.
    for (const ActiveLight& active : Manager().GetActiveLights())
        if (active.light == hidden)
            const_cast<ActiveLight&>(active).visible = false;
    // There is room for four additional lights, so the hidden one is missing because of its flag
    // and not because of the limit.
    const ForwardLightsBlock& block = FindForward(record, 4);
    ASSERT_EQ(block.addLightCount, 1);
    EXPECT_EQ(block.GetAddLights()[0], visiblePoint);
    // Nor does the dropped light come back as a vertex light.
    EXPECT_EQ(block.vertexLightCount, 0);
}

TEST_F(LightSetupTest, VertexLitFallbackTakesTheDevicesMaximumAndNoSH)
{
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    const VisibleRendererRecord record = MakeRecord(objectPosition);
    MakeDirectional(3.0f);
    // Nine points and the directional light make ten candidates, more than either limit, so both
    // runs fill their slots.
    for (int i = 0; i < 9; ++i)
        MakePoint(objectPosition + Vector3f(1.0f + i, 0.0f, 0.0f), 1.0f, 20.0f);
    Cull();
    for (int maxLights : {8, 4})
    {
        SCOPED_TRACE(maxLights);
        gGraphicsCaps.maxLights = maxLights;
        const ForwardLightsBlock& block = FindForward(record, 4, false, true, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        // Fallback passes have no separate main light, so the directional light competes for a
        // slot like the others.
        EXPECT_EQ(block.mainLight, nullptr);
        EXPECT_EQ(block.addLightCount, 0);
        ASSERT_EQ(block.vertexLightCount, maxLights);
        EXPECT_EQ(block.GetVertexLights()[0]->GetType(), Light::kLightDirectional) << "any type, by score";
        for (float coefficient : block.shCoefficients)
            EXPECT_EQ(coefficient, 0.0f);
        // Copied out because the next search allocates from m_Blocks too, which may move the block
        // this refers to.
        const std::vector<Light*> chosen = Lights(block.GetVertexLights(), maxLights);

        const uint32_t offset = m_Blocks.GetUsedSize();
        // The vertex-lit search is a separate entry point and has to pick the same lights in the
        // same order as the forward fallback.
        FindVertexLightsForObject(Manager(), record, false, m_Blocks, m_Scratch);
        const VertexLightsBlock& vertex = *m_Blocks.GetPointer<VertexLightsBlock>(offset);
        ASSERT_EQ(vertex.lightCount, maxLights);
        EXPECT_EQ(Lights(vertex.GetLights(), maxLights), chosen);
        EXPECT_EQ(m_Scratch.GetUsedSize(), 0u);
    }
}

TEST_F(LightSetupTest, BlocksFollowEachOtherInTheirMemoryBlock)
{
    MakeDirectional(1.0f);
    for (int i = 0; i < 6; ++i)
        MakePoint(Vector3f(1.0f + i, 0.0f, -10.0f), 1.0f, 30.0f);
    Cull();
    std::vector<uint32_t> offsets;
    // Enough objects to make the block grow more than once.
    for (int i = 0; i < 200; ++i)
    {
        // An offset survives growth of the block where a reference might not.
        offsets.push_back(m_Blocks.GetUsedSize());
        FindForward(MakeRecord(Vector3f(0.0f, 0.0f, -10.0f - 0.01f * i)), 2);
    }
    // Confirms that growth really happened; otherwise the loop below would prove little.
    EXPECT_GT(m_Blocks.GetCapacity(), 8192u);
    for (uint32_t offset : offsets)
    {
        const ForwardLightsBlock& block = *m_Blocks.GetPointer<ForwardLightsBlock>(offset);
        EXPECT_NE(block.mainLight, nullptr);
        EXPECT_EQ(block.addLightCount, 2);
        EXPECT_EQ(block.vertexLightCount, 4);
        // The two additional and four vertex lights are read as one run of six pointers. All are
        // points, since the directional light is the main one.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(block.GetLights()[i]->GetType(), Light::kLightPoint);
    }
}

TEST_F(LightSetupTest, LightProbesAddTheirTermAndKeepAutoBakedLightsOut)
{
    // One inner cell: the unit tetrahedron with probe 3 at the origin, so the weights are (x, y, z, rest).
    LightProbes probes;
    probes.m_Positions = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f),
                          Vector3f(0.0f, 0.0f, 0.0f)};
    // Probe k holds k + 1 in all its coefficients, so the blend shows directly which weight went
    // to which probe.
    for (int k = 0; k < 4; ++k)
    {
        LightProbeCoefficients coefficients;
        std::fill(coefficients.sh, coefficients.sh + kLightProbeCoefficientCount, float(k + 1));
        probes.m_Coefficients.push_back(coefficients);
        // The position looked up lies inside the cell, so the rays for leaving the hull can stay
        // zero.
        probes.m_HullRays.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    }
    // Its faces lead back to itself: the walk needs neighbours that exist, and it stops here anyway.
    LightProbeCell cell = {{0, 1, 2, 3}, {0, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    probes.m_Cells.push_back(cell);
    LightmapSettings* settings = MakeManager<LightmapSettings>(CLASS_LightmapSettings, ManagerTable::kLightmapSettings);
    ASSERT_NE(settings, nullptr);
    // The settings now point at a local variable, so the pointer is cleared at the end of the
    // test.
    settings->SetLightProbes(&probes);

    Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
    m_GameObjects.push_back(gameObject);
    // The probe switch and the remembered cell are on this renderer, so the record below uses it
    // in place of the fixture's own.
    MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
    gameObject->AttachComponent(*renderer);
    renderer->SetUseLightProbes(true);
    // Read as weights, these are 0.1, 0.2 and 0.3 for the first three probes and the remaining 0.4
    // for the last.
    const Vector3f center(0.1f, 0.2f, 0.3f);
    VisibleRendererRecord record = MakeRecord(center, 0.05f);
    record.renderer = renderer;

    // The brightest directional light is baked on the automatic mode: objects lit by probes leave it out.
    LightDesc baked;
    baked.type = Light::kLightDirectional;
    baked.intensity = 2.0f;
    baked.actuallyLightmapped = true;
    baked.lightmapping = Light::kLightmappingAuto;
    Light* bakedMain = MakeLight(baked);
    Light* realtime = MakeDirectional(1.0f);
    ASSERT_EQ(Manager().GetMainLight(), bakedMain);
    Cull();

    // 0.1 + 0.4 + 0.9 + 1.6 = 3.
    const float probeTerm = 0.1f * 1.0f + 0.2f * 2.0f + 0.3f * 3.0f + 0.4f * 4.0f;
    const ForwardLightsBlock& lightmapped = FindForward(record, 1, true, false, ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    // The manager still names the baked light, but selection for this object passes over it.
    EXPECT_EQ(lightmapped.mainLight, realtime);
    EXPECT_EQ(lightmapped.addLightCount, 0);
    // The probe term is added to the ambient one: 0.709 + 3 = 3.709. From index 3 on there is no
    // ambient part.
    EXPECT_NEAR(lightmapped.shCoefficients[0], 0.2f * 3.5449078f + probeTerm, 1e-5f);
    for (int i = 3; i < kSHCoefficientCount; ++i)
        EXPECT_NEAR(lightmapped.shCoefficients[i], probeTerm, 1e-5f) << i;
    EXPECT_EQ(renderer->GetLastLightProbeTetIndex(), 0) << "the lookup remembers its cell";

    // Without probes the automatic light is the main light again, and no probe term is added.
    renderer->SetUseLightProbes(false);
    const ForwardLightsBlock& plain = FindForward(record, 1, false, false, ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(plain.mainLight, bakedMain);
    // The real-time light takes the one pixel slot and does not fade, so the ambient term stands
    // alone.
    EXPECT_NEAR(plain.shCoefficients[0], 0.2f * 3.5449078f, 1e-5f);
    // Clears the pointer before probes goes out of scope.
    settings->SetLightProbes(nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// SH

TEST_F(LightSetupTest, SHConstantsOfOneDirectionalLight)
{
    // Unit length: 1/9 + 4/9 + 4/9 = 1. Three different components let a swapped axis or sign show
    // up.
    const Vector3f direction(1.0f / 3.0f, 2.0f / 3.0f, -2.0f / 3.0f);
    // d is the direction toward the light: the light shines along -d.
    Light* light = MakeDirectional(1.0f, -direction);
    ForwardLightsBlock block;
    std::fill(block.shCoefficients, block.shCoefficients + kSHCoefficientCount, 0.0f);
    AddLightToSH(1.0f, MakeRecord(Vector3f(0.0f, 0.0f, 0.0f)), *light, block);
    SetSHConstants(block.shCoefficients);

    // A white light along d: A = (16/17 d, 0.421569), B and C from the quadratic terms.
    for (int channel = 0; channel < 3; ++channel)
    {
        SCOPED_TRACE(channel);
        ExpectVector(Values().GetVectorParam(kShaderVecSHAr + channel),
                     Vector4f(0.313725f, 0.627451f, -0.627451f, 0.421569f));
        // The components follow xy, yz, z squared and zx. Here xy is 2/9 and gives 0.392157; yz is
        // -4/9 and gives twice that with the sign turned; zx is -2/9.
        ExpectVector(Values().GetVectorParam(kShaderVecSHAr + 3 + channel),
                     Vector4f(0.392157f, -0.784314f, 0.147059f, -0.392157f));
    }
    // Holds the x squared minus y squared term, -1/3 here, with one channel per component.
    ExpectVector(Values().GetVectorParam(kShaderVecSHC), Vector4f(-0.147059f, -0.147059f, -0.147059f, 1.0f));
}

TEST_F(LightSetupTest, SHOfPointLightsIsAttenuatedAndClampedToTheObjectsSize)
{
    const VisibleRendererRecord record = MakeRecord(Vector3f(0.0f, 0.0f, 0.0f), 1.0f);
    // Squared half diagonal of the object's box: 1 + 1 + 1.
    const float extentSq = 3.0f;
    struct Case
    {
        Vector3f position;
        float range;
        float expectedScale; // of the colour, before the SH factors
        Vector3f expectedDirection;
    };
    // The factors come from 25 / range squared: 0.25 for range 10 and 25 for range 1. The rows
    // give 1/5 = 0.2, then 1/1.75, about 0.571, then 1/3 of 1/76, about 0.0044.
    const Case cases[] = {
        // Far enough: the plain attenuation at the distance.
        {Vector3f(0.0f, 4.0f, 0.0f), 10.0f, 1.0f / (1.0f + 0.25f * 16.0f), Vector3f(0.0f, 1.0f, 0.0f)},
        // Inside the object's size: the distance is taken as the size.
        {Vector3f(0.5f, 0.0f, 0.0f), 10.0f, 1.0f / (1.0f + 0.25f * extentSq), Vector3f(1.0f, 0.0f, 0.0f)},
        // A range below the object's size scales the intensity down; at the centre there is no direction.
        {Vector3f(0.0f, 0.0f, 0.0f), 1.0f, (1.0f / extentSq) / (1.0f + 25.0f * extentSq), Vector3f(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.x << " " << c.position.y << " range " << c.range);
        Light* light = MakePoint(c.position, 1.0f, c.range);
        ForwardLightsBlock block;
        std::fill(block.shCoefficients, block.shCoefficients + kSHCoefficientCount, 0.0f);
        AddLightToSH(0.5f, record, *light, block);
        // The weight of 0.5 passed above cancels the 2, which leaves expectedScale x 2.9567930,
        // about 0.591 in the first row.
        const float k = c.expectedScale * 2.0f * 0.5f * 2.9567930f;
        // Coefficients come in threes, one per channel, so indices 0, 3, 9 and 24 are all red: the
        // constant, y, x, and x squared minus y squared.
        EXPECT_NEAR(block.shCoefficients[0], k * 0.282094806f, 1e-5f);
        EXPECT_NEAR(block.shCoefficients[3], k * -0.488602519f * c.expectedDirection.y, 1e-5f);
        EXPECT_NEAR(block.shCoefficients[9], k * -0.488602519f * c.expectedDirection.x, 1e-5f);
        EXPECT_NEAR(block.shCoefficients[24], k * 0.54627424f *
                                                  (c.expectedDirection.x * c.expectedDirection.x -
                                                   c.expectedDirection.y * c.expectedDirection.y),
                    1e-5f);
        // Takes the light back out of the manager before the next row makes its own.
        light->SetEnabled(false);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Device setup

TEST_F(LightSetupTest, ForwardBaseSetsVertexLightsAndTheMainLight)
{
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    const VisibleRendererRecord record = MakeRecord(objectPosition);
    // Always per pixel, so its score is over 1000 above the vertex lights' and they do not fade.
    LightDesc mainDesc;
    mainDesc.type = Light::kLightDirectional;
    mainDesc.intensity = 1.5f;
    mainDesc.shine = Vector3f(0.0f, 1.0f, 0.0f);
    mainDesc.renderMode = Light::kRenderImportant;
    Light* main = MakeLight(mainDesc);
    LightDesc desc;
    desc.position = objectPosition + Vector3f(1.0f, 2.0f, 3.0f);
    // Gives an attenuation factor of 25 / 25 = 1; the second light's range of 2 gives 25 / 4 =
    // 6.25.
    desc.range = 5.0f;
    desc.intensity = 0.5f;
    desc.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 0.8f);
    MakeLight(desc);
    desc.position = objectPosition + Vector3f(-1.0f, 0.0f, 0.0f);
    desc.range = 2.0f;
    desc.intensity = 0.25f;
    MakeLight(desc);
    Cull();

    // A limit of 0 sends both points to vertex slots.
    const ForwardLightsBlock& block = FindForward(record, 0);
    ASSERT_EQ(block.vertexLightCount, 2);
    EXPECT_EQ(block.lastVertexLightFade, 1.0f);
    SetupForwardBaseLights(block);
    EXPECT_NE(Glazework::GetGlobalKeywordSet() & Glazework::KeywordBit(kVertexLightOnKeyword), 0u);

    // Read by slot and not by order of creation, because selection sorts by score.
    const Light& first = *block.GetVertexLights()[0];
    const Light& second = *block.GetVertexLights()[1];
    // Positions are stored by axis: one vector holds the x of four lights, the next y, then z.
    // Unused slots are 0.
    ExpectVector(Values().GetVectorParam(kShaderVec4LightPosX0),
                 Vector4f(first.GetWorldPosition().x, second.GetWorldPosition().x, 0.0f, 0.0f));
    ExpectVector(Values().GetVectorParam(kShaderVec4LightPosY0),
                 Vector4f(first.GetWorldPosition().y, second.GetWorldPosition().y, 0.0f, 0.0f));
    ExpectVector(Values().GetVectorParam(kShaderVec4LightPosZ0),
                 Vector4f(first.GetWorldPosition().z, second.GetWorldPosition().z, 0.0f, 0.0f));
    // Unused slots get 1 here, not 0; their black colours keep them from adding light.
    ExpectVector(Values().GetVectorParam(kShaderVec4LightAtten0),
                 Vector4f(25.0f / (first.GetRange() * first.GetRange()),
                          25.0f / (second.GetRange() * second.GetRange()), 1.0f, 1.0f));
    for (int i = 0; i < 2; ++i)
    {
        const Light& light = *block.GetVertexLights()[i];
        // Vertex light colours are doubled, alpha included; the main light's colour further down
        // is not.
        const float scale = 2.0f * light.GetIntensity();
        ExpectVector(Values().GetVectorParam(kShaderVecLightColor0 + i),
                     Vector4f(scale * 1.0f, scale * 0.5f, scale * 0.25f, scale * 0.8f));
    }
    ExpectVector(Values().GetVectorParam(kShaderVecLightColor0 + 2), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    ExpectVector(Values().GetVectorParam(kShaderVecLightColor0 + 3), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    EXPECT_EQ(block.mainLight, main);
    // The light shines along +y, so the vector toward it is -y. A w of 0 marks a direction, not a
    // position.
    ExpectVector(Values().GetVectorParam(kShaderVecWorldSpaceLightPos0), Vector4f(0.0f, -1.0f, 0.0f, 0.0f));
    ExpectVector(Values().GetVectorParam(kShaderVecLightColor0Forward), Vector4f(1.5f, 1.5f, 1.5f, 1.5f));
    EXPECT_NE(Glazework::GetGlobalKeywordSet() & Glazework::KeywordBit(kDirectionalKeyword), 0u);

    // Without vertex lights or main light: the keyword goes off and the main colour is black.
    ForwardLightsBlock empty;
    std::fill(empty.shCoefficients, empty.shCoefficients + kSHCoefficientCount, 0.0f);
    // The block is filled by hand because a default one leaves its members unset.
    empty.mainLight = nullptr;
    empty.addLightCount = 0;
    empty.vertexLightCount = 0;
    empty.lastAddLightFade = 1.0f;
    empty.lastVertexLightFade = 1.0f;
    SetupForwardBaseLights(empty);
    EXPECT_EQ(Glazework::GetGlobalKeywordSet() & Glazework::KeywordBit(kVertexLightOnKeyword), 0u);
    ExpectVector(Values().GetVectorParam(kShaderVecLightColor0Forward), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // Zero coefficients have to be written too, or an object would keep the SH of the one before
    // it.
    ExpectVector(Values().GetVectorParam(kShaderVecSHAr), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(LightSetupTest, ForwardBaseVertexColoursTakeTheFades)
{
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    const VisibleRendererRecord record = MakeRecord(objectPosition);
    // The five points leave one additional light, four vertex slots and one light pushed out, so
    // both fades come into play.
    MakeDirectional(2.0f);
    MakePoint(objectPosition + Vector3f(1.0f, 0.0f, 0.0f), 1.0f);
    MakePoint(objectPosition + Vector3f(2.0f, 0.0f, 0.0f), 1.0f);
    MakePoint(objectPosition + Vector3f(3.0f, 0.0f, 0.0f), 1.0f);
    MakePoint(objectPosition + Vector3f(4.0f, 0.0f, 0.0f), 1.0f);
    MakePoint(objectPosition + Vector3f(5.0f, 0.0f, 0.0f), 1.0f);
    Cull();
    const ForwardLightsBlock& block = FindForward(record, 1);
    ASSERT_EQ(block.vertexLightCount, 4);
    // If either fade were 1 the checks below would pass without showing that it was applied.
    ASSERT_LT(block.lastAddLightFade, 1.0f);
    ASSERT_LT(block.lastVertexLightFade, 1.0f);
    SetupForwardBaseLights(block);
    // The first vertex light is also the additional light. It takes the part the additional pass
    // leaves out, so the two add up to the full light.
    const float first = 2.0f * (1.0f - block.lastAddLightFade);
    const float last = 2.0f * block.lastVertexLightFade;
    EXPECT_NEAR(Values().GetVectorParam(kShaderVecLightColor0).x, first, 1e-6f);
    // The slots between first and last are not faded: 2 x intensity 1.
    EXPECT_NEAR(Values().GetVectorParam(kShaderVecLightColor0 + 1).x, 2.0f, 1e-6f);
    EXPECT_NEAR(Values().GetVectorParam(kShaderVecLightColor0 + 3).x, last, 1e-6f);
}

TEST_F(LightSetupTest, LinearSpaceConvertsLightColours)
{
    SetActiveColorSpace(kLinearColorSpace);
    const Vector3f objectPosition(0.0f, 0.0f, -10.0f);
    LightDesc desc;
    desc.position = objectPosition + Vector3f(1.0f, 0.0f, 0.0f);
    // Alpha has the same value as the colour, so the check can tell that only the colour is
    // converted.
    desc.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    MakeLight(desc);
    Cull();
    const ForwardLightsBlock& block = FindForward(MakeRecord(objectPosition), 0);
    ASSERT_EQ(block.vertexLightCount, 1);
    SetupForwardBaseLights(block);
    // 0.5 in sRGB is about 0.214 linear; alpha stays.
    ExpectVector(Values().GetVectorParam(kShaderVecLightColor0), Vector4f(2.0f * 0.214041f, 2.0f * 0.214041f,
                                                                          2.0f * 0.214041f, 2.0f * 0.5f),
                 1e-4f);
}

TEST_F(LightSetupTest, ForwardAddLightPositionAndFade)
{
    // These lights are passed to the setup directly, so no culling is needed.
    Light* point = MakePoint(Vector3f(1.0f, 2.0f, 3.0f), 2.0f);
    Light* directional = MakeDirectional(1.0f, Vector3f(-1.0f, 0.0f, 0.0f));
    SetupForwardAddLight(point, 0.25f);
    // A w of 1 marks a position; the directional light below gets 0.
    ExpectVector(Values().GetVectorParam(kShaderVecWorldSpaceLightPos0), Vector4f(1.0f, 2.0f, 3.0f, 1.0f));
    // Intensity 2 x fade 0.25 = 0.5, with alpha scaled as well.
    ExpectVector(Values().GetVectorParam(kShaderVecLightColor0Forward), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NE(Glazework::GetGlobalKeywordSet() & Glazework::KeywordBit(kPointKeyword), 0u);
    // A point light's texture matrix scales world space by 1 / range.
    EXPECT_NEAR(Values().GetMatrixParam(kShaderMatLightMatrix).Get(0, 0), 0.1f, 1e-6f);

    SetupForwardAddLight(directional, 1.0f);
    ExpectVector(Values().GetVectorParam(kShaderVecWorldSpaceLightPos0), Vector4f(1.0f, 0.0f, 0.0f, 0.0f));
    ExpectVector(Values().GetVectorParam(kShaderVecLightColor0Forward), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_NE(Glazework::GetGlobalKeywordSet() & Glazework::KeywordBit(kDirectionalKeyword), 0u);
    // Setting up the next light has to switch off the previous type's keyword, or the shader
    // variant would not match the light.
    EXPECT_EQ(Glazework::GetGlobalKeywordSet() & Glazework::KeywordBit(kPointKeyword), 0u);
}

TEST_F(LightSetupTest, VertexLitSetupUpToTheDevicesMaximum)
{
    std::vector<Light*> lights;
    // Light i stands at x = i, so a recorded position tells which light went into a slot.
    for (int i = 0; i < 6; ++i)
        lights.push_back(MakePoint(Vector3f(float(i), 0.0f, 0.0f), 1.0f));
    struct Case
    {
        int maxLights;
        int count;
        int expectedSet;
    };
    // The expected number is the smaller of the two limits. The last row has no lights at all and
    // still has to switch off everything from index 0.
    for (const Case& c : {Case{4, 6, 4}, Case{8, 6, 6}, Case{4, 2, 2}, Case{8, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.maxLights << " " << c.count);
        gGraphicsCaps.maxLights = c.maxLights;
        // The device log grows across calls, so it is emptied for each row.
        m_Device.lights.clear();
        m_Device.disabledFrom.clear();
        SetupVertexLights(c.count, lights.data());
        std::vector<int> expected;
        for (int i = 0; i < c.expectedSet; ++i)
            expected.push_back(i);
        std::vector<int> set;
        for (const LightingDevice::LightCall& call : m_Device.lights)
            set.push_back(call.index);
        EXPECT_EQ(set, expected);
        // One call disables all slots from the first unused one, so lights of an earlier, longer
        // list do not stay on.
        EXPECT_EQ(m_Device.disabledFrom, std::vector<int>{c.expectedSet});
        for (int i = 0; i < c.expectedSet; ++i)
            EXPECT_EQ(m_Device.lights[i].record.position[0], float(i));
    }
}
