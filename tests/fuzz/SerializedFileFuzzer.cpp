// libFuzzer target for the serialized-file reader: every input is opened as a file in memory, every
// object its table lists is read through a few test classes whose transfers read ints, floats,
// strings, arrays and persistent pointers, and everything is deleted again.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/fuzz/FuzzerSetup.h"
#include "tools/fuzz-seeds/FuzzSeedClasses.h"

using namespace FuzzSeedClasses;

namespace
{
class FuzzScalars : public Object
{
public:
    explicit FuzzScalars(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return kScalarsClassID; }
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        // The order of these calls is the byte layout expected in the file, so it must match what
        // the seeds contain. The one-byte fields and the lone short are followed by Align, because
        // they can leave the position between boundaries.
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Bool, "m_Bool");
        transfer.Transfer(m_Byte, "m_Byte");
        transfer.Align();
        transfer.Transfer(m_Short, "m_Short");
        transfer.Align();
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Long, "m_Long");
        transfer.Transfer(m_Unsigned, "m_Unsigned");
    }

    int32_t m_Int = 0;
    float m_Float = 0;
    bool m_Bool = false;
    uint8_t m_Byte = 0;
    int16_t m_Short = 0;
    double m_Double = 0;
    int64_t m_Long = 0;
    uint32_t m_Unsigned = 0;
};

class FuzzStrings : public Object
{
public:
    explicit FuzzStrings(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return kStringsClassID; }
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        // String lengths and array counts come straight from the input, so this class is the one
        // that tries sizes larger than the data left.
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Tags, "m_Tags");
        transfer.Transfer(m_Ints, "m_Ints");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Bytes, "m_Bytes");
        transfer.Align();
    }

    std::string m_Name;
    std::vector<std::string> m_Tags;
    std::vector<int32_t> m_Ints;
    std::vector<float> m_Floats;
    std::vector<uint8_t> m_Bytes;
};

// The element type of an array in FuzzPointers, so a pointer and a string are also read inside a
// repeated record. Its closing Align puts the next element on a boundary whatever the label's
// length.
struct FuzzLink
{
    int32_t m_Index = 0;
    PPtr<Object> m_Target;
    std::string m_Label;

    static const char* GetTypeString() { return "FuzzLink"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Index, "m_Index");
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Align();
    }
};

class FuzzPointers : public Object
{
public:
    explicit FuzzPointers(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return kPointersClassID; }
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        transfer.Transfer(m_Self, "m_Self");
        transfer.Transfer(m_Children, "m_Children");
        transfer.Transfer(m_Links, "m_Links");
    }

    PPtr<Object> m_Self;
    std::vector<PPtr<Object>> m_Children;
    std::vector<FuzzLink> m_Links;
};

// Mixes a number, a pointer and a string in one object, registered below under the script class
// id.
class FuzzScript : public Object
{
public:
    explicit FuzzScript(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return kScriptClassID; }
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Script, "m_Script");
        transfer.Transfer(m_Text, "m_Text");
        transfer.Align();
    }

    int32_t m_Value = 0;
    PPtr<Object> m_Script;
    std::string m_Text;
};

// Answers a made-up even id for every file location, so pointer fields take the resolving path and
// the file id is checked against the file's externals as a persistent manager would.
class FuzzPersistentManager : public PersistentManagerInterface
{
public:
    // Loading by id always yields null, so following a pointer never pulls in another object.
    Object* ReadObject(int32_t) override { return nullptr; }
    Object* ReadObjectThreaded(int32_t) override { return nullptr; }
    int32_t FileLocationToInstanceID(int32_t fileID, int32_t pathID) override
    {
        // File id 0 is the file itself and 1 to the external count are its externals, so the count
        // itself is still valid. With two externals, file id 2 uses entry 1, and 3 gives id 0.
        if (m_File == nullptr || fileID < 0 || static_cast<size_t>(fileID) > m_File->GetExternalCount())
            return 0;
        // Taking the name's size reads the external's entry, so a bad index would be noticed. The
        // sum has no other meaning.
        if (fileID > 0)
            m_Touched += m_File->GetExternal(static_cast<size_t>(fileID - 1)).pathName.size();
        // Path id 5 becomes 10, and -1 becomes 0x7FFFFFFE. Shifting as unsigned avoids signed
        // overflow, and the mask keeps the result even and not negative. Different path ids can
        // share an id, which does no harm as nothing is looked up by it.
        return static_cast<int32_t>((static_cast<uint32_t>(pathID) << 1) & 0x7FFFFFFEu);
    }
    void InstanceIDToFileLocation(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
    void MakeObjectUnpersistent(int32_t) override {}

    // Null between inputs, when every file location resolves to 0.
    const SerializedFile* m_File = nullptr;
    size_t m_Touched = 0;
};

FuzzPersistentManager gManager;


// Object is registered before the classes that name it as their base, and InitializeAllClasses
// runs after the last registration. The names are engine class names, but the producers make the
// small fuzz classes above.
void RegisterFuzzClasses()
{
    RegisterMaximumClassID(221);
    RegisterClass_Object();
    Object::RegisterClass(kPointersClassID, CLASS_Object, "GameObject", sizeof(FuzzPointers),
                          &ProduceObject<FuzzPointers>, false);
    // The only entry registered as abstract, so a table can also list an object of a class that
    // has no instances of its own.
    Object::RegisterClass(kAbstractClassID, CLASS_Object, "Component", sizeof(Object), &ProduceAbstractObject,
                          true);
    Object::RegisterClass(kScalarsClassID, CLASS_Object, "Texture2D", sizeof(FuzzScalars),
                          &ProduceObject<FuzzScalars>, false);
    Object::RegisterClass(kStringsClassID, CLASS_Object, "Mesh", sizeof(FuzzStrings),
                          &ProduceObject<FuzzStrings>, false);
    Object::RegisterClass(kScriptClassID, CLASS_Object, "MonoBehaviour", sizeof(FuzzScript),
                          &ProduceObject<FuzzScript>, false);
    Object::InitializeAllClasses();
}

// Each block is its own exact-size allocation, so a read past any block's end meets a redzone.
struct InputBlocks
{
    explicit InputBlocks(const uint8_t* data, size_t size)
    {
        const size_t blockSize = SerializedFileFormat::kMemoryBlockSize;
        for (size_t at = 0; at < size; at += blockSize)
        {
            const size_t length = size - at < blockSize ? size - at : blockSize;
            uint8_t* block = static_cast<uint8_t*>(std::malloc(length));
            std::memcpy(block, data + at, length);
            blocks.push_back(block);
        }
        // An empty input still gets one entry, a null one, so the block array handed to the file
        // is never empty.
        if (blocks.empty())
            blocks.push_back(nullptr);
    }
    // The blocks belong to this struct and are freed here, so they must outlive any file that
    // reads from them.
    ~InputBlocks()
    {
        for (uint8_t* block : blocks)
            std::free(block);
    }

