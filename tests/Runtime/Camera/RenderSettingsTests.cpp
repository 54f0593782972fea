/*
 * Checks render settings from their defaults, through what they push to the graphics device and
 * the global shader properties, to their saved form. A test makes a settings object, changes it
 * through its setters, runs a step such as ApplyFog, SetupAmbient or PostLoad, and reads the
 * outcome back from m_Device or the global property sheet. The stored colours stay as set, and are
 * converted on the way out when the active colour space is linear. The later tests write the
 * object to bytes, read it into a second one, and compare the layout with a type tree.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/ShaderState.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/LightTestFixture.h"
#include "tests/Runtime/Serialize/OldFieldNameFile.h"

namespace
{
class RenderSettingsTest : public LightFixture
{
protected:
    // Reads back what the settings wrote into the device's built-in shader parameters, so the
    // tests compare the values handed to shaders and not the settings' own fields.
    Vector4f Vector(int param) { return m_Device.GetBuiltinParamValues().GetVectorParam(param); }
    // Gives ID 0 when nothing is bound under the name, so a missing binding fails the comparison
    // with a real texture's ID instead of dereferencing null.
    TextureID GlobalTexture(const char* name)
    {
        const Glazework::TexEnv* env =
            Glazework::GetGlobalProperties()->GetTexEnv(Glazework::PropertyNameToID(name));
        return env != nullptr ? env->GetAssignedTextureID() : TextureID(0);
    }
};

TEST_F(RenderSettingsTest, RegisteredInSlotNineteenWithItsDefaults)
{
    RenderSettings* settings = MakeSettings();
    ExpectRegisteredManager(*settings, 104, "RenderSettings", CLASS_LevelGameManager);
    EXPECT_EQ(GetRenderSettings(), settings);
    EXPECT_EQ(settings->GetAmbientLight(), ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_FLOAT_EQ(settings->GetHaloStrength(), 0.5f);
    EXPECT_FLOAT_EQ(settings->GetFlareStrength(), 1.0f);
    EXPECT_FALSE(settings->GetUseFog());
    EXPECT_EQ(settings->GetFogMode(), 3);
    EXPECT_EQ(settings->GetFogColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(settings->GetLinearFogStart(), 0.0f);
    EXPECT_FLOAT_EQ(settings->GetLinearFogEnd(), 300.0f);
    EXPECT_FLOAT_EQ(settings->GetFogDensity(), 0.01f);
    EXPECT_EQ(settings->GetSpotCookieInstanceID(), 0);
    EXPECT_EQ(settings->GetHaloTextureInstanceID(), 0);
    EXPECT_EQ(settings->GetSkyboxMaterialInstanceID(), 0);
    // The class's initialisation registered the old ambient name.
    EXPECT_TRUE(IsAllowedNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight"));
}

TEST_F(RenderSettingsTest, FogReachesTheBuiltinVectorsAndThePassesFogMode)
{
    RenderSettings* settings = MakeSettings();
    settings->SetLinearFogStart(5.0f);
    settings->SetLinearFogEnd(50.0f);
    settings->SetFogDensity(0.25f);
    settings->SetFogColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    // With fog off the active mode is 0 even though mode 3 is stored, and the range moves far out
    // with zero density. A linear factor of (end - z) / (end - start) is then at least 1, meaning
    // no fog, for depths up to 10000. With fog on, the stored range and density go out unchanged
    // in all three modes.
    const struct
    {
        bool fog;
        int mode;
        int active;
        float start, end, density;
    } cases[] = {
        {false, 3, 0, 10000.0f, 20000.0f, 0.0f},
        {true, 1, 1, 5.0f, 50.0f, 0.25f},
        {true, 2, 2, 5.0f, 50.0f, 0.25f},
        {true, 3, 3, 5.0f, 50.0f, 0.25f},
    };
    for (const auto& c : cases)
    {
        settings->SetUseFog(c.fog);
        settings->SetFogMode(c.mode);
        settings->ApplyFog();
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(RenderSettings::GetActiveFogMode(), c.active);
        // The pass state follows the settings when it leaves its own fog mode unset.
        EXPECT_EQ(Glazework::GetActiveFogMode(), c.active);
        // Scalars are repeated in all four components. The colour is written even in the row where
        // fog is off.
        EXPECT_EQ(Vector(kShaderVecFogStart), Vector4f(c.start, c.start, c.start, c.start));
        EXPECT_EQ(Vector(kShaderVecFogEnd), Vector4f(c.end, c.end, c.end, c.end));
        EXPECT_EQ(Vector(kShaderVecFogDensity), Vector4f(c.density, c.density, c.density, c.density));
        EXPECT_EQ(Vector(kShaderVecFogColor), Vector4f(0.5f, 0.25f, 1.0f, 0.75f));
    }

    // The conversion happens as the fog is applied: the stored 0.5 becomes ((0.5 + 0.055) /
    // 1.055)^2.4, about 0.214, and 1.0 stays 1.0. Alpha is coverage rather than light, so it is
    // left out of the conversion.
    SetActiveColorSpace(kLinearColorSpace);
    settings->ApplyFog();
    const Vector4f linear = Vector(kShaderVecFogColor);
    EXPECT_NEAR(linear.x, 0.2140411f, 1e-5f);
    EXPECT_NEAR(linear.y, 0.0508761f, 1e-5f);
    EXPECT_FLOAT_EQ(linear.z, 1.0f);
    EXPECT_FLOAT_EQ(linear.w, 0.75f) << "alpha as stored";
}

TEST_F(RenderSettingsTest, ConsistencyCheckClampsDensityAndHaloStrength)
{
    RenderSettings* settings = MakeSettings();
    // One value goes into three fields. Density and halo strength are held to the range 0 to 1, so
    // 2.5 becomes 1 and -1 becomes 0, while flare strength keeps both values.
    const struct
    {
        float value, expected;
    } cases[] = {{2.5f, 1.0f}, {-1.0f, 0.0f}, {0.3f, 0.3f}};
    for (const auto& c : cases)
    {
        settings->SetFogDensity(c.value);
        settings->SetHaloStrength(c.value);
        settings->SetFlareStrength(c.value);
        settings->CheckConsistency();
        EXPECT_FLOAT_EQ(settings->GetFogDensity(), c.expected) << c.value;
        EXPECT_FLOAT_EQ(settings->GetHaloStrength(), c.expected) << c.value;
        EXPECT_FLOAT_EQ(settings->GetFlareStrength(), c.value) << "flare strength is not checked";
    }
}

TEST_F(RenderSettingsTest, FogFactorIsZeroWithoutFogAndExponentialSquaredWithIt)
{
    RenderSettings* settings = MakeSettings();
    settings->SetFogDensity(0.1f);
    // Fog is off by default, so the density of 0.1 has no effect at any of these distances.
    for (float distance : {0.0f, 10.0f, 1000.0f})
        EXPECT_EQ(settings->CalcFogFactor(distance), 0.0f) << distance;
    settings->SetUseFog(true);
    // Density 0.1 at distance 10 gives a product of 1, so the factor is 1 - e^-1, about 0.632. It
    // grows from 0 at the camera towards 1 far away.
    EXPECT_NEAR(settings->CalcFogFactor(10.0f), 1.0f - std::exp(-1.0f), 1e-6f);
    EXPECT_FLOAT_EQ(settings->CalcFogFactor(0.0f), 0.0f);
}

TEST_F(RenderSettingsTest, AmbientReachesTheDeviceHalvedInTheActiveColourSpace)
{
    RenderSettings* settings = MakeSettings();
    settings->SetupAmbient();
    ASSERT_EQ(m_Device.ambient.size(), 4u);
    // The default ambient of 0.2 with alpha 1 is halved in all four components, alpha included.
    // Halving a float changes just its exponent, so an exact comparison holds here.
    EXPECT_EQ(m_Device.ambient, (std::vector<float>{0.1f, 0.1f, 0.1f, 0.5f}));

    SetActiveColorSpace(kLinearColorSpace);
    settings->SetAmbientLight(ColorRGBAf(0.5f, 0.02f, 1.0f, 0.6f));
    const ColorRGBAf active = settings->GetAmbientInActiveColorSpace();
    EXPECT_NEAR(active.r, 0.2140411f, 1e-5f);
    // 0.02 lies below 0.04045, where the sRGB curve is a straight line, so it is divided by 12.92.
    // The red value of 0.5 takes the power part of the curve instead.
    EXPECT_NEAR(active.g, 0.02f / 12.92f, 1e-7f);
    EXPECT_FLOAT_EQ(active.b, 1.0f);
    EXPECT_FLOAT_EQ(active.a, 0.6f);
    settings->SetupAmbient();
    EXPECT_NEAR(m_Device.ambient[0], active.r * 0.5f, 1e-7f);
    // Alpha skips the colour space conversion but not the halving: 0.6 becomes 0.3.
    EXPECT_FLOAT_EQ(m_Device.ambient[3], 0.3f);
}

TEST_F(RenderSettingsTest, DefaultSpotCookieIsTheSettingsOwnElseTheBuiltinSoftCookie)
{
    RenderSettings* settings = MakeSettings();
    {
        // Neither a cookie of the settings' own nor the built-in one exists yet, so callers have
        // to cope with null.
        LogCapture log;
        EXPECT_EQ(settings->GetDefaultSpotCookie(), nullptr) << "no built-in resources";
    }
    Texture2D* soft = MakeTexture(32, 32);
    AddBuiltinTexture("Soft.psd", *soft);
    EXPECT_EQ(settings->GetDefaultSpotCookie(), soft);
    // This spot light has no cookie set, so its texture comes from the default that the settings
    // supply.
    Light* spot = MakeLight(Light::kLightSpot);
    EXPECT_EQ(spot->GetLightTexture(), soft->GetInstanceID());

    Texture2D* own = MakeTexture(16, 16);
    settings->SetSpotCookie(own);
    EXPECT_EQ(settings->GetDefaultSpotCookie(), own);
    // The settings still refer to the destroyed cookie. The lookup has to notice that the object
    // is gone and not hand out a stale pointer.
    DestroySingleObject(own);
    EXPECT_EQ(settings->GetDefaultSpotCookie(), soft) << "a cookie that is gone falls back";
}

TEST_F(RenderSettingsTest, PostLoadBindsTheLightTexturesAndSwitchesTheDeviceLightsOff)
{
    // The attenuation and halo falloff textures must exist before PostLoad, which binds them as
    // global textures.
    InitializeBuiltinTextures();
    RenderSettings* settings = MakeSettings();
    settings->SetUseFog(true);
    settings->SetFogMode(2);
    settings->PostLoad(0);
    EXPECT_EQ(GlobalTexture("_LightTextureB0"), GetBuiltinAttenuationTexture()->GetTextureID());
    EXPECT_EQ(GlobalTexture("_HaloFalloff"), GetHaloFalloffTexture()->GetTextureID());
    // The device recorded a single call, disabling its lights from index 0 upwards. PostLoad also
    // applies the fog, so the active mode is already 2 without a call to ApplyFog.
    EXPECT_EQ(m_Device.disabledFrom, std::vector<int>{0});
    EXPECT_EQ(RenderSettings::GetActiveFogMode(), 2);

    // A halo texture of its own replaces the built-in falloff.
    Texture2D* halo = MakeTexture(8, 8);
    settings->SetHaloTexture(halo);
    settings->PostLoad(1);
    EXPECT_EQ(GlobalTexture("_HaloFalloff"), halo->GetTextureID());
}

// Builds the expected file image by appending raw values in the machine's byte order. It inserts
// no padding, so alignment bytes have to be added by hand.
struct Bytes
{
    std::vector<uint8_t> data;
    // T sets the width written: Add<uint8_t>(1) appends one byte where a plain Add(1) would append
    // the size of an int. T has to be trivially copyable, since its memory is copied as it stands.
    template <class T> Bytes& Add(T value)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), p, p + sizeof(T));
        return *this;
    }
};

TEST_F(RenderSettingsTest, SavedLayoutRoundTripsAndHasTheExpectedBytes)
{
    RenderSettings* source = MakeSettings();
    source->SetUseFog(true);
    source->SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetFogMode(2);
    source->SetFogDensity(0.05f);
    source->SetLinearFogStart(2.0f);
    source->SetLinearFogEnd(90.0f);
    source->SetAmbientLight(ColorRGBAf(0.5f, 0.6f, 0.7f, 0.8f));
    source->SetHaloStrength(0.25f);
    source->SetFlareStrength(0.75f);

    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    Bytes expected;
    // The fog flag takes one byte, and three zero bytes follow so that the colour starts at offset
    // 4.
    expected.Add<uint8_t>(1).Add<uint8_t>(0).Add<uint16_t>(0);
    expected.Add(0.1f).Add(0.2f).Add(0.3f).Add(0.4f).Add<int32_t>(2).Add(0.05f).Add(2.0f).Add(90.0f);
    expected.Add(0.5f).Add(0.6f).Add(0.7f).Add(0.8f);
    // An empty reference is two zero 32-bit values. With the three references included, the whole
    // image is 84 bytes long.
    expected.Add<int32_t>(0).Add<int32_t>(0); // skybox
    expected.Add(0.25f).Add(0.75f);
    expected.Add<int32_t>(0).Add<int32_t>(0).Add<int32_t>(0).Add<int32_t>(0); // halo texture, spot cookie
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), expected.data);

    Texture2D* halo = MakeTexture(8, 8);
    Texture2D* cookie = MakeTexture(8, 8);
    // The references are set after the byte comparison, which could therefore expect plain zeros
    // for them. The round trip below checks that they resolve to the same instances.
    source->SetHaloTexture(halo);
    source->SetSpotCookie(cookie);
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    RenderSettings* copy = Make<RenderSettings>(CLASS_RenderSettings);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_TRUE(copy->GetUseFog());
    EXPECT_EQ(copy->GetFogColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(copy->GetFogMode(), 2);
    EXPECT_FLOAT_EQ(copy->GetFogDensity(), 0.05f);
    EXPECT_FLOAT_EQ(copy->GetLinearFogStart(), 2.0f);
    EXPECT_FLOAT_EQ(copy->GetLinearFogEnd(), 90.0f);
    EXPECT_EQ(copy->GetAmbientLight(), ColorRGBAf(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_FLOAT_EQ(copy->GetHaloStrength(), 0.25f);
    EXPECT_FLOAT_EQ(copy->GetFlareStrength(), 0.75f);
    EXPECT_EQ(copy->GetHaloTextureInstanceID(), halo->GetInstanceID());
    EXPECT_EQ(copy->GetSpotCookieInstanceID(), cookie->GetInstanceID());
}

TEST_F(RenderSettingsTest, TypeTreeNamesTheLayout)
{
    RenderSettings* settings = MakeSettings();
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "RenderSettings");
    // Rows stand in the order the fields are saved, and the loop below matches them to the tree's
    // children by position.
    const struct
    {
        const char* name;
        const char* type;
        uint32_t flags;
    } fields[] = {
        {"m_Fog", "bool", 0x800},
        {"m_FogColor", "ColorRGBA", 0x800},
        {"m_FogMode", "int", 0x800},
        {"m_FogDensity", "float", 0x800},
        {"m_LinearFogStart", "float", 0x800},
        {"m_LinearFogEnd", "float", 0x800},
        {"m_AmbientLight", "ColorRGBA", 0x800},
        {"m_SkyboxMaterial", "PPtr<Material>", 0x800},
        {"m_HaloStrength", "float", 0},
        {"m_FlareStrength", "float", 0},
        {"m_HaloTexture", "PPtr<Texture2D>", 0},
        {"m_SpotCookie", "PPtr<Texture2D>", 0},
    };
    const size_t count = sizeof(fields) / sizeof(fields[0]);
    // This has to stop the test on a mismatch, because the loop indexes fields once per child and
    // would run past the array if the tree had more.
    ASSERT_EQ(tree.m_Children.size(), count);
    // The alignment bits are masked out of the flag comparison, and then checked separately for
    // the first field, whose single byte needs padding after it.
    const uint32_t alignFlags = TypeTree::kAnyChildUsesAlignBytesFlag | TypeTree::kAlignBytesFlag;
    size_t i = 0;
    for (const TypeTree& node : tree.m_Children)
    {
        EXPECT_EQ(node.m_Name, fields[i].name);
        EXPECT_EQ(node.m_Type, fields[i].type) << fields[i].name;
        EXPECT_EQ(node.m_MetaFlag & ~alignFlags, fields[i].flags) << fields[i].name;
        if (i == 0)
        {
            EXPECT_TRUE(node.m_MetaFlag & TypeTree::kAlignBytesFlag) << "aligned after m_Fog";
        }
        ++i;
    }
    // A dotted path descends through the children, which shows that references and colours are
    // expanded into their parts.
    EXPECT_NE(tree.FindChildByPath("m_SpotCookie.m_FileID"), nullptr);
    EXPECT_NE(tree.FindChildByPath("m_AmbientLight.a"), nullptr);
}

TEST_F(RenderSettingsTest, AmbientStoredUnderItsOldNameLoads)
{
    RenderSettings* source = MakeSettings();
    source->SetAmbientLight(ColorRGBAf(0.3f, 0.4f, 0.5f, 0.6f));
    RenderSettings* loaded = Make<RenderSettings>(CLASS_RenderSettings);
    // Gives the target its default contents first, so the ambient colour compared below has to
    // come from the file.
    loaded->Reset();
    LogCapture log;
    // The file carries the ambient colour as m_Ambient, so loading depends on the registered name
    // conversion. The log is checked as well, since a right colour alone would not show that the
    // layouts were matched without complaint.
    oldfieldname::ReadFromFileWithOldFieldName(*source, *loaded, "m_AmbientLight", "m_Ambient");
    EXPECT_EQ(loaded->GetAmbientLight(), ColorRGBAf(0.3f, 0.4f, 0.5f, 0.6f));
    EXPECT_FALSE(log.HasMessage("Mismatched serialization")) << log.Console();
}
} // namespace
