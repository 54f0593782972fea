#pragma once
// The legacy animation manager: a global game manager (manager-table slot 8) updating the playing
// animations, the fixed-step list while the fixed time is active, else the per-frame list. Components
// push themselves to the front of a list, so each update runs them in registration order. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationManager : public GlobalGameManager
{
public:
    explicit AnimationManager(MemoryLabel label);
    ~AnimationManager() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    virtual void Update();

    // Elements are the components' ListNode<Animation> manager nodes.
    LinkedList& GetFrameList() { return m_Animations; }
    LinkedList& GetFixedList() { return m_FixedAnimations; }

    // No fields of its own.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_AnimationManager; }
    static const char* GetClassStringStatic() { return "AnimationManager"; }

private:
    LinkedList m_Animations;
    LinkedList m_FixedAnimations;
};

template <class TransferFunction> inline void AnimationManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

// The manager of slot 8, null when the slot is empty.
AnimationManager* GetAnimationManagerPtr();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_AnimationManager();
