/*
 * Drives BuildSettings through its stored form: bytes are built by hand, read into the manager,
 * and the resulting level files, level names, switches, version and class hashes are checked.
 * StoredSettings builds those bytes with ObjectDataWriter, so the reader is measured against a
 * layout spelled out here, not against its own writer. Load reads the bytes and then calls
 * PostLoad; the lookup tests depend on both steps in that order. Other tests write the object
 * back, feed it truncated or impossible data, and compare its type tree with the same layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

namespace
{
// The stored fields of a build, written with the project's data writer in the stored order.
struct StoredSettings
{
    std::vector<std::string> levels;
    // These defaults equal the values a freshly made manager is expected to report, so a default
    // StoredSettings describes an untouched object with no levels.
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    std::string version = "1.6.0";
    // Class id and hash, written in exactly this order. Data neither sorts nor removes repeats,
    // which lets a test store a badly ordered list.
    std::vector<std::pair<int32_t, uint32_t>> hashes;

    // The order of the writes is the format: moving one shifts everything after it. Strings are
    // followed by padding, and counts precede their elements.
    dynamic_array<uint8_t> Data() const
    {
        ObjectDataWriter writer;
        writer.WriteCount(levels.size());
        for (const std::string& level : levels)
        {
            writer.WriteString(level);
            writer.Align();
        }
        writer.WriteBool(enableDynamicBatching);
        writer.WriteBool(isDebugBuild);
        writer.WriteBool(usesOnMouseEvents);
        // One alignment covers all three switches together; aligning after each of them would give
        // a different stream.
        writer.Align();
        writer.WriteString(version);
        writer.Align();
        writer.WriteCount(hashes.size());
        for (const std::pair<int32_t, uint32_t>& hash : hashes)
        {
            writer.WriteSInt32(hash.first);
            writer.WriteUInt32(hash.second);
        }
        std::vector<uint8_t> bytes;
        // EXPECT is used because the ASSERT macros return without a value, which does not compile
        // in a function that returns data.
        EXPECT_TRUE(writer.Finish(bytes));
        dynamic_array<uint8_t> data;
        data.assign(bytes.data(), bytes.data() + bytes.size());
        return data;
    }
};

class BuildSettingsTest : public ManagerTest
{
protected:
    BuildSettingsTest() : ManagerTest({{CLASS_BuildSettings, &RegisterClass_BuildSettings}}) {}

    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Settings = MakeManager<BuildSettings>(CLASS_BuildSettings);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // pointer without checking it again.
        ASSERT_NE(m_Settings, nullptr);
    }

    // Reads the stored form and wakes the object as a load from disk does.
    void Load(const StoredSettings& stored)
    {
        // A failed ASSERT leaves only this helper. PostLoad is then skipped, but the calling test
        // carries on with its own checks.
        ASSERT_TRUE(ReadObjectFromVector(*m_Settings, stored.Data()));
        m_Settings->PostLoad(1);
    }

    BuildSettings* m_Settings = nullptr;
};

TEST_F(BuildSettingsTest, RegisteredInSlotElevenWithItsDefaults)
{
    ExpectRegisteredManager(*m_Settings, 141, "BuildSettings", CLASS_GlobalGameManager);

    // The slot is given as a plain number, so this fails if GetBuildSettings starts looking in
    // another one.
    SetManagerInTable(11, m_Settings);
    EXPECT_EQ(GetBuildSettings(), m_Settings);

    EXPECT_TRUE(m_Settings->GetEnableDynamicBatching());
    EXPECT_TRUE(m_Settings->GetIsDebugBuild());
    EXPECT_TRUE(m_Settings->GetUsesOnMouseEvents());
    EXPECT_EQ(m_Settings->GetVersion(), "1.6.0");
    // The expected value comes from the free conversion function, so the check below for a nonzero
    // result rules out both sides agreeing on 0.
    EXPECT_EQ(m_Settings->GetNumericVersion(), static_cast<int>(GetNumericVersion("1.6.0")));
    EXPECT_NE(m_Settings->GetNumericVersion(), 0);
    // Nothing has been loaded yet. After loading an empty level list the count is 1, not 0.
    EXPECT_EQ(m_Settings->GetLevelCount(), 0);
    EXPECT_TRUE(m_Settings->GetRuntimeClassHashes().empty());
}

TEST_F(BuildSettingsTest, LevelFilesAndNamesAfterLoading)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> levels;
        std::vector<std::string> files;
        std::vector<std::string> names;
    };
    // Index 0 maps to "mainData" and index i to "level" plus i - 1, so three levels end at
    // "level1". A name loses its folders and then only its last extension:
    // "Assets/Pizza.Kitchen.scene" gives "Pizza.Kitchen". The dot in "v1.2" belongs to a folder
    // and must not cut the name.
    const Case cases[] = {
        {"no levels: index 0 still exists", {}, {"mainData"}, {""}},
        {"one level", {"Assets/Menu.scene"}, {"mainData"}, {"Menu"}},
        {"three levels",
         {"Assets/Scenes/Menu.scene", "Assets/Pizza.Kitchen.scene", "Plain"},
         {"mainData", "level0", "level1"},
         {"Menu", "Pizza.Kitchen", "Plain"}},
        {"folders with dots", {"Assets/v1.2/Floor"}, {"mainData"}, {"Floor"}},
    };
    // The same manager is loaded again for each case, so going from three levels to one also shows
    // that old entries are replaced.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredSettings stored;
        stored.levels = c.levels;
        Load(stored);
        // Counted from the files, not the levels, because an empty level list still yields one
        // file.
        const int count = static_cast<int>(c.files.size());
        EXPECT_EQ(m_Settings->GetLevelCount(), count);
        EXPECT_EQ(m_Settings->GetLevelFiles(), c.files);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(m_Settings->LevelFileForIndex(i), c.files[i]) << i;
            EXPECT_EQ(m_Settings->LevelNameForIndex(i), c.names[i]) << i;
        }
        // Just below the range, one past its end, and far beyond it: such indices give empty
        // strings.
        for (int outside : {-1, count, 1 << 30})
        {
            EXPECT_EQ(m_Settings->LevelFileForIndex(outside), "") << outside;
            EXPECT_EQ(m_Settings->LevelNameForIndex(outside), "") << outside;
        }
    }
}

TEST_F(BuildSettingsTest, IndexOfLevelNameIgnoresCaseAndAnswersTheFirstMatch)
{
    StoredSettings stored;
    stored.levels = {"Assets/Menu.scene", "Assets/A/Kitchen.scene", "Assets/B/kitchen.scene", "Assets/Floor"};
    Load(stored);
    struct Case
    {
        const char* name;
        int index;
    };
    // Both kitchens match regardless of case, and index 1 wins over 2. Only a whole name counts,
    // so a prefix, a longer word, a kept extension or a path gives -1.
    const Case cases[] = {
        {"Menu", 0}, {"MENU", 0},        {"kitchen", 1},      {"KITCHEN", 1}, {"Floor", 3},
        {"", -1},    {"Menu.scene", -1}, {"Assets/Menu", -1}, {"Men", -1},    {"Floors", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Settings->IndexOfLevelName(c.name), c.index) << c.name;

    // With no levels the one empty name is level 0.
    Load(StoredSettings());
    EXPECT_EQ(m_Settings->IndexOfLevelName(""), 0);
    EXPECT_EQ(m_Settings->IndexOfLevelName("Menu"), -1);
}

TEST_F(BuildSettingsTest, StoredFieldsLoadAndWriteBackUnchanged)
{
    StoredSettings stored;
    stored.levels = {"Assets/Menu.scene", "Assets/Floor.scene"};
    // The switches are the opposite of their defaults, so one that was not read would show.
    stored.enableDynamicBatching = false;
    stored.isDebugBuild = false;
    stored.usesOnMouseEvents = false;
    stored.version = "4.0.0f7";
    // Ids are ascending and unique here. An unsorted list is reordered on load and could not be
    // written back byte for byte.
    stored.hashes = {{1, 0xDEADBEEFu}, {4, 7u}, {141, 0xFFFFFFFFu}};
    Load(stored);

    EXPECT_EQ(m_Settings->GetLevels(), stored.levels);
    EXPECT_FALSE(m_Settings->GetEnableDynamicBatching());
    EXPECT_FALSE(m_Settings->GetIsDebugBuild());
    EXPECT_FALSE(m_Settings->GetUsesOnMouseEvents());
    EXPECT_EQ(m_Settings->GetVersion(), "4.0.0f7");
    EXPECT_EQ(m_Settings->GetNumericVersion(), 0x04008007);
    const ClassHashMap& hashes = m_Settings->GetRuntimeClassHashes();
    ASSERT_EQ(hashes.size(), 3u);
    ASSERT_NE(hashes.Find(141), nullptr);
    EXPECT_EQ(*hashes.Find(141), 0xFFFFFFFFu);
    EXPECT_EQ(*hashes.Find(1), 0xDEADBEEFu);
    EXPECT_EQ(hashes.Find(2), nullptr);

    dynamic_array<uint8_t> written;
    ASSERT_TRUE(WriteObjectToVector(*m_Settings, written));
    const dynamic_array<uint8_t> expected = stored.Data();
    // The sizes must match first, since std::equal reads as many bytes from expected as written
    // holds.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.begin()));
}

TEST_F(BuildSettingsTest, UnsortedOrRepeatedClassHashesAreSortedKeepingTheFirst)
{
    StoredSettings stored;
    // Id 4 occurs twice and keeps 2, the value stored first, not 99. Ids compare as signed
    // numbers, so -3 comes before 4.
    stored.hashes = {{200, 1u}, {4, 2u}, {-3, 3u}, {4, 99u}, {150, 5u}};
    Load(stored);
    const ClassHashMap& hashes = m_Settings->GetRuntimeClassHashes();
    std::vector<std::pair<int32_t, uint32_t>> entries;
    for (const ClassHashPair& entry : hashes)
        entries.push_back({entry.first, entry.second});
    const std::vector<std::pair<int32_t, uint32_t>> sorted = {{-3, 3u}, {4, 2u}, {150, 5u}, {200, 1u}};
    EXPECT_EQ(entries, sorted);
    for (const std::pair<int32_t, uint32_t>& entry : sorted)
    {
        ASSERT_NE(hashes.Find(entry.first), nullptr) << entry.first;
        EXPECT_EQ(*hashes.Find(entry.first), entry.second);
    }

    // Set follows the opposite rule to loading: the later value replaces the earlier one. Id 9
    // goes from 1 to 3 and the size stays 2.
    ClassHashMap map;
    map.Set(9, 1u);
    map.Set(3, 2u);
    map.Set(9, 3u);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.begin()->first, 3);
    EXPECT_EQ(*map.Find(9), 3u);
}

TEST_F(BuildSettingsTest, DamagedDataIsRefusedWithoutACrash)
{
    StoredSettings stored;
    stored.levels = {"Assets/Menu.scene", "Assets/Floor.scene"};
    stored.hashes = {{1, 2u}};
    const dynamic_array<uint8_t> full = stored.Data();
    struct Case
    {
        const char* what;
        dynamic_array<uint8_t> data;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", dynamic_array<uint8_t>()});
    cases.push_back({"cut in the hashes", dynamic_array<uint8_t>()});
    // The stream ends with the four-byte hash value, so dropping three bytes leaves one byte of
    // it.
    cases.back().data.assign(full.begin(), full.begin() + full.size() - 3);
    // Each stream is a level count with nothing behind it, so the reader has to reject the count
    // itself.
    for (int32_t count : {0x7FFFFFFF, -1})
    {
        ObjectDataWriter huge;
        huge.WriteSInt32(count);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(huge.Finish(bytes));
        cases.push_back(
            {count < 0 ? "negative level count" : "level count beyond the data", dynamic_array<uint8_t>()});
        cases.back().data.assign(bytes.data(), bytes.data() + bytes.size());
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(ReadObjectFromVector(*m_Settings, c.data));
        EXPECT_FALSE(log.Entries().empty());
        // Whatever was read, waking the object still leaves a usable level 0.
        m_Settings->PostLoad(1);
        // At least 1 and not an exact count, because a refused read may already have filled in
        // some levels.
        EXPECT_GE(m_Settings->GetLevelCount(), 1);
        EXPECT_EQ(m_Settings->LevelFileForIndex(0), "mainData");
    }
}

// "name:type" of every node, depth first, indented by depth.
void Flatten(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // A node goes in before its children, so the list reads like the tree. Depth 2 gives four
    // leading spaces, as in "    Array:Array".
    out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + node.m_Name + ":" + node.m_Type);
    for (const TypeTree& child : node.m_Children)
        Flatten(child, depth + 1, out);
}

TEST_F(BuildSettingsTest, TypeTreeListsTheStoredFieldsAtVersionTwo)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree);
    EXPECT_EQ(tree.m_Version, 2);
    std::vector<std::string> nodes;
    Flatten(tree, 0, nodes);
    const std::vector<std::string> expected = {
        "Base:BuildSettings",       "  levels:vector",          "    Array:Array",
        "      size:SInt32",        "      data:string",        "        Array:Array",
        "          size:SInt32",    "          data:char",      "  enableDynamicBatching:bool",
        "  isDebugBuild:bool",      "  usesOnMouseEvents:bool", "  m_Version:string",
        "    Array:Array",          "      size:SInt32",        "      data:char",
        "  runtimeClassHashes:map", "    Array:Array",          "      size:SInt32",
        "      data:pair",          "        first:int",        "        second:UInt32",
    };
    EXPECT_EQ(nodes, expected);

    // The stream aligns after the switches and after the version string.
    const TypeTree* mouse = tree.FindChildByPath("usesOnMouseEvents");
    const TypeTree* version = tree.FindChildByPath("m_Version");
    // The path starts below the root and names the containers in between, down to one element of
    // the map.
    const TypeTree* pair = tree.FindChildByPath("runtimeClassHashes.Array.data");
    ASSERT_NE(mouse, nullptr);
    ASSERT_NE(version, nullptr);
    ASSERT_NE(pair, nullptr);
    // The flag sits on the last of the three switches, matching the single Align after them in
    // Data.
    EXPECT_NE(mouse->m_MetaFlag & TypeTree::kAlignBytesFlag, 0u);
    EXPECT_NE(version->m_MetaFlag & TypeTree::kAlignBytesFlag, 0u);
    // Four bytes of signed id plus four bytes of unsigned hash.
    EXPECT_EQ(pair->m_ByteSize, 8);
}
} // namespace
