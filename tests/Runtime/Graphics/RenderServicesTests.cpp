#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
void EnsureClasses()
{
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                         {CLASS_NamedObject, &RegisterClass_NamedObject},
                         {CLASS_Texture, &RegisterClass_Texture},
                         {CLASS_RenderTexture, &RegisterClass_RenderTexture},
                         {CLASS_GameManager, &RegisterClass_GameManager},
                         {CLASS_LevelGameManager, &RegisterClass_LevelGameManager},
                         {CLASS_LightmapSettings, &RegisterClass_LightmapSettings}},
                        ClassStage::kInitialized);
}

template <class T> T* Make(int classID)
{
    EnsureClasses();
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

LightmapData Lightmap(InstanceID lightmap, InstanceID indirect)
{
    LightmapData data;
    data.m_Lightmap.SetInstanceID(lightmap);
    data.m_IndirectLightmap.SetInstanceID(indirect);
    return data;
}

std::vector<InstanceID> LightmapIDs(const LightmapSettings& settings)
{
    std::vector<InstanceID> ids;
    for (const LightmapData& data : settings.GetLightmaps())
    {
        ids.push_back(data.m_Lightmap.GetInstanceID());
        ids.push_back(data.m_IndirectLightmap.GetInstanceID());
    }
    return ids;
}

TEST(LightmapSettingsTest, ModeNames)
{
    const char* const expected[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_STREQ(LightmapSettings::GetLightmapsModeName(mode), expected[mode]);
    EXPECT_STREQ(LightmapSettings::GetLightmapsModeName(4), "Unknown");
    EXPECT_STREQ(LightmapSettings::GetLightmapsModeName(-1), "Unknown");
}

TEST(LightmapSettingsTest, AppendKeepsOrderAndOwnMode)
{
    LightmapSettings* current = Make<LightmapSettings>(CLASS_LightmapSettings);
    LightmapSettings* loaded = Make<LightmapSettings>(CLASS_LightmapSettings);
    current->SetLightmaps({Lightmap(10, 11)});
    current->SetLightmapsMode(1);
    loaded->SetLightmaps({Lightmap(20, 21), Lightmap(30, 0)});
    loaded->SetLightmapsMode(2);

    current->AppendLightmaps(*loaded);
    EXPECT_EQ(LightmapIDs(*current), (std::vector<InstanceID>{10, 11, 20, 21, 30, 0}));
    EXPECT_EQ(current->GetLightmapsMode(), 1);
    EXPECT_EQ(loaded->GetLightmaps().size(), 2u);

    // Appending to itself doubles the list rather than reading from a list being grown.
    loaded->AppendLightmaps(*loaded);
    EXPECT_EQ(LightmapIDs(*loaded), (std::vector<InstanceID>{20, 21, 30, 0, 20, 21, 30, 0}));

    LogCapture capture;
    current->SetLightmapsMode(4);
    current->SetLightmapsMode(-1);
    EXPECT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(current->GetLightmapsMode(), 1);

    DestroySingleObject(current);
    DestroySingleObject(loaded);
}

TEST(LightmapSettingsTest, SurvivesAWriteAndRead)
{
    LightmapSettings* source = Make<LightmapSettings>(CLASS_LightmapSettings);
    source->SetLightmaps({Lightmap(0, 0), Lightmap(0, 0)});
    source->SetLightmapsMode(3);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    LightmapSettings* copy = Make<LightmapSettings>(CLASS_LightmapSettings);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetLightmaps().size(), 2u);
    EXPECT_EQ(copy->GetLightmapsMode(), 3);
    DestroySingleObject(source);
    DestroySingleObject(copy);
}

TEST(LightmapSettingsTest, DualInForwardSurvivesAndProbesStayInMemory)
{
    LightmapSettings* source = Make<LightmapSettings>(CLASS_LightmapSettings);
    EXPECT_FALSE(source->GetUseDualLightmapsInForward());
    EXPECT_EQ(source->GetLightProbes(), nullptr);
    source->SetLightmaps({Lightmap(0, 0)});
    source->SetLightmapsMode(1);
    source->SetUseDualLightmapsInForward(true);
    LightProbes probes;
    source->SetLightProbes(&probes);
    EXPECT_EQ(source->GetLightProbes(), &probes);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    LightmapSettings* copy = Make<LightmapSettings>(CLASS_LightmapSettings);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetLightmaps().size(), 1u);
    EXPECT_EQ(copy->GetLightmapsMode(), 1);
    EXPECT_TRUE(copy->GetUseDualLightmapsInForward());
    EXPECT_EQ(copy->GetLightProbes(), nullptr);
    DestroySingleObject(source);
    DestroySingleObject(copy);
}

TEST(RenderTextureTest, ReleaseAllAndClearActive)
{
    RenderTexture* a = Make<RenderTexture>(CLASS_RenderTexture);
    RenderTexture* b = Make<RenderTexture>(CLASS_RenderTexture);
    EXPECT_EQ(RenderTexture::GetLiveCount(), 2);
    a->Create();
    b->Create();
    RenderTexture::SetActive(b);

    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    // Without a device that renders to textures the back buffer stays the target.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    RenderTexture::ClearActive();
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    // Destroying the active texture leaves no dangling active pointer.
    RenderTexture::SetActive(a);
    DestroySingleObject(a);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(RenderTexture::GetLiveCount(), 1);

    {
        LogCapture capture;
        b->SetSize(0, 10);
        EXPECT_EQ(capture.Entries().size(), 1u);
    }
    b->SetSize(32, 16);
    EXPECT_EQ(b->GetDataWidth(), 32);
    EXPECT_EQ(b->GetDataHeight(), 16);
    DestroySingleObject(b);
    EXPECT_EQ(RenderTexture::GetLiveCount(), 0);
}
} // namespace
