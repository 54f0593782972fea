/*
 * Keeps a level's occlusion tome and the scene that queries it in step. Code that replaces or
 * frees a tome the scene uses first marks the scene's occlusion state dirty, while the memory is
 * still there, and then has the kit release the block. On loading, TransferRead goes through the
 * shared Transfer template to ReplaceTome, and PostLoad then asks the scene for a rebuild. The
 * class hooks create and delete the global scene that the other methods look up.
 */
#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/OcclusionKit.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

SceneSettings::~SceneSettings()
{
    // The scene may be using another manager's tome by now, so it is disturbed only when it holds
    // this one.
    HalvoScene* scene = GetSceneRendererList();
    if (scene != nullptr && m_Tome != nullptr && scene->GetOcclusionData() == m_Tome)
        scene->SetOcclusionDirty();
    GetOcclusionKit().ReleaseTome(m_Tome);
    m_Tome = nullptr;
}

void SceneSettings::PostLoad(int mode)
{
    LevelGameManager::PostLoad(mode);
    if (HalvoScene* scene = GetSceneRendererList())
        scene->SetOcclusionDirty();
}

void SceneSettings::SetOcclusionData(OcclusionTome* tome, const std::vector<PPtr<Renderer>>& objects)
{
    HalvoScene* scene = GetSceneRendererList();
    // The scene must not keep a query of the tome released below.
    if (scene != nullptr)
        scene->SetOcclusionDirty();
    // Passing the current tome again must not free it, as m_Tome would then point at released
    // memory.
    if (tome != m_Tome)
        GetOcclusionKit().ReleaseTome(m_Tome);
    m_Tome = tome;
    m_PVSObjectsArray = objects;
}

void SceneSettings::GetTomeBytes(std::vector<uint8_t>& bytes) const
{
    // Without a tome the range runs from null to null plus 0, which leaves the vector empty.
    const size_t size = m_Tome != nullptr ? GetOcclusionKit().GetTomeSize(m_Tome) : 0;
    const uint8_t* block = reinterpret_cast<const uint8_t*>(m_Tome);
    bytes.assign(block, block + size);
}

void SceneSettings::ReplaceTome(const std::vector<uint8_t>& bytes)
{
    // The scene must not keep a query of the tome released here; PostLoad rebuilds it.
    HalvoScene* scene = GetSceneRendererList();
    if (scene != nullptr && m_Tome != nullptr && scene->GetOcclusionData() == m_Tome)
        scene->SetOcclusionDirty();
    OcclusionKit& kit = GetOcclusionKit();
    kit.ReleaseTome(m_Tome);
    // m_Tome is overwritten straight after the release, so the old pointer is not kept even when
    // the load yields no tome.
    m_Tome = kit.LoadTome(bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

size_t SceneSettings::GetOcclusionResultsSize() const
{
    return m_Tome != nullptr ? GetOcclusionKit().GetResultsSize(m_Tome) : 0;
}

int SceneSettings::GetClassID() const
{
    return CLASS_SceneSettings;
}

void SceneSettings::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void SceneSettings::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void SceneSettings::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void SceneSettings::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void SceneSettings::InitializeClass()
{
    if (GetSceneRendererList() == nullptr)
        SetSceneRendererList(HALVO_NEW(HalvoScene, kMemRenderer)());
}

void SceneSettings::CleanupClass()
{
    HalvoScene* scene = GetSceneRendererList();
    // The global is cleared before the delete, so nothing run by the scene's destructor can reach
    // a half-destroyed scene through it.
    SetSceneRendererList(nullptr);
    if (scene != nullptr)
        HALVO_DELETE(scene, kMemRenderer);
}

void RegisterClass_SceneSettings()
{
    if (Object::ClassIDToRecord(CLASS_LevelGameManager) == nullptr)
        RegisterClass_LevelGameManager();
    Object::RegisterClass(CLASS_SceneSettings, CLASS_LevelGameManager, "SceneSettings",
                          static_cast<int>(sizeof(SceneSettings)), &ProduceObject<SceneSettings>, false);
}
