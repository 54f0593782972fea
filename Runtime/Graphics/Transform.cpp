/*
 * Stores each object's position, rotation and scale relative to its parent and derives world
 * values by walking the parent links, with matrices cached on the way. A setter writes the local
 * fields, drops what was derived from them and then notifies; the notification clears this
 * transform's cached world matrix, sends messages and reaches the descendants. A subtree without
 * listeners is stamped with a change tick instead of being walked, and a cached matrix older than
 * a stamp above it no longer counts. All of this relies on child lists and parent references
 * agreeing, so loading repairs them before anything else uses them.
 */
#include "Runtime/Graphics/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/HierarchyWalkStack.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kTransformFile = "Runtime/Graphics/Transform";
// Scales this close count as equal: 1.00005 on all axes is taken as 1, so the transform gets type
// 0 and its scale is left out of the local matrix.
const float kTransformTypeTolerance = 0.0001f; // float 0x38D1B717
const float kMinimumScale = 0.00001f;
// Compared with a squared length, so an axis shorter than about 0.00316 is treated as having no
// direction.
const float kMinimumAxisSqrLength = 0.00001f;
const float kRadToDeg = 57.29578f;    // float 0x42652EE0
const float kDegToRad = 0.017453294f; // float 0x3C8EFA36
// Deeper chains than this fall back to the recursive world-matrix form.
const int kMaxChainEntries = 31;

// 1/scale per axis, 0 where the scale is too small to invert.
float InverseScale(float scale)
{
    // The magnitude is tested, so a mirrored axis keeps its sign: -2 gives -0.5. A flattened axis
    // maps to 0 instead of infinity, which would turn into NaN in later products.
    return std::fabs(scale) > kMinimumScale ? 1.0f / scale : 0.0f;
}

Vector3f InverseScale(const Vector3f& scale)
{
    return Vector3f(InverseScale(scale.x), InverseScale(scale.y), InverseScale(scale.z));
}

// Infinity or NaN: all exponent bits set.
float ZeroIfNotFinite(float value)
{
    // The bits are copied out because reading a float through an integer pointer breaks the
    // aliasing rules. The largest finite float, 0x7F7FFFFF, masks to 0x7F000000 and is kept;
    // infinity and NaN both mask to 0x7F800000.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u ? 0.0f : value;
}

Vector3f RotateByInverse(const Quaternionf& rotation, const Vector3f& v)
{
    return RotateVectorByQuat(Inverse(rotation), v);
}

// Gives null for a reference to an object of another class as well as for one that leads nowhere,
// so callers have a single test for an unusable entry.
Transform* ResolveTransform(DirectObjectRef& reference)
{
    return DynamicObjectCast<Transform>(reference.Get());
}

// One counter for all transforms, because a lookup passes from transform to transform and may
// leave through FindTransformWithPathFromRoots and come back. It is a plain int, so lookups must
// stay on one thread.
int gPathLookupNesting = 0;

// Raises the nesting counter for the life of one lookup call.
struct PathLookupNestingScope
{
    PathLookupNestingScope() { ++gPathLookupNesting; }
    ~PathLookupNestingScope() { --gPathLookupNesting; }
    // A copy would lower the counter a second time for a single raise.
    PathLookupNestingScope(const PathLookupNestingScope&) = delete;
    PathLookupNestingScope& operator=(const PathLookupNestingScope&) = delete;
};
// Bounds the recursion, which goes one call deeper for each path segment. The 2001st nested call
// returns null, so a longer path finds nothing instead of exhausting the stack.
const int kMaxPathLookupNesting = 2000;

// One level of a depth-first walk. The position is kept as an index, not an iterator, because the
// child list may grow or shrink between two steps.
struct ChildWalkEntry
{
    Transform* transform;
    size_t nextChild;
};

// One level of the invalidation walk: besides the position it carries a verdict on the subtree,
// which is handed to the parent's entry when the level is finished.
struct InvalidationWalkEntry
{
    Transform* transform;
    size_t nextChild;
    // No listener so far in this subtree, and every child listed names this transform as its parent.
    bool quiet;
};

// Quiet-subtree records are valid only in the epoch they were made in: anything that edits child
// lists or parent references wholesale (reading, remapping, repairing) starts a new epoch.
uint64_t gListenerEpoch = 1;
// Raised whenever some quiet records are dropped; a walk that sees it change records nothing more.
uint64_t gQuietRecordsDropped = 0;

// Drops every record in constant time: a record counts only while its stored epoch equals the
// current one, so no transform has to be visited.
void ForgetAllQuietSubtrees()
{
    ++gListenerEpoch;
}

// Raised by every read of a transform, which may change a parent: chains found to end at a root are
// marked with the current value, so checking a whole loaded hierarchy walks each chain once.
uint32_t gHierarchyReadGeneration = 1;

Object* ProduceTransform(MemoryLabel label, ObjectCreationMode)
{
    void* storage = AllocateAlignedWithLabel(sizeof(Transform), alignof(Transform), label,
                                             kAllocateOptionNone, kTransformFile, 62);
    return new (storage) Transform(label);
}
} // namespace

// Starts above the zero stamps of a newly built transform, so such a stamp is not mistaken for the
// current tick and the chain tick is worked out on first use.
uint64_t Transform::ms_ChangeTick = 1;

// The scale starts at zero, not one: an instance made by code needs Reset, and a loaded one its
// read, before its scale means anything. The checked parent value of 0 with a null pointer agrees
// with an empty parent reference.
Transform::Transform(MemoryLabel label)
    : Halvo::Component(label), m_LocalRotation(Quaternionf::identity()), m_CachedTransformType(0),
      m_HasCachedTransformMatrix(0), m_InternalTransformType(0), m_HasChangeListeners(0),
      m_HasCachedLocalMatrix(0), m_WorldMatrixTick(0), m_SubtreeChangeTick(0), m_ChainChangeTick(0),
      m_ChainTickStamp(0), m_CheckedFatherValue(0), m_CheckedFather(nullptr),
      m_LocalPosition(0.0f, 0.0f, 0.0f), m_LocalScale(0.0f, 0.0f, 0.0f), m_AcyclicMark(0), m_QuietEpoch(0),
      m_WalkMark(0), m_Children(kMemTransform)
{
}

// Visits descendants before their own children; the root itself is not visited. The levels sit in
// a walk stack rather than in nested calls, so depth costs no call stack.
template <class Visitor> void Transform::VisitDescendants(Transform& root, Visitor visit)
{
    // Each child list is re-read on every step because the visitor may change the hierarchy.
    const uint32_t mark = NextWalkMark();
    HierarchyWalkStack<ChildWalkEntry> walk(kMemTransform);
    walk.push(ChildWalkEntry{&root, 0});
    while (!walk.empty())
    {
        ChildWalkEntry& entry = walk.top();
        TransformList& children = entry.transform->m_Children;
        if (entry.nextChild >= children.size())
        {
            walk.pop();
            continue;
        }
        // The index moves on before the visit because the entry must not be touched afterwards:
        // the push below may move the stack's storage.
        Transform* child = ResolveTransform(children[entry.nextChild++]);
        if (child == nullptr || !child->IsWalkChild(*entry.transform, root, mark))
            continue;
        visit(*child);
        walk.push(ChildWalkEntry{child, 0});
    }
}

