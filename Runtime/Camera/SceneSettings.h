#pragma once
// The per-level manager (manager-table slot 18) whose class hooks make and destroy the renderer scene.
// It carries no occlusion data yet, so the scene culls by frustum alone. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"

class SceneSettings : public LevelGameManager
{
public:
    explicit SceneSettings(MemoryLabel label) : LevelGameManager(label) {}

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        LevelGameManager::Transfer(transfer);
    }

    // Class hooks: the global renderer scene lives from InitializeClass to CleanupClass.
    static void InitializeClass();
    static void CleanupClass();

    static int GetClassIDStatic() { return CLASS_SceneSettings; }
    static const char* GetClassStringStatic() { return "SceneSettings"; }
};

// Registers LevelGameManager (and its bases) first when they are missing.
void RegisterClass_SceneSettings();
