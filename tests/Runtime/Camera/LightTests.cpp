/*
 * Checks lights from their falloff curve and derived values to what they send to the device, list
 * with the light manager and write to disk. A typical test makes a light through the fixture, sets
 * fields, and reads the outcome from the light's getters, the recording device, the global shader
 * state or a log capture. Many run a table of inputs with the expected results beside them.
 * Keyword numbers, type tree flags and saved bytes are pinned as literals, so a change to any of
 * them shows up here.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/LightTestFixture.h"

namespace
{
// Compared with the logged text, so it has to change together with the message in the light's
// consistency check.
const char* const kSquareCookieError = "Spotlight cookies must be square (width and height must be equal)";

// Adds nothing to the fixture; it gives these tests a suite name of their own while the fixture
// stays shared.
class LightTest : public LightFixture
{
};

// A texture that answers the cube dimension, as cube cookies do.
class CubeTexture : public Texture2D
{
public:
    explicit CubeTexture(MemoryLabel label) : Texture2D(label) {}
    TextureDimension GetDimension() const override { return kTexDimCUBE; }
};

// Compares bytes, with no tolerance: 0.0 and -0.0 count as different. It suits matrices that
// should be default or untouched, not computed ones.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(&a, &b, sizeof(Matrix4x4f)) == 0;
}

TEST(LightFalloffTest, FollowsTheCurveAndFadesOverTheLastFifthOfTheRange)
{
    // The argument is the squared distance over the squared range, and the curve is 1 / (1 + 25x):
    // x = 0.5 gives 1 / 13.5. The fade runs from 0.64, which is 0.8 squared, down to zero at 1. At
    // 0.82 half of it is left, so 1 / 21.5 is halved.
    const struct
    {
        float x, expected;
    } cases[] = {
        {0.0f, 1.0f},          {0.5f, 1.0f / 13.5f}, {0.64f, 1.0f / 17.0f}, // just before the fade
        {0.82f, 0.5f / 21.5f},                                              // half way through the fade
        {1.0f, 0.0f},          {1.5f, 0.0f},         {100.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LightAttenuationFalloff(c.x), c.expected, 1e-6f) << c.x;
    // The factor is 25 over the squared range: 25 / 100 for range 10 and 25 / 25 for range 5.
    // Multiplied by a squared distance it gives the 25x term of the curve above.
    EXPECT_FLOAT_EQ(LightQuadraticFactor(10.0f), 0.25f);
    EXPECT_FLOAT_EQ(LightQuadraticFactor(5.0f), 1.0f);
}

TEST_F(LightTest, ResetGivesThePointLightDefaults)
{
    Light* light = Make<Light>(CLASS_Light);
    // Before Reset: the constructor's state.
    EXPECT_EQ(light->GetHaloHandle(), 0);
    // The two empty handles differ: no halo is 0, but no flare is -1.
    EXPECT_EQ(light->GetFlareHandle(), -1);
    // Keyword 1 is the one for a directional light without a cookie; Reset moves it to 3 along
    // with the point type.
    EXPECT_EQ(light->GetLightKeyword(), 1);
    EXPECT_EQ(light->GetLightTexture(), 0);
    EXPECT_FALSE(light->IsDeviceRecordValid());
    EXPECT_FALSE(light->IsInList());
    EXPECT_EQ(light->GetScreenRect(), Rectf());
    EXPECT_TRUE(SameMatrix(light->GetWorldToLocalMatrix(), Matrix4x4f()));

    light->Reset();
    EXPECT_EQ(light->GetType(), Light::kLightPoint);
    EXPECT_EQ(light->GetColor(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(light->GetIntensity(), 1.0f);
    EXPECT_FLOAT_EQ(light->GetRange(), 10.0f);
    EXPECT_FLOAT_EQ(light->GetSpotAngle(), 30.0f);
    EXPECT_FLOAT_EQ(light->GetCookieSize(), 10.0f);
    EXPECT_EQ(light->GetLightmappingMode(), Light::kLightmappingAuto);
    EXPECT_EQ(light->GetRenderMode(), Light::kRenderAuto);
    EXPECT_FALSE(light->GetDrawHalo());
    EXPECT_EQ(light->GetCullingMask(), 0xFFFFFFFFu);
    const ShadowSettings& shadows = light->GetShadows();
    EXPECT_EQ(shadows.m_Type, 0);
    // -1 means that the light has no resolution of its own and takes the one of the quality level.
    EXPECT_EQ(shadows.m_Resolution, -1);
    EXPECT_FLOAT_EQ(shadows.m_Strength, 1.0f);
    EXPECT_FLOAT_EQ(shadows.m_Bias, 0.05f);
    EXPECT_FLOAT_EQ(shadows.m_Softness, 4.0f);
    EXPECT_FLOAT_EQ(shadows.m_SoftnessFade, 1.0f);
    EXPECT_EQ(light->GetLightKeyword(), 3) << "POINT";
    EXPECT_EQ(light->GetLightTextureMode(), Light::kLightTexturePoint);
}

// Both terms use half the angle: at 30 degrees they are the cotangent of 15 degrees, 3.732, and
// one over its cosine, 1.035. SetSpotAngle has to refresh them itself, as nothing else is called
// between the set and the reads.
TEST_F(LightTest, SpotConeTermsFollowTheAngle)
{
    Light* light = MakeLight(Light::kLightSpot);
    light->SetSpotAngle(30.0f);
    EXPECT_NEAR(light->GetCotanHalfSpotAngle(), 3.7320508f, 1e-5f);
    EXPECT_NEAR(light->GetInvCosHalfSpotAngle(), 1.0352762f, 1e-6f);
    light->SetSpotAngle(90.0f);
    EXPECT_NEAR(light->GetCotanHalfSpotAngle(), 1.0f, 1e-6f);
    EXPECT_NEAR(light->GetInvCosHalfSpotAngle(), 1.4142135f, 1e-6f);
}

// The check clamps each value to its own span: range and cookie size to zero or more, spot angle
// to 1..179, bias to 0..10, softness to 1..8, softness fade to 0.1..5 and resolution to -1..3. In
// the third row a bias of 20 becomes 10 and a resolution of 7 becomes 3. Rows with values on a
// limit show that the limits themselves are kept.
TEST_F(LightTest, ConsistencyCheckRepairsRangesAndShadowSettings)
{
    const struct
    {
        float range, angle, cookieSize, bias, softness, fade;
        int resolution;
        float wantRange, wantAngle, wantCookieSize, wantBias, wantSoftness, wantFade;
        int wantResolution;
    } cases[] = {
        {5.0f, 200.0f, 3.0f, 0.5f, 2.0f, 1.0f, 2, 5.0f, 179.0f, 3.0f, 0.5f, 2.0f, 1.0f, 2},
        {-3.0f, 0.5f, -1.0f, -1.0f, 0.0f, 0.05f, -1, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.1f, -1},
        {1.0f, 45.0f, 0.0f, 20.0f, 9.0f, 6.0f, 7, 1.0f, 45.0f, 0.0f, 10.0f, 8.0f, 5.0f, 3},
        {1.0f, 179.5f, 0.0f, 10.0f, 8.0f, 5.0f, -5, 1.0f, 179.0f, 0.0f, 10.0f, 8.0f, 5.0f, -1},
        {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.1f, 32, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.1f, 3},
    };
    for (const auto& c : cases)
    {
        Light* light = MakeLight(Light::kLightSpot);
        light->SetRange(c.range);
        light->SetSpotAngle(c.angle);
        light->SetCookieSize(c.cookieSize);
        // A reference into the light, so the reads after CheckConsistency see the repaired values
        // and not a copy.
        ShadowSettings& shadows = light->GetWritableShadows();
        shadows.m_Bias = c.bias;
        shadows.m_Softness = c.softness;
        shadows.m_SoftnessFade = c.fade;
        shadows.m_Resolution = c.resolution;
        shadows.m_Strength = 7.0f;
        shadows.m_Type = 9;
        light->CheckConsistency();
        // The input angle differs in each row, so it is enough to tell which row failed.
        SCOPED_TRACE(c.angle);
        EXPECT_FLOAT_EQ(light->GetRange(), c.wantRange);
        EXPECT_FLOAT_EQ(light->GetSpotAngle(), c.wantAngle);
        EXPECT_FLOAT_EQ(light->GetCookieSize(), c.wantCookieSize);
        EXPECT_FLOAT_EQ(shadows.m_Bias, c.wantBias);
        EXPECT_FLOAT_EQ(shadows.m_Softness, c.wantSoftness);
        EXPECT_FLOAT_EQ(shadows.m_SoftnessFade, c.wantFade);
        EXPECT_EQ(shadows.m_Resolution, c.wantResolution);
        // Strength and type are left alone.
        EXPECT_FLOAT_EQ(shadows.m_Strength, 7.0f);
        EXPECT_EQ(shadows.m_Type, 9);
    }
}

TEST_F(LightTest, ShadowResolutionFollowsTheQualityLevelWithinTheShiftableRange)
{
    // Made through the base fixture and not through Make, so its ID is not in m_Made.
    QualitySettings* quality =
        MakeManager<QualitySettings>(CLASS_QualitySettings, ManagerTable::kQualitySettings);
    ASSERT_NE(quality, nullptr);
    quality->Reset();
    // GetCurrent hands out a const reference; the cast lets the loop change the current level in
    // place. The reference stands for that one level, so the test must not switch levels after
    // this.
    QualitySetting& level = const_cast<QualitySetting&>(quality->GetCurrent());
    Light* light = MakeLight(Light::kLightDirectional);
    // A stored -1 takes the quality level's resolution clamped to 0..3, so 9 becomes 3 and -4
    // becomes 0. A stored value of 0 or more wins over the level: 1 stays 1 at quality 3.
    const struct
    {
        int stored, quality, expected;
    } cases[] = {
        {-1, 2, 2}, {-1, 0, 0}, {-1, 3, 3}, {-1, 9, 3}, {-1, -4, 0}, {1, 3, 1}, {3, 0, 3},
    };
    for (const auto& c : cases)
    {
        light->GetWritableShadows().m_Resolution = c.stored;
        level.shadowResolution = c.quality;
        EXPECT_EQ(light->GetShadowResolution(), c.expected) << c.stored << " " << c.quality;
    }
}

TEST_F(LightTest, CookiesOfTheWrongShapeOrKindAreDropped)
{
    Texture2D* wide = MakeTexture(128, 64);
    Texture2D* square = MakeTexture(64, 64);
    // CubeTexture has no class ID that Make could use, so it is produced directly, given its
    // instance ID by hand, and destroyed at the end of the test because m_Made does not know it.
    Texture2D* cube = static_cast<Texture2D*>(ProduceObject<CubeTexture>(kMemTexture, CreateAndRegister));
    Object::AllocateAndAssignInstanceID(cube);
    cube->Reset();
    cube->InitTexture(16, 16, kTexFormatAlpha8, 0, 6);
    // A spot light needs a flat, square cookie, a directional light takes a flat one of any shape,
    // and a point light takes a cube. Only the non-square spot cookie is logged; a cookie of the
    // wrong kind is dropped silently.
    const struct
    {
        int type;
        Texture2D* cookie;
        bool kept;
        bool logged;
    } cases[] = {
        {Light::kLightSpot, wide, false, true},        {Light::kLightSpot, square, true, false},
        {Light::kLightPoint, square, false, false}, // a point light takes only cube cookies
        {Light::kLightDirectional, wide, true, false}, {Light::kLightPoint, cube, true, false},
        {Light::kLightSpot, cube, false, false},       {Light::kLightDirectional, cube, false, false},
    };
    for (const auto& c : cases)
    {
        Light* light = MakeLight(c.type);
        light->SetCookie(c.cookie);
        // Opened after the cookie is set, so it counts only what the consistency check logs.
        LogCapture log;
        light->CheckConsistency();
        SCOPED_TRACE(c.type);
        EXPECT_EQ(light->GetCookie() != nullptr, c.kept);
        EXPECT_EQ(log.HasMessage(kSquareCookieError), c.logged) << log.Console();
        EXPECT_EQ(log.Entries().size(), c.logged ? 1u : 0u) << log.Console();
    }
    DestroySingleObject(cube);
}

TEST_F(LightTest, PrecalcChoosesTextureModeAndKeywordByType)
{
    InitializeBuiltinTextures();
    Texture2D* cookie = MakeTexture(32, 32);
    Texture2D* soft = MakeTexture(16, 16);
    // A spot light without a cookie falls back on this built-in texture, as the fifth row expects.
    AddBuiltinTexture("Soft.psd", *soft);
    MakeSettings();
    const InstanceID attenuation = GetBuiltinAttenuationTexture()->GetInstanceID();
    // Keywords run 1 and 2 for directional without and with a cookie, 3 and 4 for point in the
    // same way, and 0 for spot in both cases. CheckConsistency is not called here, so the flat
    // cookie stays on the point light and yields keyword 4, although the check would drop it.
    const struct
    {
        int type;
        Texture2D* cookie;
        InstanceID texture;
        int mode, keyword;
    } cases[] = {
        {Light::kLightDirectional, nullptr, 0, Light::kLightTextureNone, 1},
        {Light::kLightDirectional, cookie, cookie->GetInstanceID(), Light::kLightTextureDirectionalCookie, 2},
        {Light::kLightPoint, nullptr, attenuation, Light::kLightTexturePoint, 3},
        {Light::kLightPoint, cookie, cookie->GetInstanceID(), Light::kLightTexturePoint, 4},
        {Light::kLightSpot, nullptr, soft->GetInstanceID(), Light::kLightTextureSpot, 0},
        {Light::kLightSpot, cookie, cookie->GetInstanceID(), Light::kLightTextureSpot, 0},
    };
    for (const auto& c : cases)
    {
        Light* light = MakeLight(c.type);
        light->SetCookie(c.cookie);
        // Joins type and cookie into one number: the last digit is 1 when the row has a cookie.
        SCOPED_TRACE(c.type * 10 + (c.cookie != nullptr));
        EXPECT_EQ(light->GetLightTexture(), c.texture);
        EXPECT_EQ(light->GetLightTextureMode(), c.mode);
        EXPECT_EQ(light->GetLightKeyword(), c.keyword);
    }

    // Type 3 keeps whatever the light had before.
    Light* area = MakeLight(Light::kLightDirectional);
    // The light was directional without a cookie, so mode none and keyword 1 are what it carries
    // over.
    area->SetType(Light::kLightArea);
    EXPECT_EQ(area->GetLightTextureMode(), Light::kLightTextureNone);
    EXPECT_EQ(area->GetLightKeyword(), 1);
}

TEST_F(LightTest, FinalColourIsInTheActiveColourSpaceTimesIntensity)
{
    Light* light = MakeLight(Light::kLightPoint);
    light->SetIntensity(2.0f);
    light->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.25f));
    // In gamma space nothing is converted: 0.5 times 2 is 1, and alpha is scaled by the intensity
    // too, 0.25 times 2.
    EXPECT_EQ(light->GetFinalColor(), ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f));

    SetActiveColorSpace(kLinearColorSpace);
    light->SetColor(ColorRGBAf(0.5f, 0.02f, 1.0f, 0.25f));
    const ColorRGBAf final = light->GetFinalColor();
    // 0.5 in sRGB is about 0.214 in linear, doubled by the intensity to 0.428. The tolerance is
    // wider because that figure is rounded.
    EXPECT_NEAR(final.r, 0.428f, 0.001f);
    // 0.02 lies in the straight part of the sRGB curve, where the conversion is a division by
    // 12.92.
    EXPECT_NEAR(final.g, 2.0f * 0.02f / 12.92f, 1e-6f);
    EXPECT_FLOAT_EQ(final.b, 2.0f);
    EXPECT_FLOAT_EQ(final.a, 0.5f) << "alpha is not converted";
    // The colour as the user set it stays in sRGB.
    EXPECT_EQ(light->GetColor(), ColorRGBAf(0.5f, 0.02f, 1.0f, 0.25f));
}

// A spot light needs both range and angle to be at least 0.001: both exactly there pass, and half
// of either fails. A point light looks only at its range, with a limit somewhere between 1e-9 and
// 1e-7. Directional and area lights pass even with both at zero. The tiny angles also show that
// SetSpotAngle stores what it is given; the clamp to 1 degree belongs to CheckConsistency.
TEST_F(LightTest, ValidToRenderOnlyWithSomeRangeAndCone)
{
    const struct
    {
        int type;
        float range, angle;
        bool valid;
    } cases[] = {
        {Light::kLightSpot, 0.0005f, 30.0f, false}, {Light::kLightSpot, 1.0f, 0.0005f, false},
        {Light::kLightSpot, 0.001f, 0.001f, true},  {Light::kLightPoint, 1e-9f, 30.0f, false},
        {Light::kLightPoint, 1e-7f, 0.0f, true},    {Light::kLightDirectional, 0.0f, 0.0f, true},
        {Light::kLightArea, 0.0f, 0.0f, true},
    };
    for (const auto& c : cases)
    {
        Light* light = MakeLight(c.type);
        light->SetRange(c.range);
        light->SetSpotAngle(c.angle);
        EXPECT_EQ(light->IsValidToRender(), c.valid) << c.type << " " << c.range << " " << c.angle;
    }
    Light* light = MakeLight(Light::kLightPoint);
    light->SetRange(10.0f);
    // The argument goes in as it is, without being squared, so callers pass a squared distance. At
    // range 10 the factor is 0.25, which makes this 1 / 2.
    EXPECT_FLOAT_EQ(light->AttenuateApprox(4.0f), 1.0f / (1.0f + 0.25f * 4.0f));
}

TEST_F(LightTest, LightMatrixMapsWorldSpaceByTextureMode)
{
    Matrix4x4f worldToLight;
    // Moves x by -1, as for a light standing at x = 1 with no rotation. The three modes below
    // share it.
    worldToLight.SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));

    Light* directional = MakeLight(Light::kLightDirectional);
    Matrix4x4f untouched;
    // An odd scale as a marker: any write to the output would show in the byte comparison.
    untouched.SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    Matrix4x4f out = untouched;
    directional->GetLightMatrix(worldToLight, out);
    EXPECT_TRUE(SameMatrix(out, untouched)) << "no light texture: the output is left alone";

    directional->SetCookie(MakeTexture(8, 8));
    directional->SetCookieSize(10.0f);
    directional->GetLightMatrix(worldToLight, out);
    // In light space the point is (5, 5, 3). Dividing by the cookie size and adding a half gives 5
    // / 10 + 0.5 = 1 for x and y, so the cookie is centred on the light. Depth is flattened to 0.
    const Vector3f cookie = out.MultiplyPoint3(Vector3f(6.0f, 5.0f, 3.0f));
    EXPECT_NEAR(cookie.x, 1.0f, 1e-6f);
    EXPECT_NEAR(cookie.y, 1.0f, 1e-6f);
    EXPECT_NEAR(cookie.z, 0.0f, 1e-6f);

    Light* point = MakeLight(Light::kLightPoint);
    point->SetRange(4.0f);
    point->GetLightMatrix(worldToLight, out);
    // In light space the point is (2, 2, -4); divided by the range of 4 it is (0.5, 0.5, -1), with
    // no offset of a half.
    const Vector3f scaled = out.MultiplyPoint3(Vector3f(3.0f, 2.0f, -4.0f));
    EXPECT_NEAR(scaled.x, 0.5f, 1e-6f);
    EXPECT_NEAR(scaled.y, 0.5f, 1e-6f);
    EXPECT_NEAR(scaled.z, -1.0f, 1e-6f);

    // A 90-degree cone: a point on its edge lands at 0.5 after the divide by w.
    Light* spot = MakeLight(Light::kLightSpot);
    spot->SetRange(10.0f);
    spot->SetSpotAngle(90.0f);
    spot->GetLightMatrix(worldToLight, out);
    // Multiplied out by hand because w is needed for the divide, and MultiplyPoint3 returns only
    // three components. The point is (5, 0, 5) in light space, 45 degrees off the axis. The axis
    // itself lands at 0, so the half offset is not part of this matrix.
    float clip[4];
    const float point4[4] = {6.0f, 0.0f, 5.0f, 1.0f};
    for (int row = 0; row < 4; ++row)
    {
        clip[row] = 0.0f;
        for (int column = 0; column < 4; ++column)
            clip[row] += out.Get(row, column) * point4[column];
    }
    EXPECT_NEAR(clip[0] / clip[3], 0.5f, 1e-5f);
    EXPECT_NEAR(clip[1] / clip[3], 0.0f, 1e-6f);
}

TEST_F(LightTest, LightKeywordReplacesOnlyTheLightKeywords)
{
    // Bits 0 and 3 are light keywords left by some earlier light, and bit 12 is outside the group.
    // The light must clear the first two, set its own and leave 12 alone. The fixture restores the
    // set afterwards.
    Glazework::SetGlobalKeywordSet(Glazework::KeywordBit(0) | Glazework::KeywordBit(3) |
                                   Glazework::KeywordBit(12));
    Light* light = MakeLight(Light::kLightDirectional);
    light->SetLightKeyword();
    EXPECT_EQ(Glazework::GetGlobalKeywordSet(), Glazework::KeywordBit(1) | Glazework::KeywordBit(12));
    light->SetCookie(MakeTexture(4, 4));
    light->SetLightKeyword();
    EXPECT_EQ(Glazework::GetGlobalKeywordSet(), Glazework::KeywordBit(2) | Glazework::KeywordBit(12));
}

TEST_F(LightTest, PropsToDeviceSetColourAndBindTheLightTexture)
{
    const ShaderPropertyID textureID = Glazework::PropertyNameToID("_LightTexture0");
    Texture2D* cookie = MakeTexture(16, 16);
    Light* light = MakeLight(Light::kLightDirectional);
    light->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    light->SetIntensity(2.0f);
    light->SetCookie(cookie);
    light->SetPropsToDevice(0.5f);
    // The argument scales the final colour: intensity 2 times 0.5 is 1, so the light's colour
    // arrives unchanged. The later call passes 1.0 and doubles all four components, alpha
    // included.
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0Forward),
              Vector4f(0.5f, 0.25f, 1.0f, 1.0f));
    const Glazework::TexEnv* bound = Glazework::GetGlobalProperties()->GetTexEnv(textureID);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetAssignedTextureID(), cookie->GetTextureID());

    // A light texture that is gone binds nothing new; the colour is still set.
    Texture2D* second = MakeTexture(16, 16);
    light->SetCookie(second);
    // Its ID stays in m_Made, but the lookup in TearDown then finds nothing and skips it.
    DestroySingleObject(second);
    light->SetPropsToDevice(1.0f);
    // The sheet still holds the first cookie from the earlier call, so a missing texture leaves
    // the old binding in place.
    EXPECT_EQ(Glazework::GetGlobalProperties()->GetTexEnv(textureID)->GetAssignedTextureID(),
              cookie->GetTextureID());
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0Forward),
              Vector4f(1.0f, 0.5f, 2.0f, 2.0f));
}

TEST_F(LightTest, VertexLightRecordsByType)
{
    Light* spot = MakePlacedLight(Light::kLightSpot, Vector3f(1.0f, 2.0f, 3.0f));
    spot->SetRange(5.0f);
    spot->SetSpotAngle(40.0f);
    spot->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    // One record is reused for the four lights, and the last case checks what the point light left
    // in it. Keep the point light directly before the odd one.
    GfxVertexLight record;
    spot->GetVertexLight(record);
    EXPECT_EQ(record.type, Light::kLightSpot);
    // The fourth component tells a place from a direction: 1 for spot and point lights, 0 for
    // directional ones.
    EXPECT_EQ(Vector4f(record.position[0], record.position[1], record.position[2], record.position[3]),
              Vector4f(1.0f, 2.0f, 3.0f, 1.0f));
    EXPECT_EQ(Vector4f(record.spotDirection[0], record.spotDirection[1], record.spotDirection[2],
                       record.spotDirection[3]),
              Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(record.spotAngle, 40.0f);
    EXPECT_FLOAT_EQ(record.quadAtten, 1.0f);
    EXPECT_FLOAT_EQ(record.range, 5.0f);
    EXPECT_EQ(record.color, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));

    Light* directional = MakePlacedLight(Light::kLightDirectional, Vector3f(4.0f, 4.0f, 4.0f));
    // A quarter turn about y takes the forward axis from +z to +x. For a directional light the
    // position field holds this direction and not the transform's (4, 4, 4).
    directional->GetGameObjectPtr()->QueryComponentExactType<Transform>()->SetLocalRotation(
        AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.1415927f * 0.5f));
    directional->GetVertexLight(record);
    EXPECT_EQ(record.type, Light::kLightDirectional);
    EXPECT_NEAR(record.position[0], 1.0f, 1e-6f);
    EXPECT_NEAR(record.position[2], 0.0f, 1e-6f);
    EXPECT_EQ(record.position[3], 0.0f);
    // -1 stands for no cone, and a factor of 0 for no falloff with distance.
    EXPECT_EQ(record.spotAngle, -1.0f);
    EXPECT_EQ(record.quadAtten, 0.0f);
    EXPECT_EQ(record.spotDirection[0], 1.0f);

    Light* point = MakePlacedLight(Light::kLightPoint, Vector3f(-1.0f, 0.0f, 0.0f));
    point->SetRange(10.0f);
    point->GetVertexLight(record);
    EXPECT_EQ(record.position[0], -1.0f);
    EXPECT_EQ(record.position[3], 1.0f);
    EXPECT_EQ(record.spotAngle, -1.0f);
    // 25 / 100 for range 10, the same factor as LightQuadraticFactor gives.
    EXPECT_FLOAT_EQ(record.quadAtten, 0.25f);

    // A type the device has no light for is reported; the position and cone stay as they were.
    Light* odd = MakePlacedLight(Light::kLightPoint, Vector3f(9.0f, 9.0f, 9.0f));
    odd->SetType(7);
    LogCapture log;
    odd->GetVertexLight(record);
    EXPECT_TRUE(log.HasMessage("Unsupported light type"));
    EXPECT_EQ(log.Entries().size(), 1u);
    // The type is written even though it is unsupported, so a reader of the record can't take an
    // unchanged position as a sign of an unchanged type.
    EXPECT_EQ(record.type, 7);
    EXPECT_EQ(record.position[0], -1.0f);
    EXPECT_FLOAT_EQ(record.quadAtten, 0.25f);
}

TEST_F(LightTest, SetupVertexLightRebuildsTheRecordOnlyWhenStale)
{
    Light* light = MakePlacedLight(Light::kLightPoint, Vector3f(1.0f, 0.0f, 0.0f));
    light->SetupVertexLight(2);
    ASSERT_EQ(m_Device.lights.size(), 1u);
    // The slot index is passed through per call and is not part of the cached record: the next
    // call sends the same record to slot 0.
    EXPECT_EQ(m_Device.lights[0].index, 2);
    EXPECT_EQ(m_Device.lights[0].record.position[0], 1.0f);
    EXPECT_TRUE(light->IsDeviceRecordValid());

    // The record is kept while nothing marks it stale...
    Transform* transform = light->GetGameObjectPtr()->QueryComponentExactType<Transform>();
    // Moving the transform does not reach the light's cache in this set-up, so the old x of 1 is
    // sent again until TransformChanged is called by hand.
    transform->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    light->SetupVertexLight(0);
    ASSERT_EQ(m_Device.lights.size(), 2u);
    EXPECT_EQ(m_Device.lights[1].record.position[0], 1.0f);
    // ...and rebuilt after the transform change.
    light->TransformChanged();
    EXPECT_FALSE(light->IsDeviceRecordValid());
    light->SetupVertexLight(0);
    EXPECT_EQ(m_Device.lights[2].record.position[0], 5.0f);
    EXPECT_EQ(light->GetWorldPosition(), Vector3f(5.0f, 0.0f, 0.0f));
}

TEST_F(LightTest, ScissorCoversTheLightRectangleInsideTheViewport)
{
    // Fractions of the viewport. With the viewport below, x is 10 + 0.25 * 200 = 60, y is 20 + 0.5
    // * 100 = 70, the width is 100, and the height of 25.25 ends up as the whole number 25.
    const Rectf lightRect(0.25f, 0.5f, 0.5f, 0.2525f);
    const Rectf viewport(10.0f, 20.0f, 200.0f, 100.0f);
    int rect[4];
    SetLightScissorRect(lightRect, viewport, false, m_Device);
    EXPECT_TRUE(m_Device.IsScissorEnabled());
    m_Device.GetScissorRect(rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{60, 70, 100, 25}));
    // Into a texture the viewport's origin is not added.
    SetLightScissorRect(lightRect, viewport, true, m_Device);
    m_Device.GetScissorRect(rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{50, 50, 100, 25}));

    // Passed through as whole pixels, without scaling by a viewport. With false the scissor is
    // switched off.
    const int restored[4] = {1, 2, 3, 4};
    SetOrDisableScissor(true, restored, m_Device);
    m_Device.GetScissorRect(rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{1, 2, 3, 4}));
    SetOrDisableScissor(false, restored, m_Device);
    EXPECT_FALSE(m_Device.IsScissorEnabled());
}

TEST_F(LightTest, EnabledActiveLightsAreListedWithTheLightManager)
{
    // Present although no settings object was made: initialising the class is enough.
    LightManager* manager = GetLightManagerPtr();
    ASSERT_NE(manager, nullptr) << "the render settings' class made it";
    Light* dim = MakePlacedLight(Light::kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f));
    dim->SetIntensity(0.5f);
    Light* point = MakePlacedLight(Light::kLightPoint, Vector3f(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(manager->GetLightCount(), 2);
    EXPECT_TRUE(point->IsInList());
    EXPECT_EQ(point->GetWorldPosition(), Vector3f(0.0f, 3.0f, 0.0f)) << "cached on joining";
    // Only directional lights compete for the main light: the point light has twice the intensity
    // of this one and still loses.
    EXPECT_EQ(manager->GetMainLight(), dim);

    Light* bright = MakePlacedLight(Light::kLightDirectional, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(manager->GetMainLight(), bright);
    // A colour change re-rates the light.
    bright->SetColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(manager->GetMainLight(), dim);

    dim->SetEnabled(false);
    EXPECT_FALSE(dim->IsInList());
    EXPECT_EQ(manager->GetLightCount(), 2);
    // Even at 0.1 it is the only directional light left in the list, so it takes over from the
    // disabled one.
    EXPECT_EQ(manager->GetMainLight(), bright);
    dim->SetEnabled(true);
    EXPECT_EQ(manager->GetLightCount(), 3);

    // A light on a game object that goes inactive leaves the list.
    point->GetGameObjectPtr()->Deactivate(0);
    EXPECT_FALSE(point->IsInList());
    EXPECT_EQ(manager->GetLightCount(), 2);
    EXPECT_EQ(manager->GetMainLight(), dim);
}

TEST_F(LightTest, HaloAndFlareRecordsAreNeverHeldWhileTheirManagersGiveNone)
{
    Light* light = MakePlacedLight(Light::kLightPoint, Vector3f(0.0f, 0.0f, 0.0f));
    MakeSettings();
    light->SetDrawHalo(true);
    // The light's own ID serves as a flare reference that is not empty, so UpdateFlare has
    // something to ask for.
    light->SetFlareInstanceID(light->GetInstanceID());
    light->UpdateHalo();
    light->UpdateFlare();
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    // Disabling a light that holds neither record must leave the empty handles at 0 and -1.
    light->SetEnabled(false);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(light->GetFlareHandle(), -1);
}

// Little-endian bytes of the fields after the Behaviour part.
struct Bytes
{
    std::vector<uint8_t> data;
    // Appends exactly sizeof(T) bytes in the host's order and adds no padding, so the width of T
    // is part of the expected layout: integers name their type, and alignment bytes are added
    // explicitly. Returning itself lets the calls be chained in field order.
    template <class T> Bytes& Add(T value)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), p, p + sizeof(T));
        return *this;
    }
};

TEST_F(LightTest, SavedLayoutRoundTripsAndHasTheExpectedBytes)
{
    Light* source = MakeLight(Light::kLightSpot);
    source->SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetIntensity(1.5f);
    source->SetRange(12.0f);
    source->SetSpotAngle(50.0f);
    source->SetCookieSize(3.0f);
    ShadowSettings& shadows = source->GetWritableShadows();
    shadows.m_Type = 2;
    shadows.m_Resolution = 1;
    shadows.m_Strength = 0.75f;
    shadows.m_Bias = 0.1f;
    shadows.m_Softness = 2.0f;
    shadows.m_SoftnessFade = 0.5f;
    source->SetDrawHalo(true);
    source->SetActuallyLightmapped(true);
    source->SetRenderMode(Light::kRenderNotImportant);
    // Bits 0, 8 and 31; the top bit would show up a mask that is handled as a signed or shorter
    // number.
    source->SetCullingMask(0x80000101u);
    source->SetLightmappingMode(Light::kLightmappingBakedOnly);

    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    Bytes expected;
    expected.Add<int32_t>(0).Add(0.1f).Add(0.2f).Add(0.3f).Add(0.4f).Add(1.5f).Add(12.0f).Add(50.0f).Add(
        3.0f);
    expected.Add<int32_t>(2).Add<int32_t>(1).Add(0.75f).Add(0.1f).Add(2.0f).Add(0.5f);
    // An empty reference is saved as two 32-bit zeros.
    expected.Add<int32_t>(0).Add<int32_t>(0); // no cookie
    // The two bools take one byte each, and two zero bytes fill up to the next multiple of four.
    expected.Add<uint8_t>(1).Add<uint8_t>(1).Add<uint16_t>(0);
    expected.Add<int32_t>(0).Add<int32_t>(0); // no flare
    expected.Add<int32_t>(2).Add<uint32_t>(0x80000101u).Add<int32_t>(2);
    ASSERT_GE(data.size(), expected.data.size());
    // Only the tail is compared, since the Behaviour part comes first and is not spelled out here.
    // The size check above keeps the start of the tail inside the data.
    EXPECT_EQ(std::vector<uint8_t>(data.end() - expected.data.size(), data.end()), expected.data);

    Texture2D* cookie = MakeTexture(8, 8);
    source->SetCookie(cookie);
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    // Not reset, so the values checked below have to come from the data and not from the defaults.
    Light* copy = Make<Light>(CLASS_Light);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetType(), Light::kLightSpot);
    EXPECT_EQ(copy->GetColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(copy->GetIntensity(), 1.5f);
    EXPECT_FLOAT_EQ(copy->GetRange(), 12.0f);
    EXPECT_FLOAT_EQ(copy->GetSpotAngle(), 50.0f);
    EXPECT_FLOAT_EQ(copy->GetCookieSize(), 3.0f);
    // Compares the struct's raw bytes, which works while its six fields leave no padding between
    // them.
    EXPECT_EQ(std::memcmp(&copy->GetShadows(), &shadows, sizeof(ShadowSettings)), 0);
    // The cookie is saved as a reference, so reading gives back the same texture object, which
    // must still be alive.
    EXPECT_EQ(copy->GetCookie(), cookie);
    EXPECT_TRUE(copy->GetDrawHalo());
    EXPECT_TRUE(copy->GetActuallyLightmapped());
    EXPECT_EQ(copy->GetRenderMode(), Light::kRenderNotImportant);
    EXPECT_EQ(copy->GetCullingMask(), 0x80000101u);
    EXPECT_EQ(copy->GetLightmappingMode(), Light::kLightmappingBakedOnly);
}

TEST_F(LightTest, TypeTreeNamesTheVersionThreeLayout)
{
    Light* light = MakeLight(Light::kLightPoint);
    TypeTree tree;
    GenerateTypeTree(*light, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "Light");
    EXPECT_EQ(tree.m_Version, 3);
    const struct
    {
        const char* name;
        const char* type;
        uint32_t flags;
    } fields[] = {
        {"m_Type", "int", 0x800},           {"m_Color", "ColorRGBA", 0x200800},
        {"m_Intensity", "float", 0},        {"m_Range", "float", 0x800},
        {"m_SpotAngle", "float", 0x800},    {"m_CookieSize", "float", 0},
        {"m_Shadows", "ShadowSettings", 0}, {"m_Cookie", "PPtr<Texture>", 0},
        {"m_DrawHalo", "bool", 0x800},      {"m_ActuallyLightmapped", "bool", 0},
        {"m_Flare", "PPtr<Flare>", 0},      {"m_RenderMode", "int", 0},
        {"m_CullingMask", "BitField", 0},   {"m_Lightmapping", "int", 0},
    };
    const size_t count = sizeof(fields) / sizeof(fields[0]);
    // Gathers the children so they can be indexed from the end: the light's own fields come last,
    // after those of its base classes. The pointers hold only while the tree is left unchanged.
    std::vector<const TypeTree*> children;
    for (const TypeTree& child : tree.m_Children)
        children.push_back(&child);
    ASSERT_GE(children.size(), count);
    const size_t first = children.size() - count;
    EXPECT_EQ(children[first - 1]->m_Name, "m_Enabled");
    // Alignment bits are masked out of the comparison in the loop; the one that matters is checked
    // separately below, on the second bool.
    const uint32_t alignFlags = TypeTree::kAnyChildUsesAlignBytesFlag | TypeTree::kAlignBytesFlag;
    for (size_t i = 0; i < count; ++i)
    {
        const TypeTree& node = *children[first + i];
        EXPECT_EQ(node.m_Name, fields[i].name);
        EXPECT_EQ(node.m_Type, fields[i].type) << fields[i].name;
        EXPECT_EQ(node.m_MetaFlag & ~alignFlags, fields[i].flags) << fields[i].name;
    }
    EXPECT_TRUE(children[first + 9]->m_MetaFlag & TypeTree::kAlignBytesFlag) << "aligned after the two bools";

    const char* const shadowFields[] = {"m_Type", "m_Resolution", "m_Strength",
                                        "m_Bias", "m_Softness",   "m_SoftnessFade"};
    const TypeTree& shadows = *children[first + 6];
    ASSERT_EQ(shadows.m_Children.size(), 6u);
    size_t index = 0;
    for (const TypeTree& child : shadows.m_Children)
        EXPECT_EQ(child.m_Name, shadowFields[index++]);
    // Flags belong to each node: the shadow type has 0x800 while its parent, m_Shadows, has none.
    EXPECT_EQ(tree.FindChildByPath("m_Shadows.m_Type")->m_MetaFlag, 0x800u);
    EXPECT_EQ(tree.FindChildByPath("m_Shadows.m_Resolution")->m_MetaFlag, 0u);
    // Tests a single bit, so other flags on the colour components do not matter here.
    EXPECT_TRUE(tree.FindChildByPath("m_Color.a")->m_MetaFlag & 1u);
    const TypeTree* bits = tree.FindChildByPath("m_CullingMask.m_Bits");
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->m_Type, "UInt32");
    EXPECT_EQ(bits->m_MetaFlag, 0x400001u);
    EXPECT_EQ(tree.FindChildByPath("m_CullingMask")->m_Version, 2);
    EXPECT_NE(tree.FindChildByPath("m_Flare.m_PathID"), nullptr);
}

TEST_F(LightTest, AttenuationTextureIsEightBitEvenWhereTheDeviceTakesSixteen)
{
    // Must come before the built-in textures are made, because that is when the format is chosen.
    // The fixture restores the caps.
    gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16] = true;
    InitializeBuiltinTextures();
    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(attenuation->GetDataWidth(), 1024);
    const uint8_t* pixels = attenuation->GetRawImageData();
    // Texel i stands for the squared distance i / 1024. The picks are the start, the middle, just
    // past the start of the fade (656 / 1024 = 0.6406), about half way through it, and the last
    // texel.
    const int texels[] = {0, 512, 656, 840, 1023};
    for (int texel : texels)
        EXPECT_EQ(pixels[texel],
                  static_cast<uint8_t>(std::floor(LightAttenuationFalloff(texel / 1024.0f) * 255.0f + 0.5f)))
            << texel;
}
} // namespace
