/*
 * Checks the shadow helpers against numbers worked out by hand: how far shadows reach and where
 * they fade, which planes and spheres cull casters, which shader keywords a light turns on, what
 * reaches the device for cascades, and how much of the screen a light's volume covers. The helpers
 * read process-wide state, namely the quality level in use, the graphics capability record and the
 * global keyword set. A test therefore sets that state before the call it measures, and the
 * fixture or a scope object puts keywords and capabilities back. Most cases sit in tables whose
 * rows hold the inputs and the expected result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "External/glazework/Library/ShaderKeywords.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "core-math/AABB.h"
#include "core-math/Quaternion.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

namespace
{
// Absolute tolerance. The half turn given to the test cameras uses a rounded pi, so positions tens
// of units ahead come out slightly off the exact value.
const float kEpsilon = 1e-4f;

// Compares each component on its own, so one run reports them all. A failure names a line in here
// and not the caller's, which is why table loops that rely on such helpers add a SCOPED_TRACE.
void ExpectVector(const Vector3f& actual, const Vector3f& expected, float epsilon = kEpsilon)
{
    EXPECT_NEAR(actual.x, expected.x, epsilon);
    EXPECT_NEAR(actual.y, expected.y, epsilon);
    EXPECT_NEAR(actual.z, expected.z, epsilon);
}

void ExpectRect(const Rectf& actual, const Rectf& expected, float epsilon = kEpsilon)
{
    EXPECT_NEAR(actual.x, expected.x, epsilon);
    EXPECT_NEAR(actual.y, expected.y, epsilon);
    EXPECT_NEAR(actual.width, expected.width, epsilon);
    EXPECT_NEAR(actual.height, expected.height, epsilon);
}

// Keeps and restores the capability record the tests change.
class CapsScope
{
public:
    // Copies the whole record, so a test may change any field without listing it; the destructor
    // restores it on every way out of the test, a failed ASSERT included.
    CapsScope() : m_Saved(gGraphicsCaps) {}
    ~CapsScope() { gGraphicsCaps = m_Saved; }

private:
    GraphicsCaps m_Saved;
};
} // namespace

class ShadowsTest : public CameraFixture
{
protected:
    ShadowsTest()
        : CameraFixture(
              {{CLASS_QualitySettings, &RegisterClass_QualitySettings}, {CLASS_Light, &RegisterClass_Light}})
    {
    }

    void SetUp() override
    {
        CameraFixture::SetUp();
        m_Quality = MakeManager<QualitySettings>(CLASS_QualitySettings, ManagerTable::kQualitySettings);
        ASSERT_NE(m_Quality, nullptr);
        m_Quality->Reset();
        // The numbers in the tests rest on this start: projection 0, which is close fit, and a
        // shadow distance of 50. Changing either shifts most of the expected values.
        SetQuality(0, 50.0f);
        m_SavedKeywords = Glazework::GetGlobalKeywordSet();
    }

    void TearDown() override
    {
        // The keyword set outlives the fixture, and the split sphere test leaves its last keywords
        // on, so the set saved in SetUp goes back here for the tests that follow.
        Glazework::SetGlobalKeywordSet(m_SavedKeywords);
        CameraFixture::TearDown();
    }

    // Tests change the level in use through its stored record.
    void SetQuality(int shadowProjection, float shadowDistance)
    {
        // GetCurrent hands out a const reference, so the cast writes the level in place. The next
        // calculation sees the change, which lets one camera be measured under close fit (0) and
        // then stable fit (1).
        QualitySetting& level = const_cast<QualitySetting&>(m_Quality->GetCurrent());
        level.shadowProjection = shadowProjection;
        level.shadowDistance = shadowDistance;
    }

    // A camera at position looking down -z with the field of view and clip planes given.
    Camera* MakeShadowCamera(const Vector3f& position, float fov = 60.0f, float nearClip = 0.3f,
                             float farClip = 1000.0f)
    {
        Camera* camera = MakePlacedCamera(position);
        // A camera looks along its transform's +z; turned round it looks down world -z.
        camera->GetGameObject()->QueryComponentExactType<Transform>()->SetLocalRotation(
            AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.1415927f));
        // Reset comes before the setters, so whatever it puts into the camera, the field of view
        // and clip planes asked for are the ones in force.
        camera->Reset();
        camera->SetFov(fov);
        camera->SetNear(nearClip);
        camera->SetFar(farClip);
        return camera;
    }

    QualitySettings* m_Quality = nullptr;
    ShaderKeywordSet m_SavedKeywords = 0;
};

TEST_F(ShadowsTest, ShadowDistanceIsTheNearerOfFarClipAndQuality)
{
    Camera* camera = MakeShadowCamera(Vector3f::zero(), 60.0f, 0.3f, 30.0f);
    EXPECT_FLOAT_EQ(CalculateShadowDistance(*camera), 30.0f);
    // The far clip of 30 was nearer than the quality's 50 and won; moved out to 1000, it leaves
    // the quality's 50 as the limit.
    camera->SetFar(1000.0f);
    EXPECT_FLOAT_EQ(CalculateShadowDistance(*camera), 50.0f);
}

TEST_F(ShadowsTest, SphereOffsetFollowsTheFieldOfView)
{
    // The factors follow 0.4 * (180 - fov) / 180: 90 degrees gives 0.4 * 0.5 = 0.2, 60 gives 0.4 *
    // 2/3, and the offset shrinks to nothing at 180.
    const struct
    {
        float fov;
        float factor;
    } cases[] = {{90.0f, 0.2f},
                 {180.0f, 0.0f},
                 {179.0f, 0.4f / 180.0f},
                 {60.0f, 0.4f * 2.0f / 3.0f},
                 {1.0f, 0.4f * 179.0f / 180.0f}};
    Camera* camera = MakeShadowCamera(Vector3f::zero());
    for (const auto& c : cases)
    {
        camera->SetFov(c.fov);
        EXPECT_NEAR(ShadowSphereOffsetFactor(*camera), c.factor, 1e-6f) << c.fov;
    }
}

TEST_F(ShadowsTest, FadeSphereOnlyWithStableFit)
{
    Camera* camera = MakeShadowCamera(Vector3f(1.0f, 2.0f, 3.0f), 90.0f);
    // The sevens and the radius of 5 are markers: with close fit the call returns false and must
    // leave both outputs as they were.
    Vector3f center(7.0f, 7.0f, 7.0f);
    float radius = 5.0f;
    EXPECT_FALSE(GetShadowFadeSphere(*camera, center, radius));
    ExpectVector(center, Vector3f(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(radius, 5.0f);

    // 0.2 of the shadow distance ahead, 0.8 of it in radius.
    SetQuality(1, 50.0f);
    EXPECT_TRUE(GetShadowFadeSphere(*camera, center, radius));
    ExpectVector(center, Vector3f(1.0f, 2.0f, 3.0f - 10.0f));
    EXPECT_NEAR(radius, 40.0f, kEpsilon);

    // At 180 degrees the offset factor is 0, so the sphere is centred on the camera and its radius
    // is the full shadow distance of 50.
    camera->SetFov(180.0f);
    EXPECT_TRUE(GetShadowFadeSphere(*camera, center, radius));
    ExpectVector(center, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(radius, 50.0f, kEpsilon);
}

TEST_F(ShadowsTest, LightShadowFadeVectors)
{
    // The far clip of 100 is beyond the quality's 50, so the shadow distance S is 50 in the first
    // two parts.
    Camera* camera = MakeShadowCamera(Vector3f(0.0f, 1.0f, 0.0f), 90.0f, 0.3f, 100.0f);
    Vector4f data, fade;

    // Close fit: the fade runs from 0.8 S to S around the camera, type 0.
    EXPECT_TRUE(CalculateLightShadowFade(*camera, 1.0f, data, fade));
    // The x component is one minus the light's shadow strength: strength 1 gives 0, and 0.25 gives
    // 0.75 further down.
    EXPECT_FLOAT_EQ(data.x, 0.0f);
    EXPECT_FLOAT_EQ(data.y, 100.0f / 50.0f);
    // With z and w the fade at distance d is d * z + w. It runs from 40 to 50, so z = 1 / (50 -
    // 40) = 0.1 and w = -40 / 10 = -4, which makes 0 at 40 and 1 at 50.
    EXPECT_NEAR(data.z, 1.0f / 10.0f, 1e-6f);
    EXPECT_NEAR(data.w, -4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(fade.w, 0.0f);
    ExpectVector(Vector3f(fade.x, fade.y, fade.z), Vector3f(0.0f, 1.0f, 0.0f));

    // Stable fit at FOV 90: radius 0.8 S, fade from 0.6 S, sphere type.
    SetQuality(1, 50.0f);
    EXPECT_TRUE(CalculateLightShadowFade(*camera, 0.25f, data, fade));
    EXPECT_FLOAT_EQ(data.x, 0.75f);
    // The sphere's radius is 40 and the fade starts at 30, so z = 1 / 10 again but w = -30 / 10 =
    // -3. Distances are now taken from the sphere's centre, 10 ahead of the camera.
    EXPECT_NEAR(data.z, 1.0f / 10.0f, 1e-6f);
    EXPECT_NEAR(data.w, -3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(fade.w, 1.0f);
    ExpectVector(Vector3f(fade.x, fade.y, fade.z), Vector3f(0.0f, 1.0f, -10.0f));

    // No shadow distance at all.
    SetQuality(0, 0.0f);
    EXPECT_TRUE(CalculateLightShadowFade(*camera, 0.5f, data, fade));
    EXPECT_FLOAT_EQ(data.x, 0.5f);
    // The far clip divided by a shadow distance of zero is expected as infinity, not clamped.
    EXPECT_EQ(data.y, std::numeric_limits<float>::infinity());
    // Start and end of the fade coincide here, so the usual formula would divide by zero. Scale 0
    // and offset 1 give a fade of 1 at every distance, the value otherwise reached at the end of
    // the range.
    EXPECT_EQ(data.z, 0.0f);
    EXPECT_EQ(data.w, 1.0f);
}

TEST_F(ShadowsTest, CullDataOfAPlainCamera)
{
    Camera* camera = MakeShadowCamera(Vector3f(0.0f, 0.0f, 5.0f), 60.0f, 0.5f, 200.0f);
    float distances[32] = {};
    distances[3] = 12.0f;
    camera->SetLayerCullDistances(distances);
    camera->SetLayerCullSpherical(true);

    ShadowCullData d;
    SetupShadowCullData(*camera, Vector3f(0.0f, 0.0f, 5.0f), d);
    EXPECT_EQ(d.camera, camera);
    EXPECT_FLOAT_EQ(d.viewportWidth, 800.0f);
    EXPECT_FLOAT_EQ(d.viewportHeight, 600.0f);
    EXPECT_FLOAT_EQ(d.shadowDistance, 50.0f);
    EXPECT_FLOAT_EQ(d.cameraNear, 0.5f);
    EXPECT_FLOAT_EQ(d.cameraFar, 200.0f);
    // Shadow distance over far clip: 50 / 200.
    EXPECT_FLOAT_EQ(d.shadowDistanceFraction, 0.25f);
    ExpectVector(d.viewDirection, Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(d.layerCullDistances[3], 12.0f);
    EXPECT_TRUE(d.layerCullSpherical);
    EXPECT_FALSE(d.useFadeSphere);
    // Without a fade sphere the radius is a huge number instead of zero.
    EXPECT_FLOAT_EQ(d.fadeSphereRadius, 1e15f);
    EXPECT_EQ(d.cascadeCount, 0);

    // A plain projection is kept.
    const Matrix4x4f& worldToClip = camera->GetWorldToClipMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(d.worldToClip[i], worldToClip[i]) << i;

    // Near and far planes are exact: the near plane at z = 5 - 0.5, the shadow far plane 50 ahead, the
    // camera far plane 200 ahead.
    EXPECT_FLOAT_EQ(d.farPlaneBase, -5.0f);
    // Planes 0 to 3 are the sides, 4 is near and 5 is far. Normals point into the view, so a
    // positive distance means inside.
    ExpectVector(d.shadowCullPlanes[4].normal, Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(d.shadowCullPlanes[4].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 4.5f)), 0.0f, kEpsilon);
    EXPECT_NEAR(d.shadowCullPlanes[5].GetDistanceToPoint(Vector3f(0.0f, 0.0f, -45.0f)), 0.0f, kEpsilon);
    EXPECT_NEAR(d.cameraCullPlanes[5].GetDistanceToPoint(Vector3f(0.0f, 0.0f, -195.0f)), 0.0f, kEpsilon);
    // The two sets share the side and near planes; they differ in the far plane, at the shadow
    // distance in one and at the camera's far clip in the other.
    for (int i = 0; i < 5; ++i)
    {
        ExpectVector(d.cameraCullPlanes[i].normal, d.shadowCullPlanes[i].normal);
        EXPECT_FLOAT_EQ(d.cameraCullPlanes[i].distance, d.shadowCullPlanes[i].distance);
    }
    // A point just inside the view is inside all the side planes.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(d.shadowCullPlanes[i].GetDistanceToPoint(Vector3f(0.0f, 0.0f, -10.0f)), 0.0f) << i;
}

TEST_F(ShadowsTest, CullDataReplacesAnObliqueProjection)
{
    Camera* camera = MakeShadowCamera(Vector3f::zero(), 60.0f, 0.5f, 100.0f);
    const Matrix4x4f plain = camera->CalculateProjectionMatrix(0.5f, 100.0f);
    Matrix4x4f oblique = plain;
    // A tilted near plane, as a water reflection would set.
    oblique.Get(2, 0) = 0.4f;
    // Row 2 makes clip-space depth. Terms in its x and y columns make depth depend on the position
    // across the screen, which tilts the near plane.
    oblique.Get(2, 1) = -0.3f;
    camera->SetProjectionMatrix(oblique);

    ShadowCullData d;
    SetupShadowCullData(*camera, Vector3f::zero(), d);
    // The setup must fall back to the projection built from the camera's own field of view and
    // clip planes, the same as the plain matrix taken before the override.
    const Matrix4x4f expected = plain * camera->GetWorldToCameraMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(d.worldToClip[i], expected[i], 1e-5f) << i;
    // The inverse has to belong to the replaced matrix. One left over from the oblique projection
    // would not multiply to the identity.
    const Matrix4x4f product = d.worldToClip * d.clipToWorld;
    EXPECT_TRUE(product.IsIdentity(1e-4f));
}

TEST_F(ShadowsTest, ShadowRangeWithAndWithoutTheFadeSphere)
{
    Camera* camera = MakeShadowCamera(Vector3f::zero(), 90.0f, 0.3f, 1000.0f);
    // Close fit tests the far plane alone, so boxes behind the camera or far to the side stay in.
    // Stable fit also needs the box to reach the sphere: at y = 40 with extent 1 the nearest face
    // is 39 from the centre and counts, at y = 42 it is 41 away and does not.
    const struct
    {
        Vector3f center;
        float extent;
        bool closeFit;
        bool stableFit;
    } cases[] = {
        // The far plane at z = -50; the sphere around (0, 0, -10) of radius 40 reaches it.
        {Vector3f(0.0f, 0.0f, -49.0f), 0.5f, true, true},
        {Vector3f(0.0f, 0.0f, -51.0f), 0.5f, false, false},
        {Vector3f(0.0f, 0.0f, -50.2f), 0.5f, true, true},   // straddles the far plane
        {Vector3f(0.0f, 0.0f, 20.0f), 1.0f, true, true},    // behind the camera, in the sphere
        {Vector3f(30.0f, 0.0f, -10.0f), 1.0f, true, true},  // centre in the sphere
        {Vector3f(0.0f, 40.0f, -10.0f), 1.0f, true, true},  // box touches the sphere (radius 40)
        {Vector3f(0.0f, 42.0f, -10.0f), 1.0f, true, false}, // just outside it
    };
    // Filled while projection 0 is still set; the switch to stable fit has to come after this
    // call, or both records would carry the sphere.
    ShadowCullData close;
    SetupShadowCullData(*camera, Vector3f::zero(), close);
    SetQuality(1, 50.0f);
    ShadowCullData stable;
    SetupShadowCullData(*camera, Vector3f::zero(), stable);
    ASSERT_TRUE(stable.useFadeSphere);
    EXPECT_NEAR(stable.fadeSphereRadiusSq, 1600.0f, 1e-2f);
    for (const auto& c : cases)
    {
        const AABB bounds(c.center, Vector3f(c.extent, c.extent, c.extent));
        EXPECT_EQ(IsObjectWithinShadowRange(close, bounds), c.closeFit)
            << c.center.x << " " << c.center.y << " " << c.center.z;
        EXPECT_EQ(IsObjectWithinShadowRange(stable, bounds), c.stableFit)
            << c.center.x << " " << c.center.y << " " << c.center.z;
    }
}

TEST_F(ShadowsTest, KeywordsPerLightAndShadowType)
{
    // Bit k stands for entry k of the names array below, and the loops test 1 << k against
    // names[k], so the two lists must keep the same order.
    enum
    {
        kOff = 1 << 0,
        kDepth = 1 << 1,
        kScreen = 1 << 2,
        kCube = 1 << 3,
        kSoft = 1 << 4,
        kSplit = 1 << 5,
        kNative = 1 << 6
    };
    const char* const names[] = {"SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
                                 "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    // Close fit: no split spheres (their own test follows).
    const struct
    {
        // The expected mask is exact: a keyword missing from it must be off. Soft shadows asked
        // for with soft set to false get the plain keywords, and the native keyword goes with the
        // depth map, not with the screen-space one.
        int lightType, shadowType;
        bool screen, soft, native;
        int expected;
    } cases[] = {
        {Light::kLightPoint, kShadowSoft, false, true, false, kCube | kSoft},
        {Light::kLightPoint, kShadowHard, false, true, false, kCube},
        {Light::kLightPoint, kShadowSoft, false, false, false, kCube},
        {Light::kLightSpot, kShadowHard, false, false, false, kDepth},
        {Light::kLightSpot, kShadowHard, false, false, true, kDepth | kNative},
        {Light::kLightSpot, kShadowSoft, false, true, true, kDepth | kNative | kSoft},
        {Light::kLightDirectional, kShadowHard, true, false, true, kScreen},
        {Light::kLightDirectional, kShadowSoft, true, true, false, kScreen | kSoft},
        {Light::kLightDirectional, kShadowSoft, false, true, false, kDepth | kSoft},
    };
    CapsScope caps;
    const ShaderKeywordSet saved = Glazework::GetGlobalKeywordSet();
    for (const auto& c : cases)
    {
        // Native shadow map support comes from the global record, not from an argument, hence the
        // CapsScope above.
        gGraphicsCaps.hasNativeShadowMap = c.native;
        // Gives each row the same starting point, so no row depends on the one before it.
        SetNoShadowsKeywords();
        SetShadowsKeywords(c.lightType, c.shadowType, c.screen, c.soft);
        const ShaderKeywordSet set = Glazework::GetGlobalKeywordSet();
        for (int k = 0; k < 7; ++k)
        {
            const bool on = (set & Glazework::KeywordBit(ShaderKeyword::Create(names[k]))) != 0;
            EXPECT_EQ(on, (c.expected & (1 << k)) != 0) << names[k] << " light " << c.lightType << " shadow "
                                                        << c.shadowType << " screen " << c.screen;
        }
    }
    // Clearing must leave SHADOWS_OFF on, entry 0, and the other six off.
    SetNoShadowsKeywords();
    const ShaderKeywordSet set = Glazework::GetGlobalKeywordSet();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ((set & Glazework::KeywordBit(ShaderKeyword::Create(names[k]))) != 0, k == 0) << names[k];
    Glazework::SetGlobalKeywordSet(saved);
}

TEST_F(ShadowsTest, SplitSpheresOnlyForShadowedDirectionalLightsWithStableFit)
{
    const int split = ShaderKeyword::Create("SHADOWS_SPLIT_SPHERES");
    const struct
    {
        int projection, lightType, shadowType;
        bool expected;
    } cases[] = {
        {1, Light::kLightDirectional, kShadowHard, true},  {1, Light::kLightDirectional, kShadowSoft, true},
        {1, Light::kLightDirectional, kShadowNone, false}, {0, Light::kLightDirectional, kShadowHard, false},
        {1, Light::kLightPoint, kShadowSoft, false},       {1, Light::kLightSpot, kShadowHard, false},
    };
    // The set is not cleared between rows. The row without shadows follows two that turn the
    // keyword on, so it also shows that SetShadowsKeywords turns it off again.
    for (const auto& c : cases)
    {
        SetQuality(c.projection, 50.0f);
        SetShadowsKeywords(c.lightType, c.shadowType, true, true);
        EXPECT_EQ((Glazework::GetGlobalKeywordSet() & Glazework::KeywordBit(split)) != 0, c.expected)
            << c.projection << " " << c.lightType << " " << c.shadowType;
    }
}

TEST(ShadowsSupportTest, EveryCapabilityIsNeeded)
{
    CapsScope caps;
    // The complete set of capabilities, from which each row below takes one away.
    auto supporting = []
    {
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.shaderCaps = 20;
        gGraphicsCaps.supportsRenderTextureFormat[1] = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.npotSupport = 1;
    };
    supporting();
    EXPECT_TRUE(CheckPlatformSupportsShadows());

    const struct
    {
        const char* name;
        // A plain function pointer will do, because the lambdas capture nothing and change the
        // global record.
        void (*take)();
    } missing[] = {
        {"render to texture", [] { gGraphicsCaps.hasRenderToTexture = false; }},
        {"shader level", [] { gGraphicsCaps.shaderCaps = 6; }},
        {"depth render texture", [] { gGraphicsCaps.supportsRenderTextureFormat[1] = false; }},
        {"cube render target", [] { gGraphicsCaps.hasRenderToCubemap = false; }},
        {"non-power-of-two", [] { gGraphicsCaps.npotSupport = 0; }},
    };
    for (const auto& m : missing)
    {
        // Restores what the previous row took, so a refusal can come from this row's capability
        // alone.
        supporting();
        m.take();
        EXPECT_FALSE(CheckPlatformSupportsShadows()) << m.name;
    }
}

TEST(ShadowsCascadeTest, CascadeParametersReachTheDevice)
{
    HeadlessGfxDevice device(16, 16);
    SetGraphicsDevice(&device);
    Matrix4x4f matrices[4];
    // Each matrix moves x by its own index, so element (0, 3) tells which matrix arrived in which
    // slot.
    for (int i = 0; i < 4; ++i)
        matrices[i].SetTranslate(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
    const float splits[5] = {0.3f, 5.0f, 12.0f, 25.0f, 50.0f};
    const Vector4f spheres[4] = {Vector4f(1.0f, 2.0f, 3.0f, 4.0f), Vector4f(5.0f, 6.0f, 7.0f, 8.0f),
                                 Vector4f(9.0f, 10.0f, 11.0f, 12.0f), Vector4f(13.0f, 14.0f, 15.0f, 16.0f)};
    // A copy, not a reference, because it must hold the value from before the call.
    const Matrix4x4f untouched = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatWorldToShadow);
    SetCascadedShadowShaderParams(matrices, splits, spheres);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The device is a local, so the global pointer is cleared before it goes out of scope. The
    // values reference stays valid until the end of the test.
    SetGraphicsDevice(nullptr);

    EXPECT_FLOAT_EQ(values.GetMatrixParam(kShaderMatWorldToShadow1).Get(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(values.GetMatrixParam(kShaderMatWorldToShadow2).Get(0, 3), 2.0f);
    EXPECT_FLOAT_EQ(values.GetMatrixParam(kShaderMatWorldToShadow3).Get(0, 3), 3.0f);
    EXPECT_FLOAT_EQ(values.GetMatrixParam(kShaderMatWorldToShadow).Get(0, 3), untouched.Get(0, 3));
    const Vector4f& nearSplits = values.GetVectorParam(kShaderVecLightSplitsNear);
    const Vector4f& farSplits = values.GetVectorParam(kShaderVecLightSplitsFar);
    // Five borders make four ranges: entries 0 to 3 are the near ends and 1 to 4 the far ends, so
    // each cascade starts where the one before it stops.
    EXPECT_EQ(nearSplits, Vector4f(0.3f, 5.0f, 12.0f, 25.0f));
    EXPECT_EQ(farSplits, Vector4f(5.0f, 12.0f, 25.0f, 50.0f));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(values.GetVectorParam(kShaderVecShadowSplitSpheres0 + i), spheres[i]) << i;
    // The w of each sphere is passed on unchanged: 4 stays 4 and is not squared.
    EXPECT_EQ(values.GetVectorParam(kShaderVecShadowSplitSqRadii), Vector4f(4.0f, 8.0f, 12.0f, 16.0f));
}

TEST(ShadowsLightVolumeTest, SpotCornersAroundTheConeAxis)
{
    Vector3f corners[5];
    // The second argument is the cotangent of half the cone angle, so the far face has half size
    // 10 / 2 = 5. The apex comes first, then the far corners in order around the face, from (-, -)
    // by way of (+, -).
    CalculateSpotLightCorners(10.0f, 2.0f, Matrix4x4f::identity(), corners);
    ExpectVector(corners[0], Vector3f(0, 0, 0));
    ExpectVector(corners[1], Vector3f(-5, -5, 10));
    ExpectVector(corners[2], Vector3f(5, -5, 10));
    ExpectVector(corners[3], Vector3f(5, 5, 10));
    ExpectVector(corners[4], Vector3f(-5, 5, 10));

    // Turned to look down -x from (1, 2, 3): local +z becomes world -x, local +x becomes world +z.
    Matrix4x4f lightToWorld;
    lightToWorld.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), -1.5707964f));
    CalculateSpotLightCorners(4.0f, 1.0f, lightToWorld, corners);
    ExpectVector(corners[0], Vector3f(1, 2, 3));
    // Range 4 and cotangent 1 give the local corner (-4, -4, 4). Turned, its z of 4 becomes -4 in
    // x and its x of -4 becomes -4 in z, so from (1, 2, 3) it lands on (-3, -2, -1).
    ExpectVector(corners[1], Vector3f(-3, -2, 3 - 4));
    ExpectVector(corners[2], Vector3f(-3, -2, 3 + 4));
    ExpectVector(corners[3], Vector3f(-3, 6, 3 + 4));
    ExpectVector(corners[4], Vector3f(-3, 6, 3 - 4));
}

TEST(ShadowsLightVolumeTest, ScreenRectsAgainstHandComputedProjections)
{
    // Camera space is world space here: the camera at the origin looking down -z, 90 degrees, square.
    Matrix4x4f worldToClip;
    // At 90 degrees and a square aspect a point projects to x / -z and y / -z, which keeps the
    // expected values simple fractions. Rects are in screen units of 0 to 1, so a projected value
    // v lands at (1 + v) / 2.
    worldToClip.SetPerspective(90.0f, 1.0f, 0.3f, 1000.0f);
    Matrix4x4f facingAway;
    facingAway.SetTR(Vector3f(0, 0, -10), AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.1415927f));
    Matrix4x4f atPoint;
    atPoint.SetTranslate(Vector3f(0, 0, -10));
    Matrix4x4f offCentre;
    // With range 1 the left edge is 1/5 at the far face and the right edge 3/3 = 1 at the near
    // face, so the rect starts at x = 0.6 and is 0.4 wide. The extremes come from different faces,
    // so projecting one face would not be enough.
    offCentre.SetTranslate(Vector3f(2, -1, -4));
    Matrix4x4f atCamera;
    atCamera.SetTranslate(Vector3f(0, 0, 0));
    // Also given to the directional case, which must cover the whole screen wherever its transform
    // puts it.
    Matrix4x4f behind;
    behind.SetTranslate(Vector3f(0, 0, 10));

    const float ninth = 1.0f / 9.0f;
    const float sixth = 1.0f / 6.0f;
    const struct
    {
        const char* name;
        int type;
        float range, cotangent;
        const Matrix4x4f* lightToWorld;
        Rectf expected;
    } cases[] = {
        {"directional", Light::kLightDirectional, 5.0f, 1.0f, &behind, Rectf(0, 0, 1, 1)},
        // The cube's near face at z = -9 spans x and y of +-1/9 after the divide.
        {"point ahead", Light::kLightPoint, 1.0f, 1.0f, &atPoint,
         Rectf((1.0f - ninth) * 0.5f, (1.0f - ninth) * 0.5f, ninth, ninth)},
        // The cube x 1..3, y -2..0, z -5..-3: x from 1/5 (far face) to 1, y from -2/3 (near face) to 0.
        {"point off centre", Light::kLightPoint, 1.0f, 1.0f, &offCentre,
         Rectf((1.0f + 0.2f) * 0.5f, (1.0f - 2.0f / 3.0f) * 0.5f, (1.0f - 0.2f) * 0.5f,
               (2.0f / 3.0f) * 0.5f)},
        // Far face at z = -15 with half size 2.5: +-1/6; the apex projects to the centre.
        {"spot away", Light::kLightSpot, 5.0f, 2.0f, &facingAway,
         Rectf((1.0f - sixth) * 0.5f, (1.0f - sixth) * 0.5f, sixth, sixth)},
        // Crossing the near plane: what is left covers the screen.
        {"point around camera", Light::kLightPoint, 1.0f, 1.0f, &atCamera, Rectf(0, 0, 1, 1)},
    };
    for (const auto& c : cases)
    {
        Rectf rect;
        CalculateLightScreenRect(worldToClip, c.type, c.range, c.cotangent, *c.lightToWorld, rect);
        SCOPED_TRACE(c.name);
        ExpectRect(rect, c.expected);
    }

    // Wholly behind the near plane: built from no points.
    const int behindTypes[] = {Light::kLightPoint, Light::kLightSpot};
    for (int type : behindTypes)
    {
        // Starts with a positive size, so a call that returned without writing the rect would fail
        // the checks below.
        Rectf rect(1, 1, 1, 1);
        CalculateLightScreenRect(worldToClip, type, 2.0f, 1.0f, behind, rect);
        EXPECT_LE(rect.width, 0.0f) << type;
        EXPECT_LE(rect.height, 0.0f) << type;
    }
}

TEST_F(ShadowsTest, LightVolumesFollowTheLightsRangeAndSpotAngle)
{
    Light* light = Make<Light>(CLASS_Light);
    m_Loose.push_back(light);
    light->Reset();
    light->SetType(Light::kLightSpot);
    light->SetRange(10.0f);
    // The overloads taking a Light derive the cotangent from half this angle: cot(15 degrees) =
    // 3.7320508, which makes the far face's half size about 2.68.
    light->SetSpotAngle(30.0f);

    // A 30 degree cone: half size 10 / 3.7320508 at the far face.
    Vector3f corners[5];
    CalculateSpotLightCorners(*light, Matrix4x4f::identity(), corners);
    const float half = 10.0f / 3.7320508f;
    ExpectVector(corners[0], Vector3f(0, 0, 0));
    ExpectVector(corners[3], Vector3f(half, half, 10.0f));

    Matrix4x4f worldToClip;
    worldToClip.SetPerspective(90.0f, 1.0f, 0.3f, 1000.0f);
    Matrix4x4f facingAway;
    facingAway.SetTR(Vector3f(0, 0, -10), AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.1415927f));
    // For the spot, 2.68 / 20 is about 0.134, so the rect is 0.134 wide and starts at about 0.433.
    const struct
    {
        int type;
        Rectf expected;
    } cases[] = {
        // Far face at z = -20: half size over 20.
        {Light::kLightSpot,
         Rectf((1.0f - half / 20.0f) * 0.5f, (1.0f - half / 20.0f) * 0.5f, half / 20.0f, half / 20.0f)},
        {Light::kLightDirectional, Rectf(0, 0, 1, 1)},
    };
    for (const auto& c : cases)
    {
        // The same light is retyped while its range and angle stay, so differences between the
        // rects come from the type.
        light->SetType(c.type);
        Rectf rect;
        CalculateLightScreenRect(worldToClip, *light, facingAway, rect);
        SCOPED_TRACE(c.type);
        ExpectRect(rect, c.expected);
    }
    // A point light of range 10 around (0, 0, -10) reaches the near plane: the whole screen.
    light->SetType(Light::kLightPoint);
    Rectf rect;
    CalculateLightScreenRect(worldToClip, *light, facingAway, rect);
    ExpectRect(rect, Rectf(0, 0, 1, 1));
}
