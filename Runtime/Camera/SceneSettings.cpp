#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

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
