/*
 * Checks the stored and run-time state of lightmap settings, then the process-wide list of live
 * render textures. Objects come from the engine's own class factory after their classes are
 * registered, and each test destroys what it made. The lightmap tests mostly use bare instance
 * ids, since comparing lists and stored bytes needs no real textures. Serialization is tested by
 * writing an object to a byte buffer and reading that buffer into a second object or back into the
 * first. The render texture test depends on static state shared by all textures, so it has to
 * start and end with an empty list.
 */
#include <gtest/gtest.h>

#include <cstring>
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
// Runs on every Make call, so registering the same classes again has to be harmless. Texture2D is
// not in this list; the one test that creates it registers it first.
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

// The cast is unchecked, so T has to be the class that classID names. The caller owns the result
// and hands it to DestroySingleObject.
template <class T> T* Make(int classID)
{
    EnsureClasses();
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

// Builds an entry from ids alone; no object with those ids has to exist. m_ThirdLightmap keeps its
// default, and the test that needs it sets it afterwards.
LightmapData Lightmap(InstanceID lightmap, InstanceID indirect)
{
    LightmapData data;
    data.m_Lightmap.SetInstanceID(lightmap);
    data.m_IndirectLightmap.SetInstanceID(indirect);
    return data;
}

// Flattens the list to two ids an entry, lightmap then indirect, so that one vector comparison
// checks count, order and pairing: entries (10, 11) and (20, 21) give 10, 11, 20, 21. The third
// reference is not included.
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
    const char* const expected[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps"};
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_STREQ(LightmapSettings::GetLightmapsModeName(mode), expected[mode]);
    // 3 and -1 are the nearest values outside the valid range 0 to 2, so both bounds of the lookup
    // are covered.
    EXPECT_STREQ(LightmapSettings::GetLightmapsModeName(3), "Unknown");
    EXPECT_STREQ(LightmapSettings::GetLightmapsModeName(-1), "Unknown");
}

TEST(LightmapSettingsTest, AppendKeepsOrderAndOwnMode)
{
    LightmapSettings* current = Make<LightmapSettings>(CLASS_LightmapSettings);
    LightmapSettings* loaded = Make<LightmapSettings>(CLASS_LightmapSettings);
    current->SetLightmaps({Lightmap(10, 11)});
    // The two objects get different modes so that the check after the append can tell whose mode
    // survived.
    current->SetLightmapsMode(1);
    loaded->SetLightmaps({Lightmap(20, 21), Lightmap(30, 0)});
    loaded->SetLightmapsMode(2);

    // Only the entries are taken over: current keeps mode 1 although loaded has mode 2, and loaded
    // keeps its own two entries.
    current->AppendLightmaps(*loaded);
    EXPECT_EQ(LightmapIDs(*current), (std::vector<InstanceID>{10, 11, 20, 21, 30, 0}));
    EXPECT_EQ(current->GetLightmapsMode(), 1);
    EXPECT_EQ(loaded->GetLightmaps().size(), 2u);

    // Appending to itself doubles the list rather than reading from a list being grown.
    loaded->AppendLightmaps(*loaded);
    EXPECT_EQ(LightmapIDs(*loaded), (std::vector<InstanceID>{20, 21, 30, 0, 20, 21, 30, 0}));

    // Started after the appends, so the two entries counted below come from the two refused modes
    // alone. A refused mode logs once and leaves the old value, here 1.
    LogCapture capture;
    current->SetLightmapsMode(3);
    current->SetLightmapsMode(-1);
    EXPECT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(current->GetLightmapsMode(), 1);

    DestroySingleObject(current);
    DestroySingleObject(loaded);
}

TEST(LightmapSettingsTest, SurvivesAWriteAndRead)
{
    LightmapSettings* source = Make<LightmapSettings>(CLASS_LightmapSettings);
    // Both entries hold null references, yet two must come back: the entry count is stored, not
    // worked out from the references that are set.
    source->SetLightmaps({Lightmap(0, 0), Lightmap(0, 0)});
    source->SetLightmapsMode(2);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    LightmapSettings* copy = Make<LightmapSettings>(CLASS_LightmapSettings);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetLightmaps().size(), 2u);
    EXPECT_EQ(copy->GetLightmapsMode(), 2);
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
    // The probes are a local that source only points to, so source is destroyed before the end of
    // the scope. The copy reads back a null pointer because the pointer set here is not written.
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

TEST(LightmapSettingsTest, DefaultsAndStoredFieldOrder)
{
    LightmapSettings* settings = Make<LightmapSettings>(CLASS_LightmapSettings);
    EXPECT_EQ(1, settings->GetLightmapsMode());
    EXPECT_TRUE(settings->GetLightmaps().empty());
    EXPECT_EQ(0, settings->GetLightmapTextureIDCount());
    // The answer needs both the flag and mode 1. With mode 1 it follows the flag, false and then
    // true; with mode 0 it is false again, although the flag stays set and is still written as 1
    // below.
    EXPECT_FALSE(settings->UsesDualLightmapsInForward());
    settings->SetUseDualLightmapsInForward(true);
    EXPECT_TRUE(settings->UsesDualLightmapsInForward());
    settings->SetLightmapsMode(0);
    EXPECT_FALSE(settings->UsesDualLightmapsInForward());

    // Probes reference, count, two references an entry (the third is run time only), mode, baked colour
    // space, the flag and its padding: written without file references, each reference is id then 0.
    LightmapData entry = Lightmap(12, 14);
    // Given a value so that the byte comparison would show it if it were written: 16 appears
    // nowhere in the expected data.
    entry.m_ThirdLightmap.SetInstanceID(16);
    settings->SetLightmaps({entry});
    settings->GetLightProbesReference().SetInstanceID(8);
    settings->SetBakedColorSpace(1);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*settings, data));
    // Read as 8, 0 for the probes, 1 for the count, 12, 0 and 14, 0 for the entry, then mode 0,
    // colour space 1 and the flag. That makes ten words, 40 bytes. The flag is one byte with three
    // zero bytes of padding, which equals the word 1 on a little-endian machine.
    const int32_t expected[] = {8, 0, 1, 12, 0, 14, 0, 0, 1, 1};
    ASSERT_EQ(sizeof(expected), data.size());
    EXPECT_EQ(0, std::memcmp(expected, data.data(), sizeof(expected)));

    // Reading keeps the run-time reference of entries that were there and gives new ones none.
    settings->SetLightmaps({entry});
    // The count is the third word, so byte 8 is its low byte.
    data[8] = 2; // two entries
    const int32_t second[] = {20, 0, 22, 0};
    // The first 28 bytes are the probes reference (8), the count (4) and the first entry (16). The
    // new entry's 16 bytes go in after them, followed by the last 12 bytes, which gives 56.
    std::vector<uint8_t> joined(data.data(), data.data() + 28);
    joined.insert(joined.end(), reinterpret_cast<const uint8_t*>(second), reinterpret_cast<const uint8_t*>(second) + 16);
    joined.insert(joined.end(), data.data() + 28, data.data() + data.size());
    dynamic_array<uint8_t> longer;
    longer.assign(joined.data(), joined.data() + joined.size());
    ASSERT_TRUE(ReadObjectFromVector(*settings, longer));
    ASSERT_EQ(2u, settings->GetLightmaps().size());
    // Entry 0 existed before the read and keeps 16. Entry 1 was created by the read, so its third
    // reference is 0, while 22 shows that its stored references did arrive.
    EXPECT_EQ(16, settings->GetLightmaps()[0].m_ThirdLightmap.GetInstanceID());
    EXPECT_EQ(0, settings->GetLightmaps()[1].m_ThirdLightmap.GetInstanceID());
    EXPECT_EQ(22, settings->GetLightmaps()[1].m_IndirectLightmap.GetInstanceID());
    DestroySingleObject(settings);
}

