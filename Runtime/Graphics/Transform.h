#pragma once
// The component that places a game object in the scene: local rotation, position and scale relative to
// the parent, the ordered child list, the parent reference and a cached local-to-world matrix. Every
// scene game object carries exactly one (its component of exact class id 4). Changes of local state end
// in NotifyTransformChanged, which clears the caches of the whole subtree and sends "OnTransformChanged"
// to listening components. Only the parts of the subtree that hold listeners are walked: a part known to
// hold none has its top stamped with a change tick instead, and a world matrix below a stamp computed
// before it reads as stale. Local matrices are cached too and rebuilt only after the local state
// changed. The queries built on this state (conversions, further matrices, hierarchy queries, path
// lookup) are members too.
//
// Threading: main thread only; nothing is locked. Resolving a child or the parent may load it through
// the persistent manager. Returned transform pointers are valid until that transform is destroyed.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/DirectObjectRef.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "core-math/Matrix3x3.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

// Transform-type bits: how a transform (or a chain) scales. Bit 1 and bit 0 never appear together in a
// combined type.
enum
{
    kTransformTypeUniformScale = 1,
    kTransformTypeNonUniformScale = 2,
    kTransformTypeOddNegativeScale = 4,
};

// Change-mask bits of NotifyTransformChanged and the "OnTransformChanged" argument.
enum
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kAnimatedChanged = 0x10,
    kParentingChanged = 0x20,
};

class Transform : public Halvo::Component
{
public:
    typedef dynamic_array<DirectObjectRef> TransformList;

    enum SetParentOption
    {
        kWorldPositionStays = 1,
        kAllowParentingFromPrefab = 4,
    };

    explicit Transform(MemoryLabel label);
    ~Transform() override;

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    // The hierarchy part of the repair: no parent cycle, a parent that is a transform and lists this
    // one, and only children that name this transform as their parent.
    void RepairHierarchyLinks();
    // A child a descendant walk from root may enter from parent: it names parent as its parent, is not
    // the root and was not reached yet by this walk (mark). Keeps every walk finite on damaged links.
    bool IsWalkChild(const Transform& parent, const Transform& root, uint32_t mark);
    static uint32_t NextWalkMark();
    void Reset() override;
    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "Transform".
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    uint32_t GetSupportedMessagesMask() override;
    void SupportedMessagesDidChange(uint32_t mask) override;

    // Local state.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    // Stored normalised; the identity below length 1e-5.
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    int GetLocalTransformType() const { return m_InternalTransformType; }
    void RecalculateTransformType();
    // For writers of the local position, rotation or scale memory itself (animation bindings).
    void MarkLocalStateChanged() { LocalStateChanged(); }

    // World state: walks up the parent chain, never from the matrix cache.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    int GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationUnnormalized(const Vector3f& position, const Quaternionf& rotation);
    // Neither clears the cache nor notifies (the physics manager writes its poses this way).
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    Matrix3x3f GetWorldRotationAndScale() const;
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);
    // The cached local-to-world matrix; answers its combined transform type.
    int GetLocalToWorldMatrix(Matrix4x4f& output);
    Matrix4x4f GetLocalToWorldMatrix();
    // False once this transform or an ancestor changed after the cache was computed.
    bool IsWorldMatrixCacheValid() const
    {
        if (m_HasCachedTransformMatrix == 0)
            return false;
        return GetChainChangeTick() <= m_WorldMatrixTick;
    }

    // Hierarchy.
    // False when refused (see the log for the two refusals that are reported).
    bool SetParent(Transform* parent, int options = kWorldPositionStays);
    Transform* GetParent() const
    {
        // The type is checked once per value of the reference, not on every read.
        if (m_Father.GetRawValue() == m_CheckedFatherValue)
            return m_CheckedFather;
        return ResolveParent();
    }
    Transform& GetRoot();
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // Null for an index outside the list or a child that does not resolve.
    Transform* GetChild(int index) const;
    // For callers that edit the list themselves: the hierarchy's listener records start over.
    TransformList& GetChildrenInternal();
    // Takes this transform out of the parent's list; the parent reference stays.
    void RemoveFromParent();
    void NotifyTransformChanged(int mask);
    void ClearWorldMatrixCacheRecursively();

    // Euler angles (degrees) and rotation about an axis (radians).
    Vector3f GetLocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3f& eulerDegrees);
    void RotateAroundLocal(const Vector3f& localAxis, float angle);
    void RotateAround(const Vector3f& worldAxis, float angle);

    // Points, directions and scale.
    Vector3f TransformPointUpHierarchy(const Vector3f& localPoint) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    void SetPositionOfLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint);
    Vector3f GetWorldScaleLossy() const;

    // Further matrices.
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    // Uncached: for renderers; see the transform-type bits for when the scale goes to scaleMatrix.
    int GetLocalToWorldMatrixAndScale(Matrix4x4f& world, Matrix4x4f& scaleMatrix, float& uniformScale) const;
    int GetWorldScaleMatrix(Matrix4x4f& output);

    // Hierarchy queries.
    bool IsChildOrSameTransform(const Transform& other) const;
    int CountAncestors() const;
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);
    // Path of child names separated by '/', ".." for the parent, a leading '/' for the roots; null when
    // nothing matches.
    Transform* FindRelativeTransformWithPath(const char* path);

    static int GetClassIDStatic() { return CLASS_Transform; }
    static const char* GetClassStringStatic() { return "Transform"; }