    std::vector<uint8_t*> blocks;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The classes and the manager have to be in place before the first input, since reading
    // objects and pointers depends on both.
    fuzzsetup::InitializeFuzzerThread();
    RegisterFuzzClasses();
    SetPersistentManagerInterface(&gManager);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared before the file so that it is destroyed after it: the file reads from these blocks
    // for as long as it lives.
    InputBlocks input(data, size);
    SerializedFile file;
    // A refused file gets a second chance as the built-in resources file, which skips the version check
    // and marks its objects hidden.
    if (!file.InitializeFromMemory("fuzz", input.blocks.data(), size, 0, 0) &&
        !file.InitializeFromMemory("fuzz", input.blocks.data(), size, 0,
                                   SerializedFile::kOptionBuiltinResources))
        return 0;
    gManager.m_File = &file;

    // Visits every external, including those no pointer field refers to.
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
        gManager.m_Touched += file.GetExternal(i).pathName.size();

    dynamic_array<int32_t> loadable;
    // The list is not used afterwards; the call is made to run the collection over whatever table
    // the input produced.
    file.CollectLoadableObjects(loadable);

    // Copy the table: reading must not change it, and the copy keeps the loop independent of it.
    const SerializedFile::ObjectTable table = file.GetObjectTable();
    // Instance ids are handed out in steps of two, so three objects get 2, 4 and 6.
    InstanceID nextID = 2;
    for (const SerializedObjectEntry& entry : table)
    {
        // Lookups by path id must agree with the entry being visited. This also means path ids
        // have to be unique in an accepted file: two entries with one path id and different
        // classes could not both pass the class check.
        if (file.IsAvailable(entry.pathID) != (entry.isDestroyed == 0))
            std::abort();
        if (file.GetClassID(entry.pathID) != entry.classID)
            std::abort();
        Object* object = nullptr;
        // A null object is an accepted outcome, for example when the entry's data cannot be read.
        // Any object that is made gets deleted within the same pass, so objects do not pile up
        // over a long table.
        file.ReadObject(entry.pathID, nextID, CreateForLoadingThread, true, object);
        nextID += 2;
        // Hide flags are checked only for files opened by the second attempt, with the built-in
        // resources option.
        if (object != nullptr && (file.GetOptions() & SerializedFile::kOptionBuiltinResources) != 0 &&
            object->GetHideFlags() != 15)
            std::abort();
        DeleteObjectNow(object);
    }
    if (!table.empty())
    {
        file.MarkObjectDestroyed(table.front().pathID);
        // Also tries the id after the last entry's, which the table may not contain. The
        // comparison with INT32_MAX keeps the addition from overflowing.
        if (table.back().pathID < INT32_MAX)
            file.MarkObjectDestroyed(table.back().pathID + 1);
        Object* object = nullptr;
        // The first object was marked destroyed just above, so reading it has to produce nothing,
        // even if the loop managed to read it earlier.
        file.ReadObject(table.front().pathID, nextID, CreateForLoadingThread, true, object);
        if (object != nullptr)
            std::abort();
    }
    // The file is a local that ends with this function, so the manager must let go of it first.
    gManager.m_File = nullptr;
    return 0;
}
