/*
 * Gathers engine objects and ready-made bytes into one table per output file, keyed by local id,
 * and turns those tables into serialized bytes when asked. The adders go through Impl::Add, which
 * stores the entry and, for an object, remembers under its instance id which file and local id it
 * received. During a build Impl stands in as the global persistent manager, so the write transfers
 * call back into InstanceIDToFileLocation, which answers from that record and extends the current
 * file's externals as it goes. Objects therefore have to be added before the build that should
 * resolve pointers to them.
 */
#include "tools/DataFolderWriter/DataFolderWriter.h"

#include <algorithm>
#include <set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const char* const kWriterSource = "tools/DataFolderWriter/DataFolderWriter";
// Slots 0 to 22 take local ids 1 to 23, which ends just below kFirstMainDataSceneID (24); the two
// constants have to change together.
const int kManagerSlotCount = 23;

// Logs and answers false, so a bool method can return the call directly; methods that answer a
// local id call it and then return 0 themselves.
bool Refuse(const std::string& reason)
{
    LogMessageString("Data folder not written: " + reason, 0, kWriterSource, 0, kLogModeError, 0);
    return false;
}

// One object of an output file. Either object is set and its bytes are produced during the build,
// or object is null and data is copied out unchanged.
struct Entry
{
    int32_t pathID;
    // Taken from the object when there is one; the class id passed by the caller counts only for
    // stored bytes.
    int classID;
    // The object to write, or null when data holds the stored bytes already.
    Object* object;
    std::vector<uint8_t> data;
    // Writes the object in place of its own write transfer when set.
    std::function<bool(Object&, std::vector<uint8_t>&)> write;
};

// Everything known about one output file between the first add and the build.
struct FileContents
{
    // Ordered by local id, so a build writes the objects in ascending id order whatever order they
    // were added in.
    std::map<int32_t, Entry> entries;
    // Instance ids in the order the assets were added; they become pointers only when the
    // PreloadData is written.
    std::vector<InstanceID> preload;
    // Set through AddSharedAsset and OmitPreloadData only. A file filled just through AddObject or
    // AddObjectData gets no PreloadData, whatever its name is.
    bool hasSharedAssets = false;
    bool omitPreloadData = false;
    // Where the search for a free id starts. It only moves forward, and ids taken explicitly are
    // stepped over when an automatic id is needed.
    int32_t nextPathID = 1;
    // Externals in the order of their file ids (file id k is externals[k - 1]).
    std::vector<std::string> externals;
};

struct Location
{
    std::string fileName;
    int32_t pathID;
};
} // namespace

// The tables behind the public class, and at the same time the persistent manager that write
// transfers see during a build. The writing pointer is non-null only in that time.
struct DataFolderWriter::Impl : public PersistentManagerInterface
{
    // Keyed by the name that references use, so built-in resources sit under kBuiltinResourcesPath
    // and not under their name on disk. Map elements do not move on insertion, so a FileContents
    // reference stays valid while other files are added.
    std::map<std::string, FileContents> files;
    // Holds objects only. Entries made of stored bytes have no instance id, so no pointer can be
    // resolved to them.
    std::map<InstanceID, Location> locations;
    std::set<int> preloadLevels;
    // The file being written while building.
    FileContents* writing = nullptr;
    std::string writingName;

    // Finds the file's table or creates it. mainData starts its automatic ids above the manager
    // slots, so a scene object added first can't occupy the id of a manager added later.
    FileContents& File(const std::string& name)
    {
        std::map<std::string, FileContents>::iterator it = files.find(name);
        if (it == files.end())
        {
            it = files.emplace(name, FileContents()).first;
            if (name == DataFolderLevelFileName(0))
                it->second.nextPathID = kFirstMainDataSceneID;
        }
        return it->second;
    }