private:
    void GetLocalMatrix(Matrix4x4f& output) const;
    // The local matrix, rebuilt only after the local state changed.
    const Matrix4x4f& GetCachedLocalMatrix();
    void LocalStateChanged() { m_HasCachedLocalMatrix = 0; }
    Transform* ResolveParent() const;
    // After every write of m_Father.
    void ParentReferenceChanged();
    // One level of NotifyTransformChanged: the cache, the listeners and the activation.
    void NotifyTransformChangedSelf(int mask);
    // Clears the caches below this transform; with notify, also tells every descendant as
    // NotifyTransformChangedSelf with childMask does.
    void InvalidateDescendants(int childMask, bool notify);
    // Drops the caches of this transform's whole subtree at once (see the change ticks below).
    void MarkSubtreeChanged();
    bool IsQuietSubtree() const;
    // This transform and its ancestors may have listeners below them again.
    void ForgetQuietSubtrees();
    uint64_t GetChainChangeTick() const
    {
        if (m_ChainTickStamp == ms_ChangeTick)
            return m_ChainChangeTick;
        return ComputeChainChangeTick();
    }
    uint64_t ComputeChainChangeTick() const;
    // Depth first in child order without recursion, each child list re-read on every step.
    template <class Visitor> static void VisitDescendants(Transform& root, Visitor visit);

    // Raised by every subtree stamp and every change of a parent reference; never 0.
    static uint64_t ms_ChangeTick;
    // True when the parent chain leads back to this transform (damaged data only).
    bool IsOwnAncestor();
    void ComputeWorldMatrixRecursively();
    void RecordWorldRotation(const Quaternionf& rotation, bool normalize);

    Quaternionf m_LocalRotation;
    // Everything a world-matrix read looks at sits on one cache line, followed by the two matrices, so a
    // walk over many transforms touches as few lines as it can.
    alignas(64) uint8_t m_CachedTransformType;
    uint8_t m_HasCachedTransformMatrix;
    uint8_t m_InternalTransformType;
    uint8_t m_HasChangeListeners;
    uint8_t m_HasCachedLocalMatrix;
    // Change ticks. A change whose subtree is not walked stamps its top transform with a new tick; a
    // world matrix is valid while its flag is set and no transform of its parent chain carries a
    // tick above the one it was computed at. The chain's largest tick is remembered per current tick.
    uint64_t m_WorldMatrixTick;
    uint64_t m_SubtreeChangeTick;
    mutable uint64_t m_ChainChangeTick;
    mutable uint64_t m_ChainTickStamp;
    // The value of m_Father whose type was last checked, and the transform it names (null when none).
    mutable uintptr_t m_CheckedFatherValue;
    mutable Transform* m_CheckedFather;
    mutable DirectObjectRef m_Father;
    Matrix4x4f m_CachedWorldMatrix;
    Matrix4x4f m_CachedLocalMatrix;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    // The read generation in which the parent chain was last found to end at a root.
    uint32_t m_AcyclicMark;
    // The listener epoch in which this subtree was found to hold no listener and to agree with its
    // parent references; such a subtree is not walked to notify it.
    uint64_t m_QuietEpoch;
    // The descendant walk that last reached this transform (see IsWalkChild).
    uint32_t m_WalkMark;
    mutable TransformList m_Children;
};

// The combined type of a chain: bits 0 and 1 by OR of the levels, bit 2 by their parity (walked from
// transform up to the root when bits holds bit 2), bit 0 cleared when bit 1 is set.
int CombineTransformType(int bits, const Transform& transform);

// The lookup from the roots: the active game objects (tagged ones first) whose name is the path's first
// part, followed by '/' or the end.
Transform* FindTransformWithPathFromRoots(const char* path);

// Registers Component (and its bases) first when it is missing.
void RegisterClass_Transform();
