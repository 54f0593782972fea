#pragma once
// Writes a player's Data folder from engine objects built in memory: "mainData" (the global managers at
// local id slot + 1, then the first scene's objects), "level%d" files for the other levels, one
// "sharedassets%d.assets" per level with a PreloadData at local id 1 listing the assets to preload, and
// the built-in resources file. Every object is written with its own write transfer; pointers between
// added objects become file references (externals are added as needed), pointers to objects that were
// not added are written as null.
//
// Ownership: the writer only remembers the objects; they must live until Build or Write returns. One
// thread; while building, the writer briefly installs its own persistent-manager interface (the one
// installed before is put back), so no loading may run at the same time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Object;

// The file of a level index as the player names it: 0 -> "mainData", i > 0 -> "level%d" with i - 1.
std::string DataFolderLevelFileName(int levelIndex);
// "sharedassets%d.assets" with the level index.
std::string DataFolderSharedAssetsFileName(int levelIndex);
// The built-in resources file, relative to the Data folder: "halvo default resources", where the player
// looks for it. Files reference it as "Library/halvo default resources" (kBuiltinResourcesPath), which a
// loader must map to DataFolderBuiltinResourcesPath (start-up does, PersistentManager::SetPathRemap).
std::string DataFolderBuiltinResourcesFileName();
std::string DataFolderBuiltinResourcesPath(const std::string& dataFolder);

// The stored form of BuildSettings with the given level list (project paths) and the other fields at
// their defaults; add it with AddGlobalManagerData(11, CLASS_BuildSettings, ...).
std::vector<uint8_t> WriteBuildSettingsData(const std::vector<std::string>& levels);

class DataFolderWriter
{
public:
    enum
    {
        kPreloadDataPathID = 1,
        // Scene objects in mainData come after every manager slot.
        kFirstMainDataSceneID = 24,
    };

    DataFolderWriter();
    ~DataFolderWriter();
    DataFolderWriter(const DataFolderWriter&) = delete;
    DataFolderWriter& operator=(const DataFolderWriter&) = delete;

    // A global manager of mainData at local id slot + 1; false (logged) when the slot is outside 0 to 22
    // or already taken.
    bool AddGlobalManager(Object& manager, int slot);
    // Stored bytes instead of an object, for settings whose fields code cannot set.
    bool AddGlobalManagerData(int slot, int classID, const std::vector<uint8_t>& data);
    // An object of the level's scene (level managers included); answers its local id.
    int32_t AddSceneObject(int levelIndex, Object& object);
    // An asset of the level's shared-assets file (local ids from 2); listed in its PreloadData when
    // preload is set. Answers its local id.
    int32_t AddSharedAsset(int levelIndex, Object& asset, bool preload = true);
    // Writes the level's shared-assets file without its PreloadData (the file is still written).
    void OmitPreloadData(int levelIndex);
    // An object of the built-in resources file at the given local identifier (> 0); pointers to it are
    // written as references to "Library/halvo default resources".
    bool AddBuiltinResource(Object& object, int32_t localIdentifier);
    // Any object into any file of the folder; pathID 0 takes the next free id of that file. Answers the
    // id, or 0 (logged) when the id is taken or the object was already added.
    int32_t AddObject(const std::string& fileName, Object& object, int32_t pathID = 0);
    int32_t AddObjectData(const std::string& fileName, int classID, const std::vector<uint8_t>& data,
                          int32_t pathID = 0);

    // Writes an added object's data with write instead of its own write transfer (while building, so its
    // pointers become file references as the others' do); false (logged) when it was not added.
    bool SetObjectWriter(const Object& object, std::function<bool(Object&, std::vector<uint8_t>&)> write);

    // Where an added object goes (a built-in resource answers the name references use); false when it was
    // not added.
    bool GetLocation(const Object& object, std::string* fileName, int32_t* pathID) const;

    // Objects added so far, in every file (stored bytes included).
    size_t GetObjectCount() const;
    // Objects added so far to one file (a name Build returns; 0 for a file that holds none).
    size_t GetObjectCount(const std::string& fileName) const;

    // The bytes of every file by its name relative to the Data folder; false (logged) when an object could
    // not be written.
    bool Build(std::map<std::string, std::vector<uint8_t>>& files);
    // The bytes of one of those files; false (logged) when it holds no object or one could not be written.
    bool BuildFile(const std::string& fileName, std::vector<uint8_t>& bytes);
    // Builds and writes the files into the folder (created when missing).
    bool Write(const std::string& folder);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