    // Common path of the adders: checks the object, settles the local id, then records entry and
    // location. Answers the id, or 0 after logging; 0 can mean failure because it is never handed
    // out as an id.
    int32_t Add(const std::string& fileName, Object* object, int classID, const std::vector<uint8_t>& data,
                int32_t pathID)
    {
        // One object has one location, since a pointer to it can be written as one file and id
        // only. Stored bytes skip this check and the next one.
        if (object != nullptr && locations.count(object->GetInstanceID()) != 0)
        {
            Refuse(FormatString("the object %d was added twice.", object->GetInstanceID()));
            return 0;
        }
        if (object != nullptr && object->GetInstanceID() == 0)
        {
            Refuse("an object without an instance id can't be referenced; register it first.");
            return 0;
        }
        FileContents& file = File(fileName);
        if (pathID == 0)
        {
            // With ids 1 and 2 taken explicitly and nextPathID still 1, the loop stops at 3; the
            // object gets 3 and the next search starts at 4.
            while (file.entries.count(file.nextPathID) != 0)
                ++file.nextPathID;
            pathID = file.nextPathID++;
        }
        // An automatic id is already known to be free here, so this mainly judges ids chosen by
        // the caller.
        if (pathID < 0 || file.entries.count(pathID) != 0)
        {
            Refuse(FormatString("local id %d of '%s' is taken or invalid.", pathID, fileName.c_str()));
            return 0;
        }
        Entry entry;
        entry.pathID = pathID;
        entry.classID = object != nullptr ? object->GetClassID() : classID;
        entry.object = object;
        entry.data = data;
        file.entries.emplace(pathID, entry);
        if (object != nullptr)
            locations[object->GetInstanceID()] = Location{fileName, pathID};
        return pathID;
    }

    // Persistent-manager interface while writing: ids of added objects become file locations relative
    // to the file being written.
    Object* ReadObject(int32_t) override { return nullptr; }
    Object* ReadObjectThreaded(int32_t) override { return nullptr; }
    // Nothing is loaded through this interface: lookups answer null or 0 and unpersisting does
    // nothing.
    int32_t FileLocationToInstanceID(int32_t, int32_t) override { return 0; }
    void MakeObjectUnpersistent(int32_t) override {}
    // Translates an instance id into the pair stored for a pointer. The pair stays (0, 0), a null
    // pointer, for id 0, for an object that was not added, and outside a build.
    void InstanceIDToFileLocation(int32_t id, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
        std::map<InstanceID, Location>::const_iterator it = locations.find(id);
        if (id == 0 || it == locations.end() || writing == nullptr)
            return;
        pathID = it->second.pathID;
        // File id 0 with a nonzero local id means the file being written itself.
        if (it->second.fileName == writingName)
            return;
        std::vector<std::string>& externals = writing->externals;
        std::vector<std::string>::iterator external =
            std::find(externals.begin(), externals.end(), it->second.fileName);
        if (external == externals.end())
            external = externals.insert(externals.end(), it->second.fileName);
        // File ids count externals from 1: a target in the second external gets 2, and a file
        // first referenced after two others is appended and gets 3.
        fileID = static_cast<int32_t>(external - externals.begin()) + 1;
    }

