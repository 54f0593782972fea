#pragma once
// The global settings object of manager-table slot 11 (GetBuildSettings, from ManagerTable.h): the levels
// of the build in build order and a few build-wide switches. After loading, level index 0 always exists:
// its file is "mainData", and level i > 0 lives in the file "level<i-1>".
//
// Threading: filled by loading, then read-only, read from the main thread. Strings answered by reference
// stay valid until the next load into the object.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeTraits.h"

// One stored entry of the class-hash table: "pair" of "first" ("int") and "second" ("UInt32").
struct ClassHashPair
{
    int32_t first;
    uint32_t second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <> struct SerializeTraits<ClassHashPair>
{
    enum : size_t
    {
        kMinimumSerializedSize = 8
    };
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignsAsArrayElement = false;
    static const char* GetTypeString() { return ClassHashPair::GetTypeString(); }
    template <class TransferFunction> static void Transfer(ClassHashPair& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// The map from class id to hash, kept as an array of pairs sorted by class id with one entry per id; stored
// as "map" holding an "Array" of "data" pairs.
class ClassHashMap
{
public:
    typedef std::vector<ClassHashPair>::const_iterator const_iterator;

    // Null when the class id has no entry; valid until the map changes.
    const uint32_t* Find(int32_t classID) const;
    // Inserts or replaces the class id's entry.
    void Set(int32_t classID, uint32_t hash);
    void clear() { m_Entries.clear(); }
    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }

    static const char* GetTypeString() { return "map"; }
    // Read data may be unsorted or repeat a class id: it is sorted, and the first entry of an id is kept.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(m_Entries);
        if (transfer.IsReading())
            Normalize();
    }

private:
    void Normalize();

    std::vector<ClassHashPair> m_Entries;
};

class BuildSettings : public GlobalGameManager
{
public:
    // The defaults: no levels, the three switches on, m_Version "1.6.0" and its numeric version.
    explicit BuildSettings(MemoryLabel label);

    int GetClassID() const override;
    // Rebuilds the level files from the levels (index 0 always exists afterwards) and the numeric version.
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "BuildSettings", version 2.
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The level file of the index ("mainData", "level0", ...); empty when out of range.
    std::string LevelFileForIndex(int index) const;
    // The level's project path without its folders and extension; empty when out of range.
    std::string LevelNameForIndex(int index) const;
    // The first index whose level name equals name, ignoring ASCII case; -1 when none.
    int IndexOfLevelName(const std::string& name) const;
    int GetLevelCount() const { return static_cast<int>(levels.size()); }

    const std::vector<std::string>& GetLevels() const { return levels; }
    const std::vector<std::string>& GetLevelFiles() const { return m_LevelFiles; }
    bool GetEnableDynamicBatching() const { return enableDynamicBatching; }
    bool GetIsDebugBuild() const { return isDebugBuild; }
    bool GetUsesOnMouseEvents() const { return usesOnMouseEvents; }
    // The engine version that produced the data.
    const std::string& GetVersion() const { return m_Version; }
    // The packed form of m_Version (see GetNumericVersion in Word.h); scripts read it as the engine version.
    int GetNumericVersion() const { return m_NumericVersion; }
    const ClassHashMap& GetRuntimeClassHashes() const { return runtimeClassHashes; }

    // "levels", "enableDynamicBatching", "isDebugBuild", "usesOnMouseEvents", align, "m_Version", align,
    // "runtimeClassHashes".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_BuildSettings; }
    static const char* GetClassStringStatic() { return "BuildSettings"; }

private:
    std::vector<std::string> levels;
    std::vector<std::string> m_LevelFiles;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    std::string m_Version;
    int m_NumericVersion;
    ClassHashMap runtimeClassHashes;
};

// A basic field stored under a type name of its own ("int" rather than "SInt32"); only the type-tree
// visitor sees the difference.
template <class TransferFunction, class T>
inline void TransferNamedBasicField(TransferFunction& transfer, T& value, const char* name, const char*)
{
    transfer.Transfer(value, name);
}
void TransferNamedBasicField(TypeTreeTransfer& transfer, int32_t& value, const char* name,
                             const char* typeName);
void TransferNamedBasicField(TypeTreeTransfer& transfer, uint32_t& value, const char* name,
                             const char* typeName);

template <class TransferFunction> inline void ClassHashPair::Transfer(TransferFunction& transfer)
{
    TransferNamedBasicField(transfer, first, "first", "int");
    TransferNamedBasicField(transfer, second, "second", "UInt32");
}

template <class TransferFunction> inline void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
}

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_BuildSettings();