Transform::~Transform() {}

// ---------------------------------------------------------------------------------------------------
// Object slots

void Transform::PostLoad(int mode)
{
    Component::PostLoad(mode);
    // Read from a file: destroying a hierarchy follows the parent and child links as pointers, so they
    // are made to agree before anything walks them.
    if ((mode & 1) != 0)
        RepairHierarchyLinks();
    // Done after the repair, which may have cut a parent link or added this transform to its
    // parent's list; the clearing follows the corrected links.
    ClearWorldMatrixCacheRecursively();
    // After a file read the type is already known, since TransferRead derives it, and no message
    // is sent. In the other modes the fields may have been written directly, so the type is
    // derived again and listeners are told.
    if ((mode & 1) == 0)
    {
        RecalculateTransformType();
        NotifyTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
    }
}

void Transform::CheckConsistency()
{
    Component::CheckConsistency();

    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                         &m_LocalScale.y,    &m_LocalScale.z};
    // Runs before the rotation is normalized, because one NaN or infinite component would spread
    // to all four. A position of (infinity, 2, 3) becomes (0, 2, 3).
    for (float* value : values)
        *value = ZeroIfNotFinite(*value);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    LocalStateChanged();
    RepairHierarchyLinks();
}

// Makes both sides of each link agree, with the child's parent reference taking precedence: a
// parent that does not list this transform gains an entry, and a listed child that names another
// parent is dropped. Cycles go first, since the remaining steps and later walks depend on a chain
// that ends.
void Transform::RepairHierarchyLinks()
{
    // The repairs below edit child lists and may cut a parent link.
    ForgetAllQuietSubtrees();

    // A damaged file can make a transform its own ancestor; every walk of the hierarchy would then
    // run forever. Cutting the link here makes the transform a root and leaves no cycle.
    if (IsOwnAncestor())
    {
        LogMessage("CheckConsistency: Transform is its own ancestor. Detaching it from its parent.", 0,
                   kTransformFile, __LINE__, kLogModeError, GetInstanceID());
        // Must come before the reference is cleared, because RemoveFromParent finds the sibling
        // list through it.
        RemoveFromParent();
        m_Father = nullptr;
        ParentReferenceChanged();
    }

    Transform* parent = GetParent();
    // A parent reference to something other than a transform reads as none; kept, it would outlive
    // its target.
    if (parent == nullptr && m_Father.GetRawValue() != 0)
    {
        m_Father = nullptr;
        ParentReferenceChanged();
    }
    if (parent != nullptr)
    {
        bool listed = false;
        const InstanceID selfID = GetInstanceID();
        // Compared by instance id. Without this entry the transform would follow its parent when
        // computing world values, yet the parent's notifications and walks would not reach it.
        for (size_t i = 0; i < parent->m_Children.size() && !listed; ++i)
            listed = parent->m_Children[i].GetInstanceID() == selfID;
        if (!listed)
            parent->m_Children.push_back(DirectObjectRef(this));
    }

    // The index advances only past an entry that is kept: erasing shifts the next child into the
    // same slot, which then has to be tested too.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = ResolveTransform(m_Children[i]);
        if (child == nullptr)
        {
            LogMessage("CheckConsistency: Transform child can't be loaded", 0, kTransformFile, 1292,
                       kLogModeError, GetInstanceID());
            m_Children.erase(m_Children.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        if (child->GetParent() != this)
        {
            LogMessage("CheckConsistency: Transform child has another parent", 0, kTransformFile, 1314,
                       kLogModeError, child->GetInstanceID());
            m_Children.erase(m_Children.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

bool Transform::IsOwnAncestor()
{
    // Brent's cycle search up the parent chain, ending early at a chain already found to end at a root
    // since the last read: it ends on any chain and marks nothing until the answer is known.
    const uint32_t generation = gHierarchyReadGeneration;
    if (m_AcyclicMark == generation)
        return false;
    const Transform* tortoise = this;
    Transform* hare = GetParent();
    size_t power = 1;
    size_t length = 1;
    while (hare != nullptr && hare != tortoise && hare->m_AcyclicMark != generation)
    {
        // The tortoise jumps to the hare after 1, 2, 4, 8 and so on steps. Once it stands on the
        // cycle and the allowed distance covers the cycle's length, the hare must run into it.
        if (power == length)
        {
            tortoise = hare;
            power *= 2;
            length = 0;
        }
        hare = hare->GetParent();
        ++length;
    }
    if (hare == nullptr || hare->m_AcyclicMark == generation)
    {
        // The chain is known to end, so each level up to the stopping point is marked. Checking a
        // sibling later stops at the shared parent instead of climbing to the root again.
        for (Transform* level = this; level != hare; level = level->GetParent())
            level->m_AcyclicMark = generation;
        return false;
    }
    // hare is on the cycle; the cycle may lie above this transform without passing through it.
    const Transform* level = hare;
    // Goes once round the cycle to see whether this transform is a member. With A under B, B under
    // C and C under B, the answer is false for A and true for B, so the link is cut at a member
    // and A keeps its parent.
    do
    {
        if (level == this)
            return true;
        level = level->GetParent();
    } while (level != hare);
    return false;
}

void Transform::Reset()
{
    Component::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecalculateTransformType();
    m_HasCachedTransformMatrix = 0;
    // Without a game object there is nobody to tell. The cache flag was cleared separately above
    // because that case skips the notification, which would otherwise clear it.
    if (!GetGameObjectRef().IsNull())
        NotifyTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
}

int Transform::GetClassID() const
{
    return CLASS_Transform;
}

// Writes fields in the order TransferRead expects: rotation, position, scale, then the child
// count, the children and the parent. Changing the order here means changing it there and in
// TransferTypeTree.
void Transform::TransferWrite(BinaryWriteTransfer& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    // A copy through memory carries only the local state. The links are left out, as they would
    // tie the copy into the source's place in the hierarchy.
    if ((transfer.GetFlags() & kCopyThroughMemory) != 0)
        return;
    const int32_t count = BinaryWriteTransfer::WriteCount(m_Children.size());
    transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
        Halvo::TransferObjectReference(transfer, m_Children[static_cast<size_t>(i)], "data",
                                       "PPtr<Transform>", 0);
    Halvo::TransferObjectReference(transfer, m_Father, "m_Father", "PPtr<Transform>", 0x10001);
}

void Transform::TransferRead(BinaryReadTransfer& transfer)
{
    // Raised before anything is read, so chains marked as ending at a root under the old parent
    // links have to be checked again.
    ++gHierarchyReadGeneration;
    Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    // When the links are not in the data, the children and parent this transform already has are
    // left untouched.
    if ((transfer.GetFlags() & kCopyThroughMemory) == 0)
    {
        // Each child takes 8 bytes: the count is checked against what is really left.
        const size_t count = transfer.ReadCount(8);
        m_Children.resize_initialized(count, DirectObjectRef());
        for (size_t i = 0; i < count; ++i)
            Halvo::TransferObjectReference(transfer, m_Children[i], "data", "PPtr<Transform>", 0);
        Halvo::TransferObjectReference(transfer, m_Father, "m_Father", "PPtr<Transform>", 0x10001);
        ForgetAllQuietSubtrees();
        ParentReferenceChanged();
    }
    // The type is not part of the data; it follows from the scale just read. This also drops the
    // cached local matrix built from the old values.
    RecalculateTransformType();
}

// Touches references only, so rotation, position and scale are not passed on. The links may name
// other objects afterwards, which is why the remembered parent and the quiet records are dropped
// at the end.
void Transform::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Component::Transfer(transfer);
    if ((transfer.GetFlags() & kCopyThroughMemory) != 0)
        return;
    for (size_t i = 0; i < m_Children.size(); ++i)
        Halvo::TransferObjectReference(transfer, m_Children[i], "data", "PPtr<Transform>", 0x10041);
    Halvo::TransferObjectReference(transfer, m_Father, "m_Father", "PPtr<Transform>", 0x10001);
    ForgetAllQuietSubtrees();
    ParentReferenceChanged();
}

// Describes the layout without writing values. Names, order and the condition on the links have to
// mirror TransferWrite, or the description would not fit the data.
void Transform::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    Component::Transfer(transfer);

    transfer.BeginTransfer("m_LocalRotation", Quaternionf::GetTypeString(), &m_LocalRotation, 0x800);
    transfer.GetActiveNode()->m_MetaFlag |= 0x200000;
    m_LocalRotation.Transfer(transfer);
    transfer.EndTransfer();
    transfer.BeginTransfer("m_LocalPosition", Vector3f::GetTypeString(), &m_LocalPosition, 0x800);
    transfer.GetActiveNode()->m_MetaFlag |= 0x200000;
    m_LocalPosition.Transfer(transfer);
    transfer.EndTransfer();
    transfer.BeginTransfer("m_LocalScale", Vector3f::GetTypeString(), &m_LocalScale, 0x800);
    transfer.GetActiveNode()->m_MetaFlag |= 0x200000;
    m_LocalScale.Transfer(transfer);
    transfer.EndTransfer();

    if ((transfer.GetFlags() & kCopyThroughMemory) == 0)
    {
        transfer.BeginTransfer("m_Children", "vector", &m_Children, 0x10041);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
        // An empty reference stands in for the element type: the array is described once, whatever
        // number of children exists.
        DirectObjectRef child;
        Halvo::TransferObjectReference(transfer, child, "data", "PPtr<Transform>", 0);
        transfer.EndVariableSizeTransfer();
        transfer.EndTransfer();
        Halvo::TransferObjectReference(transfer, m_Father, "m_Father", "PPtr<Transform>", 0x10001);
    }
    transfer.EndTransfer();
}

// Asks the message handler about each component's class and stops at the first that handles the
// transform message. One listener is enough, since the answer is a single bit for the whole game
// object; without a game object it is 0.
uint32_t Transform::GetSupportedMessagesMask()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return 0;
    const MessageHandler& handler = GetMessageHandler();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (handler.HasMessageCallback(gameObject->GetComponentClassIDAtIndex(i),
                                       kTransformChanged.messageIndex))
            return kSupportsTransformChanged;
    }
    return 0;
}

void Transform::SupportedMessagesDidChange(uint32_t mask)
{
    // A gained listener must drop the quiet records covering this transform, or a stamp above
    // would skip it and its message would be lost. Losing a listener needs no such step: a missing
    // record only costs a walk.
    m_HasChangeListeners = static_cast<uint8_t>(mask & kSupportsTransformChanged);
    if (m_HasChangeListeners != 0)
        ForgetQuietSubtrees();
}

// ---------------------------------------------------------------------------------------------------
// Local state and transform types

void Transform::SetLocalPosition(const Vector3f& position)
{
    // The field is written and the derived state dropped before the notification, because a
    // listener may ask for a matrix while handling the message. The later setters keep the same
    // order.
    m_LocalPosition = position;
    LocalStateChanged();
    NotifyTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    LocalStateChanged();
    NotifyTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    // A new scale can change the type, so this is called in place of LocalStateChanged, which it
    // calls itself.
    RecalculateTransformType();
    NotifyTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::RecalculateTransformType()
{
    const float sx = m_LocalScale.x, sy = m_LocalScale.y, sz = m_LocalScale.z;
    int type;
    // (1, 1, 1) gives type 0 and (2, 2, 2) uniform. (-2, -2, -2) is filed as non-uniform and
    // mirrored, so uniform implies a scale that is not negative. Unequal axes use the sign of the
    // product: (1, -1, -1) has two mirrorings that cancel and is plain non-uniform.
    if (std::fabs(sx - sy) < kTransformTypeTolerance && std::fabs(sy - sz) < kTransformTypeTolerance)
    {
        if (std::fabs(sx - 1.0f) < kTransformTypeTolerance)
            type = 0;
        else
            type = sx < 0.0f ? (kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale)
                             : kTransformTypeUniformScale;
    }
    else
        type = sx * sy * sz < 0.0f ? (kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale)
                                   : kTransformTypeNonUniformScale;
    m_InternalTransformType = static_cast<uint8_t>(type);
    // The type chooses between TR and TRS, and every caller has just written the scale.
    LocalStateChanged();
}

// Turns the OR of the types along a chain into one world type. A clear mirror bit needs no second
// walk: no level, or cached ancestor result, that went into it was mirrored.
int CombineTransformType(int bits, const Transform& transform)
{
    if ((bits & kTransformTypeOddNegativeScale) != 0)
    {
        // An OR cannot give the parity of the mirrorings: walk the chain again.
        bits &= ~kTransformTypeOddNegativeScale;
        for (const Transform* level = &transform; level != nullptr; level = level->GetParent())
        {
            const int type = level->GetLocalTransformType();
            // Scale bits are ORed, while the mirror bit is XORed so that pairs cancel: a mirrored
            // child under a mirrored parent ends with the bit clear, and a third mirrored level
            // sets it again.
            bits = ((bits | type) & ~kTransformTypeOddNegativeScale) |
                   ((bits ^ type) & kTransformTypeOddNegativeScale);
        }
    }
    // The two scale kinds exclude each other in the result, and non-uniform wins: a uniform child
    // under a non-uniform parent is non-uniform overall.
    if ((bits & kTransformTypeNonUniformScale) != 0)
        bits &= ~kTransformTypeUniformScale;
    return bits;
}

void Transform::GetLocalMatrix(Matrix4x4f& output) const
{
    // Type 0 leaves the scale out entirely, so a scale within the tolerance of 1 acts as exactly 1
    // here.
    if (m_InternalTransformType != 0)
        output.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        output.SetTR(m_LocalPosition, m_LocalRotation);
}

const Matrix4x4f& Transform::GetCachedLocalMatrix()
{
    if (m_HasCachedLocalMatrix == 0)
    {
        GetLocalMatrix(m_CachedLocalMatrix);
        m_HasCachedLocalMatrix = 1;
    }
#if HALVO_VALIDATION
    else
    {
        // A write of the local state that forgot to drop the cache shows here.
        Matrix4x4f fresh;
        GetLocalMatrix(fresh);
        // Bytes can be compared, with no tolerance, because the same function run on unchanged
        // fields must give the same bits.
        HalvoAssert(std::memcmp(&fresh, &m_CachedLocalMatrix, sizeof(fresh)) == 0);
    }
#endif
    return m_CachedLocalMatrix;
}

// ---------------------------------------------------------------------------------------------------
// World state

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        // Carries the running position from one space into the next: scale, rotate, then
        // translate. A local (1, 0, 0) under an unrotated parent at (10, 0, 0) with scale 2
        // becomes (12, 0, 0).
        position = parent->m_LocalPosition +
                   RotateVectorByQuat(parent->m_LocalRotation, Scale(parent->m_LocalScale, position));
        // The parent goes on the left, so the child's turn is applied first. Scale takes no part
        // in the rotation.
        rotation = parent->m_LocalRotation * rotation;
    }
}

int Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    int bits = m_InternalTransformType;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        position = parent->m_LocalPosition +
                   RotateVectorByQuat(parent->m_LocalRotation, Scale(parent->m_LocalScale, position));
        rotation = parent->m_LocalRotation * rotation;
        bits |= parent->m_InternalTransformType;
    }
    // The mirror bit may need a second walk from this transform, which CombineTransformType makes
    // only when some level has it set.
    return CombineTransformType(bits, *this);
}

Vector3f Transform::GetPosition() const
{
    Vector3f position = m_LocalPosition;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        position = parent->m_LocalPosition +
                   RotateVectorByQuat(parent->m_LocalRotation, Scale(parent->m_LocalScale, position));
    return position;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        rotation = parent->m_LocalRotation * rotation;
    return rotation;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& worldPoint) const
{
    // From the root down: the chain is gathered first so a deep hierarchy needs no recursion.
    HierarchyWalkStack<const Transform*> chain(kMemTransform);
    for (const Transform* level = this; level != nullptr; level = level->GetParent())
        chain.push(level);
    Vector3f point = worldPoint;
    while (!chain.empty())
    {
        const Transform& level = *chain.top();
        chain.pop();
        // Undoes the forward steps in reverse order: subtract the position, turn back, then divide
        // by the scale. Against a parent at (10, 0, 0) with scale 2, (12, 0, 0) comes back as (1,
        // 0, 0).
        point = RotateByInverse(level.m_LocalRotation, point - level.m_LocalPosition);
        // Type 0 matches the forward matrix, which leaves out the scale. On a flattened axis the
        // inverse is 0, so that coordinate comes out as 0.
        if (level.m_InternalTransformType != 0)
            point = Scale(point, InverseScale(level.m_LocalScale));
    }
    return point;
}

