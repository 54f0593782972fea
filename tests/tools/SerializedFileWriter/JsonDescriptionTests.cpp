/*
 * Feeds JSON text to ParseSerializedFileDescription and checks the description it fills in; no
 * serialized file is written here. Good texts go through Parse, and the tests then compare object
 * bytes, plain values and defaults. Bad texts are parsed directly under a LogCapture, because the
 * parser returns false and puts the reason in the log.
 */
#include <gtest/gtest.h>

#include "tests/LogCapture.h"
#include "tools/SerializedFileWriter/JsonDescription.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

SerializedFileDescription Parse(const std::string& text)
{
    SerializedFileDescription d;
    // A failed parse is recorded with its text, but the description is still returned, so the
    // tests assert list sizes before indexing where a bad parse would matter.
    EXPECT_TRUE(ParseSerializedFileDescription(text, d)) << text;
    return d;
}
} // namespace

// Follows one object through each kind of field. Values are packed in the order given, and padding
// appears where an align field asks for it: the uint starts at offset 34, which is no multiple of
// 4.
TEST(JsonDescription, TypedFieldsMatchTheBinaryTransfersBytes)
{
    const SerializedFileDescription d = Parse(R"({"objects": [{"pathID": 1, "classID": 1, "fields": [
        {"int": -2}, {"ubyte": 7}, {"align": true}, {"string": "abc"}, {"align": true},
        {"pptr": [1, 2]}, {"float": 1.5}, {"bool": true}, {"sbyte": -1}, {"short": -2}, {"ushort": 65535},
        {"uint": 4294967295}, {"long": -3}, {"ulong": 18446744073709551615}, {"double": 2.0},
        {"array": [{"short": 1}, {"short": 2}]}, {"array": [[{"int": 1}, {"string": "x"}, {"align": true}]]},
        {"bytes": "DE ad"}]}]})");
    ASSERT_EQ(d.objects.size(), 1u);
    const Bytes ff4 = {0xFF, 0xFF, 0xFF, 0xFF};
    // The int fills bytes 0 to 3 and the ubyte byte 4, then align pads to 8. The string is a
    // 4-byte length and its characters, ending at 15, and align pads to 16. The pptr is two 4-byte
    // integers, file id then path id. The float 1.5 is 0x3FC00000, low byte first.
    Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 7, 0,    0,    0,    3,    0,   0, 0,
                      'a',  'b',  'c',  0,    1, 0,    0,    0,    2,    0,   0, 0,
                      0x00, 0x00, 0xC0, 0x3F, 1, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF};
    expected.insert(expected.end(), ff4.begin(), ff4.end());                           // uint
    expected.insert(expected.end(), {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}); // long
    expected.insert(expected.end(), 8, 0xFF);                                          // ulong
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0x40});                      // double
    // An array is a 4-byte element count followed by the elements, so two shorts take 8 bytes. An
    // element can be a single field, as here, or a list of fields, as in the compound array.
    expected.insert(expected.end(), {2, 0, 0, 0, 1, 0, 2, 0});                         // short array
    // Alignment counts from the object's first byte, so "x" ending at 83 takes one pad byte.
    expected.insert(expected.end(), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'x', 0}); // compound array
    // Raw bytes get no length in front, and the hex text may hold spaces and mixed case.
    expected.insert(expected.end(), {0xDE, 0xAD});
    EXPECT_EQ(d.objects[0].data, expected);
}