    // Serializes one table. Writing the objects is what discovers the externals, so the external
    // records are copied last. The caller must have installed this Impl as persistent manager, and
    // resets writing afterwards on success and failure alike.
    bool BuildFile(const std::string& name, FileContents& file, std::vector<uint8_t>& out)
    {
        writing = &file;
        writingName = name;
        // A repeated build numbers its externals afresh; names left from an earlier build would
        // otherwise stay in the file even when nothing refers to them any more.
        file.externals.clear();
        SerializedFileDescription description;
        for (std::map<int32_t, Entry>::iterator it = file.entries.begin(); it != file.entries.end(); ++it)
        {
            SerializedObjectDescription object;
            object.pathID = it->first;
            object.classID = static_cast<int16_t>(it->second.classID);
            object.typeID = it->second.classID;
            // Three sources of data: stored bytes, the writer set by SetObjectWriter, or the
            // object's own write transfer. The first failing object ends the file.
            if (it->second.object == nullptr)
                object.data = it->second.data;
            else if (it->second.write ? !it->second.write(*it->second.object, object.data)
                                      : !WriteEngineObjectData(*it->second.object, object.data))
                return Refuse(
                    FormatString("object %d of '%s' could not be written.", it->first, name.c_str()));
            description.objects.push_back(object);
        }
        // The PreloadData is made here for each build and never enters entries, so GetObjectCount
        // doesn't include it.
        if (file.hasSharedAssets && !file.omitPreloadData)
        {
            PreloadData* preload = HALVO_NEW(PreloadData, kMemBaseObject)(kMemBaseObject);
            for (InstanceID id : file.preload)
                preload->AddAsset(PPtr<Object>(id));
            SerializedObjectDescription object;
            object.pathID = kPreloadDataPathID;
            object.classID = CLASS_PreloadData;
            object.typeID = CLASS_PreloadData;
            const bool written = WriteEngineObjectData(*preload, object.data);
            // Deleted before the result is looked at, so a failed write releases the temporary
            // object too.
            HALVO_DELETE(preload, kMemBaseObject);
            if (!written)
                return Refuse("the PreloadData of '" + name + "' could not be written.");
            description.objects.push_back(object);
        }
        // Keeps the order of the list, because a record's position is the file id already written
        // into the object data.
        for (const std::string& external : file.externals)
        {
            SerializedExternalDescription record;
            record.pathName = external;
            description.externals.push_back(record);
        }
        return WriteSerializedFile(description, out);
    }
};

std::string DataFolderLevelFileName(int levelIndex)
{
    if (levelIndex == 0)
        return "mainData";
    return FormatString("level%d", levelIndex - 1);
}

// Uses the level index unshifted, unlike the level file: index 1 pairs "level0" with
// "sharedassets1.assets".
std::string DataFolderSharedAssetsFileName(int levelIndex)
{
    return FormatString("sharedassets%d.assets", levelIndex);
}

std::string DataFolderBuiltinResourcesFileName()
{
    return kBuiltinResourcesDataFolderName;
}

std::string DataFolderBuiltinResourcesPath(const std::string& dataFolder)
{
    return AppendPathName(dataFolder, DataFolderBuiltinResourcesFileName());
}

// Writes the fields one after another without names, so their order and padding are the format; a
// field moved or left out shifts everything behind it.
std::vector<uint8_t> WriteBuildSettingsData(const std::vector<std::string>& levels)
{
    ObjectDataWriter writer;
    writer.WriteCount(levels.size());
    for (const std::string& level : levels)
    {
        writer.WriteString(level);
        writer.Align();
    }
    writer.WriteBool(true); // enableDynamicBatching
    writer.WriteBool(true); // isDebugBuild
    writer.WriteBool(true); // usesOnMouseEvents
    // The three flags are written back to back and padded once, whereas each string is padded on
    // its own.
    writer.Align();
    writer.WriteString("1.6.0");
    writer.Align();
    writer.WriteCount(0); // runtimeClassHashes
    std::vector<uint8_t> bytes;
    writer.Finish(bytes);
    return bytes;
}

DataFolderWriter::DataFolderWriter() : m_Impl(new Impl()) {}

DataFolderWriter::~DataFolderWriter() {}

// The id slot + 1 is at least 1, so Add never takes it as a request for an automatic id.
bool DataFolderWriter::AddGlobalManager(Object& manager, int slot)
{
    if (slot < 0 || slot >= kManagerSlotCount)
        return Refuse(FormatString("manager slot %d is outside 0 to 22.", slot));
    return m_Impl->Add(DataFolderLevelFileName(0), &manager, 0, {}, slot + 1) != 0;
}