void Transform::SetPosition(const Vector3f& position)
{
    Transform* parent = GetParent();
    // The stored position lives in the parent's space, so the parent's inverse is applied, not
    // this transform's own. Where an ancestor's scale is zero on an axis, that part of the
    // requested position cannot be reached.
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    LocalStateChanged();
    NotifyTransformChanged(kPositionChanged);
}

// Solves parent rotation times local rotation equals the requested one, the product GetRotation
// forms. It only records the value; telling listeners is left to the caller, which can then
// combine several changes into one message.
void Transform::RecordWorldRotation(const Quaternionf& rotation, bool normalize)
{
    Transform* parent = GetParent();
    const Quaternionf local = parent != nullptr ? Inverse(parent->GetRotation()) * rotation : rotation;
    m_LocalRotation = normalize ? NormalizeSafe(local) : local;
    LocalStateChanged();
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    RecordWorldRotation(rotation, true);
    NotifyTransformChanged(kRotationChanged);
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    RecordWorldRotation(rotation, false);
    NotifyTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    LocalStateChanged();
    RecordWorldRotation(rotation, true);
    // One message carries both bits. The two writes are independent, because the position is
    // expressed in the parent's space and does not depend on this transform's rotation.
    NotifyTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationUnnormalized(const Vector3f& position, const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    LocalStateChanged();
    RecordWorldRotation(rotation, false);
    NotifyTransformChanged(kPositionChanged | kRotationChanged);
}

// Sends no notification, so listeners and descendants learn of the move only if the caller
// announces it.
void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    LocalStateChanged();
    RecordWorldRotation(rotation, true);
}

// Multiplies full 3x3 matrices rather than combining rotations and scales separately, so shear
// from a rotated child under a non-uniform parent is kept.
Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f result;
    QuaternionToMatrix(m_LocalRotation, result);
    result.Scale(m_LocalScale);
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Matrix3x3f level;
        QuaternionToMatrix(parent->m_LocalRotation, level);
        level.Scale(parent->m_LocalScale);
        result = level * result;
    }
    return result;
}

// Finds the local scale that best reproduces the given matrix. The local rotation is part of the
// equation and is not changed, so it has to hold its final value before this call.
void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // With the own scale set to 1, the world matrix is just the ancestors times the own rotation.
    // Its inverse times the target leaves the scale: under a parent of scale 2, a target of 6
    // gives 3.
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    const Matrix4x4f world(GetWorldRotationAndScale());
    Matrix4x4f inverse;
    // A singular parent gives the zero matrix and so a zero scale.
    InvertMatrix4x4Full(world, inverse);
    const Matrix3x3f local = Matrix3x3f(inverse) * worldRotationAndScale;
    // Elements 0, 4 and 8 are the diagonal. Anything beside it is shear, which a per-axis scale
    // cannot hold, and is dropped.
    m_LocalScale = Vector3f(local[0], local[4], local[8]);
    RecalculateTransformType();
    NotifyTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

// Climbs in a loop and fills only this transform's cache. GetLocalToWorldMatrix uses it where its
// fixed array ends, so the chain may have any depth.
void Transform::ComputeWorldMatrixRecursively()
{
    Matrix4x4f world = GetCachedLocalMatrix();
    int bits = m_InternalTransformType;
    for (Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        if (parent->IsWorldMatrixCacheValid())
        {
            // A valid ancestor matrix already contains everything above it, as does its type, so
            // the climb can stop here.
            world = parent->m_CachedWorldMatrix * world;
            bits |= parent->m_CachedTransformType;
            break;
        }
        world = parent->GetCachedLocalMatrix() * world;
        bits |= parent->m_InternalTransformType;
    }
    m_CachedWorldMatrix = world;
    m_CachedTransformType = static_cast<uint8_t>(CombineTransformType(bits, *this));
    m_HasCachedTransformMatrix = 1;
    m_WorldMatrixTick = ms_ChangeTick;
}

