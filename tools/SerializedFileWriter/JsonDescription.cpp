/*
 * Parses JSON text and fills a SerializedFileDescription from it. ParseSerializedFileDescription
 * reads the root's own settings, then runs ParseList over the type trees, objects and externals,
 * and ParseBroken last. An object's fields go through WriteField into an ObjectDataWriter, whose
 * finished bytes become the object's data. The helpers share no state: they take the JSON path of
 * the value they check, extend it for nested values, and return false at the first failure, which
 * the callers pass straight up.
 */
#include "tools/SerializedFileWriter/JsonDescription.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "Runtime/Utilities/LogAssert.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

using nlohmann::json;

namespace
{
// Always returns false, so a check can log and leave in one statement. An empty path, which stands
// for the root, is printed as /; a bad third field of the first object is reported at a path like
// /objects/0/fields/2/int.
bool Fail(const std::string& path, const std::string& reason)
{
    ErrorString("Invalid serialized file description at " + (path.empty() ? std::string("/") : path) + ": " +
                reason);
    return false;
}

bool CheckKeys(const json& value, const std::string& path, std::initializer_list<const char*> allowed)
{
    if (!value.is_object())
        return Fail(path, "expected an object");
    for (auto it = value.begin(); it != value.end(); ++it)
    {
        bool known = false;
        for (const char* key : allowed)
            known = known || it.key() == key;
        // Unknown keys are refused so a misspelt option never silently writes a sound file.
        if (!known)
            return Fail(path + "/" + it.key(), "unknown key");
    }
    return true;
}

// Callers pass a min of zero or less, which lets the unsigned branch test the upper end alone. A
// number written with a fraction, such as 1.0, is refused.
bool GetInt(const json& value, const std::string& path, int64_t min, int64_t max, int64_t& out)
{
    // nlohmann stores parsed non-negative integers as unsigned, so a value above INT64_MAX is
    // compared here as uint64_t instead of wrapping to a negative int64_t. For sbyte, 200 is above
    // 127 and fails here, while -129 goes on to the signed test and fails there.
    if (value.is_number_unsigned())
    {
        const uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(max))
            return Fail(path, "value out of range");
        out = static_cast<int64_t>(u);
        return true;
    }
    if (!value.is_number_integer())
        return Fail(path, "expected an integer");
    out = value.get<int64_t>();
    if (out < min || out > max)
        return Fail(path, "value out of range");
    return true;
}

// Takes the limits from T, so the narrowing cast cannot change the value. T's maximum has to fit
// int64_t, which rules out uint64_t; the ulong kind has its own path in WriteNumber.
template <class T> bool GetIntAs(const json& value, const std::string& path, T& out)
{
    int64_t wide = 0;
    if (!GetInt(value, path, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), wide))
        return false;
    out = static_cast<T>(wide);
    return true;
}

// Leaves out empty when the key is absent, so callers can tell a missing value from a given 0. A
// key that is present with a bad value still fails.
template <class T>
bool GetOptional(const json& parent, const char* key, const std::string& path, std::optional<T>& out)
{
    if (!parent.contains(key))
        return true;
    T value{};
    if (!GetIntAs(parent[key], path + "/" + key, value))
        return false;
    out = value;
    return true;
}

// An absent key counts as success and leaves out as it was, so the default already in it stands.
bool GetBool(const json& parent, const char* key, const std::string& path, bool& out)
{
    if (!parent.contains(key))
        return true;
    if (!parent[key].is_boolean())
        return Fail(path + "/" + key, "expected true or false");
    out = parent[key].get<bool>();
    return true;
}

// Follows GetBool's rule for an absent key, which is why ParseTypeTree and ParseExternal test
// their required keys with contains first.
bool GetString(const json& parent, const char* key, const std::string& path, std::string& out)
{
    if (!parent.contains(key))
        return true;
    if (!parent[key].is_string())
        return Fail(path + "/" + key, "expected a string");
    out = parent[key].get<std::string>();
    return true;
}

