/*
 * Runs the registered Animation components from the fixed-step or per-frame list and hands
 * serialization on to the base class. Update moves the chosen list into a local one and returns
 * each node to the member list before running its component. A component that registers during the
 * pass joins the member list and waits for the next update.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

AnimationManager::AnimationManager(MemoryLabel label) : GlobalGameManager(label) {}

AnimationManager::~AnimationManager()
{
    m_Animations.Clear();
    m_FixedAnimations.Clear();
}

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
    TimeManager* time = GetTimeManager();
    // A missing time manager gives time 0 here and the per-frame list below.
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    LinkedList& list = time != nullptr && time->IsUsingFixedTimeStep() ? m_FixedAnimations : m_Animations;
    // Each component goes back before it runs, so it may unlink itself or any other from its events.
    LinkedList pending;
    pending.Swap(list);
    // Taking from the back and pushing to the front keeps the order: C, B, A runs A, B, C and ends
    // as C, B, A again.
    while (LinkedListElement* element = pending.back())
    {
        list.PushFront(*element);
        static_cast<ListNode<Animation>*>(element)->GetData()->UpdateAnimation(now);
    }
    pending.Clear();
}

AnimationManager* GetAnimationManagerPtr()
{
    return GetAnimationManager<AnimationManager>();
}

void RegisterClass_AnimationManager()
{
    // The parent's record must exist before this class names it.
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_AnimationManager, CLASS_GlobalGameManager, "AnimationManager",
                          static_cast<int>(sizeof(AnimationManager)), &ProduceObject<AnimationManager>,
                          false);
}
