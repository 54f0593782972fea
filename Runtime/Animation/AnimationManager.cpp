#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

AnimationManager::AnimationManager(MemoryLabel label) : GlobalGameManager(label) {}

AnimationManager::~AnimationManager() = default;

int AnimationManager::GetClassID() const
{
    return CLASS_AnimationManager;
}

void AnimationManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AnimationManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void AnimationManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void AnimationManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void AnimationManager::Update()
{
    TraceServiceCall("AnimationManager::Update");
}

AnimationManager* GetAnimationManagerPtr()
{
    return GetAnimationManager<AnimationManager>();
}

void RegisterClass_AnimationManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_AnimationManager, CLASS_GlobalGameManager, "AnimationManager",
                          static_cast<int>(sizeof(AnimationManager)), &ProduceObject<AnimationManager>,
                          false);
}