TEST(LightmapSettingsTest, AppendStopsAtTheLimitAndTheIDsFollowTheList)
{
    RegisterTestClasses({{CLASS_Texture2D, &RegisterClass_Texture2D}}, ClassStage::kInitialized);
    LightmapSettings* settings = Make<LightmapSettings>(CLASS_LightmapSettings);
    // 250 entries leave room for four below the limit of 254, so appending ten has to be cut short
    // instead of being taken or refused whole.
    settings->SetLightmaps(std::vector<LightmapData>(250));
    EXPECT_EQ(250, settings->GetLightmapTextureIDCount());
    {
        LogCapture capture;
        settings->AppendLightmaps(std::vector<LightmapData>(10));
        EXPECT_TRUE(capture.HasMessage("Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. "
                                       "Appending only 4 lightmaps. Objects that use lightmaps past that limit won't "
                                       "get proper lightmaps."));
    }
    EXPECT_EQ(254u, settings->GetLightmaps().size());
    EXPECT_EQ(254, settings->GetLightmapTextureIDCount());
    {
        // With the list full, an append still reports itself, now with 0 entries taken, and the
        // size does not move.
        LogCapture capture;
        settings->AppendLightmaps(std::vector<LightmapData>(1));
        EXPECT_TRUE(capture.HasMessage("Can't append 1 lightmaps, since that would exceed the 254 lightmaps limit. "
                                       "Appending only 0 lightmaps."));
        EXPECT_EQ(254u, settings->GetLightmaps().size());
        // Drops the message from the full list, so the check below sees only what the empty append
        // logs, which is nothing.
        capture.Clear();
        LightmapSettings* empty = Make<LightmapSettings>(CLASS_LightmapSettings);
        empty->AppendLightmaps(std::vector<LightmapData>());
        EXPECT_TRUE(capture.Entries().empty());
        DestroySingleObject(empty);
    }

    // The ids: a texture's own, 0 for a null or missing reference; rebuilt after loading.
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    LightmapData data;
    data.m_Lightmap.SetInstanceID(texture->GetInstanceID());
    // This id belongs to no object and stands for the missing reference; the default entry added
    // below stands for the null one. Both have to give texture id 0.
    data.m_IndirectLightmap.SetInstanceID(-99998);
    LightmapSettings* small = Make<LightmapSettings>(CLASS_LightmapSettings);
    small->SetLightmaps({data, LightmapData()});
    ASSERT_EQ(2, small->GetLightmapTextureIDCount());
    EXPECT_EQ(texture->GetTextureID(), small->GetLightmapTextureIDs()[0].lightmap);
    EXPECT_EQ(0, small->GetLightmapTextureIDs()[0].indirect);
    EXPECT_EQ(0, small->GetLightmapTextureIDs()[1].lightmap);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*small, bytes));
    LightmapSettings* loaded = Make<LightmapSettings>(CLASS_LightmapSettings);
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    // The stored bytes hold references and no texture ids, so the table is checked only after
    // PostLoad. The texture has to be alive at this point for its reference to resolve.
    loaded->PostLoad(0);
    ASSERT_EQ(2, loaded->GetLightmapTextureIDCount());
    EXPECT_EQ(texture->GetTextureID(), loaded->GetLightmapTextureIDs()[0].lightmap);
    DestroySingleObject(loaded);
    DestroySingleObject(small);
    DestroySingleObject(texture);
    DestroySingleObject(settings);
}