bool DataFolderWriter::AddGlobalManagerData(int slot, int classID, const std::vector<uint8_t>& data)
{
    if (slot < 0 || slot >= kManagerSlotCount)
        return Refuse(FormatString("manager slot %d is outside 0 to 22.", slot));
    return m_Impl->Add(DataFolderLevelFileName(0), nullptr, classID, data, slot + 1) != 0;
}

// Passes 0 to get the next free id: from 24 in mainData, from 1 in the other level files.
int32_t DataFolderWriter::AddSceneObject(int levelIndex, Object& object)
{
    if (levelIndex < 0)
    {
        Refuse(FormatString("level index %d is negative.", levelIndex));
        return 0;
    }
    return m_Impl->Add(DataFolderLevelFileName(levelIndex), &object, 0, {}, 0);
}

int32_t DataFolderWriter::AddSharedAsset(int levelIndex, Object& asset, bool preload)
{
    if (levelIndex < 0)
    {
        Refuse(FormatString("level index %d is negative.", levelIndex));
        return 0;
    }
    // Fetched before Add so that the start id can be raised first; the reference is still good for
    // the preload list afterwards.
    FileContents& file = m_Impl->File(DataFolderSharedAssetsFileName(levelIndex));
    file.hasSharedAssets = true;
    // Local id 1 belongs to the PreloadData.
    file.nextPathID = std::max(file.nextPathID, static_cast<int32_t>(kPreloadDataPathID) + 1);
    const int32_t pathID = m_Impl->Add(DataFolderSharedAssetsFileName(levelIndex), &asset, 0, {}, 0);
    // A refused asset is not listed, so the PreloadData names only assets that are in this file.
    if (pathID != 0 && preload)
        file.preload.push_back(asset.GetInstanceID());
    return pathID;
}

// Creates the file's table if needed, so Build returns the file even when no asset is added. The
// preload list is kept but not written.
void DataFolderWriter::OmitPreloadData(int levelIndex)
{
    FileContents& file = m_Impl->File(DataFolderSharedAssetsFileName(levelIndex));
    file.hasSharedAssets = true;
    file.omitPreloadData = true;
}

bool DataFolderWriter::AddBuiltinResource(Object& object, int32_t localIdentifier)
{
    // Add would read 0 as "choose an id", while a built-in resource must sit at the identifier
    // that references already use.
    if (localIdentifier <= 0)
        return Refuse(FormatString("built-in resource id %d is not positive.", localIdentifier));
    // Kept under the name references use, so pointers into it are written as the player resolves them.
    return m_Impl->Add(kBuiltinResourcesPath, &object, 0, {}, localIdentifier) != 0;
}

int32_t DataFolderWriter::AddObject(const std::string& fileName, Object& object, int32_t pathID)
{
    return m_Impl->Add(fileName, &object, 0, {}, pathID);
}

// The bytes go out as they are: no pointer inside them is translated and no external is added for
// them.
int32_t DataFolderWriter::AddObjectData(const std::string& fileName, int classID,
                                        const std::vector<uint8_t>& data, int32_t pathID)
{
    return m_Impl->Add(fileName, nullptr, classID, data, pathID);
}

// Replaces any writer set before; an empty function brings back the object's own write transfer.
bool DataFolderWriter::SetObjectWriter(const Object& object,
                                       std::function<bool(Object&, std::vector<uint8_t>&)> write)
{
    std::map<InstanceID, Location>::const_iterator it = m_Impl->locations.find(object.GetInstanceID());
    if (object.GetInstanceID() == 0 || it == m_Impl->locations.end())
        return Refuse(FormatString("the object %d has no writer of its own: it was not added.", object.GetInstanceID()));
    // Checking that the entry exists keeps the operator[] below from creating an empty one.
    std::map<std::string, FileContents>::iterator file = m_Impl->files.find(it->second.fileName);
    if (file == m_Impl->files.end() || file->second.entries.count(it->second.pathID) == 0)
        return Refuse(FormatString("the object %d is written by the folder itself.", object.GetInstanceID()));
    file->second.entries[it->second.pathID].write = std::move(write);
    return true;
}