// Two digits make one byte, high half first: "0A ff" gives 10 and 255. After a failure out may
// hold the bytes read so far.
bool ParseHex(const json& value, const std::string& path, std::vector<uint8_t>& out)
{
    if (!value.is_string())
        return Fail(path, "expected a hex string");
    out.clear();
    // Holds the first digit of a pair, or -1 between pairs. Whitespace does not reset it, so "1 2"
    // is the single byte 1 * 16 + 2 = 18.
    int high = -1;
    for (char c : value.get<std::string>())
    {
        if (c == ' ' || c == '\n' || c == '\t')
            continue;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return Fail(path, std::string("'") + c + "' is not a hex digit");
        if (high < 0)
            high = digit;
        else
        {
            out.push_back(static_cast<uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0)
        return Fail(path, "odd number of hex digits");
    return true;
}

// Declared ahead because WriteField and WriteElement call each other for nested arrays.
bool WriteField(const json& field, const std::string& path, ObjectDataWriter& writer);

// An array element is one field or a list of fields (a compound element).
bool WriteElement(const json& element, const std::string& path, ObjectDataWriter& writer)
{
    if (!element.is_array())
        return WriteField(element, path, writer);
    for (size_t i = 0; i < element.size(); ++i)
        if (!WriteField(element[i], path + "/" + std::to_string(i), writer))
            return false;
    return true;
}

// Expects a kind from WriteField's kNumbers list. A failed GetInt also ends in the last else,
// having logged its reason already.
bool WriteNumber(const std::string& kind, const json& value, const std::string& path,
                 ObjectDataWriter& writer)
{
    if (kind == "float" || kind == "double")
    {
        if (!value.is_number())
            return Fail(path, "expected a number");
        const double number = value.get<double>();
        // A finite number beyond float's range is refused before the cast, whose result would be
        // undefined: 1e39 is written as a double but fails as a float.
        if (kind == "double")
            writer.WriteDouble(number);
        else if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max())
            return Fail(path, "value out of range");
        else
            writer.WriteFloat(static_cast<float>(number));
        return true;
    }
    // Kept apart from the other integers because values above INT64_MAX do not fit GetInt's
    // int64_t. A negative number is refused, since nlohmann holds it as signed.
    if (kind == "ulong")
    {
        if (!value.is_number_unsigned())
            return Fail(path, "expected an unsigned integer");
        writer.WriteUInt64(value.get<uint64_t>());
        return true;
    }
    int64_t v = 0;
    // Each condition joins the kind with its range check, so an out-of-range value fails at its
    // own kind, matches no later one and reaches the final else.
    if (kind == "sbyte" && GetInt(value, path, INT8_MIN, INT8_MAX, v))
        writer.WriteSInt8(static_cast<int8_t>(v));
    else if (kind == "ubyte" && GetInt(value, path, 0, UINT8_MAX, v))
        writer.WriteUInt8(static_cast<uint8_t>(v));
    else if (kind == "short" && GetInt(value, path, INT16_MIN, INT16_MAX, v))
        writer.WriteSInt16(static_cast<int16_t>(v));
    else if (kind == "ushort" && GetInt(value, path, 0, UINT16_MAX, v))
        writer.WriteUInt16(static_cast<uint16_t>(v));
    else if (kind == "int" && GetInt(value, path, INT32_MIN, INT32_MAX, v))
        writer.WriteSInt32(static_cast<int32_t>(v));
    else if (kind == "uint" && GetInt(value, path, 0, UINT32_MAX, v))
        writer.WriteUInt32(static_cast<uint32_t>(v));
    else if (kind == "long" && GetInt(value, path, INT64_MIN, INT64_MAX, v))
        writer.WriteSInt64(v);
    else
        return false;
    return true;
}

// The single key names the kind and its value is the payload, as in {"short": 7}. Bytes written
// before a failure stay in the writer, so the caller must drop it, as ParseObject does.
bool WriteField(const json& field, const std::string& path, ObjectDataWriter& writer)
{
    if (!field.is_object() || field.size() != 1)
        return Fail(path, "a field is an object with exactly one key");
    const std::string kind = field.begin().key();
    const json& value = field.begin().value();
    const std::string valuePath = path + "/" + kind;
    // Every name here needs a branch in WriteNumber; one without it would fail there with nothing
    // logged.
    static const char* const kNumbers[] = {"sbyte", "ubyte", "short", "ushort", "int",
                                           "uint",  "long",  "ulong", "float",  "double"};
    for (const char* number : kNumbers)
        if (kind == number)
            return WriteNumber(kind, value, valuePath, writer);
    if (kind == "bool")
    {
        if (!value.is_boolean())
            return Fail(valuePath, "expected true or false");
        writer.WriteBool(value.get<bool>());
    }
    else if (kind == "string")
    {
        if (!value.is_string())
            return Fail(valuePath, "expected a string");
        writer.WriteString(value.get<std::string>());
    }
    else if (kind == "align")
    {
        // The value has to be true, so {"align": false} is an error rather than a field that
        // quietly does nothing.
        if (value != true)
            return Fail(valuePath, "expected true");
        writer.Align();
    }
    else if (kind == "pptr")
    {
        int32_t fileID = 0;
        int32_t pathID = 0;
        if (!value.is_array() || value.size() != 2)
            return Fail(valuePath, "expected [fileID, pathID]");
        if (!GetIntAs(value[0], valuePath + "/0", fileID) || !GetIntAs(value[1], valuePath + "/1", pathID))
            return false;
        writer.WritePPtr(fileID, pathID);
    }
    else if (kind == "bytes")
    {
        std::vector<uint8_t> bytes;
        if (!ParseHex(value, valuePath, bytes))
            return false;
        writer.WriteBytes(bytes);
    }
    else if (kind == "array")
    {
        if (!value.is_array())
            return Fail(valuePath, "expected a list of elements");
        // Counts list entries, not the values inside them: [{"int": 1}, [{"int": 2}, {"int": 3}]]
        // is written as count 2, then 1, 2, 3.
        writer.WriteCount(value.size());
        for (size_t i = 0; i < value.size(); ++i)
            if (!WriteElement(value[i], valuePath + "/" + std::to_string(i), writer))
                return false;
    }
    else
        return Fail(valuePath, "unknown field kind");
    return true;
}

bool ParseTypeTree(const json& node, const std::string& path, int depth, TypeTreeNodeDescription& out)
{
    // Deep nesting is refused before it can exhaust the stack.
    if (depth > 64)
        return Fail(path, "type tree nested too deeply");
    if (!CheckKeys(node, path, {"type", "name", "byteSize", "version", "metaFlags", "children"}))
        return false;
    if (!node.contains("type") || !node.contains("name"))
        return Fail(path, "a type tree node needs type and name");
    if (!GetString(node, "type", path, out.type) || !GetString(node, "name", path, out.name))
        return false;
    std::optional<int32_t> byteSize, version;
    std::optional<uint32_t> metaFlags;
    if (!GetOptional(node, "byteSize", path, byteSize) || !GetOptional(node, "version", path, version) ||
        !GetOptional(node, "metaFlags", path, metaFlags))
        return false;
    // The optionals record presence, not value, so a given byteSize of 0 stays 0 and only a
    // missing one becomes -1.
    out.byteSize = byteSize.value_or(-1);
    out.version = version.value_or(1);
    out.metaFlags = metaFlags.value_or(0);
    if (!node.contains("children"))
        return true;
    const json& children = node["children"];
    if (!children.is_array())
        return Fail(path + "/children", "expected a list of nodes");
    // Sized before the loop so that each child is parsed in place and no reallocation moves a node
    // while the recursion holds a reference to it.
    out.children.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        if (!ParseTypeTree(children[i], path + "/children/" + std::to_string(i), depth + 1, out.children[i]))
            return false;
    return true;
}

// The data comes from hex or from fields; an object with neither is accepted and its data is left
// untouched.
bool ParseObject(const json& value, const std::string& path, SerializedObjectDescription& out)
{
    if (!CheckKeys(value, path, {"pathID", "classID", "typeID", "isDestroyed", "hex", "fields", "broken"}))
        return false;
    if (!value.contains("pathID") || !value.contains("classID"))
        return Fail(path, "an object needs pathID and classID");
    if (value.contains("hex") && value.contains("fields"))
        return Fail(path, "give either hex or fields, not both");
    if (!GetIntAs(value["pathID"], path + "/pathID", out.pathID) ||
        !GetIntAs(value["classID"], path + "/classID", out.classID))
        return false;
    std::optional<int32_t> typeID;
    std::optional<uint16_t> isDestroyed;
    if (!GetOptional(value, "typeID", path, typeID) || !GetOptional(value, "isDestroyed", path, isDestroyed))
        return false;
    // Falls back to the classID just read, so this has to come after the required ids are parsed.
    out.typeID = typeID.value_or(out.classID);
    out.isDestroyed = isDestroyed.value_or(0);
    if (value.contains("hex") && !ParseHex(value["hex"], path + "/hex", out.data))
        return false;
    if (value.contains("fields"))
    {
        const json& fields = value["fields"];
        if (!fields.is_array())
            return Fail(path + "/fields", "expected a list of fields");
        ObjectDataWriter writer;
        for (size_t i = 0; i < fields.size(); ++i)
            if (!WriteField(fields[i], path + "/fields/" + std::to_string(i), writer))
                return false;
        // The writer's Write calls return nothing, so a failure in the transfer itself, as opposed
        // to a bad description, shows up only here.
        if (!writer.Finish(out.data))
            return Fail(path + "/fields", "the object's data could not be written");
    }
    if (!value.contains("broken"))
        return true;
    const json& broken = value["broken"];
    const std::string brokenPath = path + "/broken";
    return CheckKeys(broken, brokenPath, {"byteStart", "byteSize"}) &&
           GetOptional(broken, "byteStart", brokenPath, out.byteStart) &&
           GetOptional(broken, "byteSize", brokenPath, out.byteSize);
}

bool ParseExternal(const json& value, const std::string& path, SerializedExternalDescription& out)
{
    if (!CheckKeys(value, path, {"ignored", "guid", "type", "pathName", "broken"}))
        return false;
    if (!value.contains("pathName"))
        return Fail(path, "an external needs pathName");
    if (!GetString(value, "ignored", path, out.ignored) || !GetString(value, "pathName", path, out.pathName))
        return false;
    std::optional<int32_t> type;
    if (!GetOptional(value, "type", path, type))
        return false;
    out.type = type.value_or(0);
    if (value.contains("guid"))
    {
        const json& guid = value["guid"];
        if (!guid.is_array() || guid.size() != 4)
            return Fail(path + "/guid", "expected four 32-bit words");
        for (size_t i = 0; i < 4; ++i)
            if (!GetIntAs(guid[i], path + "/guid/" + std::to_string(i), out.guid[i]))
                return false;
    }
    if (!value.contains("broken"))
        return true;
    const json& broken = value["broken"];
    const std::string brokenPath = path + "/broken";
    return CheckKeys(broken, brokenPath, {"unterminatedIgnored", "unterminatedPathName"}) &&
           GetBool(broken, "unterminatedIgnored", brokenPath, out.unterminatedIgnored) &&
           GetBool(broken, "unterminatedPathName", brokenPath, out.unterminatedPathName);
}

// Nothing is filled in for absent keys, so a given 0 differs from no value. A new key has to go
// both in the allowed list and in the chain below: missing from the first it is refused, missing
// from the second it is accepted and has no effect.
bool ParseBroken(const json& broken, SerializedFileDescription& d)
{
    const std::string path = "/broken";
    if (!CheckKeys(broken, path,
                   {"headerVersion", "metadataSize", "fileSize", "dataOffset", "endiannessFlag",
                    "typeTreeFlag", "objectCount", "externalCount", "unterminatedEngineVersion",
                    "unterminatedTrailing", "keepObjectOrder", "allowDuplicatePathIDs", "truncateTo"}))
        return false;
    return GetOptional(broken, "headerVersion", path, d.headerVersion) &&
           GetOptional(broken, "metadataSize", path, d.metadataSize) &&
           GetOptional(broken, "fileSize", path, d.fileSize) &&
           GetOptional(broken, "dataOffset", path, d.dataOffset) &&
           GetOptional(broken, "endiannessFlag", path, d.endiannessFlag) &&
           GetOptional(broken, "typeTreeFlag", path, d.typeTreeFlag) &&
           GetOptional(broken, "objectCount", path, d.objectCount) &&
           GetOptional(broken, "externalCount", path, d.externalCount) &&
           GetBool(broken, "unterminatedEngineVersion", path, d.unterminatedEngineVersion) &&
           GetBool(broken, "unterminatedTrailing", path, d.unterminatedTrailing) &&
           GetBool(broken, "keepObjectOrder", path, d.keepObjectOrder) &&
           GetBool(broken, "allowDuplicatePathIDs", path, d.allowDuplicatePathIDs) &&
           GetOptional(broken, "truncateTo", path, d.truncateTo);
}

// An absent list passes and leaves out alone. parse gets the element, its path such as /objects/3,
// and the freshly made entry to fill.
template <class T, class Parse>
bool ParseList(const json& root, const char* key, std::vector<T>& out, Parse parse)
{
    if (!root.contains(key))
        return true;
    const json& list = root[key];
    const std::string path = std::string("/") + key;
    if (!list.is_array())
        return Fail(path, "expected a list");
    out.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        if (!parse(list[i], path + "/" + std::to_string(i), out[i]))
            return false;
    return true;
}
} // namespace

