#pragma once
// The component that names the mesh a game object shows. Main thread only. The mesh is held by
// reference: it stays owned by its file or creator, and GetSharedMesh answers null once it is gone.
// Every change is pushed to the game object's mesh renderer and mesh-shaped particle emitter, and a
// renderer added later gets the mesh when it arrives ("OnDidAddComponent").

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PersistentPointer.h"

class Mesh;

class MeshFilter : public Halvo::Component
{
public:
    explicit MeshFilter(MemoryLabel label) : Component(label) {}

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // Hands the loaded mesh to the renderers.
    void PostLoad(int mode) override;

    // Null when none is set or the mesh no longer exists.
    Mesh* GetSharedMesh() const;
    PPtr<Mesh> GetSharedMeshReference() const { return m_Mesh; }
    PPtr<Mesh> GetMeshPPtr() const { return m_Mesh; }
    // Stores the reference (empty clears), then gives it to the mesh renderer and the mesh-shaped
    // emitter of the game object, both unconditionally.
    void SetSharedMesh(PPtr<Mesh> mesh);
    void SetMesh(Mesh* mesh);
    // The filter's own copy of its mesh (a new empty mesh without one), stored when new; the same copy
    // on later calls.
    Mesh* GetInstantiatedMesh();
    // Gives the mesh to the renderer and emitter whose mesh differs.
    void AssignMeshToRenderers();

    // m_Mesh after Component's fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // "OnDidAddComponent"; needs the message table.
    static void InitializeClass();

    static int GetClassIDStatic() { return CLASS_MeshFilter; }
    static const char* GetClassStringStatic() { return "MeshFilter"; }

private:
    PPtr<Mesh> m_Mesh;
};

template <class TransferFunction> inline void MeshFilter::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 2048);
}

// Registers Component (and its bases) first when they are missing, and the old names of the field and
// its type.
void RegisterClass_MeshFilter();

// Hands a filter's mesh to the renderer of its game object; with onlyWhenDifferent the renderer is left
// alone when it already has that reference. The renderers above the meshes fill it when the mesh
// renderer class registers; until then no renderer exists to be told.
typedef void (*MeshFilterMeshChangedFunc)(Halvo::GameObject& gameObject, PPtr<Mesh> mesh, bool onlyWhenDifferent);
void SetMeshFilterMeshChangedFunc(MeshFilterMeshChangedFunc func);
MeshFilterMeshChangedFunc GetMeshFilterMeshChangedFunc();

// The emitter that takes its particles' shape from a mesh (class 87) stores the filter's mesh. This
// build has no such emitter: the component is never found and nothing is stored.
void SetEmitterMesh(Halvo::Component& emitter, PPtr<Mesh> mesh);