// The live list and the active texture are static, so the counts here hold only if no other loaded
// render texture is left in the process.
TEST(RenderTextureTest, ReleaseAllAndClearActive)
{
    RenderTexture* a = Make<RenderTexture>(CLASS_RenderTexture);
    RenderTexture* b = Make<RenderTexture>(CLASS_RenderTexture);
    // The list holds textures once they are loaded, in that order.
    EXPECT_EQ(RenderTexture::GetLiveCount(), 0);
    // b is loaded first although a was created first, which shows that the list follows loading
    // and not creation.
    b->PostLoad(4);
    a->PostLoad(4);
    EXPECT_EQ(RenderTexture::GetLiveCount(), 2);
    EXPECT_EQ(RenderTexture::GetLiveAt(0), b);
    // Loading b again moves it to the end instead of adding it twice: the order b, a becomes a, b
    // and the count stays 2.
    b->PostLoad(4);
    EXPECT_EQ(RenderTexture::GetLiveAt(0), a);
    EXPECT_EQ(RenderTexture::GetLiveCount(), 2);
    a->Create();
    b->Create();
    RenderTexture::SetActive(b);

    // Releases the surfaces but keeps the objects in the list; the count drops to 1 only once a is
    // destroyed.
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
        // Any size is stored; creating refuses those below 1.
        LogCapture capture;
        b->SetWidth(0);
        EXPECT_EQ(capture.Entries().size(), 0u);
        EXPECT_EQ(b->GetDataWidth(), 0);
    }
    b->SetWidth(32);
    b->SetHeight(16);
    EXPECT_EQ(b->GetDataWidth(), 32);
    EXPECT_EQ(b->GetDataHeight(), 16);
    // Destroying the last texture brings the shared count back to 0, the value this test expects
    // when it starts.
    DestroySingleObject(b);
    EXPECT_EQ(RenderTexture::GetLiveCount(), 0);
}
} // namespace
