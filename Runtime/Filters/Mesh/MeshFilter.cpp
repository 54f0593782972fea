/*
 * Holds the reference to a game object's mesh and pushes it to whatever shows it. SetSharedMesh
 * sends a change to the registered callback and the emitter unconditionally, while PostLoad and
 * the component-added message go through AssignMeshToRenderers, which tells the callback to leave
 * a renderer alone if it already has the mesh. The callback is a single shared pointer, so this
 * code needs no renderer class, and until it is set no renderer is told.
 */
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
MeshFilterMeshChangedFunc gMeshChanged = nullptr;
// The mesh-shaped particle emitter's class.
const int kMeshParticleEmitterClassID = 87;

Halvo::Component* FindEmitter(Halvo::GameObject& gameObject)
{
    // With the class unregistered the answer is null at once, and no component search is made with
    // an id that has no record.
    if (Object::ClassIDToRecord(kMeshParticleEmitterClassID) == nullptr)
        return nullptr;
    return gameObject.FindComponentDerivedFrom(kMeshParticleEmitterClassID);
}

void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    // The cast relies on InitializeClass registering this callback under CLASS_MeshFilter.
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderers();
}
} // namespace

int MeshFilter::GetClassID() const
{
    return CLASS_MeshFilter;
}

void MeshFilter::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void MeshFilter::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void MeshFilter::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void MeshFilter::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void MeshFilter::PostLoad(int mode)
{
    Component::PostLoad(mode);
    AssignMeshToRenderers();
}

Mesh* MeshFilter::GetSharedMesh() const
{
    return m_Mesh.Get();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored before anyone is told, so code reached from the callback already finds the new mesh
    // here. A filter without a game object just keeps the reference.
    m_Mesh = mesh;
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (gMeshChanged != nullptr)
        gMeshChanged(*gameObject, mesh, false);
    if (Halvo::Component* emitter = FindEmitter(*gameObject))
        SetEmitterMesh(*emitter, mesh);
}

void MeshFilter::SetMesh(Mesh* mesh)
{
    SetSharedMesh(mesh != nullptr ? PPtr<Mesh>(mesh) : PPtr<Mesh>());
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = m_Mesh.GetInstanceID() != 0 ? m_Mesh.Get() : nullptr;
    Mesh* copy = Mesh::GetInstantiatedMesh(mesh, *this);
    // Compared by instance id so that the push happens once: the first call stores the new copy,
    // and later calls get that same copy back, match its id and skip SetSharedMesh.
    if (copy != nullptr && copy->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(copy));
    return copy;
}

void MeshFilter::AssignMeshToRenderers()
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (gMeshChanged != nullptr)
        gMeshChanged(*gameObject, m_Mesh, true);
    if (Halvo::Component* emitter = FindEmitter(*gameObject))
        SetEmitterMesh(*emitter, m_Mesh);
}

void SetEmitterMesh(Halvo::Component&, PPtr<Mesh>)
{
}

void SetMeshFilterMeshChangedFunc(MeshFilterMeshChangedFunc func)
{
    gMeshChanged = func;
}

MeshFilterMeshChangedFunc GetMeshFilterMeshChangedFunc()
{
    return gMeshChanged;
}

void MeshFilter::InitializeClass()
{
    // Tools that start the classes without a message table send no messages.
    if (kDidAddComponent.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_MeshFilter, kDidAddComponent, &OnDidAddComponent, 0);
}

void RegisterClass_MeshFilter()
{
    // The base class must have its record first, because the registration below names it as the
    // parent.
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_MeshFilter, CLASS_Component, "MeshFilter",
                          static_cast<int>(sizeof(MeshFilter)), &ProduceObject<MeshFilter>, false);
    // Old data named the mesh reference and its type differently.
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
}
