/*
 * Drives SetupLightmapShaderState against a headless device and reads back what it left behind:
 * the global shader keywords, the lightmap textures and the lightmap matrix. The fixture puts a
 * LightmapSettings object and a device in place, and the tests fill that object with entries and
 * then ask for one by index. The keyword set is process-wide state, so the fixture saves it before
 * a test and puts it back afterwards. A last test checks that the soft vegetation switch follows
 * the current quality level.
 */
#include <gtest/gtest.h>

#include "External/glazework/Library/ShaderKeywords.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

class LightmapStateTest : public CameraFixture
{
protected:
    LightmapStateTest()
        : CameraFixture({{CLASS_Texture2D, &RegisterClass_Texture2D},
                         {CLASS_LevelGameManager, &RegisterClass_LevelGameManager},
                         {CLASS_LightmapSettings, &RegisterClass_LightmapSettings},
                         {CLASS_QualitySettings, &RegisterClass_QualitySettings}}),
          m_Device(16, 16)
    {
    }

    void SetUp() override
    {
        CameraFixture::SetUp();
        SetGraphicsDevice(&m_Device);
        // Taken before a test can switch keywords, because TearDown writes this value back over
        // whatever the test left on.
        m_SavedKeywords = Glazework::GetGlobalKeywordSet();
        m_Settings = Make<LightmapSettings>(CLASS_LightmapSettings);
        m_Loose.push_back(m_Settings);
    }

    void TearDown() override
    {
        Glazework::SetGlobalKeywordSet(m_SavedKeywords);
        SetGraphicsDevice(nullptr);
        CameraFixture::TearDown();
    }

    Texture2D* MakeTexture()
    {
        Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
        m_Loose.push_back(texture);
        return texture;
    }

    // A null argument stands for a lightmap the entry does not have, which is how the tests build
    // partly filled entries.
    static LightmapData Entry(Texture2D* main, Texture2D* indirect, Texture2D* third)
    {
        LightmapData data;
        data.m_Lightmap = main;
        data.m_IndirectLightmap = indirect;
        data.m_ThirdLightmap = third;
        return data;
    }

    // LIGHTMAP_ON, LIGHTMAP_OFF, DIRLIGHTMAP_ON, DIRLIGHTMAP_OFF as four bits.
    static int LightmapKeywords()
    {
        const char* const names[] = {"LIGHTMAP_ON", "LIGHTMAP_OFF", "DIRLIGHTMAP_ON", "DIRLIGHTMAP_OFF"};
        int bits = 0;
        // Bit k belongs to names[k], so LIGHTMAP_ON together with DIRLIGHTMAP_OFF gives 1 + 8 = 9.
        // All four are read, so an ON and its OFF left set together would show as an unexpected
        // sum.
        for (int k = 0; k < 4; ++k)
            if (Glazework::GetGlobalKeywordSet() & Glazework::KeywordBit(ShaderKeyword::Create(names[k])))
                bits |= 1 << k;
        return bits;
    }

    TextureID Texture(int param) const
    {
        return m_Device.GetBuiltinParamValues().GetTextureParam(param).textureID;
    }

    HeadlessGfxDevice m_Device;
    LightmapSettings* m_Settings = nullptr;
    ShaderKeywordSet m_SavedKeywords = 0;
};

// The values must keep the order of the names array in LightmapKeywords, since bit k there is
// compared with these constants.
enum
{
    kOn = 1,
    kOff = 2,
    kDirOn = 4,
    kDirOff = 8
};