// Gives the largest subtree stamp from this transform up to its root. With stamps 7 at the root, 3
// in the middle and 5 here the result is 7, so a matrix computed in tick 6 is out of date. The
// result is remembered for as long as the global tick stays the same.
uint64_t Transform::ComputeChainChangeTick() const
{
    const uint64_t tick = ms_ChangeTick;
    const Transform* parent = GetParent();
    // A root, or a parent already worked out in this tick, settles the answer without a stack.
    if (parent == nullptr || parent->m_ChainTickStamp == tick)
    {
        const uint64_t above = parent != nullptr ? parent->m_ChainChangeTick : 0;
        m_ChainChangeTick = std::max(above, m_SubtreeChangeTick);
        m_ChainTickStamp = tick;
        return m_ChainChangeTick;
    }

    // Up to the root or to an ancestor already worked out in this tick, then back down remembering
    // each level, so a deep chain costs one walk and no recursion. Brent's search ends a damaged cycle.
    HierarchyWalkStack<const Transform*> path(kMemTransform);
    path.push(this);
    const Transform* tortoise = this;
    size_t power = 1;
    size_t length = 1;
    uint64_t above = 0;
    for (const Transform* level = parent;;)
    {
        // In a cycle no tick is meaningful: the flag alone decides, as before any check.
        if (level == tortoise)
            return 0;
        path.push(level);
        const Transform* next = level->GetParent();
        if (next == nullptr)
            break;
        if (next->m_ChainTickStamp == tick)
        {
            // This ancestor's value already covers all levels above it, so it seeds the maximum
            // and is not put on the path.
            above = next->m_ChainChangeTick;
            break;
        }
        if (power == length)
        {
            tortoise = level;
            power *= 2;
            length = 0;
        }
        level = next;
        ++length;
    }
    // Pops from the highest level down to this transform. Each level receives the maximum of
    // itself and everything above it, so a later query from a sibling can stop at their shared
    // parent.
    while (!path.empty())
    {
        const Transform& level = *path.top();
        path.pop();
        above = std::max(above, level.m_SubtreeChangeTick);
        level.m_ChainChangeTick = above;
        level.m_ChainTickStamp = tick;
    }
    return above;
}

// Returns the world type and fills the cache. Three ways lead to the result: the own cache, one
// multiplication with a valid parent, or a pass over a chain of ancestors that also leaves each of
// them cached for their other children.
int Transform::GetLocalToWorldMatrix(Matrix4x4f& output)
{
    // The matrices sit on the lines after the flags: asked for now, they arrive while the flags are
    // checked instead of after.
    __builtin_prefetch(&m_CachedWorldMatrix, 1);
    __builtin_prefetch(&m_CachedLocalMatrix, 0);
    if (IsWorldMatrixCacheValid())
    {
        output = m_CachedWorldMatrix;
        return m_CachedTransformType;
    }

    // The common case, a parent whose cache is valid, is the chain below with one entry.
    Transform* const parent = GetParent();
    if (parent != nullptr && parent->IsWorldMatrixCacheValid())
    {
        MultiplyMatrices4x4(&parent->m_CachedWorldMatrix, &GetCachedLocalMatrix(), &m_CachedWorldMatrix);
        const int bits = m_InternalTransformType | parent->m_CachedTransformType;
        m_CachedTransformType = static_cast<uint8_t>(CombineTransformType(bits, *this));
        m_HasCachedTransformMatrix = 1;
        const uint64_t tick = ms_ChangeTick;
        m_WorldMatrixTick = tick;
        // Remembering the chain tick along with the matrix lets the next validity check in this
        // tick answer without climbing.
        m_ChainChangeTick = std::max(parent->GetChainChangeTick(), m_SubtreeChangeTick);
        m_ChainTickStamp = tick;
        output = m_CachedWorldMatrix;
        return m_CachedTransformType;
    }

    // This transform, then ancestors up to a root (closed by null) or to one whose cache is valid.
    Transform* chain[kMaxChainEntries];
    int count = 0;
    chain[count++] = this;
    for (Transform* current = this;;)
    {
        Transform* parent = current->GetParent();
        if (parent == nullptr || parent->IsWorldMatrixCacheValid())
        {
            chain[count++] = parent;
            break;
        }
        // One slot is kept for the entry that closes the chain. Once 30 transforms are listed, the
        // next ancestor computes its own matrix and takes the 31st slot as if it had been valid
        // all along.
        if (count == kMaxChainEntries - 1)
        {
            parent->ComputeWorldMatrixRecursively();
            chain[count++] = parent;
            break;
        }
        chain[count++] = parent;
        current = parent;
    }

    // Every entry is computed after all changes so far: its chain's largest tick is known on the way
    // down and remembered for this tick.
    const uint64_t tick = ms_ChangeTick;
    uint64_t chainTick = chain[count - 1] != nullptr ? chain[count - 1]->GetChainChangeTick() : 0;
    int bits = 0;
    // Runs from the highest uncached entry down to this transform, so the matrix above is ready
    // when it is needed. For a root A, its child B and this C, the array is C, B, A, null, and the
    // loop starts at index 2 with A.
    for (int i = count - 2; i >= 0; --i)
    {
        Transform& entry = *chain[i];
        const Transform* above = chain[i + 1];
        const Matrix4x4f& local = entry.GetCachedLocalMatrix();
        // The bits are carried down from entry to entry and not reset, because each entry's type
        // includes every level above it.
        bits |= entry.m_InternalTransformType;
        if (above == nullptr)
            entry.m_CachedWorldMatrix = local;
        else
        {
            MultiplyMatrices4x4(&above->m_CachedWorldMatrix, &local, &entry.m_CachedWorldMatrix);
            bits |= above->m_CachedTransformType;
        }
        entry.m_CachedTransformType = static_cast<uint8_t>(CombineTransformType(bits, entry));
        entry.m_HasCachedTransformMatrix = 1;
        entry.m_WorldMatrixTick = tick;
        chainTick = std::max(chainTick, entry.m_SubtreeChangeTick);
        entry.m_ChainChangeTick = chainTick;
        entry.m_ChainTickStamp = tick;
    }

    output = m_CachedWorldMatrix;
    return m_CachedTransformType;
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f output;
    GetLocalToWorldMatrix(output);
    return output;
}

// ---------------------------------------------------------------------------------------------------
// Hierarchy

Transform* Transform::ResolveParent() const
{
    Transform* parent = DynamicObjectCast<Transform>(m_Father.Get());
    // Read after Get, since resolving may change what the reference holds. The value and the
    // pointer are stored as a pair: the pointer answers for exactly this value of the reference.
    m_CheckedFatherValue = m_Father.GetRawValue();
    m_CheckedFather = parent;
    return parent;
}