size_t DataFolderWriter::GetObjectCount() const
{
    size_t count = 0;
    for (const std::pair<const std::string, FileContents>& file : m_Impl->files)
        count += file.second.entries.size();
    return count;
}

size_t DataFolderWriter::GetObjectCount(const std::string& fileName) const
{
    // Callers use the name on disk, the table is kept under the reference name; other names pass
    // through unchanged.
    const std::string key = fileName == DataFolderBuiltinResourcesFileName() ? kBuiltinResourcesPath : fileName;
    std::map<std::string, FileContents>::const_iterator it = m_Impl->files.find(key);
    return it == m_Impl->files.end() ? 0 : it->second.entries.size();
}

// Either output may be null when it isn't wanted; both are left untouched when the answer is
// false.
bool DataFolderWriter::GetLocation(const Object& object, std::string* fileName, int32_t* pathID) const
{
    std::map<InstanceID, Location>::const_iterator it = m_Impl->locations.find(object.GetInstanceID());
    if (object.GetInstanceID() == 0 || it == m_Impl->locations.end())
        return false;
    if (fileName != nullptr)
        *fileName = it->second.fileName;
    if (pathID != nullptr)
        *pathID = it->second.pathID;
    return true;
}

// Builds every file or none. A failure ends the loop through ok instead of returning, so the
// previous persistent manager is put back in either case.
bool DataFolderWriter::Build(std::map<std::string, std::vector<uint8_t>>& files)
{
    files.clear();
    PersistentManagerInterface* previous = GetPersistentManagerInterface();
    SetPersistentManagerInterface(m_Impl.get());
    bool ok = true;
    for (std::map<std::string, FileContents>::iterator it = m_Impl->files.begin();
         ok && it != m_Impl->files.end(); ++it)
    {
        const bool builtin = it->first == kBuiltinResourcesPath;
        // Indexing files creates the output entry before the build fills it, which is why a
        // failure clears the whole map below.
        ok = m_Impl->BuildFile(it->first, it->second,
                               files[builtin ? DataFolderBuiltinResourcesFileName() : it->first]);
    }
    m_Impl->writing = nullptr;
    SetPersistentManagerInterface(previous);
    if (!ok)
        files.clear();
    return ok;
}

// Same steps as Build for a single table. Pointers into other files still resolve, since locations
// covers all added objects.
bool DataFolderWriter::BuildFile(const std::string& fileName, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const std::string key = fileName == DataFolderBuiltinResourcesFileName() ? kBuiltinResourcesPath : fileName;
    std::map<std::string, FileContents>::iterator it = m_Impl->files.find(key);
    if (it == m_Impl->files.end())
        return Refuse("'" + fileName + "' holds no object.");
    PersistentManagerInterface* previous = GetPersistentManagerInterface();
    SetPersistentManagerInterface(m_Impl.get());
    const bool ok = m_Impl->BuildFile(it->first, it->second, bytes);
    m_Impl->writing = nullptr;
    SetPersistentManagerInterface(previous);
    if (!ok)
        bytes.clear();
    return ok;
}

// All bytes are built in memory first, so an object that can't be written leaves the disk
// untouched. A failure while writing leaves the files written before it in place.
bool DataFolderWriter::Write(const std::string& folder)
{
    std::map<std::string, std::vector<uint8_t>> files;
    if (!Build(files))
        return false;
    for (std::map<std::string, std::vector<uint8_t>>::const_iterator it = files.begin(); it != files.end();
         ++it)
    {
        const std::string path = AppendPathName(folder, it->first);
        // Done for each file, because a file name may itself contain a subfolder.
        if (!CreateDirectoryRecursive(DeleteLastPathNameComponent(path)))
            return Refuse("the folder of '" + path + "' could not be created.");
        if (!WriteBytesToFile(it->second.data(), it->second.size(), path))
            return Refuse("'" + path + "' could not be written.");
    }
    return true;
}
