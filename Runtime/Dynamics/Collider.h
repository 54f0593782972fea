#pragma once
// The base of every collider: its material, whether it is a trigger, whether it is enabled, and the one
// kit shape it owns while its game object is active and it is enabled. The shape sits on the actor of a
// rigid body found on the game object or an ancestor, or on a static actor the collider makes for itself.
// The subclasses describe the shape (Create) and keep its
// pose and size in step with the transform. Abstract. Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/AABB.h"
#include "core-math/Quaternion.h"

class MeshFilter;
class Ray;
class Rigidbody;
class Transform;
struct RaycastHitRecord;
namespace physkit
{
class Shape;
struct ShapeDesc;
struct CCDSkeleton;
struct Pose;
} // namespace physkit

class Collider : public Halvo::Component
{
public:
    explicit Collider(MemoryLabel label);
    // Releases the shape.
    ~Collider() override;

    int GetClassID() const override;
    void Reset() override;
    void PostLoad(int mode) override;
    void Deactivate(int mode) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    bool GetEnabled() const { return m_Enabled; }
    // Nothing when unchanged; otherwise the shape is destroyed and made again when active and enabled.
    virtual void SetEnabled(bool enabled);
    // The shape's world bounds; without a shape, the transform's position with no extent.
    virtual AABB GetBounds();
    // Makes the shape (releasing an existing one), ignoring the given body when looking for one.
    virtual void Create(Halvo::Component* ignoreRigidbody) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    void Recreate();
    // The shape's pose relative to the body's transform; false when not finite.
    virtual bool ComputeLocalPose(Transform& own, Transform& body, physkit::Pose& out) = 0;
    virtual void TransformChanged(int changeFlags);
    virtual void PlaceStaticShape() = 0;
    virtual physkit::CCDSkeleton* CreateCCDSkeleton(float scale) = 0;

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // The kit index of the named material, 0 (the default) when it names none.
    int GetMaterialIndex() const;

    physkit::Shape* GetShape() const { return m_Shape; }
    // A rigid body hands over the shape it made for this collider on its actor (the collider releases
    // only the shape then); any shape the collider had is released first.
    void AdoptBodyShape(physkit::Shape* shape)
    {
        Cleanup();
        m_Shape = shape;
    }
    // The rigid body whose actor carries the shape (its user data), or null.
    Halvo::Component* GetAttachedRigidbody() const;
    // Up from the own game object: the first active rigid body that is not the ignored one.
    Halvo::Component* FindAttachedRigidbody(Halvo::Component* ignore) const;
    void RigidbodyMassChanged();
    // Against this shape only; the direction is used as given.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHitRecord& hit) const;
    // The report group of the static actor from the game object's message mask.
    static int ReportGroupFromMask(uint32_t mask);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Collider; }
    static const char* GetClassStringStatic() { return "Collider"; }
    // Registers the message handlers ("OnLayersChanged", "ForceRecreateCollider", "OnTransformChanged").
    static void InitializeClass();

protected:
    // The common end of every Create.
    void CreateShape(physkit::ShapeDesc& desc, bool setMaterial, Halvo::Component* ignoreRigidbody);
    // The world pose of a local centre on the own transform; false without a transform.
    bool GetWorldCenterPose(const Vector3f& center, const Quaternionf& turn, physkit::Pose& out) const;
    bool ComputeRelativePose(Transform& own, Transform& body, const Vector3f& center, physkit::Pose& out);
    bool ShouldHaveShape();
    // The subclasses' pose update after a transform change: relative to the body, or the static pose;
    // the scale bit also refreshes the size.
    void UpdatePoseAfterTransformChange(int changeFlags);
    // The static actor's shape at the world pose of the centre, turned.
    void PlaceCenteredShape(const Vector3f& center, const Quaternionf& turn);
    Transform* GetOwnTransform() const;
    Vector3f GetWorldScale() const;
    // The mesh filter of the game object the shapes fit themselves to; null when detached or absent.
    MeshFilter* FindMeshFilter() const;
    // The object's box as drawn, in its own space (renderer first, else the mesh filter's mesh); false
    // without a source or for an empty box, when the shape keeps its defaults.
    bool GetObjectBounds(AABB& out) const;

    physkit::Shape* m_Shape;

private:
    // CreateShape's end when a rigid body carries the shape.
    void CreateBodyShape(physkit::ShapeDesc& desc, Rigidbody& body);

    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger;
    bool m_Enabled;
};

template <class TransferFunction> inline void Collider::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", 2048);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 2048);
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}

// Abstract: its factory yields no object. Registers Component (and its bases) first when missing.
void RegisterClass_Collider();