void Transform::ParentReferenceChanged()
{
    // The reference is checked again on its next read, and every remembered chain tick is dropped.
    m_CheckedFatherValue = ~m_Father.GetRawValue();
    m_CheckedFather = nullptr;
    ++ms_ChangeTick;
}

// The caller may edit the list in ways not seen here, so the quiet records go first. Fetch the
// list anew for each edit: records made after this call would not be dropped by a change through a
// reference kept from earlier.
Transform::TransformList& Transform::GetChildrenInternal()
{
    ForgetAllQuietSubtrees();
    return m_Children;
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    for (Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        root = parent;
    return *root;
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Children.size())
        return nullptr;
    return ResolveTransform(m_Children[static_cast<size_t>(index)]);
}

// Edits the parent's list only. The parent reference stays as it was, so the caller has to set it
// and call ParentReferenceChanged for both sides to agree again.
void Transform::RemoveFromParent()
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    TransformList& siblings = parent->m_Children;
    // The last place is tried first, so taking children off from the back needs neither a search
    // nor a shift.
    if (!siblings.empty() && siblings.back().Get() == this)
    {
        siblings.pop_back();
        return;
    }
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i].Get() == this)
        {
            // Erased in place instead of swapped with the last entry, because sibling order
            // decides the order of walks, messages and path lookups.
            siblings.erase(siblings.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
    }
}

// Every check runs before the first change, so a false result leaves the hierarchy as it was. A
// null parent makes the transform a root. Naming the current parent again is not a shortcut: the
// transform moves to the end of the sibling list.
bool Transform::SetParent(Transform* parent, int options)
{
    GameObject* gameObject = GetGameObjectPtr();
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if ((gameObject != nullptr && gameObject->IsDestroying()) ||
        (parentObject != nullptr && parentObject->IsDestroying()))
        return false;

    Transform* oldParent = GetParent();
    GameObject* oldParentObject = oldParent != nullptr ? oldParent->GetGameObjectPtr() : nullptr;
    if ((oldParentObject != nullptr && oldParentObject->IsActivating()) ||
        (parentObject != nullptr && parentObject->IsActivating()))
    {
        LogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0,
                   kTransformFile, 243, kLogModeError, GetInstanceID());
        return false;
    }

    // Refuses this transform itself and any of its descendants as the parent; either would close a
    // cycle and cut the group off from its root.
    for (const Transform* level = parent; level != nullptr; level = level->GetParent())
    {
        if (level == this)
            return false;
    }

    if ((options & kAllowParentingFromPrefab) == 0 &&
        (IsPrefabAsset() || (parent != nullptr && parent->IsPrefabAsset())))
    {
        LogMessage("Setting the parent of a transform which resides in a prefab is disabled to prevent data "
                   "corruption.",
                   0, kTransformFile, 260, kLogModeError, 0);
        return false;
    }

    // Taken while the old parent is still linked: world values are computed through the parent
    // chain, so after the switch they would already be the new ones.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    RemoveFromParent();
    if (parent != nullptr)
    {
        parent->m_Children.push_back(DirectObjectRef(this));
        // The subtree being attached may contain listeners, so a record calling the new parent, or
        // anything above it, quiet can no longer be relied on.
        parent->ForgetQuietSubtrees();
    }
    m_Father = parent;
    ParentReferenceChanged();

    if ((options & kWorldPositionStays) != 0)
    {
        // The rotation comes first because SetWorldRotationAndScale solves for the scale using the
        // local rotation in place. These setters notify for their own changes, which leaves only
        // the parenting bit to announce.
        SetRotation(worldRotation);
        SetPosition(worldPosition);
        SetWorldRotationAndScale(worldRotationAndScale);
        NotifyTransformChanged(kParentingChanged);
    }
    else
        NotifyTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);

    ClearWorldMatrixCacheRecursively();
    return true;
}

void Transform::NotifyTransformChangedSelf(int mask)
{
    // Cleared before the message goes out, so a listener that asks for the world matrix gets one
    // built from the new state.
    m_HasCachedTransformMatrix = 0;
    if (m_HasChangeListeners != 0)
    {
        MessageData data;
        data.SetInt(mask);
        SendMessage(kTransformChanged, data);
    }
    if ((mask & kParentingChanged) != 0)
    {
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr)
            gameObject->UpdateActivationIfKnown();
    }
}

void Transform::NotifyTransformChanged(int mask)
{
    NotifyTransformChangedSelf(mask);
    if (m_Children.empty())
        return;
    // Position is added for descendants because turning or scaling a parent also moves its
    // children: a rotation here reaches them as rotation and position.
    InvalidateDescendants(mask | kPositionChanged, true);
}

uint32_t Transform::NextWalkMark()
{
    static uint32_t s_WalkMark = 0;
    // Zero is skipped when the counter wraps, because it is the mark of a transform that no walk
    // has entered.
    if (++s_WalkMark == 0)
        ++s_WalkMark;
    return s_WalkMark;
}

bool Transform::IsWalkChild(const Transform& parent, const Transform& root, uint32_t mark)
{
    // A damaged file may list a transform under another parent, under an ancestor, or twice, until each
    // transform's repair has run; a walk enters each child once, from its own parent.
    if (this == &root || m_WalkMark == mark)
        return false;
    // Comparing the raw value with the parent's address settles the usual case of a resolved
    // reference; only a mismatch goes through GetParent.
    if (m_Father.GetRawValue() != reinterpret_cast<uintptr_t>(&parent) && GetParent() != &parent)
        return false;
    m_WalkMark = mark;
    return true;
}

void Transform::ClearWorldMatrixCacheRecursively()
{
    m_HasCachedTransformMatrix = 0;
    if (!m_Children.empty())
        InvalidateDescendants(0, false);
}

bool Transform::IsQuietSubtree() const
{
    return m_QuietEpoch == gListenerEpoch;
}

// The tick is raised before it is stored, so the stamp is newer than every matrix made so far: one
// computed in tick 41 is older than stamp 42, while one computed afterwards carries 42 and holds.
void Transform::MarkSubtreeChanged()
{
    m_HasCachedTransformMatrix = 0;
    m_SubtreeChangeTick = ++ms_ChangeTick;
}

void Transform::ForgetQuietSubtrees()
{
    // Raised even when this transform has no record, because a walk in progress may be about to
    // make one for it or for an ancestor.
    ++gQuietRecordsDropped;
    // Every quiet record above a quiet one is quiet too, so the climb ends at the first that is not.
    for (Transform* level = this; level->IsQuietSubtree();)
    {
        // Epochs start at 1 and only go up, so 0 stands for no record.
        level->m_QuietEpoch = 0;
        // Never loads a parent only to drop a record: all records go instead.
        if (!level->m_Father.IsResolved())
        {
            ForgetAllQuietSubtrees();
            return;
        }
        level = level->GetParent();
        if (level == nullptr)
            return;
    }
}

