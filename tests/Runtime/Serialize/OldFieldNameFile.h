#pragma once
// Reads an object from a serialized file whose type tree still names one field by its old name, as
// files from before a field rename do. The reader goes by the layout, so the value must land in the
// field under its new name. Header-only, for the test executables of the classes that rename fields.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace oldfieldname
{
// The other objects the file's pointers name: instance id <-> path id of the one file.
class Locations : public PersistentManagerInterface
{
public:
    explicit Locations(const std::map<int32_t, int32_t>& pathIDs) : m_PathIDs(pathIDs)
    {
        SetPersistentManagerInterface(this);
    }
    ~Locations() override { SetPersistentManagerInterface(nullptr); }

    Object* ReadObject(int32_t id) override { return Object::FindLoadedObjectByID(id); }
    Object* ReadObjectThreaded(int32_t id) override { return ReadObject(id); }
    int32_t FileLocationToInstanceID(int32_t fileID, int32_t pathID) override
    {
        for (const auto& entry : m_PathIDs)
        {
            if (fileID == 0 && entry.second == pathID)
                return entry.first;
        }
        return 0;
    }
    void InstanceIDToFileLocation(int32_t id, int32_t& fileID, int32_t& pathID) override
    {
        std::map<int32_t, int32_t>::const_iterator it = m_PathIDs.find(id);
        fileID = 0;
        pathID = it != m_PathIDs.end() ? it->second : 0;
    }
    void MakeObjectUnpersistent(int32_t) override {}

private:
    std::map<int32_t, int32_t> m_PathIDs;
};

inline TypeTreeNodeDescription Describe(const TypeTree& node, const std::string& newName,
                                        const std::string& oldName)
{
    TypeTreeNodeDescription description;
    description.type = node.m_Type;
    description.name =
        node.m_Father != nullptr && node.m_Father->m_Father == nullptr && node.m_Name == newName
            ? oldName
            : node.m_Name;
    description.byteSize = node.m_ByteSize;
    description.version = node.m_Version;
    description.metaFlags = node.m_MetaFlag;
    for (const TypeTree& child : node.m_Children)
        description.children.push_back(Describe(child, newName, oldName));
    return description;
}

// Writes source with a type tree naming its field newName as oldName (the class's tree must have the new
// name and not the old one), then reads the file into destination. References to the objects of
// others (instance id -> path id, path ids from 2) survive the trip.
inline void ReadFromFileWithOldFieldName(Object& source, Object& destination, const char* newName,
                                         const char* oldName, const std::map<int32_t, int32_t>& others = {})
{
    TypeTree tree;
    GenerateTypeTree(source, tree);
    ASSERT_NE(tree.FindChildByPath(newName), nullptr) << newName;
    ASSERT_EQ(tree.FindChildByPath(oldName), nullptr) << oldName;

    std::map<int32_t, int32_t> pathIDs = others;
    pathIDs[source.GetInstanceID()] = 1;
    Locations locations(pathIDs);
    SerializedFileDescription description;
    description.typeTrees.push_back(Describe(tree, newName, oldName));
    SerializedObjectDescription object;
    object.pathID = 1;
    object.classID = static_cast<int16_t>(source.GetClassID());
    object.typeID = source.GetClassID();
    ASSERT_TRUE(WriteEngineObjectData(source, object.data));
    description.objects.push_back(object);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteSerializedFile(description, bytes));

    SerializedFile file;
    uint8_t* block = bytes.data();
    ASSERT_TRUE(file.InitializeFromMemory("old field names", &block, bytes.size(), 0, 0x100));
    Object* read = &destination;
    file.ReadObject(1, destination.GetInstanceID(), CreateAndRegister, false, read);
    EXPECT_EQ(read, &destination);
}
} // namespace oldfieldname