// Sets nearly every key to a value that differs from its default, so a key that is ignored or
// stored in the wrong member shows up.
TEST(JsonDescription, WholeDescriptionMatchesLibraryDefaults)
{
    const SerializedFileDescription d = Parse(R"({
        "version": 8, "bigEndian": true, "engineVersion": "x\n1", "targetPlatform": 13, "longPathIDs": true,
        "typeTrees": [{"type": "Base", "name": "Base", "children": [{"type": "int", "name": "m_A", "byteSize": 4,
                       "metaFlags": 16384}]}],
        "objects": [{"pathID": 5, "classID": 114, "typeID": -1, "isDestroyed": 1, "hex": "0102",
                     "broken": {"byteStart": -1, "byteSize": 99}}],
        "externals": [{"ignored": "i", "guid": [1, 2, 3, 4294967295], "type": 3, "pathName": "lib",
                       "broken": {"unterminatedPathName": true}}],
        "trailing": "t",
        "broken": {"headerVersion": 1, "metadataSize": 2, "fileSize": 3, "dataOffset": 4, "endiannessFlag": 5,
                   "typeTreeFlag": 6, "objectCount": 7, "externalCount": 8, "unterminatedEngineVersion": true,
                   "unterminatedTrailing": true, "keepObjectOrder": true, "allowDuplicatePathIDs": true,
                   "truncateTo": 9}})");
    EXPECT_EQ(d.version, 8u);
    EXPECT_TRUE(d.bigEndian);
    // The raw string literal leaves the backslash in the JSON, so it is the parser that turns the
    // escape into a newline.
    EXPECT_EQ(d.engineVersion, "x\n1");
    EXPECT_EQ(d.targetPlatform, 13);
    EXPECT_TRUE(d.longPathIDs);
    ASSERT_EQ(d.typeTrees.size(), 1u);
    ASSERT_EQ(d.typeTrees[0].children.size(), 1u);
    // The root node gives no byteSize and gets -1; its child gives 4.
    EXPECT_EQ(d.typeTrees[0].byteSize, -1);
    EXPECT_EQ(d.typeTrees[0].children[0].name, "m_A");
    EXPECT_EQ(d.typeTrees[0].children[0].byteSize, 4);
    EXPECT_EQ(d.typeTrees[0].children[0].metaFlags, 0x4000u);
    ASSERT_EQ(d.objects.size(), 1u);
    EXPECT_EQ(d.objects[0].pathID, 5);
    EXPECT_EQ(d.objects[0].classID, 114);
    // An explicit type id is kept even when negative; the class id replaces it only when the key
    // is absent.
    EXPECT_EQ(d.objects[0].typeID, -1);
    EXPECT_EQ(d.objects[0].isDestroyed, 1);
    EXPECT_EQ(d.objects[0].data, Bytes({1, 2}));
    // These come from the object's own "broken" group and do not alter its data, which stays two
    // bytes.
    EXPECT_EQ(d.objects[0].byteStart, -1);
    EXPECT_EQ(d.objects[0].byteSize, 99);
    ASSERT_EQ(d.externals.size(), 1u);
    // The largest unsigned 32-bit value must survive, so guid words cannot be read as signed
    // integers.
    EXPECT_EQ(d.externals[0].guid[3], 0xFFFFFFFFu);
    EXPECT_EQ(d.externals[0].type, 3);
    EXPECT_EQ(d.externals[0].pathName, "lib");
    EXPECT_TRUE(d.externals[0].unterminatedPathName);
    EXPECT_FALSE(d.externals[0].unterminatedIgnored);
    EXPECT_EQ(d.trailing, "t");
    // The overrides sit beside the real values: version is still 8 while headerVersion is 1.
    EXPECT_EQ(d.headerVersion, 1u);
    EXPECT_EQ(d.metadataSize, 2u);
    EXPECT_EQ(d.fileSize, 3u);
    EXPECT_EQ(d.dataOffset, 4u);
    EXPECT_EQ(d.endiannessFlag, 5);
    EXPECT_EQ(d.typeTreeFlag, 6);
    EXPECT_EQ(d.objectCount, 7);
    EXPECT_EQ(d.externalCount, 8);
    EXPECT_TRUE(d.unterminatedEngineVersion && d.unterminatedTrailing && d.keepObjectOrder &&
                d.allowDuplicatePathIDs);
    EXPECT_EQ(d.truncateTo, 9u);

    // Unset values keep the sound defaults; the type id defaults to the class id.
    const SerializedFileDescription e = Parse(R"({"objects": [{"pathID": 1, "classID": 4}]})");
    EXPECT_EQ(e.version, 9u);
    EXPECT_EQ(e.engineVersion, "4.0.0f7");
    EXPECT_EQ(e.targetPlatform, 9);
    EXPECT_EQ(e.objects[0].typeID, 4);
    // An override that is not given stays empty rather than 0, since 0 would be a value to write.
    EXPECT_FALSE(e.metadataSize.has_value());
}