void Transform::InvalidateDescendants(int childMask, bool notify)
{
    // A descendant needs a message only when it listens, and the activation update reaches every
    // descendant of a re-parenting; all of them need their cache dropped. A subtree known to hold no
    // listener is not walked: its top transform is stamped, which makes every world matrix computed
    // below it before now stale (its parent references agree with the child lists, so the stamp
    // covers exactly the transforms the walk would have reached).
    const bool skipQuiet = !notify || (childMask & kParentingChanged) == 0;
    // Re-parenting with messages cannot take the short way: each descendant has its activation to
    // update, listener or not.
    if (skipQuiet && IsQuietSubtree())
    {
        MarkSubtreeChanged();
        return;
    }

    // Depth first in child order. Listeners may change the hierarchy: each list is re-read on every
    // step. Subtrees found quiet on the way are recorded, unless records were dropped meanwhile (a
    // transform still on this walk may have gained a listener) or something started a new epoch.
    const uint64_t epoch = gListenerEpoch;
    const uint64_t dropped = gQuietRecordsDropped;
    const uint32_t mark = NextWalkMark();
    HierarchyWalkStack<InvalidationWalkEntry> walk(kMemTransform);
    walk.push(InvalidationWalkEntry{this, 0, m_HasChangeListeners == 0});
    while (!walk.empty())
    {
        InvalidationWalkEntry& entry = walk.top();
        Transform& level = *entry.transform;
        if (entry.nextChild >= level.m_Children.size())
        {
            // Copied out first, because the entry belongs to the stack and is gone after the pop.
            const bool quiet = entry.quiet;
            walk.pop();
            // The listener flag is read again here, since a message handled during the walk may
            // have given this transform a listener after its entry was pushed.
            if (quiet && skipQuiet && epoch == gListenerEpoch && dropped == gQuietRecordsDropped &&
                level.m_HasChangeListeners == 0)
                level.m_QuietEpoch = epoch;
            // One listening descendant makes every level above it not quiet; the verdict climbs
            // one level with each pop.
            if (!quiet && !walk.empty())
                walk.top().quiet = false;
            continue;
        }
        Transform* child = ResolveTransform(level.m_Children[entry.nextChild++]);
        if (child == nullptr)
            continue;
        // Only a child that names this transform is entered (once); one whose reference had to be
        // resolved for that test was not seen agreeing, so the subtree is not recorded quiet.
        const bool seenResolved = child->m_Father.IsResolved();
        if (!child->IsWalkChild(level, *this, mark))
        {
            entry.quiet = false;
            continue;
        }
        if (!seenResolved)
            entry.quiet = false;
        if (skipQuiet && child->IsQuietSubtree())
        {
            // Without children only the own matrix is affected, so clearing the flag is enough. A
            // stamp would raise the global tick and make every remembered chain tick out of date.
            // The parent's verdict stays as it was, since the child is quiet.
            if (child->m_Children.empty())
                child->m_HasCachedTransformMatrix = 0;
            else
                child->MarkSubtreeChanged();
            continue;
        }
        if (notify)
            child->NotifyTransformChangedSelf(childMask);
        else
            child->m_HasCachedTransformMatrix = 0;
        // Pushed after the child's own message, so a parent hears of the change before its
        // children, and the flag read here reflects what the handler did.
        walk.push(InvalidationWalkEntry{child, 0, child->m_HasChangeListeners == 0});
    }
}

// ---------------------------------------------------------------------------------------------------
// Euler angles and rotation about an axis

Vector3f Transform::GetLocalEulerAngles() const
{
    // Angles are worked out in radians and scaled to degrees at the end; SetLocalEulerAngles
    // converts the other way before building the rotation.
    return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * kRadToDeg;
}

void Transform::SetLocalEulerAngles(const Vector3f& eulerDegrees)
{
    SetLocalRotation(EulerToQuaternion(eulerDegrees * kDegToRad));
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle)
{
    // An axis without a usable direction changes nothing and sends no message; normalizing it
    // would divide by nearly zero.
    if (SqrMagnitude(localAxis) <= kMinimumAxisSqrLength)
        return;
    const Vector3f axis = Normalize(localAxis);
    // The angle is in radians, and a quaternion holds half of it. A quarter turn about (0, 2, 0)
    // gives (0, 0.7071, 0, 0.7071), the axis length having been removed above.
    const float halfSin = std::sin(angle * 0.5f);
    const Quaternionf turn(axis.x * halfSin, axis.y * halfSin, axis.z * halfSin, std::cos(angle * 0.5f));
    // Multiplied on the right, the turn is made about this transform's own axes. Normalizing keeps
    // rounding from building up over many small turns.
    m_LocalRotation = NormalizeSafe(m_LocalRotation * turn);
    LocalStateChanged();
    NotifyTransformChanged(kRotationChanged);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    // The world axis is brought into this transform's own space, which is the space
    // RotateAroundLocal turns in. An axis that is too short is ignored there.
    RotateAroundLocal(InverseTransformDirection(worldAxis), angle);
}

// ---------------------------------------------------------------------------------------------------
// Points, directions, scale and matrices

Vector3f Transform::TransformPointUpHierarchy(const Vector3f& localPoint) const
{
    Vector3f point = localPoint;
    for (const Transform* level = this; level != nullptr; level = level->GetParent())
        point = level->m_LocalPosition +
                RotateVectorByQuat(level->m_LocalRotation, Scale(level->m_LocalScale, point));
    return point;
}

// Uses rotation only, so scales in the chain do not change the length of the direction.
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateByInverse(GetRotation(), direction);
}

void Transform::SetPositionOfLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    // Moves the position by the gap between the target and where the point is now. With the target
    // at 5, the point at 3 and the position at 1, the new position is 3. Rotation and scale stay
    // the same.
    SetPosition(worldTarget - TransformPointUpHierarchy(localPoint) + GetPosition());
}

Vector3f Transform::GetWorldScaleLossy() const
{
    // A root's world rotation and scale is its rotation times its scale: undoing the rotation leaves the
    // scale itself (the general path would only round it).
    if (GetParent() == nullptr)
        return m_LocalScale;
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(GetRotation(), inverseRotation);
    inverseRotation.Invert();
    // Removing the accumulated rotation leaves the scale, mixed with shear when rotated levels sit
    // under non-uniform ones. Only the diagonal is returned, so the result is exact only without
    // shear.
    const Matrix3x3f scale = inverseRotation * GetWorldRotationAndScale();
    return Vector3f(scale[0], scale[4], scale[8]);
}

// The inverse of a product is the product of the inverses in reverse order, so each parent's
// inverse is appended on the right. Every level undoes translation and rotation first, then scale;
// a flattened axis yields zeros.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f result;
    result.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_InternalTransformType != 0)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(InverseScale(m_LocalScale));
        result = inverseScale * result;
    }
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Matrix4x4f level;
        level.SetTRInverse(parent->m_LocalPosition, parent->m_LocalRotation);
        if (parent->m_InternalTransformType != 0)
        {
            Matrix4x4f inverseScale;
            inverseScale.SetScale(InverseScale(parent->m_LocalScale));
            level = inverseScale * level;
        }
        result = result * level;
    }
    return result;
}

