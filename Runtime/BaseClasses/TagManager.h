#pragma once
// The global settings manager (manager-table slot 2) that stores the project's tags and layer names.
// It holds no state of its own: writing collects the process-wide registries of Tags.h, reading
// rebuilds them, and they outlive the manager.
//
// Threading: main thread only, like the registries.

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags.h"

class TagManager : public GlobalGameManager
{
public:
    explicit TagManager(MemoryLabel label) : GlobalGameManager(label) {}

    int GetClassID() const override;
    // "tags" (the project's tags from 20000 on, ending with an empty entry), then the 32 layer names.
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    // Rebuilds the registries: built-in entries, the read tags from 20000 on, the read user layers.
    // Data that runs out leaves the registries as they were (the cursor reports it).
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "TagManager".
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The fields as stored; the members are only staging for one transfer.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_TagManager; }
    static const char* GetClassStringStatic() { return "TagManager"; }

private:
    void ClearStaging();

    std::vector<std::string> m_Tags;
    std::string m_Layers[kNumLayers];
};

template <class TransferFunction> inline void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Tags, "tags", 0x800);
    char name[32];
    for (int i = 0; i < kNumLayers; ++i)
    {
        if (i < kFirstUserLayer)
            std::snprintf(name, sizeof(name), "Builtin Layer %d", i);
        else
            std::snprintf(name, sizeof(name), "User Layer %d", i);
        transfer.Transfer(m_Layers[i], name, i < kFirstUserLayer ? 16 : 0);
        // Strings do not align themselves.
        transfer.Align();
    }
}

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_TagManager();
