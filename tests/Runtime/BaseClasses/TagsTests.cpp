/*
 * Tests the tag and layer registries and the manager that loads and saves them. Registration and
 * lookup are free functions over process-wide tables, so the fixture resets those tables to the
 * built-in entries before each test. Serialization tests build the expected or incoming bytes with
 * SettingsData, pass them through the manager, and then check the result with the same lookup
 * functions. Log messages are part of the contract: a LogCapture is opened around the calls under
 * test, and expected noise from the setup is caught in a separate one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

namespace
{
// Settings data as the settings file holds it, built with the project's data writer.
dynamic_array<uint8_t> SettingsData(const std::vector<std::string>& tags,
                                    const std::vector<std::string>& layers)
{
    ObjectDataWriter writer;
    // Tags are preceded by their count. Layers have none: exactly kNumLayers strings follow, with
    // empty ones filling in for names the caller did not give.
    writer.WriteCount(tags.size());
    for (const std::string& tag : tags)
    {
        writer.WriteString(tag);
        writer.Align();
    }
    for (int i = 0; i < kNumLayers; ++i)
    {
        writer.WriteString(i < static_cast<int>(layers.size()) ? layers[i] : std::string());
        writer.Align();
    }
    std::vector<uint8_t> bytes;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(writer.Finish(bytes));
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    return data;
}

std::vector<std::string> AllLayerNames()
{
    std::vector<std::string> names;
    // Stays within the valid range, so reading the whole table logs no error.
    for (uint32_t i = 0; i < static_cast<uint32_t>(kNumLayers); ++i)
        names.push_back(LayerToName(i));
    return names;
}

class TagsTest : public ManagerTest
{
protected:
    TagsTest() : ManagerTest({{CLASS_TagManager, &RegisterClass_TagManager}}) {}

    void SetUp() override
    {
        ManagerTest::SetUp();
        // Removes what earlier tests registered; the tables are not tied to a manager's lifetime.
        RegisterDefaultTagsAndLayers();
    }

    TagManager& Manager()
    {
        // Created on first request, so tests that use only the free functions never build a
        // manager. Later calls return the same one.
        if (m_Manager == nullptr)
            m_Manager = MakeManager<TagManager>(CLASS_TagManager);
        EXPECT_NE(m_Manager, nullptr);
        return *m_Manager;
    }

    TagManager* m_Manager = nullptr;
};

TEST_F(TagsTest, BuiltInTagsAndLayers)
{
    LogCapture log;
    struct TagCase
    {
        uint32_t number;
        const char* name;
    };
    const TagCase tags[] = {{0, "Untagged"},   {1, "Respawn"}, {2, "Finish"},        {3, "EditorOnly"},
                            {5, "MainCamera"}, {6, "Player"},  {7, "GameController"}};
    for (const TagCase& c : tags)
    {
        EXPECT_EQ(NameToTag(c.name), c.number) << c.name;
        EXPECT_EQ(TagToName(c.number), c.name);
    }
    // Number 4 is a gap among the built-in tags. A number without a name gives an empty string,
    // and a name without a number gives kUndefinedTag.
    EXPECT_EQ(TagToName(4), "");
    EXPECT_EQ(TagToName(20000), "");
    EXPECT_EQ(NameToTag("Enemy"), kUndefinedTag);
    EXPECT_EQ(NameToTag(""), kUndefinedTag);

    // Starts with every name empty, so the comparison also fails if an unlisted layer has a name.
    std::vector<std::string> layers(kNumLayers);
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    EXPECT_EQ(AllLayerNames(), layers);
    EXPECT_EQ(DefaultLayer(), 0);
    EXPECT_EQ(LayerToName(static_cast<uint32_t>(DefaultLayer())), "Default");
    // Failed lookups are silent, unlike the out-of-range layers in the next test.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(TagsTest, LayersFrom32UpAreOutOfBounds)
{
    // The first two invalid indexes, and the largest value, which would turn into -1 if it were
    // treated as signed.
    for (uint32_t layer : {32u, 33u, 0xFFFFFFFFu})
    {
        LogCapture log;
        EXPECT_EQ(LayerToName(layer), "") << layer;
        // Registering there would write past the table: refused the same way.
        RegisterLayer(layer, "Far");
        const std::vector<LogCapture::Entry> entries = log.Entries();
        // One entry from the lookup and one from the registration.
        ASSERT_EQ(entries.size(), 2u) << layer;
        for (const LogCapture::Entry& entry : entries)
        {
            EXPECT_EQ(entry.message, "Layer index out of bounds");
            EXPECT_EQ(entry.type, kLogTypeError);
        }
        EXPECT_NE(log.Console().find("(Filename: Runtime/BaseClasses/Tags Line: 138)"), std::string::npos);
    }
    // Layer 31 is the last valid index and must not have picked up the refused name.
    EXPECT_EQ(AllLayerNames()[31], "");
}

TEST_F(TagsTest, DuplicatesAreLoggedAndKeepTheFirstRegistration)
{
    struct Case
    {
        const char* what;
        bool layer;
        uint32_t number;
        const char* name;
        const char* message; // null: no message
        int line;
    };
    // The cases build on each other, since nothing is reset between them; the checks after the
    // loop read the combined outcome. For tags, a clash on the name and a clash on the number are
    // separate cases with separate messages.
    const Case cases[] = {
        {"known tag name, new number", false, 9, "Player",
         "Default GameObject Tag: Player already registered", 55},
        {"known tag number, new name", false, 6, "Hero",
         "Default GameObject Tag for name: Hero already registered", 58},
        {"empty tag name twice", false, 20001, "", nullptr, 0},
        {"known layer name, free layer", true, 9, "Water",
         "Default GameObject BitMask: Water already registered", 157},
        {"named layer, new name", true, 4, "Lava",
         "Default GameObject BitMask for name: Lava already registered", 162},
    };
    // Takes the empty name first, so that the case registering it at 20001 is a true duplicate,
    // and one that must stay silent.
    RegisterTag(20000, "");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so every count covers one registration only.
        LogCapture log;
        if (c.layer)
            RegisterLayer(c.number, c.name);
        else
            RegisterTag(c.number, c.name);
        const std::vector<LogCapture::Entry> entries = log.Entries();
        if (c.message == nullptr)
        {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, c.message);
        // A duplicate is an ordinary log line, while an out-of-range layer is an error.
        EXPECT_EQ(entries[0].type, kLogTypeLog);
        char where[64];
        std::snprintf(where, sizeof(where), "(Filename: Runtime/BaseClasses/Tags Line: %d)", c.line);
        EXPECT_NE(log.Console().find(where), std::string::npos) << log.Console();
    }
    // "Player" stays 6 and 6 stays "Player"; the half that was free was still taken.
    EXPECT_EQ(NameToTag("Player"), 6u);
    EXPECT_EQ(TagToName(6), "Player");
    // The two directions are stored separately and need not mirror each other: 9 now gives
    // "Player", yet "Player" still gives 6. In the same way "Hero" gives 6, while 6 still gives
    // "Player".
    EXPECT_EQ(TagToName(9), "Player");
    EXPECT_EQ(NameToTag("Hero"), 6u);
    EXPECT_EQ(NameToTag(""), 20000u);
    // An empty result does not tell a tag registered with an empty name from a number that was
    // never registered.
    EXPECT_EQ(TagToName(20001), "");
    // A user layer named like a built-in one is still stored; a named layer keeps its name.
    EXPECT_EQ(LayerToName(9), "Water");
    EXPECT_EQ(LayerToName(4), "Water");
}

TEST_F(TagsTest, RegisterDefaultTagsAndLayersDropsEverythingElse)
{
    {
        // Swallows the expected duplicate messages: 5 is already MainCamera, and "Ground" is used
        // for two layers.
        LogCapture duplicates;
        RegisterTag(20000, "Enemy");
        RegisterTag(5, "Camera2");
        RegisterLayer(3, "Ground");
        RegisterLayer(12, "Ground");
    }
    RegisterDefaultTagsAndLayers();
    EXPECT_EQ(NameToTag("Enemy"), kUndefinedTag);
    // This name had been attached to built-in number 5, so the reset must drop additions to
    // built-in numbers as well.
    EXPECT_EQ(NameToTag("Camera2"), kUndefinedTag);
    EXPECT_EQ(TagToName(20000), "");
    EXPECT_EQ(LayerToName(3), "");
    EXPECT_EQ(LayerToName(12), "");
    // The layer-name map was emptied too: the name is free again.
    LogCapture log;
    // Had the name survived in the name map, this would log a duplicate.
    RegisterLayer(12, "Ground");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(TagsTest, TagManagerIsTheGlobalManagerOfSlotTwo)
{
    EXPECT_EQ(Object::StringToClassID("TagManager"), CLASS_TagManager);
    EXPECT_EQ(GetManagerTable().classIDs[ManagerTable::kTagManager], CLASS_TagManager);

    TagManager& manager = Manager();
    ExpectRegisteredManager(manager, CLASS_TagManager, "TagManager", CLASS_GlobalGameManager);
    SetManagerInTable(ManagerTable::kTagManager, &manager);
    EXPECT_EQ(GetTagManager(), &manager);
    // Deleting the manager must also empty its table slot. The fixture's pointer is cleared by
    // hand, or Manager() would return the deleted object.
    DeleteObjectNow(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(GetTagManager(), nullptr);
    // The registries outlive the manager.
    EXPECT_EQ(NameToTag("Player"), 6u);
}

TEST_F(TagsTest, WritingStoresTheProjectTagsAndEndsWithOneEmptyEntry)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<uint32_t, std::string>> registered;
        std::vector<std::string> written;
    };
    // Tags are written in order of number, not of registration, so 20000 "Enemy" comes before
    // 20001 "Coin". Both ends of the range 20000 to 30000 are tried: 30000 is written, while 19999
    // and 30001 are left out. The list ends with one empty string, which is not added again when
    // the last tag is already empty.
    const Case cases[] = {
        {"no project tags", {}, {""}},
        {"two tags", {{20001, "Coin"}, {20000, "Enemy"}}, {"Enemy", "Coin", ""}},
        {"already ends empty", {{20000, "Enemy"}, {20001, ""}}, {"Enemy", ""}},
        {"only 20000 to 30000", {{19999, "Below"}, {30000, "Last"}, {30001, "Above"}}, {"Last", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The registries are shared by all cases, so each one starts from the defaults.
        RegisterDefaultTagsAndLayers();
        for (const std::pair<uint32_t, std::string>& tag : c.registered)
            RegisterTag(tag.first, tag.second);
        RegisterLayer(8, "Ground");
        RegisterLayer(31, "UI");

        dynamic_array<uint8_t> written;
        ASSERT_TRUE(WriteObjectToVector(Manager(), written));
        const std::vector<std::string> layers = AllLayerNames();
        const dynamic_array<uint8_t> expected = SettingsData(c.written, layers);
        // Must be fatal: std::equal with three iterators reads as many bytes from the expected
        // data as were written.
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.begin()));
    }
}

TEST_F(TagsTest, RoundTripReplacesTheProjectEntries)
{
    RegisterTag(20000, "Enemy");
    RegisterTag(20001, "Coin");
    RegisterLayer(8, "Ground");
    RegisterLayer(31, "UI");
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(Manager(), data));
    const std::vector<std::string> layersWritten = AllLayerNames();

    // Entries from before the load must go.
    {
        LogCapture duplicates;
        // Number 20000 now has two names, "Enemy" and "Stale", and the load has to leave only the
        // first.
        RegisterTag(20000, "Stale");
        RegisterTag(20005, "Gone");
        RegisterLayer(9, "Stale");
    }
    LogCapture log;
    ASSERT_TRUE(ReadObjectFromVector(Manager(), data));
    // An empty log shows that the old project entries are removed before the new ones go in;
    // otherwise "Enemy" would be reported as a duplicate of itself.
    EXPECT_TRUE(log.Entries().empty());

    // Numbers follow from the position in the list, starting at 20000: "Enemy" is entry 0, "Coin"
    // entry 1 and the closing empty string entry 2.
    EXPECT_EQ(NameToTag("Enemy"), 20000u);
    EXPECT_EQ(NameToTag("Coin"), 20001u);
    // The trailing empty entry is registered too.
    EXPECT_EQ(NameToTag(""), 20002u);
    EXPECT_EQ(NameToTag("Stale"), kUndefinedTag);
    EXPECT_EQ(NameToTag("Gone"), kUndefinedTag);
    EXPECT_EQ(TagToName(20005), "");
    EXPECT_EQ(NameToTag("Player"), 6u);
    // Layer 9 was empty when the data was written, so the load also has to clear the "Stale" put
    // there since.
    EXPECT_EQ(AllLayerNames(), layersWritten);

    // Written back, the list is the same: the empty entry is not doubled.
    dynamic_array<uint8_t> again;
    ASSERT_TRUE(WriteObjectToVector(Manager(), again));
    ASSERT_EQ(again.size(), data.size());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), data.begin()));
}

TEST_F(TagsTest, ReadingKeepsBuiltInLayerNames)
{
    std::vector<std::string> layers(kNumLayers);
    // Indexes 2 and 3 lie in the built-in range, one named and one empty, and the load must ignore
    // both. Index 8 repeats the built-in name of layer 4, and index 9 is an ordinary user layer.
    layers[2] = "Renamed";
    layers[3] = "Three";
    layers[8] = "Water";
    layers[9] = "Ground";
    const dynamic_array<uint8_t> data = SettingsData({"Enemy", ""}, layers);
    LogCapture log;
    ASSERT_TRUE(ReadObjectFromVector(Manager(), data));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // Only the repeated "Water" is reported; the names given for layers 2 and 3 are skipped
    // without a message.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Default GameObject BitMask: Water already registered");

    EXPECT_EQ(LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(LayerToName(3), "");
    // The duplicate is logged but stored all the same, so layers 4 and 8 share the name.
    EXPECT_EQ(LayerToName(8), "Water");
    EXPECT_EQ(LayerToName(9), "Ground");
    EXPECT_EQ(NameToTag("Enemy"), 20000u);
    EXPECT_EQ(NameToTag(""), 20001u);
}

TEST_F(TagsTest, TagNumbersPast65535AreRefused)
{
    {
        LogCapture log;
        // 65535 is the largest value sixteen bits can hold, so this pair tests both sides of the
        // limit.
        RegisterTag(65535, "Last");
        RegisterTag(65536, "Far");
        EXPECT_EQ(
            log.CountMessages("Tag number 65536 of the tag 'Far' is larger than 65535, the largest tag a "
                              "game object can carry. The tag is not registered."),
            1u);
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    EXPECT_EQ(NameToTag("Last"), 65535u);
    EXPECT_EQ(NameToTag("Far"), kUndefinedTag);
    EXPECT_EQ(TagToName(65536), "");

    // Settings listing more tags than numbers up to 65535: the rest is refused with one message.
    std::vector<std::string> tags;
    // 45536 numbers, from 20000 to 65535 inclusive.
    const size_t usable = 65535 - 20000 + 1;
    for (size_t i = 0; i < usable + 2; ++i)
        tags.push_back("T" + std::to_string(i));
    // The list now has 45536 + 2 + 1 = 45539 entries. The last three, T45536, T45537 and the empty
    // string, have no number left.
    tags.push_back("");
    LogCapture log;
    ASSERT_TRUE(ReadObjectFromVector(Manager(), SettingsData(tags, {})));
    EXPECT_EQ(log.CountMessages("The tag manager lists 45539 tags; the 3 past tag number 65535 are ignored."),
              1u);
    // One summary for the whole load, not one message per refused tag. The console text is cut to
    // 2000 characters to keep a failure readable.
    EXPECT_EQ(log.Entries().size(), 1u) << log.Console().substr(0, 2000);
    EXPECT_EQ(NameToTag("T0"), 20000u);
    // The last tag that fits: 20000 + 45535 = 65535.
    EXPECT_EQ(NameToTag("T45535"), 65535u);
    EXPECT_EQ(NameToTag("T45536"), kUndefinedTag);
    EXPECT_EQ(NameToTag(""), kUndefinedTag);
    // Registered at 65535 before the load, so the clearing of project tags must reach up to that
    // number.
    EXPECT_EQ(NameToTag("Last"), kUndefinedTag);
}

TEST_F(TagsTest, SettingsCutShortLeaveTheRegistriesAsTheyWere)
{
    RegisterTag(20000, "Enemy");
    RegisterLayer(8, "Ground");
    // Every layer is named "X" and the tag is new, so a load that applied only part of the data
    // would show up in the checks below.
    const dynamic_array<uint8_t> full =
        SettingsData({"Other", ""}, std::vector<std::string>(kNumLayers, "X"));
    struct Case
    {
        const char* what;
        dynamic_array<uint8_t> data;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", dynamic_array<uint8_t>()});
    cases.push_back({"cut in the layers", dynamic_array<uint8_t>()});
    // The tags are still complete here and only the end of the layers is missing. A reader that
    // registered tags as it went would already have changed the registry.
    cases.back().data.assign(full.begin(), full.begin() + full.size() - 6);
    ObjectDataWriter hugeCount;
    // Claims 2147483647 tags with no data behind the count, so the count cannot be taken at its
    // word.
    hugeCount.WriteSInt32(0x7FFFFFFF);
    std::vector<uint8_t> huge;
    ASSERT_TRUE(hugeCount.Finish(huge));
    cases.push_back({"count beyond the data", dynamic_array<uint8_t>()});
    cases.back().data.assign(huge.data(), huge.data() + huge.size());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // A failed read must leave the old entries in place, so nothing may be cleared or
        // registered until all the data has been read.
        EXPECT_FALSE(ReadObjectFromVector(Manager(), c.data));
        EXPECT_EQ(NameToTag("Enemy"), 20000u);
        EXPECT_EQ(NameToTag("Other"), kUndefinedTag);
        EXPECT_EQ(LayerToName(8), "Ground");
        EXPECT_EQ(LayerToName(9), "");
    }
}

TEST_F(TagsTest, TypeTreeListsTagsThenThirtyTwoLayers)
{
    TypeTree tree;
    GenerateTypeTree(Manager(), tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TagManager");
    // One node for the tag list plus one for each of the 32 layers. Fatal, because the loop at the
    // end steps through the children without checking for the end.
    ASSERT_EQ(tree.m_Children.size(), 33u);

    TypeTree::TypeTreeList::const_iterator child = tree.m_Children.begin();
    const TypeTree& tags = *child;
    EXPECT_EQ(tags.m_Name, "tags");
    EXPECT_EQ(tags.m_Type, "vector");
    EXPECT_EQ(tags.m_MetaFlag & 0x800u, 0x800u);
    ASSERT_EQ(tags.m_Children.size(), 1u);
    // A vector node wraps a single array node, whose first child is the count and whose last is
    // the element type; back() therefore gives the element.
    const TypeTree& array = tags.m_Children.front();
    EXPECT_EQ(array.m_Name, "Array");
    EXPECT_EQ(array.m_Type, "Array");
    ASSERT_EQ(array.m_Children.size(), 2u); // the count and the element
    const TypeTree& element = array.m_Children.back();
    EXPECT_EQ(element.m_Name, "data");
    EXPECT_EQ(element.m_Type, "string");
    // A string has the same shape one level down: an array whose element is a char.
    ASSERT_EQ(element.m_Children.size(), 1u);
    EXPECT_EQ(element.m_Children.front().m_Name, "Array");
    ASSERT_EQ(element.m_Children.front().m_Children.size(), 2u);
    EXPECT_EQ(element.m_Children.front().m_Children.back().m_Name, "data");
    EXPECT_EQ(element.m_Children.front().m_Children.back().m_Type, "char");

    for (int layer = 0; layer < kNumLayers; ++layer)
    {
        // Advances before use, because the iterator still points at the tag list when the loop
        // begins.
        ++child;
        char name[32];
        // The number is the absolute layer index in both forms, so "Builtin Layer 7" is followed
        // by "User Layer 8" and not by "User Layer 0".
        std::snprintf(name, sizeof(name), layer < 8 ? "Builtin Layer %d" : "User Layer %d", layer);
        EXPECT_EQ(child->m_Name, name);
        EXPECT_EQ(child->m_Type, "string") << name;
        // The alignment bits are masked out so that the remaining flags can be compared exactly:
        // 16 for layers 0 to 7, none for the rest. The node's own alignment bit is checked
        // separately afterwards.
        EXPECT_EQ(child->m_MetaFlag & ~static_cast<uint32_t>(TypeTree::kAlignBytesFlag |
                                                             TypeTree::kAnyChildUsesAlignBytesFlag),
                  layer < 8 ? 16u : 0u)
            << name;
        EXPECT_NE(child->m_MetaFlag & TypeTree::kAlignBytesFlag, 0u) << name;
    }
}
} // namespace