// Leaves scale out of the axes only: the position still contains the effect of the ancestors'
// scales, so the origin lands where the full matrix puts it.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f result;
    result.SetTR(position, rotation);
    return result;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f result;
    result.SetTRInverse(position, rotation);
    return result;
}

// Splits the world transform in two ways. With uniform scale, the world matrix keeps the scale,
// the scale matrix is identity and uniformScale is the product along the chain, 6 for levels of 2
// and 3. Otherwise world becomes rotation and position only, scaleMatrix holds the remainder and
// uniformScale is 1.
int Transform::GetLocalToWorldMatrixAndScale(Matrix4x4f& world, Matrix4x4f& scaleMatrix,
                                             float& uniformScale) const
{
    GetLocalMatrix(world);
    int bits = m_InternalTransformType;
    uniformScale = m_LocalScale.x;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Matrix4x4f local;
        parent->GetLocalMatrix(local);
        world = local * world;
        bits |= parent->m_InternalTransformType;
        uniformScale *= parent->m_LocalScale.x;
    }
    const int type = CombineTransformType(bits, *this);
    if ((type & kTransformTypeNonUniformScale) == 0)
    {
        scaleMatrix.SetIdentity();
        return type;
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(position, rotation);
    // Worked out before world is overwritten below, so that the new world matrix times the scale
    // matrix gives the old one. The translation is then cleared because only rounding is left in
    // it: both matrices share one position.
    scaleMatrix = inverseTR * world;
    scaleMatrix.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    world.SetTR(position, rotation);
    uniformScale = 1.0f;
    return type;
}

int Transform::GetWorldScaleMatrix(Matrix4x4f& output)
{
    Matrix4x4f world;
    const int type = GetLocalToWorldMatrix(world);
    // The mirror bit needs no test of its own, because a mirrored level is also marked as
    // non-uniform.
    if ((type & (kTransformTypeUniformScale | kTransformTypeNonUniformScale)) == 0)
    {
        output.SetIdentity();
        return type;
    }
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(GetPosition(), GetRotation());
    output = inverseTR * world;
    output.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    return type;
}

// ---------------------------------------------------------------------------------------------------
// Hierarchy queries and path lookup

bool Transform::IsChildOrSameTransform(const Transform& other) const
{
    // Starts at this transform, so it counts as its own child here, and ancestors at any distance
    // match.
    for (const Transform* level = this; level != nullptr; level = level->GetParent())
    {
        if (level == &other)
            return true;
    }
    return false;
}

int Transform::CountAncestors() const
{
    int count = 0;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        ++count;
    return count;
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SendMessageToComponents(message, data);
    // Depth first in child order, each list re-read on every step (handlers may change it).
    VisitDescendants(*this,
                     [&message, &data](Transform& child)
                     {
                         GameObject* childObject = child.GetGameObjectPtr();
                         if (childObject != nullptr)
                             childObject->SendMessageToComponents(message, data);
                     });
}

// Resolves one path segment and passes the rest to the transform it leads to. An exact ".."
// segment means the parent, a leading slash restarts from the roots, and anything else is the name
// of a child. Null means that no match was found.
Transform* Transform::FindRelativeTransformWithPath(const char* path)
{
    PathLookupNestingScope scope;
    if (gPathLookupNesting > kMaxPathLookupNesting || path == nullptr)
        return nullptr;

    // Only a whole segment counts, so "..x" is looked up as a child's name. The tests run left to
    // right and stop at the terminator, so a one-character path is not read past its end.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '\0')
            return GetParent();
        if (path[2] == '/')
        {
            Transform* parent = GetParent();
            return parent != nullptr ? parent->FindRelativeTransformWithPath(path + 3) : nullptr;
        }
    }
    if (path[0] == '/')
        return FindTransformWithPathFromRoots(path);

    const char* separator = std::strchr(path, '/');
    const size_t length = separator != nullptr ? static_cast<size_t>(separator - path) : std::strlen(path);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = ResolveTransform(m_Children[i]);
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        const char* name = childObject->GetName();
        if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        if (separator == nullptr)
            return child;
        // Siblings may share a name, so failure below one does not end the search: for "Arm/Hand",
        // a second "Arm" is tried when the first has no "Hand".
        Transform* found = child->FindRelativeTransformWithPath(separator + 1);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

namespace
{
Transform* FindInActiveList(LinkedList& list, const char* path, bool rootsOnly)
{
    // The list is circular with its head as the end mark. It is followed backwards, which decides
    // the winner when several objects match.
    for (LinkedListElement* element = list.prev; element != &list; element = element->prev)
    {
        GameObject* candidate = static_cast<ListNode<GameObject>*>(element)->GetData();
        const char* name = candidate->GetName();
        const size_t length = std::strlen(name);
        if (std::strncmp(path, name, length) != 0)
            continue;
        Transform* transform = candidate->GetTransformPtr();
        if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr))
            continue;
        const char* rest = path + length;
        // The whole name must match: "Player2" is not the child "2" of "Player".
        if (*rest != '/' && *rest != '\0')
            continue;
        if (*rest == '/')
            ++rest;
        // Reached for "Player" and for "Player/" alike. An inactive candidate is passed over and
        // the search goes on, as another object may carry the same name.
        if (*rest == '\0')
        {
            if (candidate->IsActive())
                return transform;
            continue;
        }
        Transform* found = transform->FindRelativeTransformWithPath(rest);
        // The end of the path must be active too; being below an active candidate does not
        // guarantee that.
        GameObject* foundObject = found != nullptr ? found->GetGameObjectPtr() : nullptr;
        if (foundObject != nullptr && foundObject->IsActive())
            return found;
    }
    return nullptr;
}
} // namespace

Transform* FindTransformWithPathFromRoots(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // A leading slash admits only objects without a parent as the first segment. Without it, the
    // path may start at any object in the active lists, so "Arm/Hand" can match deep inside a
    // hierarchy.
    const bool rootsOnly = path[0] == '/';
    if (rootsOnly)
        ++path;
    if (*path == '\0')
        return nullptr;
    Halvo::ActiveGameObjectLists& lists = Halvo::GetActiveGameObjectLists();
    // Tagged objects are searched first, so they win over untagged ones that match the same path.
    Transform* found = FindInActiveList(lists.tagged, path, rootsOnly);
    return found != nullptr ? found : FindInActiveList(lists.untagged, path, rootsOnly);
}

void RegisterClass_Transform()
{
    // The base class must have its record before a class that names it. The check keeps it from
    // being registered again when another class has already done so.
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_Transform, CLASS_Component, "Transform", static_cast<int>(sizeof(Transform)),
                          &ProduceTransform, false);
}
