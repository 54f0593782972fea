/*
 * Checks PlayerSettings through its persistent form. SettingsData builds the expected bytes by
 * hand, ReadObjectFromVector loads them into the object, and the tests look at the getters, the
 * bytes written back, the corrections made after a load and the generated type tree. Field order
 * and alignment are spelled out twice, in SettingsData and in the table of the type tree test, and
 * the two must change together. The active color space, the sRGB hook and the cursor are global
 * state that the fixture resets around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/DefaultCursor.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "core-math/ColorSpace.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

namespace
{
// The values a test file changes; everything else is the table's default.
struct FileValues
{
    // 0 is a value that loading leaves alone, so data with this default is written back unchanged;
    // 1 and 2 are not.
    int targetResolution = 0;
    int renderingPath = 1;
    int colorSpace = 0;
    std::string companyName;
    std::string productName;
    // Only x can be chosen; SettingsData writes y as 0.
    float hotspotX = 0.0f;
    // The flag behind orientation 1 in AutorotationAllowed.
    bool portraitUpsideDown = true;
    // The flag behind orientation 3. In the file it comes after landscape right, which is
    // orientation 2.
    bool landscapeLeft = true;
    std::string wiiFileName;
};

// The persistent form written field by field from the table, default values unless given.
dynamic_array<uint8_t> SettingsData(const FileValues& v)
{
    // The writer puts down values without names, so a missing, extra or swapped call shifts the
    // fields after it instead of failing on its own.
    ObjectDataWriter w;
    w.WriteBool(false); // AndroidProfiler
    // Single-byte booleans are padded before the next wider field. The Align calls stand where the
    // type tree test expects the align flag.
    w.Align();
    w.WriteSInt32(0); // defaultScreenOrientation
    w.WriteSInt32(2); // targetDevice
    w.WriteSInt32(1); // targetGlesGraphics
    w.WriteSInt32(v.targetResolution);
    w.WriteSInt32(60); // accelerometerFrequency
    // Follows an integer, so there is no run of booleans to pad; it mirrors the align flag on
    // accelerometerFrequency.
    w.Align();
    w.WriteString(v.companyName);
    w.WriteString(v.productName);
    w.WritePPtr(0, 0); // defaultCursor
    // The two floats of cursorHotspot, x and then y.
    w.WriteFloat(v.hotspotX);
    w.WriteFloat(0.0f);
    // Default width and height, followed by the same pair for the web player.
    w.WriteSInt32(1024);
    w.WriteSInt32(768);
    w.WriteSInt32(960);
    w.WriteSInt32(600);
    w.WriteSInt32(v.renderingPath);
    w.WriteSInt32(v.colorSpace);
    w.WriteBool(true);  // m_MTRendering
    w.WriteBool(false); // m_UseDX11
    w.Align();
    w.WriteSInt32(-1); // iosShowActivityIndicatorOnLoading
    w.WriteSInt32(-1); // androidShowActivityIndicatorOnLoading
    w.WriteSInt32(1);  // displayResolutionDialog
    w.WriteBool(true); // allowedAutorotateToPortrait
    w.WriteBool(v.portraitUpsideDown);
    w.WriteBool(true); // allowedAutorotateToLandscapeRight
    w.WriteBool(v.landscapeLeft);
    w.WriteBool(true);  // useOSAutorotation
    w.WriteBool(true);  // use32BitDisplayBuffer
    w.WriteBool(false); // use24BitDepthBuffer
    w.Align();
    // Twelve flags in file order; the two that are true are usePlayerLog (index 4) and
    // xboxSkinOnGPU (index 7).
    const bool flags[] = {false, false, false, false, true, false, false, true, false, false, false, false};
    for (bool flag : flags) // defaultIsFullScreen ... xboxEnableFitness
        w.WriteBool(flag);
    w.Align();
    w.WriteSInt32(2);  // macFullscreenMode
    w.WriteUInt32(0);  // xboxSpeechDB
    w.WriteSInt32(-1); // wiiHio2Usage
    w.WriteSInt32(0);  // wiiLoadingScreenRectPlacement
    for (int i = 0; i < 4; ++i)
        w.WriteFloat(1.0f); // wiiLoadingScreenBackground
    w.WriteSInt32(1000);    // wiiLoadingScreenPeriod
    w.WriteString(v.wiiFileName);
    for (int i = 0; i < 4; ++i)
        w.WriteFloat(0.0f); // wiiLoadingScreenRect
    // One flag per aspect ratio, in the order 4:3, 5:4, 16:10, 16:9, Others.
    for (int i = 0; i < 5; ++i)
        w.WriteBool(true); // m_SupportedAspectRatios
    w.Align();
    std::vector<uint8_t> bytes;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
    // function that returns data.
    EXPECT_TRUE(w.Finish(bytes));
    dynamic_array<uint8_t> data;
    // Copied into the container that ReadObjectFromVector takes.
    data.assign(bytes.data(), bytes.data() + bytes.size());
    return data;
}

// The answer of the sRGB hook. It is a global because the hook is a plain function pointer and
// can't reach the fixture.
bool gSRGB = false;
bool AnswerSRGB()
{
    return gSRGB;
}

// Registers PlayerSettings, and Texture2D for the cursor test, then makes a fresh settings object
// for each test. The object is not put into the manager table here; tests that need
// GetPlayerSettings or ApplyCursor to find it do that themselves.
class PlayerSettingsTest : public ManagerTest
{
protected:
    PlayerSettingsTest()
        : ManagerTest({&RegisterClassCallbacks_PlayerSettings, &RegisterClass_Texture2D},
                      ClassStage::kInitialized)
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        // PostLoad picks a color space only while none is set, so a value left by an earlier test
        // would hide the choice.
        SetActiveColorSpace(kUninitializedColorSpace);
        gSRGB = false;
        CleanupCursorState();
        SetSRGBSupportFunction(&AnswerSRGB);
        m_Settings = MakeManager<PlayerSettings>(CLASS_PlayerSettings);
        ASSERT_NE(m_Settings, nullptr);
    }

    void TearDown() override
    {
        ManagerTest::TearDown();
        // AnswerSRGB is taken out again, along with the cursor and the color space, so that tests
        // of other fixtures in this process don't run with them.
        SetSRGBSupportFunction(nullptr);
        CleanupCursorState();
        SetActiveColorSpace(kUninitializedColorSpace);
    }

    PlayerSettings* m_Settings = nullptr;
};

TEST_F(PlayerSettingsTest, RegisteredWithDefaultsAndNameConversions)
{
    ExpectRegisteredManager(*m_Settings, 129, "PlayerSettings", CLASS_GlobalGameManager);
    // GetPlayerSettings looks in the table, so the object has to be entered there before it can be
    // found.
    SetManagerInTable(ManagerTable::kPlayerSettings, m_Settings);
    EXPECT_EQ(GetPlayerSettings(), m_Settings);

    // The defaults from here on belong to an object that has loaded nothing; they must match the
    // values that SettingsData writes.
    EXPECT_EQ(m_Settings->GetDefaultScreenOrientation(), 0);
    EXPECT_EQ(m_Settings->GetTargetDevice(), 2);
    EXPECT_EQ(m_Settings->GetTargetGlesGraphics(), 1);
    EXPECT_EQ(m_Settings->GetTargetResolution(), 0);
    EXPECT_EQ(m_Settings->GetAccelerometerFrequency(), 60);
    EXPECT_EQ(m_Settings->GetDefaultScreenWidth(), 1024);
    EXPECT_EQ(m_Settings->GetDefaultScreenHeight(), 768);
    EXPECT_EQ(m_Settings->GetDefaultScreenWidthWeb(), 960);
    EXPECT_EQ(m_Settings->GetDefaultScreenHeightWeb(), 600);
    EXPECT_EQ(m_Settings->GetRenderingPath(), 1);
    EXPECT_EQ(m_Settings->GetDesiredColorSpace(), 0);
    EXPECT_EQ(m_Settings->GetIOSShowActivityIndicatorOnLoading(), -1);
    EXPECT_TRUE(m_Settings->GetUseOSAutorotation());
    EXPECT_TRUE(m_Settings->GetUse32BitDisplayBuffer());
    EXPECT_FALSE(m_Settings->GetRunInBackground());
    EXPECT_FALSE(m_Settings->GetOverrideIPodMusic());
    EXPECT_EQ(m_Settings->GetDefaultCursorID(), 0);
    EXPECT_TRUE(m_Settings->GetAbsoluteURL().empty());
    EXPECT_TRUE(m_Settings->GetSrcValue().empty());

    // Data saved under the older field name is accepted for the current one, which is the name in
    // the type tree.
    EXPECT_TRUE(IsAllowedNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"));
    EXPECT_TRUE(
        IsAllowedNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"));
}

// Works in two steps: a fresh object must write exactly the default bytes, then changed bytes must
// survive a load and a save.
TEST_F(PlayerSettingsTest, PersistentFormRoundTrips)
{
    dynamic_array<uint8_t> written;
    ASSERT_TRUE(WriteObjectToVector(*m_Settings, written));
    const dynamic_array<uint8_t> expected = SettingsData(FileValues());
    // The sizes are compared first because std::equal with three iterators reads as many bytes
    // from the second range as the first one has.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.begin()));

    // Strings of odd lengths: the fields after them are read where they were written.
    FileValues v;
    // The names have 5, 7 and 3 characters, so the padding after a string is really exercised.
    v.companyName = "Halvo";
    v.productName = "Eatery!";
    v.hotspotX = 16.0f;
    v.landscapeLeft = false;
    v.wiiFileName = "abc";
    v.renderingPath = 2;
    const dynamic_array<uint8_t> data = SettingsData(v);
    ASSERT_TRUE(ReadObjectFromVector(*m_Settings, data));
    EXPECT_EQ(m_Settings->GetCompanyName(), "Halvo");
    EXPECT_EQ(m_Settings->GetProductName(), "Eatery!");
    EXPECT_EQ(m_Settings->GetCursorHotspot().x, 16.0f);
    EXPECT_EQ(m_Settings->GetDefaultScreenWidth(), 1024);
    EXPECT_EQ(m_Settings->GetRenderingPath(), 2);
    EXPECT_TRUE(m_Settings->AutorotationAllowed(2));
    // landscapeLeft was stored as false. Orientation 2 staying true shows that the neighboring
    // flag was not read in its place.
    EXPECT_FALSE(m_Settings->AutorotationAllowed(3));
    dynamic_array<uint8_t> again;
    ASSERT_TRUE(WriteObjectToVector(*m_Settings, again));
    // The loaded targetResolution is 0, which is not renumbered, so the bytes can come back
    // identical.
    ASSERT_EQ(again.size(), data.size());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), data.begin()));
}

TEST_F(PlayerSettingsTest, TargetResolutionIsRenumberedOnLoad)
{
    // Pairs of stored and loaded value: 2 becomes 0, 1 becomes 6, the rest stay. The results 0 and
    // 6 map to themselves, so saving and loading again does not move the value a second time.
    const int cases[][2] = {{2, 0}, {1, 6}, {3, 3}, {0, 0}, {6, 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        FileValues v;
        v.targetResolution = c[0];
        ASSERT_TRUE(ReadObjectFromVector(*m_Settings, SettingsData(v)));
        EXPECT_EQ(m_Settings->GetTargetResolution(), c[1]);
    }
}

TEST_F(PlayerSettingsTest, ConsistencyCheckClampsRenderingPathAndColorSpace)
{
    struct Case
    {
        int renderingPath, colorSpace;
        int expectedPath, expectedSpace;
    };
    // Stored path and space, then the expected ones. The path is held to 0..2 and the space to
    // 0..1: 7 becomes 2 and -1 becomes 0, while a space of 2 becomes 1 and -3 becomes 0.
    const Case cases[] = {{7, 2, 2, 1}, {-1, -3, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {2, 0, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.renderingPath << " " << c.colorSpace);
        FileValues v;
        v.renderingPath = c.renderingPath;
        v.colorSpace = c.colorSpace;
        ASSERT_TRUE(ReadObjectFromVector(*m_Settings, SettingsData(v)));
        // Called explicitly, because the load by itself keeps an out-of-range color space, as the
        // next test shows with a stored 2.
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->GetRenderingPath(), c.expectedPath);
        EXPECT_EQ(m_Settings->GetDesiredColorSpace(), c.expectedSpace);
    }
}

// Two functions share a name here: the member computes the space from the stored value and the
// sRGB hook, the free one returns the engine's current choice, which PostLoad sets from the
// member.
TEST_F(PlayerSettingsTest, ColorSpaceIsChosenOnceAndNeedsSRGB)
{
    struct Case
    {
        bool sRGB;
        int stored;
        int expected;
    };
    // Space 1 needs both a stored 1 and sRGB support. A stored 2 gives 0 even with support, since
    // it is compared unclamped; CheckConsistency would have made it 1 first.
    const Case cases[] = {{false, 1, 0}, {true, 1, 1}, {true, 0, 0}, {false, 0, 0}, {true, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sRGB << " " << c.stored);
        // Without this reset the choice of the first case would stick and the later ones would
        // test nothing.
        SetActiveColorSpace(kUninitializedColorSpace);
        gSRGB = c.sRGB;
        FileValues v;
        v.colorSpace = c.stored;
        ASSERT_TRUE(ReadObjectFromVector(*m_Settings, SettingsData(v)));
        EXPECT_EQ(m_Settings->GetActiveColorSpace(), c.expected);
        m_Settings->PostLoad(1);
        EXPECT_EQ(GetActiveColorSpace(), c.expected);
    }

    // A later load leaves the engine's choice alone.
    SetActiveColorSpace(kGammaColorSpace);
    // The stored 1 with sRGB support would now give 1, so the check below fails if PostLoad
    // chooses again.
    gSRGB = true;
    FileValues v;
    v.colorSpace = 1;
    ASSERT_TRUE(ReadObjectFromVector(*m_Settings, SettingsData(v)));
    m_Settings->PostLoad(1);
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);

    // No device hook: sRGB is unsupported.
    SetSRGBSupportFunction(nullptr);
    // The stored value is still 1 and gSRGB still true, so the missing hook alone brings the
    // answer down to 0.
    EXPECT_EQ(m_Settings->GetActiveColorSpace(), 0);
}

TEST_F(PlayerSettingsTest, AutorotationFlagsByOrientation)
{
    FileValues v;
    v.portraitUpsideDown = false;
    ASSERT_TRUE(ReadObjectFromVector(*m_Settings, SettingsData(v)));
    // Started after the load, so that the empty log speaks for the four queries alone.
    LogCapture log;
    EXPECT_TRUE(m_Settings->AutorotationAllowed(0));
    EXPECT_FALSE(m_Settings->AutorotationAllowed(1));
    EXPECT_TRUE(m_Settings->AutorotationAllowed(2));
    EXPECT_TRUE(m_Settings->AutorotationAllowed(3));
    EXPECT_TRUE(log.Entries().empty());

    // The valid range is 0 to 3. The values are the first one past it, one below it and one far
    // outside; they must be refused with false and an error before they pick a flag.
    for (int orientation : {4, -1, 1000})
    {
        SCOPED_TRACE(orientation);
        // Without clearing, the messages of earlier orientations would add up and break the count
        // of one.
        log.Clear();
        EXPECT_FALSE(m_Settings->AutorotationAllowed(orientation));
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "orientation out of range");
        EXPECT_EQ(entries[0].type, kLogTypeError);
    }
}

TEST_F(PlayerSettingsTest, ApplyCursorHandsTheTextureToTheCursor)
{
    Object* texture = Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister);
    ASSERT_NE(texture, nullptr);
    // The settings hold the cursor texture by instance ID, not by pointer, so ApplyCursor has to
    // look the object up when it runs.
    m_Settings->SetDefaultCursorID(texture->GetInstanceID());
    m_Settings->SetCursorHotspot(Vector2f(16.0f, 8.0f));

    // Not in slot 0: nothing happens.
    PlayerSettings::ApplyCursor();
    EXPECT_FALSE(GetCursorState().cursorSet);

    SetManagerInTable(ManagerTable::kPlayerSettings, m_Settings);
    // ApplyCursor is not called directly this time: it has to be reached through the class
    // post-initializers, as at startup.
    Object::CallClassPostInitializers();
    const CursorState& state = GetCursorState();
    EXPECT_TRUE(state.cursorSet);
    EXPECT_EQ(state.currentCursor.texture, texture->GetInstanceID());
    EXPECT_EQ(state.currentCursor.hotspotX, 16.0f);
    EXPECT_EQ(state.currentCursor.hotspotY, 8.0f);
    // The texture becomes the default cursor as well as the current one.
    EXPECT_EQ(state.defaultCursor.texture, texture->GetInstanceID());

    // No texture, an object that is not a texture, or a destroyed one: the cursor stays as it is.
    CleanupCursorState();
    // Three attempts follow with one check at the end. Starting from a cleaned state, a single one
    // that set the cursor would turn cursorSet true.
    m_Settings->SetDefaultCursorID(0);
    PlayerSettings::ApplyCursor();
    // The ID of the settings themselves: a live object that can be found, but of the wrong class.
    m_Settings->SetDefaultCursorID(m_Settings->GetInstanceID());
    PlayerSettings::ApplyCursor();
    m_Settings->SetDefaultCursorID(texture->GetInstanceID());
    // The ID stays in the settings after the texture is destroyed, so the lookup must come back
    // empty and not yield a dangling pointer.
    DestroySingleObject(texture);
    PlayerSettings::ApplyCursor();
    EXPECT_FALSE(GetCursorState().cursorSet);
    EXPECT_EQ(GetCursorState().currentCursor.texture, 0);
}

TEST_F(PlayerSettingsTest, TypeTreeNamesTheFieldsInFileOrder)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "PlayerSettings");
    EXPECT_EQ(tree.m_Version, 2);
    struct Field
    {
        const char* name;
        const char* type;
        bool aligns;
    };
    // The order is that of the calls in SettingsData, and aligns is true where an Align call
    // follows there. Names are compared literally, including the spaces in "Override IPod Music".
    const Field fields[] = {
        {"AndroidProfiler", "bool", true},
        {"defaultScreenOrientation", "SInt32", false},
        {"targetDevice", "SInt32", false},
        {"targetGlesGraphics", "SInt32", false},
        {"targetResolution", "SInt32", false},
        {"accelerometerFrequency", "SInt32", true},
        {"companyName", "string", false},
        {"productName", "string", false},
        {"defaultCursor", "PPtr<Texture2D>", false},
        {"cursorHotspot", "Vector2f", false},
        {"defaultScreenWidth", "SInt32", false},
        {"defaultScreenHeight", "SInt32", false},
        {"defaultScreenWidthWeb", "SInt32", false},
        {"defaultScreenHeightWeb", "SInt32", false},
        {"m_RenderingPath", "SInt32", false},
        {"m_ActiveColorSpace", "SInt32", false},
        {"m_MTRendering", "bool", false},
        {"m_UseDX11", "bool", true},
        {"iosShowActivityIndicatorOnLoading", "SInt32", false},
        {"androidShowActivityIndicatorOnLoading", "SInt32", false},
        {"displayResolutionDialog", "SInt32", false},
        {"allowedAutorotateToPortrait", "bool", false},
        {"allowedAutorotateToPortraitUpsideDown", "bool", false},
        {"allowedAutorotateToLandscapeRight", "bool", false},
        {"allowedAutorotateToLandscapeLeft", "bool", false},
        {"useOSAutorotation", "bool", false},
        {"use32BitDisplayBuffer", "bool", false},
        {"use24BitDepthBuffer", "bool", true},
        {"defaultIsFullScreen", "bool", false},
        {"runInBackground", "bool", false},
        {"captureSingleScreen", "bool", false},
        {"Override IPod Music", "bool", false},
        {"usePlayerLog", "bool", false},
        {"stripPhysics", "bool", false},
        {"resizableWindow", "bool", false},
        {"xboxSkinOnGPU", "bool", false},
        {"xboxEnableAvatar", "bool", false},
        {"xboxEnableKinect", "bool", false},
        {"xboxEnableKinectAutoTracking", "bool", false},
        {"xboxEnableFitness", "bool", true},
        {"macFullscreenMode", "SInt32", false},
        {"xboxSpeechDB", "UInt32", false},
        {"wiiHio2Usage", "SInt32", false},
        {"wiiLoadingScreenRectPlacement", "SInt32", false},
        {"wiiLoadingScreenBackground", "ColorRGBA", false},
        {"wiiLoadingScreenPeriod", "SInt32", false},
        {"wiiLoadingScreenFileName", "string", false},
        {"wiiLoadingScreenRect", "Rectf", false},
        {"m_SupportedAspectRatios", "AspectRatios", true},
    };
    // Has to hold before the loop, which indexes fields by the position of the child.
    ASSERT_EQ(tree.m_Children.size(), sizeof(fields) / sizeof(fields[0]));
    size_t i = 0;
    for (const TypeTree& node : tree.m_Children)
    {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(node.m_Name, fields[i].name);
        EXPECT_EQ(node.m_Type, fields[i].type);
        // The meta flag is a set of bits, so the align bit is masked out and the others don't
        // matter.
        EXPECT_EQ((node.m_MetaFlag & TypeTree::kAlignBytesFlag) != 0, fields[i].aligns);
        ++i;
    }
    const TypeTree* ratios = tree.FindChildByPath("m_SupportedAspectRatios");
    ASSERT_NE(ratios, nullptr);
    const char* const ratioNames[] = {"4:3", "5:4", "16:10", "16:9", "Others"};
    // These children stand for the five booleans at the end of the persistent form.
    ASSERT_EQ(ratios->m_Children.size(), 5u);
    i = 0;
    for (const TypeTree& node : ratios->m_Children)
        EXPECT_EQ(node.m_Name, ratioNames[i++]);
    const TypeTree* cursor = tree.FindChildByPath("defaultCursor");
    ASSERT_NE(cursor, nullptr);
    // A pointer is stored as a file ID and a path ID, the pair that WritePPtr(0, 0) writes for no
    // cursor.
    ASSERT_EQ(cursor->m_Children.size(), 2u);
    EXPECT_EQ(cursor->m_Children.front().m_Name, "m_FileID");
    EXPECT_EQ(cursor->m_Children.back().m_Name, "m_PathID");
}
} // namespace
