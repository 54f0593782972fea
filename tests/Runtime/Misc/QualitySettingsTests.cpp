/*
 * Tests how QualitySettings loads, corrects, selects and applies its levels, and the exact bytes
 * and type tree of its stored form. The fixture installs recording functions as the services for
 * textures, level of detail and screen, so applying a level leaves its arguments in gRecorded
 * instead of changing a real device. Input is built by SettingsData, which writes the binary
 * layout by hand and independently of the class's own transfer. A test either reads the data
 * alone, which applies nothing, or calls Load, which adds the post-load step where the preference
 * is honoured and the level applied. The recordings are global and must be cleared before a test
 * counts calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/ManagerTest.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

namespace
{
// Key of the integer preference holding the chosen level index. The tests write it through
// PlayerPrefs, and the post-load step has to read the same key.
const char* const kPreference = "HalvoGraphicsQuality";

// What the installed services were told.
struct Recorded
{
    // The anisotropic lists grow together, one entry per call, as do the two mip lists. Keeping
    // every call rather than the last one lets tests check that a service was called exactly once.
    std::vector<int> anisotropic;
    std::vector<bool> anisotropicForced;
    std::vector<int> mipLimit;
    std::vector<bool> mipReload;
    std::vector<float> lodBias;
    std::vector<int> maximumLOD;
    std::vector<std::vector<int>> resolutions; // width, height, full screen, refresh rate
    bool lodManagerExists = true;
    bool screenExists = true;
    // A 640 by 480 full-screen display at 60 Hz. The two -1 values are the requested width and
    // height and stand for no pending request.
    QualityScreenState screen = {640, 480, -1, -1, true, 60};
};
// The services are plain function pointers with no context argument, so the recorders need a
// global to write to.
Recorded gRecorded;

void RecordAnisotropic(int mode, bool force)
{
    gRecorded.anisotropic.push_back(mode);
    gRecorded.anisotropicForced.push_back(force);
}
void RecordMipLimit(int limit, bool reload)
{
    gRecorded.mipLimit.push_back(limit);
    gRecorded.mipReload.push_back(reload);
}
// The result tells the caller whether there was a level-of-detail manager to take the value; on
// false nothing is recorded.
bool RecordLODBias(float bias)
{
    if (!gRecorded.lodManagerExists)
        return false;
    gRecorded.lodBias.push_back(bias);
    return true;
}
bool RecordMaximumLOD(int level)
{
    if (!gRecorded.lodManagerExists)
        return false;
    gRecorded.maximumLOD.push_back(level);
    return true;
}
// The state is filled in either way, so only the return value tells the caller whether a screen
// exists.
bool AnswerScreen(QualityScreenState& state)
{
    state = gRecorded.screen;
    return gRecorded.screenExists;
}
void RecordResolution(int width, int height, bool fullScreen, int refreshRate)
{
    // Full screen is stored as 1 or 0 so that a whole call fits in one vector of int and can be
    // compared with a literal such as {640, 480, 1, 60}.
    gRecorded.resolutions.push_back({width, height, fullScreen ? 1 : 0, refreshRate});
}

// One level in the order its transfer lists the fields.
void WriteLevel(ObjectDataWriter& writer, const QualitySetting& level)
{
    writer.WriteString(level.name);
    // A name can have any length, so the integers that follow need the padding.
    writer.Align();
    writer.WriteSInt32(level.pixelLightCount);
    writer.WriteSInt32(level.shadows);
    writer.WriteSInt32(level.shadowResolution);
    writer.WriteSInt32(level.shadowProjection);
    writer.WriteSInt32(level.shadowCascades);
    writer.WriteFloat(level.shadowDistance);
    writer.WriteSInt32(level.blendWeights);
    writer.WriteSInt32(level.textureQuality);
    writer.WriteSInt32(level.anisotropicTextures);
    writer.WriteSInt32(level.antiAliasing);
    writer.WriteBool(level.softParticles);
    writer.WriteBool(level.softVegetation);
    // The two bools take one byte each, so the writer realigns before the next integer.
    writer.Align();
    writer.WriteSInt32(level.vSyncCount);
    writer.WriteFloat(level.lodBias);
    writer.WriteSInt32(level.maximumLODLevel);
    writer.WriteSInt32(level.particleRaycastBudget);
    // Mirrors the align flag that the type tree test expects on particleRaycastBudget, the last
    // field of a level.
    writer.Align();
}

// Builds the stored form: current index, level count, the levels, then the stripped maximum.
// Nothing is checked or clamped here, so tests can write an index past the end, an empty list or
// fields out of range and see how the class copes.
dynamic_array<uint8_t> SettingsData(int current, const std::vector<QualitySetting>& levels, int stripped)
{
    ObjectDataWriter writer;
    writer.WriteSInt32(current);
    writer.WriteCount(levels.size());
    for (const QualitySetting& level : levels)
        WriteLevel(writer, level);
    writer.WriteSInt32(stripped);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    return data;
}

// Compares floats exactly, which suits levels that were copied or read back from binary. EXPECT
// rather than ASSERT lets one run report every field that differs.
void ExpectSameLevel(const QualitySetting& a, const QualitySetting& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.pixelLightCount, b.pixelLightCount);
    EXPECT_EQ(a.shadows, b.shadows);
    EXPECT_EQ(a.shadowResolution, b.shadowResolution);
    EXPECT_EQ(a.shadowProjection, b.shadowProjection);
    EXPECT_EQ(a.shadowCascades, b.shadowCascades);
    EXPECT_EQ(a.shadowDistance, b.shadowDistance);
    EXPECT_EQ(a.blendWeights, b.blendWeights);
    EXPECT_EQ(a.textureQuality, b.textureQuality);
    EXPECT_EQ(a.anisotropicTextures, b.anisotropicTextures);
    EXPECT_EQ(a.antiAliasing, b.antiAliasing);
    EXPECT_EQ(a.softParticles, b.softParticles);
    EXPECT_EQ(a.softVegetation, b.softVegetation);
    EXPECT_EQ(a.vSyncCount, b.vSyncCount);
    EXPECT_EQ(a.lodBias, b.lodBias);
    EXPECT_EQ(a.maximumLODLevel, b.maximumLODLevel);
    EXPECT_EQ(a.particleRaycastBudget, b.particleRaycastBudget);
}

// Creates a fresh QualitySettings for each test through ManagerTest, with the recorders installed
// and no stored preference.
class QualitySettingsTest : public ManagerTest
{
protected:
    QualitySettingsTest()
        : ManagerTest({&RegisterClassCallbacks_QualitySettings}, ClassStage::kPostInitialized)
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        // PlayerPrefs outlives the test object, so a level index left there would override the
        // index in the loaded data.
        PlayerPrefs::DeleteAll();
        gRecorded = Recorded();
        const QualitySettingsServices services = {&RecordAnisotropic, &RecordMipLimit, &RecordLODBias,
                                                  &RecordMaximumLOD,  &AnswerScreen,   &RecordResolution};
        SetQualitySettingsServices(&services);
        m_Settings = MakeManager<QualitySettings>(CLASS_QualitySettings);
        ASSERT_NE(m_Settings, nullptr);
    }

    void TearDown() override
    {
        // The base class tears down first, while the recorders are still installed. The
        // process-wide state comes afterwards: services, preferences and the world-playing flag,
        // which some tests switch off.
        ManagerTest::TearDown();
        SetQualitySettingsServices(nullptr);
        PlayerPrefs::DeleteAll();
        SetIsWorldPlaying(true);
    }

    // Reads the data as a load does: transfer, then post-load.
    void Load(const dynamic_array<uint8_t>& data)
    {
        // If the read fails, the ASSERT leaves this helper and the post-load step is not run on a
        // half-read object.
        ASSERT_TRUE(ReadObjectFromVector(*m_Settings, data));
        m_Settings->PostLoad(1);
    }

    QualitySettings* m_Settings = nullptr;
};

TEST_F(QualitySettingsTest, RegisteredUnderItsIdAndSlot)
{
    ExpectRegisteredManager(*m_Settings, 47, "QualitySettings", 6);

    // Construction leaves the list empty.
    EXPECT_TRUE(m_Settings->GetQualitySettingsList().empty());
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
    EXPECT_EQ(m_Settings->GetStrippedMaximumLODLevel(), 0);

    // GetQualitySettings answers from the manager table, so the object has to be put in its slot
    // before the accessor can return it.
    SetManagerInTable(ManagerTable::kQualitySettings, m_Settings);
    EXPECT_EQ(GetQualitySettings(), m_Settings);
}

TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevels)
{
    m_Settings->Reset();
    // Index 3 is "Good" in the list checked below.
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 3);
    const std::vector<QualitySetting>& levels = m_Settings->GetQualitySettingsList();
    // Must hold before the loop, which uses the same index for the levels and for the six expected
    // rows.
    ASSERT_EQ(levels.size(), 6u);

    // One row per level, with members in the order of the braces below. The "Good" row, for
    // example, reads: 2 pixel lights, shadows 2, shadow resolution 1, projection 1, 2 cascades,
    // distance 40.
    struct Column
    {
        const char* name;
        int pixelLights, shadows, shadowResolution, shadowProjection, cascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropic, antiAliasing;
        bool softParticles, softVegetation;
        int vSync;
        float lodBias;
        int maximumLOD, raycastBudget;
    };
    const Column expected[] = {
        {"Fastest", 0, 0, 0, 1, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 0, 4},
        {"Fast", 0, 0, 0, 1, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 0, 16},
        {"Simple", 1, 1, 0, 1, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f, 0, 64},
        {"Good", 2, 2, 1, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f, 0, 256},
        {"Beautiful", 3, 2, 2, 1, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f, 0, 1024},
        {"Fantastic", 4, 2, 2, 1, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f, 0, 4096},
    };
    for (size_t i = 0; i < levels.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const QualitySetting& l = levels[i];
        const Column& c = expected[i];
        EXPECT_EQ(l.name, c.name);
        EXPECT_EQ(l.pixelLightCount, c.pixelLights);
        EXPECT_EQ(l.shadows, c.shadows);
        EXPECT_EQ(l.shadowResolution, c.shadowResolution);
        EXPECT_EQ(l.shadowProjection, c.shadowProjection);
        EXPECT_EQ(l.shadowCascades, c.cascades);
        EXPECT_FLOAT_EQ(l.shadowDistance, c.shadowDistance);
        EXPECT_EQ(l.blendWeights, c.blendWeights);
        EXPECT_EQ(l.textureQuality, c.textureQuality);
        EXPECT_EQ(l.anisotropicTextures, c.anisotropic);
        EXPECT_EQ(l.antiAliasing, c.antiAliasing);
        EXPECT_EQ(l.softParticles, c.softParticles);
        EXPECT_EQ(l.softVegetation, c.softVegetation);
        EXPECT_EQ(l.vSyncCount, c.vSync);
        EXPECT_FLOAT_EQ(l.lodBias, c.lodBias);
        EXPECT_EQ(l.maximumLODLevel, c.maximumLOD);
        EXPECT_EQ(l.particleRaycastBudget, c.raycastBudget);
    }
    // A default-constructed level is "Fastest".
    ExpectSameLevel(QualitySetting(), levels[0]);
}

TEST_F(QualitySettingsTest, ConsistencyCheckBringsFieldsIntoRange)
{
    struct IntCase
    {
        // A pointer to member lets one loop drive all the integer fields: the same expression
        // writes the stored value and reads the corrected one.
        int QualitySetting::*field;
        const char* name;
        int stored;
        int expected;
    };
    // Two kinds of correction appear here. Plain ranges clamp to the nearest end, such as
    // textureQuality 11 to 10. Fields with a few permitted values round down: 3 cascades become 2,
    // anti-aliasing 7 becomes 4, and values under the smallest permitted one are raised to it, as
    // with 0 blend weights becoming 1. The pixel light count has a lower bound but keeps 50, and
    // the raycast budget is left alone even when negative.
    const IntCase cases[] = {
        {&QualitySetting::pixelLightCount, "pixelLightCount", -1, 0},
        {&QualitySetting::pixelLightCount, "pixelLightCount", 50, 50},
        {&QualitySetting::shadows, "shadows", -1, 0},
        {&QualitySetting::shadows, "shadows", 3, 2},
        {&QualitySetting::shadowResolution, "shadowResolution", 4, 3},
        {&QualitySetting::shadowProjection, "shadowProjection", 2, 1},
        {&QualitySetting::shadowProjection, "shadowProjection", -4, 0},
        {&QualitySetting::shadowCascades, "shadowCascades", 0, 1},
        {&QualitySetting::shadowCascades, "shadowCascades", 3, 2},
        {&QualitySetting::shadowCascades, "shadowCascades", 4, 4},
        {&QualitySetting::shadowCascades, "shadowCascades", 9, 4},
        {&QualitySetting::blendWeights, "blendWeights", 0, 1},
        {&QualitySetting::blendWeights, "blendWeights", 3, 2},
        {&QualitySetting::blendWeights, "blendWeights", 7, 4},
        {&QualitySetting::textureQuality, "textureQuality", 11, 10},
        {&QualitySetting::textureQuality, "textureQuality", -1, 0},
        {&QualitySetting::anisotropicTextures, "anisotropicTextures", 4, 3},
        {&QualitySetting::antiAliasing, "antiAliasing", -5, 0},
        {&QualitySetting::antiAliasing, "antiAliasing", 1, 0},
        {&QualitySetting::antiAliasing, "antiAliasing", 3, 2},
        {&QualitySetting::antiAliasing, "antiAliasing", 5, 4},
        {&QualitySetting::antiAliasing, "antiAliasing", 7, 4},
        {&QualitySetting::antiAliasing, "antiAliasing", 8, 8},
        {&QualitySetting::antiAliasing, "antiAliasing", 16, 8},
        {&QualitySetting::vSyncCount, "vSyncCount", 3, 2},
        {&QualitySetting::maximumLODLevel, "maximumLODLevel", 8, 7},
        {&QualitySetting::maximumLODLevel, "maximumLODLevel", -1, 0},
        {&QualitySetting::particleRaycastBudget, "particleRaycastBudget", -7, -7},
    };
    for (const IntCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.stored);
        // Starts from the default level for every case, so only the field under test can be out of
        // range.
        QualitySetting level;
        level.*c.field = c.stored;
        level.CheckConsistency();
        EXPECT_EQ(level.*c.field, c.expected);
    }

    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct FloatCase
    {
        float QualitySetting::*field;
        float stored;
        float expected;
    };
    // NaN needs its own cases because every ordered comparison with it is false, so a clamp
    // written as "if below zero, use zero" would let it through. The expected result is 0, which
    // EXPECT_EQ can compare, while NaN would not even equal itself.
    const FloatCase floats[] = {
        {&QualitySetting::shadowDistance, -1.0f, 0.0f}, {&QualitySetting::shadowDistance, 12.5f, 12.5f},
        {&QualitySetting::shadowDistance, kNaN, 0.0f},  {&QualitySetting::lodBias, 0.0f, 0.0f},
        {&QualitySetting::lodBias, -2.0f, 0.0f},        {&QualitySetting::lodBias, kNaN, 0.0f},
        {&QualitySetting::lodBias, 0.25f, 0.25f},
    };
    for (const FloatCase& c : floats)
    {
        SCOPED_TRACE(c.stored);
        QualitySetting level;
        level.*c.field = c.stored;
        level.CheckConsistency();
        EXPECT_EQ(level.*c.field, c.expected);
    }
}

TEST_F(QualitySettingsTest, LoadedLevelsAreCheckedAndTheIndexClamped)
{
    QualitySetting bad;
    bad.name = "Odd";
    bad.antiAliasing = 3;
    bad.shadowCascades = 3;
    // The default is false, so finding true after the load shows that the flag came from the data.
    bad.softVegetation = true;
    QualitySetting fine;
    fine.name = "Fine";
    // Index 7 with two levels has to end at 1, the last valid index. Both values of 3 in the first
    // level round down to 2, while the second level passes unchanged.
    Load(SettingsData(7, {bad, fine}, 0));

    const std::vector<QualitySetting>& levels = m_Settings->GetQualitySettingsList();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].name, "Odd");
    EXPECT_EQ(levels[0].antiAliasing, 2);
    EXPECT_EQ(levels[0].shadowCascades, 2);
    EXPECT_TRUE(levels[0].softVegetation);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 1);
    EXPECT_EQ(m_Settings->GetCurrent().name, "Fine");
}

TEST_F(QualitySettingsTest, AnEmptyLevelListBecomesOneGoodLevel)
{
    // Level 3 of the defaults is the one expected to fill an empty list.
    const QualitySetting good = QualitySettings::MakeDefaultLevels()[3];

    // The consistency check alone.
    ASSERT_TRUE(ReadObjectFromVector(*m_Settings, SettingsData(4, {}, 0)));
    // Fills the list and then brings the stored index 4 down to 0, the only index that a list of
    // one allows.
    m_Settings->CheckConsistency();
    ASSERT_EQ(m_Settings->GetQualitySettingsList().size(), 1u);
    ExpectSameLevel(m_Settings->GetQualitySettingsList()[0], good);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);

    // A load whose data skipped the check, with a preference pointing past the list.
    PlayerPrefs::SetInt(kPreference, 3);
    // The preference of 3 is valid for six levels but not for one, so the list must be filled
    // before the preference is clamped against its size; the result is index 0.
    Load(SettingsData(4, {}, 0));
    ASSERT_EQ(m_Settings->GetQualitySettingsList().size(), 1u);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
    EXPECT_EQ(m_Settings->GetCurrent().name, "Good");
    // Exactly one call in the whole test so far: the earlier read and consistency check applied
    // nothing, and only the post-load step did.
    ASSERT_EQ(gRecorded.anisotropic.size(), 1u);
    EXPECT_EQ(gRecorded.anisotropic[0], good.anisotropicTextures);

    // A manager that was never reset or loaded still answers a level.
    QualitySettings* fresh = static_cast<QualitySettings*>(
        Object::CreateByClassID(CLASS_QualitySettings, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(fresh, nullptr);
    SetManagerInTable(ManagerTable::kQualitySettings, fresh);
    // GetShadowDistance takes the manager from the table, which is why the new object was put
    // there first. Asking for a value fills the empty list, as the size check that follows shows.
    EXPECT_FLOAT_EQ(GetShadowDistance(), good.shadowDistance);
    EXPECT_EQ(fresh->GetQualitySettingsList().size(), 1u);
    DestroySingleObject(fresh);
    // With that manager destroyed the function answers 0 instead of a level's distance.
    EXPECT_EQ(GetShadowDistance(), 0.0f);
}

TEST_F(QualitySettingsTest, PreferenceChoosesTheLevelWithinTheList)
{
    // The stored flag keeps a missing preference apart from a preference of 0. The third case
    // depends on it: a stored 0 wins over the loaded index 5.
    struct Case
    {
        bool stored;
        int preference;
        int loadedCurrent;
        int expected;
    };
    const Case cases[] = {
        {false, 0, 2, 2}, // no preference keeps the loaded level
        {true, 4, 2, 4},  // within the list
        {true, 0, 5, 0},  //
        {true, 9, 2, 5},  // past the end: the last level
        {true, -2, 2, 0}, // negative: the first level
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.preference);
        // Removes the value left by the previous round, so a case without a preference really has
        // none.
        PlayerPrefs::DeleteAll();
        if (c.stored)
            PlayerPrefs::SetInt(kPreference, c.preference);
        // Cleared before the load, so the size checks below prove that this load applied a level
        // exactly once.
        gRecorded = Recorded();
        Load(SettingsData(c.loadedCurrent, QualitySettings::MakeDefaultLevels(), 0));
        EXPECT_EQ(m_Settings->GetCurrentIndex(), c.expected);
        // The chosen level was applied.
        const QualitySetting level = QualitySettings::MakeDefaultLevels()[static_cast<size_t>(c.expected)];
        ASSERT_EQ(gRecorded.mipLimit.size(), 1u);
        EXPECT_EQ(gRecorded.mipLimit[0], level.textureQuality);
        ASSERT_EQ(gRecorded.lodBias.size(), 1u);
        // The six default levels all have different bias values, from 0.3 to 2.0, so this check
        // alone identifies which level was applied.
        EXPECT_FLOAT_EQ(gRecorded.lodBias[0], level.lodBias);
    }

    // A preference that is not a number is absent.
    PlayerPrefs::SetString(kPreference, "high");
    Load(SettingsData(1, QualitySettings::MakeDefaultLevels(), 0));
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 1);
}

TEST_F(QualitySettingsTest, ApplyingALevelFeedsTexturesAndLevelOfDetail)
{
    m_Settings->Reset();
    // After Reset the current level is "Good", which explains the values below: anisotropic 1,
    // texture quality 0 and bias 1.0. The false argument keeps the screen out of it, so no
    // resolution is recorded even though -1 is no valid previous level.
    m_Settings->ApplyCurrentLevel(-1, false);
    ASSERT_EQ(gRecorded.anisotropic.size(), 1u);
    EXPECT_EQ(gRecorded.anisotropic[0], 1);
    EXPECT_FALSE(gRecorded.anisotropicForced[0]);
    ASSERT_EQ(gRecorded.mipLimit.size(), 1u);
    EXPECT_EQ(gRecorded.mipLimit[0], 0);
    EXPECT_TRUE(gRecorded.mipReload[0]);
    ASSERT_EQ(gRecorded.lodBias.size(), 1u);
    EXPECT_FLOAT_EQ(gRecorded.lodBias[0], 1.0f);
    EXPECT_TRUE(gRecorded.resolutions.empty());

    // The stripped maximum is a floor only while the world is playing.
    struct Case
    {
        bool playing;
        int stripped;
        int levelMaximum;
        int expected;
    };
    // While playing, the larger of the two values wins: a level maximum of 0 with 2 stripped gives
    // 2, and 3 with 1 stripped stays 3. When not playing, the level's own 0 is used despite the 2
    // stripped.
    const Case cases[] = {{true, 2, 0, 2}, {false, 2, 0, 0}, {true, 1, 3, 3}, {true, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.playing << " " << c.stripped << " " << c.levelMaximum);
        std::vector<QualitySetting> levels(1);
        levels[0].maximumLODLevel = c.levelMaximum;
        // Reading without the post-load step sets the list and the stripped value but applies
        // nothing, so the single recorded entry comes from the explicit call below.
        ASSERT_TRUE(ReadObjectFromVector(*m_Settings, SettingsData(0, levels, c.stripped)));
        SetIsWorldPlaying(c.playing);
        gRecorded.maximumLOD.clear();
        m_Settings->ApplyCurrentLevel(-1, false);
        ASSERT_EQ(gRecorded.maximumLOD.size(), 1u);
        EXPECT_EQ(gRecorded.maximumLOD[0], c.expected);
    }
    SetIsWorldPlaying(true);

    // Without any service installed nothing is called and nothing fails.
    SetQualitySettingsServices(nullptr);
    gRecorded = Recorded();
    m_Settings->ApplyCurrentLevel(0, true);
    EXPECT_TRUE(gRecorded.anisotropic.empty());
    EXPECT_TRUE(gRecorded.resolutions.empty());
}

TEST_F(QualitySettingsTest, ScreenIsRebuiltOnlyWhenAntiAliasingOrVSyncChange)
{
    // Levels: 0 Fastest (aa 0, vsync 0), 1 Fast (0, 0), 3 Good (0, 1), 4 Beautiful (2, 1), 5 Fantastic (2,
    // 1).
    struct Case
    {
        // The previous value is the index that was current before the change; 6 and -1 both lie
        // outside the list of six. The expected vector holds every resolution call, so an empty
        // one means that the screen must not be touched.
        int current;
        int previous;
        int requestedWidth, requestedHeight;
        bool screenExists;
        std::vector<std::vector<int>> expected;
    };
    // Width and height fall back separately: a request of 800 by -1 on the 640 by 480 screen gives
    // 800 by 480.
    const Case cases[] = {
        {1, 0, -1, -1, true, {}},                    // same anti-aliasing and vsync
        {5, 4, -1, -1, true, {}},                    //
        {3, 1, -1, -1, true, {{640, 480, 1, 60}}},   // vsync changed: current size
        {4, 3, 800, -1, true, {{800, 480, 1, 60}}},  // anti-aliasing changed: the requested width
        {4, 3, 800, 600, true, {{800, 600, 1, 60}}}, //
        {1, 6, -1, -1, true, {{640, 480, 1, 60}}},   // no such previous level: rebuilt
        {1, -1, -1, -1, true, {{640, 480, 1, 60}}},  //
        {3, 1, -1, -1, false, {}},                   // no screen manager
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << " after " << c.previous);
        std::vector<QualitySetting> levels = QualitySettings::MakeDefaultLevels();
        // Makes the level under test current without applying it, so no earlier apply disturbs the
        // comparison with the previous index.
        ASSERT_TRUE(ReadObjectFromVector(*m_Settings, SettingsData(c.current, levels, 0)));
        // The reset must come before the screen values are set, because it restores the whole
        // default screen.
        gRecorded = Recorded();
        gRecorded.screen.requestedWidth = c.requestedWidth;
        gRecorded.screen.requestedHeight = c.requestedHeight;
        gRecorded.screenExists = c.screenExists;
        // Passing true permits the screen change; whether one happens depends on the two levels
        // compared.
        m_Settings->ApplyCurrentLevel(c.previous, true);
        // Comparing the whole list checks the number of calls along with their arguments.
        EXPECT_EQ(gRecorded.resolutions, c.expected);
        // The texture and level-of-detail fields are applied either way.
        EXPECT_EQ(gRecorded.anisotropic.size(), 1u);
    }
}

TEST_F(QualitySettingsTest, PersistentFormRoundTrips)
{
    m_Settings->Reset();
    m_Settings->SetStrippedMaximumLODLevel(3);
    dynamic_array<uint8_t> written;
    ASSERT_TRUE(WriteObjectToVector(*m_Settings, written));
    // The first 3 is the current index set by Reset, and the last is the stripped maximum set
    // above.
    const dynamic_array<uint8_t> expected = SettingsData(3, QualitySettings::MakeDefaultLevels(), 3);
    // The sizes must match first, because std::equal with three iterators takes its length from
    // the first range and would read past a shorter second one.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.begin()));

    // Names of every length exercise the alignment after the name.
    std::vector<QualitySetting> levels(4);
    const char* const names[] = {"", "A", "AB", "ABCDE"};
    for (size_t i = 0; i < levels.size(); ++i)
    {
        levels[i].name = names[i];
        // Each level gets its own values, so a swapped or repeated level would be noticed. The
        // light counts run from 10 to 13 and the budgets from 0 to -3, values that the consistency
        // check leaves as they are.
        levels[i].pixelLightCount = static_cast<int>(i) + 10;
        levels[i].softParticles = (i & 1) != 0;
        levels[i].particleRaycastBudget = -static_cast<int>(i);
    }
    const dynamic_array<uint8_t> data = SettingsData(2, levels, 1);
    // Reads into a second object, so nothing left from the Reset of the first one can make the
    // comparison pass.
    QualitySettings* other = static_cast<QualitySettings*>(
        Object::CreateByClassID(CLASS_QualitySettings, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(ReadObjectFromVector(*other, data));
    ASSERT_EQ(other->GetQualitySettingsList().size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        ExpectSameLevel(other->GetQualitySettingsList()[i], levels[i]);
    EXPECT_EQ(other->GetCurrentIndex(), 2);
    EXPECT_EQ(other->GetStrippedMaximumLODLevel(), 1);
    dynamic_array<uint8_t> again;
    ASSERT_TRUE(WriteObjectToVector(*other, again));
    ASSERT_EQ(again.size(), data.size());
    // Equal bytes also cover the padding and the length counts, which the field comparison above
    // cannot see.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), data.begin()));
    // The test created this object itself, so it also destroys it.
    DestroySingleObject(other);
}

TEST_F(QualitySettingsTest, TypeTreeDescribesThePersistentForm)
{
    TypeTree tree;
    // The settings object still has an empty level list here, so the description of a level must
    // come from its type and not from a stored element.
    GenerateTypeTree(*m_Settings, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "QualitySettings");
    EXPECT_EQ(tree.m_Version, 5);
    // Guards the iterator below, which steps through exactly three children in the stored order.
    ASSERT_EQ(tree.m_Children.size(), 3u);
    auto child = tree.m_Children.begin();
    EXPECT_EQ(child->m_Name, "m_CurrentQuality");
    EXPECT_EQ(child->m_Type, "SInt32");
    EXPECT_EQ(child->m_MetaFlag, 2048u);
    ++child;
    EXPECT_EQ(child->m_Name, "m_QualitySettings");
    EXPECT_EQ(child->m_Type, "vector");
    // The levels align inside, which the vector's node records.
    EXPECT_EQ(child->m_MetaFlag, 2048u | TypeTree::kAnyChildUsesAlignBytesFlag);
    ++child;
    EXPECT_EQ(child->m_Name, "m_StrippedMaximumLODLevel");
    EXPECT_EQ(child->m_MetaFlag, 0u);

    // A vector is described by an Array node whose data child stands for one element, so this path
    // leads to the layout of a single level.
    const TypeTree* level = tree.FindChildByPath("m_QualitySettings.Array.data");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_Type, "QualitySetting");
    EXPECT_EQ(level->m_Version, 2);
    // One row per field in stored order. The align bit is held apart from the other flags, so a
    // wrong flag and a wrong alignment fail separately.
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t flags; // meta flags without the alignment bits
        bool aligns;
    };
    // Alignment is expected at the same three places where WriteLevel aligns: after the name,
    // after the second bool and after the last field.
    const Field fields[] = {
        {"name", "string", 2048, true},
        {"pixelLightCount", "SInt32", 2048, false},
        {"shadows", "SInt32", 2048, false},
        {"shadowResolution", "SInt32", 2048, false},
        {"shadowProjection", "SInt32", 2048, false},
        {"shadowCascades", "SInt32", 2048, false},
        {"shadowDistance", "float", 2048, false},
        {"blendWeights", "SInt32", 2048, false},
        {"textureQuality", "SInt32", 2048, false},
        {"anisotropicTextures", "SInt32", 2048, false},
        {"antiAliasing", "SInt32", 2048, false},
        {"softParticles", "bool", 2048, false},
        {"softVegetation", "bool", 2049, true},
        {"vSyncCount", "SInt32", 2048, false},
        {"lodBias", "float", 2048, false},
        {"maximumLODLevel", "SInt32", 2048, false},
        {"particleRaycastBudget", "SInt32", 2048, true},
    };
    // The table has 17 rows, and this check keeps the hand-counted index in the loop within them.
    ASSERT_EQ(level->m_Children.size(), sizeof(fields) / sizeof(fields[0]));
    size_t i = 0;
    for (const TypeTree& node : level->m_Children)
    {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(node.m_Name, fields[i].name);
        EXPECT_EQ(node.m_Type, fields[i].type);
        // Both alignment bits are masked out, because the string can carry one for its own
        // children as well as one for itself. Only the direct bit is then tested against the
        // table.
        EXPECT_EQ(node.m_MetaFlag & ~static_cast<uint32_t>(TypeTree::kAlignBytesFlag |
                                                           TypeTree::kAnyChildUsesAlignBytesFlag),
                  fields[i].flags);
        EXPECT_EQ((node.m_MetaFlag & TypeTree::kAlignBytesFlag) != 0, fields[i].aligns);
        ++i;
    }
}
} // namespace
