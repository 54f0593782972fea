#pragma once
// The per-level manager (manager-table slot 18) whose class hooks make and destroy the renderer scene. It
// owns the level's occlusion data (a tome of the occlusion kit, OcclusionKit.h) with the renderers the
// tome's objects stand for; the renderer scene builds its occlusion state from it before the next camera
// cull. The tome is saved as m_PVSData, its one block of bytes written back as the kit loaded it; bytes the
// kit refuses leave no tome, and the scene culls by frustum alone. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/PersistentPointer.h"

class Renderer;
struct OcclusionTome;

// No class of this engine: the tome's portal references are kept and saved, but never resolve.
class OcclusionPortal
{
public:
    static const char* GetClassStringStatic() { return "OcclusionPortal"; }
};

class SceneSettings : public LevelGameManager
{
public:
    explicit SceneSettings(MemoryLabel label) : LevelGameManager(label), m_Tome(nullptr), m_QueryMode(1) {}
    // The scene drops its occlusion state first when it uses this tome; then the tome is released.
    ~SceneSettings() override;

    // The scene rebuilds its occlusion state from this manager before the next camera cull.
    void PostLoad(int mode) override;

    // Takes the tome (released with the kit, the previous one first) and the renderers its objects stand
    // for, and tells the scene its occlusion state is out of date.
    void SetOcclusionData(OcclusionTome* tome, const std::vector<PPtr<Renderer>>& objects);
    OcclusionTome* GetTome() const { return m_Tome; }
    uint32_t GetQueryMode() const { return m_QueryMode; }
    void SetQueryMode(uint32_t mode) { m_QueryMode = mode; }
    const std::vector<PPtr<Renderer>>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    // Portals are a class this engine does not register: the entries never resolve.
    const std::vector<PPtr<OcclusionPortal>>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }
    // Bytes of the results buffer an occlusion query of the current tome fills; 0 without a tome.
    size_t GetOcclusionResultsSize() const;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Reading releases the current tome (after the scene let go of it) and loads the new bytes through the
    // kit; writing saves the tome's block, or no bytes without a tome.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Class hooks: the global renderer scene lives from InitializeClass to CleanupClass.
    static void InitializeClass();
    static void CleanupClass();

    static int GetClassIDStatic() { return CLASS_SceneSettings; }
    static const char* GetClassStringStatic() { return "SceneSettings"; }

private:
    OcclusionTome* m_Tome;
    uint32_t m_QueryMode;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<PPtr<OcclusionPortal>> m_PVSPortalsArray;

    void GetTomeBytes(std::vector<uint8_t>& bytes) const;
    void ReplaceTome(const std::vector<uint8_t>& bytes);
};

template <class TransferFunction> inline void SceneSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    std::vector<uint8_t> bytes;
    if constexpr (TransferFunction::IsWriting())
        GetTomeBytes(bytes);
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        ReplaceTome(bytes);
    transfer.Transfer(m_QueryMode, "m_QueryMode");
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

// Registers LevelGameManager (and its bases) first when they are missing.
void RegisterClass_SceneSettings();
