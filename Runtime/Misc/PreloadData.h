#pragma once
// The asset at local id 1 of every shared-assets file: the list of assets a level load reads before the
// level's own objects. Main thread, like every asset; the loading thread only reads a freshly loaded one.

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/PersistentPointer.h"

class PreloadData : public NamedObject
{
public:
    typedef std::vector<PPtr<Object>, STLAllocator<PPtr<Object>>> Assets;

    explicit PreloadData(MemoryLabel label);

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    const Assets& GetAssets() const { return m_Assets; }
    void SetAssets(const Assets& assets) { m_Assets = assets; }
    void AddAsset(PPtr<Object> asset) { m_Assets.push_back(asset); }

    // NamedObject's fields, then m_Assets (a vector of object pointers).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_PreloadData; }
    static const char* GetClassStringStatic() { return "PreloadData"; }

private:
    Assets m_Assets;
};

template <class TransferFunction> inline void PreloadData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

// Registers NamedObject first when it is missing.
void RegisterClass_PreloadData();
