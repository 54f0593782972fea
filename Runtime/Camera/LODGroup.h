#pragma once
// A component that shows different renderers (levels of detail) by how tall its object is on screen. Each
// LOD names renderers and the relative screen height above which it is used; below the smallest the
// whole group is culled. While registered the group has a record in the LOD group manager (index >= 1, or
// 0 while disabled, which draws none of its renderers) and claims its renderers: their scene nodes carry
// the group's index and the bits of the LODs that list them. A renderer keeps the first group that claims
// it. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/Vector3.h"

class Renderer;
class PPtrRemapTransfer;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    LOD() : screenRelativeHeight(0.0f) {}
    explicit LOD(float height) : screenRelativeHeight(height) {}

    // The LOD is used while the group's relative screen height is above it.
    float screenRelativeHeight;
    std::vector<LODRenderer> renderers;

    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(renderers, "renderers");
    }
};

class LODGroup : public Halvo::Component
{
public:
    enum
    {
        kMaximumLODLevels = 8
    };

    explicit LODGroup(MemoryLabel label);
    // Unregisters: the claimed renderers are let go and the record leaves the manager.
    ~LODGroup() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // Reference point at the origin, size 1, no fading, no LODs.
    void Reset() override;
    // After a reset: three LODs at 0.6, 0.3 and 0.1 without renderers.
    void ApplyReset() override;
    // Cuts the LODs to the first eight.
    void CheckConsistency() override;
    // Registers anew when the game object is active.
    void PostLoad(int mode) override;
    void Deactivate(int mode) override;

    // m_Size times the largest component of the transform's lossy world scale.
    float GetWorldSize() const;
    Vector3f GetWorldReferencePoint() const;

    void Register();
    void Unregister();
    void RegisterCachedRenderers();
    void ClearCachedRenderers();
    // Stores the index and writes it into the scene nodes of every claimed renderer.
    void SetLODGroupIndex(int index);
    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    // The group's index and the bits of the LODs that list the renderer (0 when none does).
    void GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const;
    // A claimed renderer is being destroyed.
    void RemoveCachedRenderer(Renderer* renderer);
    const std::vector<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }
    // Scale changes (flag 8) rebuild the record; other changes move its reference point only.
    void OnTransformChanged(int flags);

    int GetLODCount() const { return static_cast<int>(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[static_cast<size_t>(index)]; }
    // Edits take effect at the next registration (as loading does).
    void SetLODs(const std::vector<LOD>& lods) { m_LODs = lods; }
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Class hooks: the LOD group manager lives from InitializeClass to CleanupClass, and the transform
    // message handler is registered.
    static void InitializeClass();
    static void CleanupClass();

    static int GetClassIDStatic() { return CLASS_LODGroup; }
    static const char* GetClassStringStatic() { return "LODGroup"; }

private:
    Vector3f m_LocalReferencePoint;
    float m_Size;
    std::vector<LOD> m_LODs;
    int m_LODGroupIndex;
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    std::vector<Renderer*> m_CachedRenderers;
};

template <class TransferFunction> inline void LODGroup::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", 0x200000);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
}

// Registers Component (and its bases) first when they are missing.
void RegisterClass_LODGroup();