bool ParseSerializedFileDescription(const std::string& text, SerializedFileDescription& d)
{
    // Clears whatever an earlier use left in d. The getters do not touch members whose keys are
    // absent, so they rely on this reset.
    d = SerializedFileDescription();
    json root;
    // Only the parse is inside the try. nlohmann also throws when a value is read as the wrong
    // type, so the code after this has to check a value's type before getting it.
    try
    {
        root = json::parse(text);
    }
    catch (const json::exception& error)
    {
        return Fail("", std::string("not valid JSON (") + error.what() + ")");
    }
    if (!CheckKeys(root, "",
                   {"version", "bigEndian", "engineVersion", "targetPlatform", "longPathIDs", "typeTrees",
                    "objects", "externals", "trailing", "broken"}))
        return false;
    std::optional<uint32_t> version;
    std::optional<int32_t> targetPlatform;
    if (!GetOptional(root, "version", "", version) ||
        !GetOptional(root, "targetPlatform", "", targetPlatform) ||
        !GetBool(root, "bigEndian", "", d.bigEndian) || !GetBool(root, "longPathIDs", "", d.longPathIDs) ||
        !GetString(root, "engineVersion", "", d.engineVersion) ||
        !GetString(root, "trailing", "", d.trailing))
        return false;
    // Absent values keep the defaults of SerializedFileDescription itself, so those are not
    // repeated here.
    d.version = version.value_or(d.version);
    d.targetPlatform = targetPlatform.value_or(d.targetPlatform);
    // Fits ParseTypeTree to the three arguments ParseList passes and starts each tree at depth 0.
    auto parseTree = [](const json& node, const std::string& path, TypeTreeNodeDescription& out)
    { return ParseTypeTree(node, path, 0, out); };
    if (!ParseList(root, "typeTrees", d.typeTrees, parseTree) ||
        !ParseList(root, "objects", d.objects, ParseObject) ||
        !ParseList(root, "externals", d.externals, ParseExternal))
        return false;
    return !root.contains("broken") || ParseBroken(root["broken"], d);
}
