#pragma once
// The audio manager: a global game manager (manager-table slot 3) with the per-frame and fixed-step
// audio updates and the pause state. No listener or source exists yet: the updates only report
// themselves and pausing records the state. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"

class AudioManager : public GlobalGameManager
{
public:
    explicit AudioManager(MemoryLabel label);
    ~AudioManager() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Each registered listener's and source's fixed-step update.
    void FixedUpdate();
    // The per-frame audio update.
    void Update();
    // Pausing pauses the playing sources, resuming resumes them.
    void SetPause(bool pause);
    bool IsPaused() const { return m_IsPaused; }

    // No fields of its own yet.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_AudioManager; }
    static const char* GetClassStringStatic() { return "AudioManager"; }

private:
    bool m_IsPaused;
};

template <class TransferFunction> inline void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

// The manager of slot 3, null when the slot is empty.
AudioManager* GetAudioManagerPtr();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_AudioManager();