// Each case holds one faulty text and a piece of the expected message. The path in it is built
// from keys and list indexes, so /objects/0/fields/0/int is the int of the first field of the
// first object.
TEST(JsonDescription, BadDescriptionsNameTheOffendingValue)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // Range cases sit just outside the type where that is practical: 2147483648 is one above the
    // largest int, and 256 one above a byte. A negative ubyte is out of range, while a negative
    // ulong is reported as not being an unsigned integer. Where hex and fields appear together,
    // the clash is expected in the log although the hex is also of odd length.
    const Case cases[] = {
        {"{", "Invalid serialized file description at /: not valid JSON"},
        {"[]", "at /: expected an object"},
        {R"({"verison": 9})", "at /verison: unknown key"},
        {R"({"version": -1})", "at /version: value out of range"},
        {R"({"version": "9"})", "at /version: expected an integer"},
        {R"({"bigEndian": 1})", "at /bigEndian: expected true or false"},
        {R"({"objects": {}})", "at /objects: expected a list"},
        {R"({"objects": [{"pathID": 1}]})", "at /objects/0: an object needs pathID and classID"},
        {R"({"objects": [{"pathID": 1, "classID": 40000}]})", "at /objects/0/classID: value out of range"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "hex": "0", "fields": []}]})",
         "give either hex or fields"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "hex": "0g"}]})",
         "at /objects/0/hex: 'g' is not a hex digit"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "hex": "012"}]})", "odd number of hex digits"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"int": 1, "float": 2}]}]})",
         "at /objects/0/fields/0: a field is an object with exactly one key"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"int": 2147483648}]}]})",
         "at /objects/0/fields/0/int: value out of range"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"ubyte": -1}]}]})",
         "/fields/0/ubyte: value out"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"float": 1e300}]}]})",
         "/fields/0/float: value out"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"ulong": -1}]}]})",
         "expected an unsigned integer"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"int": 1.5}]}]})", "expected an integer"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"text": "a"}]}]})",
         "/text: unknown field kind"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"align": false}]}]})",
         "/align: expected true"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"pptr": [1]}]}]})",
         "expected [fileID, pathID]"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "fields": [{"array": [[{"int": "1"}]]}]}]})",
         "at /objects/0/fields/0/array/0/0/int: expected an integer"},
        {R"({"objects": [{"pathID": 1, "classID": 1, "broken": {"byteStart": "x"}}]})",
         "at /objects/0/broken/byteStart: expected an integer"},
        {R"({"externals": [{"guid": [1, 2, 3, 4]}]})", "at /externals/0: an external needs pathName"},
        {R"({"externals": [{"pathName": "a", "guid": [1, 2, 3]}]})", "/externals/0/guid: expected four"},
        {R"({"typeTrees": [{"type": "a", "name": "b", "children": [{"type": "c"}]}]})",
         "at /typeTrees/0/children/0: a type tree node needs type and name"},
        {R"({"broken": {"truncate": 1}})", "at /broken/truncate: unknown key"},
        {R"({"broken": {"endiannessFlag": 256}})", "at /broken/endiannessFlag: value out of range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        // A fresh capture for each case keeps a message from an earlier one from satisfying the
        // check.
        LogCapture log;
        SerializedFileDescription d;
        EXPECT_FALSE(ParseSerializedFileDescription(c.json, d));
        EXPECT_TRUE(log.HasMessage(c.message)) << log.Console();
    }
}

TEST(JsonDescription, DeepTypeTreesAreRefused)
{
    std::string text = R"({"typeTrees": [)";
    for (int i = 0; i < 100; ++i)
        text += R"({"type": "a", "name": "b", "children": [)";
    // Closes as many nodes as were opened, and the last line closes the list and the root. The
    // text is thus valid JSON, and the refusal comes from the depth of 100 nodes, not from the
    // syntax.
    for (int i = 0; i < 100; ++i)
        text += "]}";
    text += "]}";
    LogCapture log;
    SerializedFileDescription d;
    EXPECT_FALSE(ParseSerializedFileDescription(text, d));
    EXPECT_TRUE(log.HasMessage("type tree nested too deeply"));
}
