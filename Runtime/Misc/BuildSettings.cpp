/*
 * Keeps the build's level list, its switches and a sorted table of class hashes, and answers
 * look-ups on them. Loading fills the stored fields through the shared Transfer template; PostLoad
 * must then run, because the level files and the numeric version are derived there and not stored.
 * Level look-ups by index check their range and answer an empty string outside it. Registration
 * also connects the dynamic batching switch to the mesh renderer code.
 */
#include "Runtime/Misc/BuildSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The constructor derives both the text and the numeric version from this, so the two agree before
// any load.
const char* const kDefaultVersion = "1.6.0";
const char* const kMainDataFile = "mainData";

// Compares ids only, so a search key may carry any hash.
bool ClassIDLess(const ClassHashPair& a, const ClassHashPair& b)
{
    return a.first < b.first;
}

template <class T>
void TransferBasicFieldAs(TypeTreeTransfer& transfer, T& value, const char* name, const char* typeName)
{
    transfer.BeginTransfer(name, typeName, &value, 0);
    transfer.TransferBasicData(value);
    transfer.EndTransfer();
}
} // namespace

// Being plain functions, these overloads win over the header's template for the type-tree visitor,
// so ClassHashPair's fields reach them without a special case.
void TransferNamedBasicField(TypeTreeTransfer& transfer, int32_t& value, const char* name,
                             const char* typeName)
{
    TransferBasicFieldAs(transfer, value, name, typeName);
}

void TransferNamedBasicField(TypeTreeTransfer& transfer, uint32_t& value, const char* name,
                             const char* typeName)
{
    TransferBasicFieldAs(transfer, value, name, typeName);
}

const uint32_t* ClassHashMap::Find(int32_t classID) const
{
    const ClassHashPair key = {classID, 0};
    std::vector<ClassHashPair>::const_iterator it =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &ClassIDLess);
    if (it == m_Entries.end() || it->first != classID)
        return nullptr;
    return &it->second;
}

void ClassHashMap::Set(int32_t classID, uint32_t hash)
{
    const ClassHashPair entry = {classID, hash};
    std::vector<ClassHashPair>::iterator it =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), entry, &ClassIDLess);
    // lower_bound gives the first id not below the new one, so inserting there keeps the order:
    // with ids 1, 4 and 9, setting 4 replaces its hash and setting 5 inserts before 9.
    if (it != m_Entries.end() && it->first == classID)
        it->second = hash;
    else
        m_Entries.insert(it, entry);
}

void ClassHashMap::Normalize()
{
    // Lookups search the entries in halves: data that breaks the order must not hide entries.
    std::stable_sort(m_Entries.begin(), m_Entries.end(), &ClassIDLess);
    // unique drops only neighbouring repeats, hence the sort first, and the sort is stable so that
    // the entry read first survives: ids 5, 3, 5 become 3 and the first 5.
    m_Entries.erase(std::unique(m_Entries.begin(), m_Entries.end(),
                                [](const ClassHashPair& a, const ClassHashPair& b)
                                { return a.first == b.first; }),
                    m_Entries.end());
}

BuildSettings::BuildSettings(MemoryLabel label)
    : GlobalGameManager(label), enableDynamicBatching(true), isDebugBuild(true), usesOnMouseEvents(true),
      m_Version(kDefaultVersion), m_NumericVersion(static_cast<int>(::GetNumericVersion(kDefaultVersion)))
{
}

int BuildSettings::GetClassID() const
{
    return CLASS_BuildSettings;
}

void BuildSettings::PostLoad(int)
{
    // The copy only gives the file list its length; each name is overwritten below.
    m_LevelFiles = levels;
    if (levels.empty())
    {
        // Index 0 always exists: the first level is the one inside mainData.
        m_LevelFiles.assign(1, kMainDataFile);
        // Keeps both lists the same length, so the level count is 1 and index 0 is valid in
        // either.
        levels.assign(1, std::string());
    }
    else
    {
        // Three levels give "mainData", "level0" and "level1": file numbers run one behind the
        // level index.
        m_LevelFiles[0] = kMainDataFile;
        for (size_t i = 1; i < m_LevelFiles.size(); ++i)
            m_LevelFiles[i] = FormatString("level%d", static_cast<int>(i - 1));
    }
    m_NumericVersion = static_cast<int>(::GetNumericVersion(m_Version));
}

// The four visitors go through one Transfer template, so the field order cannot differ between
// writing, reading and the type tree.
void BuildSettings::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void BuildSettings::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void BuildSettings::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void BuildSettings::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(2);
    Transfer(transfer);
    transfer.EndTransfer();
}

std::string BuildSettings::LevelFileForIndex(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_LevelFiles.size())
        return std::string();
    return m_LevelFiles[static_cast<size_t>(index)];
}

std::string BuildSettings::LevelNameForIndex(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= levels.size())
        return std::string();
    return DeletePathNameExtension(GetLastPathNameComponent(levels[static_cast<size_t>(index)]));
}

int BuildSettings::IndexOfLevelName(const std::string& name) const
{
    for (size_t i = 0; i < levels.size(); ++i)
    {
        // Levels of the same name in different folders are not told apart; the lowest index wins.
        if (StrICmp(LevelNameForIndex(static_cast<int>(i)), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

namespace
{
bool IsDynamicBatchingEnabled()
{
    const BuildSettings* settings = GetBuildSettings();
    // Batching counts as off while no settings object exists.
    return settings != nullptr && settings->GetEnableDynamicBatching();
}
} // namespace

void RegisterClass_BuildSettings()
{
    // Hands over a function instead of a value, so the switch is read from the current settings at
    // each query.
    SetDynamicBatchingQuery(&IsDynamicBatchingEnabled);
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_BuildSettings, CLASS_GlobalGameManager, BuildSettings::GetClassStringStatic(),
                          static_cast<int>(sizeof(BuildSettings)), &ProduceObject<BuildSettings>, false);
}