TEST_F(LightmapStateTest, AnEntryWithItsMainLightmapTurnsLightmapsOn)
{
    Texture2D* main = MakeTexture();
    Texture2D* indirect = MakeTexture();
    Texture2D* third = MakeTexture();
    // Entry 0 has all three textures; entry 1 has just the main one and serves the fallback checks
    // further down.
    m_Settings->SetLightmaps({Entry(main, indirect, third), Entry(main, nullptr, nullptr)});
    const Vector4f scaleOffset(0.5f, 0.25f, 0.125f, 0.75f);

    const struct
    {
        int mode;
        int keywords;
    } modes[] = {{LightmapSettings::kSingleLightmapsMode, kOn | kDirOff},
                 {LightmapSettings::kDualLightmapsMode, kOn | kDirOff},
                 {LightmapSettings::kDirectionalLightmapsMode, kOn | kDirOn}};
    for (const auto& m : modes)
    {
        // Single and dual modes both expect 1 + 8 = 9; the directional mode expects 1 + 4 = 5. The
        // texture checks after the loop see the state left by its last pass, with index 0.
        m_Settings->SetLightmapsMode(m.mode);
        EXPECT_TRUE(SetupLightmapShaderState(*m_Settings, 0, scaleOffset, false));
        EXPECT_EQ(LightmapKeywords(), m.keywords) << m.mode;
    }
    EXPECT_EQ(Texture(kShaderTexHalvoLightmap), main->GetTextureID());
    EXPECT_EQ(Texture(kShaderTexHalvoLightmapInd), indirect->GetTextureID());
    EXPECT_EQ(Texture(kShaderTexHalvoLightmapThird), third->GetTextureID());
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetTextureParam(kShaderTexHalvoLightmap).dimension, kTexDim2D);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetVectorParam(kShaderVecLightmapST), scaleOffset);
    // Without the matrix flag the matrix keeps its initial zero.
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetMatrixParam(kShaderMatLightmapMatrix).Get(0, 0), 0.0f);

    // Missing indirect and third lightmaps sample black; the matrix scales and moves in xy.
    InitializeBuiltinTextures();
    // An ID of 0 would make the two comparisons with black below say nothing about a real texture.
    ASSERT_NE(GetBuiltinBlackTextureID(), 0);
    EXPECT_TRUE(SetupLightmapShaderState(*m_Settings, 1, scaleOffset, true));
    EXPECT_EQ(Texture(kShaderTexHalvoLightmapInd), GetBuiltinBlackTextureID());
    EXPECT_EQ(Texture(kShaderTexHalvoLightmapThird), GetBuiltinBlackTextureID());
    // Scale x and y go on the diagonal and offset x and y in the last column; the other entries
    // keep the identity of a new Matrix4x4f.
    Matrix4x4f expected;
    expected.Get(0, 0) = 0.5f;
    expected.Get(1, 1) = 0.25f;
    expected.Get(0, 3) = 0.125f;
    expected.Get(1, 3) = 0.75f;
    const Matrix4x4f& matrix = m_Device.GetBuiltinParamValues().GetMatrixParam(kShaderMatLightmapMatrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], expected[i]) << i;
    CleanupBuiltinTextures();
}

TEST_F(LightmapStateTest, NoLightmapTurnsBothOff)
{
    Texture2D* main = MakeTexture();
    // Entry 0 has indirect and third textures but no main one, which must count as no lightmap.
    // Entry 1 is the valid one used to switch the keywords on.
    m_Settings->SetLightmaps({Entry(nullptr, main, main), Entry(main, nullptr, nullptr)});
    m_Settings->SetLightmapsMode(LightmapSettings::kDirectionalLightmapsMode);
    const Vector4f scaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
    // Turned on first so the switch off shows.
    const int indices[] = {0, 2, 255, -1};
    // Index 0 is the entry without a main texture, 2 is one past the end of the two entries, and
    // 255 and -1 lie further outside the list.
    for (int index : indices)
    {
        ASSERT_TRUE(SetupLightmapShaderState(*m_Settings, 1, scaleOffset, false));
        ASSERT_EQ(LightmapKeywords(), kOn | kDirOn);
        EXPECT_FALSE(SetupLightmapShaderState(*m_Settings, index, scaleOffset, false)) << index;
        EXPECT_EQ(LightmapKeywords(), kOff | kDirOff) << index;
    }
}

TEST_F(LightmapStateTest, SoftVegetationFollowsTheQualityLevel)
{
    // Asked before this test creates its QualitySettings manager, the answer must be false.
    EXPECT_FALSE(IsSoftVegetationEnabled());
    QualitySettings* quality =
        MakeManager<QualitySettings>(CLASS_QualitySettings, ManagerTable::kQualitySettings);
    ASSERT_NE(quality, nullptr);
    quality->Reset();
    // GetCurrent hands out a const reference, so the cast lets the test edit the live level in
    // place. The answer has to change with the field, without a further call on the manager.
    QualitySetting& level = const_cast<QualitySetting&>(quality->GetCurrent());
    level.softVegetation = true;
    EXPECT_TRUE(IsSoftVegetationEnabled());
    level.softVegetation = false;
    EXPECT_FALSE(IsSoftVegetationEnabled());
}
