// Blending the component's states into the bound properties: per target, the curves of the contributing
// states are weighted by layer (higher layers first) and normalised, then written; additive states go on
// top. The fast path keeps per-target masks over up to 32 contributing states while that set is unchanged.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"

namespace
{
typedef AnimationCurve<float> FloatCurveType;
typedef AnimationCurve<Vector3f> VectorCurveType;
typedef AnimationCurve<Quaternionf> QuaternionCurveType;

// Floats for the weight passes: on the stack while small, else in temporary memory.
class TempFloats
{
public:
    explicit TempFloats(size_t count) : m_Heap(nullptr)
    {
        m_Data = m_Local;
        // The local buffer holds 640 bytes: 156 floats give 156 * 4 + 15 = 639 and stay local, 157
        // give 643 and go to the heap. BlendGeneral asks for three floats per state, so 52 states
        // still fit.
        if (count * sizeof(float) + 15 >= sizeof(m_Local))
            m_Data = m_Heap = static_cast<float*>(HALVO_MALLOC_ALIGNED(kMemAnimationTemp, count * sizeof(float), 16));
    }
    ~TempFloats()
    {
        if (m_Heap != nullptr)
            HALVO_FREE(kMemAnimationTemp, m_Heap);
    }
    // A copy would point into the other object's m_Local or free the same heap block twice.
    TempFloats(const TempFloats&) = delete;
    TempFloats& operator=(const TempFloats&) = delete;
    float* Get() { return m_Data; }

private:
    float m_Local[160];
    float* m_Data;
    float* m_Heap;
};

// Opposed rotations can cancel out when blended, and dividing by a zero length would give
// non-finite components.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(Dot(q, q));
    if (length < 0.00001f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Layer weights over a list of states: `contributes(i)` says whether state i takes part. weights gets one
// float per state; slots and sums use the second and third thirds of scratch.
template <class Contributes>
void ComputeWeights(AnimationState* const* states, int count, Contributes contributes, float* weights, float* scratch)
{
    float* slots = scratch;
    float* sums = scratch + count;
    int slot = 0;
    for (int i = 0; i < count; ++i)
    {
        // slot never runs ahead of i, so sums[slot] is already zeroed when a weight is added to
        // it.
        sums[i] = 0.0f;
        if (!contributes(i))
        {
            weights[i] = 0.0f;
            slots[i] = -1.0f;
            continue;
        }
        if (i > 0 && states[i]->GetLayer() != states[i - 1]->GetLayer())
            ++slot;
        weights[i] = states[i]->GetWeight();
        slots[i] = static_cast<float>(slot);
        sums[slot] += weights[i];
    }
    // remaining is the share still open to later slots. Sums of 0.6 and 0.3 get factors 1 and 0.4,
    // since 1 - 0.6 is left after the first; a sum of 2 gets 0.5 and leaves nothing for the slots
    // after it.
    float remaining = 1.0f;
    for (int j = 0; j <= slot && j < count; ++j)
    {
        const float factor = remaining / std::max(sums[j], 1.0f);
        remaining = std::max(remaining * (1.0f - sums[j]), 0.0f);
        sums[j] = factor;
    }
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        if (slots[i] >= 0.0f)
            weights[i] *= sums[static_cast<int>(slots[i])];
        total += weights[i];
    }
    // Brings the total to 1, so a partly weighted pose is not pulled toward zero: 0.6 and 0.3 *
    // 0.4 = 0.12 become about 0.83 and 0.17. A total of 0.0001 or less zeroes the weights instead.
    const float scale = total > 0.0001f ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
        weights[i] *= scale;
}

// Writes one target from its contributors; `each(f)` calls f(curve, weight) for every contributor.
class TargetWriter
{
public:
    TargetWriter(std::vector<MaterialTarget>& materials) : m_Materials(materials), m_Remembered(nullptr) {}
    // Write calls PostLoad only when the object changes, so the last object gets its call here,
    // after the final target.
    ~TargetWriter()
    {
        if (m_Remembered != nullptr)
            m_Remembered->PostLoad(0);
    }
    TargetWriter(const TargetWriter&) = delete;
    TargetWriter& operator=(const TargetWriter&) = delete;

    // Sums the weighted curve values in a local and stores the result in one write. When no
    // contributor calls back, used stays false and the target keeps its present value.
    template <class Each> void Write(BoundTarget& target, Each each)
    {
        bool used = false;
        switch (target.Kind())
        {
        case kBindTransformPosition:
        case kBindTransformScale:
        {
            Vector3f value(0.0f, 0.0f, 0.0f);
            each([&](void* curve, float w, float time)
                 {
                     value += static_cast<VectorCurveType*>(curve)->EvaluateClamp(time) * w;
                     used = true;
                 });
            if (!used)
                return;
            *static_cast<Vector3f*>(target.targetPtr) = value;
            // The value was stored through a raw pointer, so the transform must be told of the
            // change; a new scale also needs its transform type worked out again.
            Transform* transform = static_cast<Transform*>(target.targetObject);
            transform->MarkLocalStateChanged();
            if (target.Kind() == kBindTransformScale)
                transform->RecalculateTransformType();
            return;
        }
        case kBindTransformRotation:
        {
            Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
            each([&](void* curve, float w, float time)
                 {
                     const Quaternionf q = static_cast<QuaternionCurveType*>(curve)->EvaluateClamp(time);
                     // q and -q are the same rotation, so a value pointing away from the sum is
                     // subtracted. (0, 0, 0, 1) and (0, 0, 0, -1) at 0.5 each then give w = 1,
                     // where plain addition would cancel to zero. The first contributor meets a
                     // zero sum and keeps its sign.
                     const float signedWeight = Dot(q, sum) < 0.0f ? -w : w;
                     sum.x += q.x * signedWeight;
                     sum.y += q.y * signedWeight;
                     sum.z += q.z * signedWeight;
                     sum.w += q.w * signedWeight;
                     used = true;
                 });
            if (!used)
                return;
            *static_cast<Quaternionf*>(target.targetPtr) = NormalizeOrIdentity(sum);
            static_cast<Transform*>(target.targetObject)->MarkLocalStateChanged();
            return;
        }
        default:
            break;
        }
        float value = 0.0f;
        each([&](void* curve, float w, float time)
             {
                 value += static_cast<FloatCurveType*>(curve)->EvaluateClamp(time) * w;
                 used = true;
             });
        if (!used)
            return;
        const int kind = target.Kind();
        if (kind == kBindFloat || kind == kBindFloatToBool)
        {
            void* address = FloatTargetAddress(target);
            if (address == nullptr)
                return;
            // A bool target turns on once the blend is more than 0.001 from zero, so 1 at weight
            // 0.25 against 0 at 0.75 is still on.
            if (kind == kBindFloat)
                *static_cast<float*>(address) = value;
            else
                *static_cast<uint8_t*>(address) = (value > 0.001f || value < -0.001f) ? 1 : 0;
            // PostLoad waits while consecutive targets share an object: writes to A, A, B call it
            // once for A when B is written and once for B at the end.
            if (target.targetObject != m_Remembered)
            {
                if (m_Remembered != nullptr)
                    m_Remembered->PostLoad(0);
                m_Remembered = target.targetObject;
            }
            return;
        }
        // For the remaining kinds targetPtr carries an index into m_Materials, not an address.
        const size_t materialIndex = reinterpret_cast<size_t>(target.targetPtr);
        if (materialIndex >= m_Materials.size())
            return;
        ApplyMaterialValue(GetMaterialTargetMaterial(m_Materials[materialIndex]), target.type, value);
    }

    // The low four bits of type choose the setter; the property id and component come from the
    // same number. Other kinds change nothing.
    static void ApplyMaterialValue(Halvo::Material* material, uint32_t type, float value)
    {
        if (material == nullptr)
            return;
        const int id = MaterialTargetPropertyID(type);
        const int component = MaterialTargetComponent(type);
        switch (type & 0xF)
        {
        case kBindMaterialFloat:
            material->SetFloat(id, value);
            break;
        case kBindMaterialColor:
            material->SetColorComponent(id, component, value);
            break;
        case kBindMaterialUVRotation:
            material->SetTextureRotation(id, value);
            break;
        case kBindMaterialScaleOffset:
            material->SetTextureScaleOffsetComponent(id, component, value);
            break;
        default:
            break;
        }
    }

private:
    std::vector<MaterialTarget>& m_Materials;
    Object* m_Remembered;
};
} // namespace

void ApplyMaterialTargetValue(Halvo::Material* material, uint32_t type, float value)
{
    TargetWriter::ApplyMaterialValue(material, type, value);
}

// Refreshes the fast path's state list and per-target masks. Returns false when m_ActiveStates
// fills up before every state has been looked at, which sends Sample to the general path.
bool Animation::UpdateActiveStates()
{
    int collected = 0;
    bool changed = false;
    size_t i = 0;
    for (; i < m_AnimationStates.size() && collected < kMaxActiveStates; ++i)
    {
        AnimationState* state = m_AnimationStates[i];
        if (!state->IsActiveForBlending() || state->GetBlendMode() != AnimationState::kBlend)
            continue;
        // Compared position by position, because mask bits follow the position: two states trading
        // places count as a change.
        if (m_ActiveStates[collected] != state)
            changed = true;
        m_ActiveStates[collected++] = state;
    }
    // States are left over, even if inactive ones. When the last state is the one that fills the
    // array, i equals the size and the fast path still applies.
    if (i < m_AnimationStates.size())
        return false;
    if (collected == m_ActiveStateCount && !changed)
        return true;
    m_ActiveStateCount = collected;
    for (size_t k = 0; k < m_BoundTargets.size(); ++k)
    {
        // Bit j stands for m_ActiveStates[j]: with curves in the first and third active states the
        // mask is 1 | 4 = 5.
        uint32_t mask = 0;
        for (int j = 0; j < collected; ++j)
        {
            if (m_ActiveStates[j]->GetCurve(static_cast<int>(k)) != nullptr)
                mask |= 1u << j;
        }
        m_BoundTargets[k].activeStateMask = mask;
    }
    return true;
}

// Has no limit on the number of states and ignores the masks, at the cost of computing weights
// afresh for each target. The buffer is three runs of count floats: the weights, then the slots
// and sums of ComputeWeights.
void Animation::BlendGeneral()
{
    const int count = static_cast<int>(m_AnimationStates.size());
    TempFloats weights(static_cast<size_t>(count) * 3);
    float* w = weights.Get();
    AnimationState* const* states = m_AnimationStates.data();
    TargetWriter writer(m_MaterialTargets);
    for (size_t k = 0; k < m_BoundTargets.size(); ++k)
    {
        const int target = static_cast<int>(k);
        ComputeWeights(
            states, count,
            [&](int i)
            {
                const AnimationState* s = states[i];
                return s->IsActiveForBlending() && s->GetBlendMode() == AnimationState::kBlend &&
                       s->GetCurve(target) != nullptr;
            },
            w, w + count);
        writer.Write(m_BoundTargets[k],
                     [&](auto f)
                     {
                         for (int i = 0; i < count; ++i)
                         {
                             // An inactive or additive state may have a curve here too; its weight
                             // is 0, so the test below drops it. If no weight exceeds 0.0001 the
                             // target stays untouched.
                             void* curve = states[i]->GetCurve(target);
                             if (curve != nullptr && w[i] > 0.0001f)
                                 f(curve, w[i], states[i]->GetWrappedTime());
                         }
                     });
    }
}

void Animation::BlendFast()
{
    const int count = m_ActiveStateCount;
    float weights[kMaxActiveStates];
    float scratch[kMaxActiveStates * 2];
    uint32_t lastMask = 0;
    bool computed = false;
    TargetWriter writer(m_MaterialTargets);
    for (size_t k = 0; k < m_BoundTargets.size(); ++k)
    {
        BoundTarget& target = m_BoundTargets[k];
        const uint32_t mask = target.activeStateMask;
        if (mask == 0)
            continue;
        // During this pass weights depend on the target only through its mask, so neighbouring
        // targets driven by the same states share one computation.
        if (!computed || mask != lastMask)
        {
            ComputeWeights(m_ActiveStates, count, [mask](int i) { return (mask & (1u << i)) != 0; }, weights, scratch);
            lastMask = mask;
            computed = true;
        }
        const int index = static_cast<int>(k);
        writer.Write(target,
                     [&](auto f)
                     {
                         for (int i = 0; i < count; ++i)
                         {
                             if ((mask & (1u << i)) != 0)
                                 f(m_ActiveStates[i]->GetCurve(index), weights[i], m_ActiveStates[i]->GetWrappedTime());
                         }
                     });
    }
}

// Adds onto whatever the targets hold now, so it must follow the blend that writes them. Weights
// are not normalised across states: each is clamped to 0..1 and applied by itself. Active additive
// states beyond kMaxActiveStates are left out.
void Animation::BlendAdditive()
{
    AnimationState* additive[kMaxActiveStates];
    int count = 0;
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetBlendMode() == AnimationState::kAdditive && state->IsActiveForBlending() &&
            count < kMaxActiveStates)
            additive[count++] = state;
    }
    if (count == 0)
        return;
    for (size_t k = 0; k < m_BoundTargets.size(); ++k)
    {
        BoundTarget& target = m_BoundTargets[k];
        const int kind = target.Kind();
        // Relies on the enum order: any kind in this range other than rotation is read as a
        // Vector3f below.
        if (kind < kBindTransformRotation || kind > kBindTransformScale)
            continue;
        const int index = static_cast<int>(k);
        Transform* transform = static_cast<Transform*>(target.targetObject);
        bool used = false;
        if (kind == kBindTransformRotation)
        {
            Quaternionf v = *static_cast<Quaternionf*>(target.targetPtr);
            for (int i = 0; i < count; ++i)
            {
                QuaternionCurveType* curve = static_cast<QuaternionCurveType*>(additive[i]->GetCurve(index));
                if (curve == nullptr)
                    continue;
                const float w = std::min(std::max(additive[i]->GetWeight(), 0.0f), 1.0f);
                // The first key is the reference, so only the movement away from it is added.
                const Quaternionf r = curve->GetKey(0).value;
                Quaternionf d = Conjugate(r) * curve->EvaluateClamp(additive[i]->GetWrappedTime());
                // Of the two signs for the same rotation, a non-negative w gives the shorter way
                // round from the identity.
                if (d.w < 0.0f)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                // Interpolates from the identity to d. A half turn about x, (1, 0, 0, 0), at
                // weight 0.5 gives (0.5, 0, 0, 0.5), which normalises to a quarter turn.
                d = Quaternionf(d.x * w, d.y * w, d.z * w, (d.w - 1.0f) * w + 1.0f);
                const float length = std::sqrt(Dot(d, d));
                if (length > 0.0f)
                    d = Quaternionf(d.x / length, d.y / length, d.z / length, d.w / length);
                // Multiplying on the right applies the change in the frame of the rotation built
                // so far, so the order of the states matters.
                v = v * d;
                used = true;
            }
            if (used)
            {
                *static_cast<Quaternionf*>(target.targetPtr) = NormalizeOrIdentity(v);
                transform->MarkLocalStateChanged();
            }
            continue;
        }
        Vector3f v = *static_cast<Vector3f*>(target.targetPtr);
        for (int i = 0; i < count; ++i)
        {
            VectorCurveType* curve = static_cast<VectorCurveType*>(additive[i]->GetCurve(index));
            if (curve == nullptr)
                continue;
            const float w = std::min(std::max(additive[i]->GetWeight(), 0.0f), 1.0f);
            const Vector3f r = curve->GetKey(0).value;
            // With a first key of 2, a current value of 5 and weight 0.5, a component gains 1.5.
            v += (curve->EvaluateClamp(additive[i]->GetWrappedTime()) - r) * w;
            used = true;
        }
        if (used)
        {
            *static_cast<Vector3f*>(target.targetPtr) = v;
            transform->MarkLocalStateChanged();
            if (kind == kBindTransformScale)
                transform->RecalculateTransformType();
        }
    }
}

// Runs after the blending passes, so listeners see the finished pose. Each listed transform is
// notified, whether or not this sample wrote to it.
void Animation::NotifyAffectedTransforms()
{
    const int mask = static_cast<int>(m_TransformChangeMask | (m_AnimatePhysics ? 0x10u : 0u));
    for (Transform* transform : m_AffectedTransforms)
        transform->NotifyTransformChanged(mask);
}

void Animation::Sample()
{
    if ((m_DirtyFlags & kRebindDirtyMask) != 0)
        RebuildBindings();
    // ComputeWeights compares the layers of neighbouring states only, so the list must be in layer
    // order before any blending.
    if ((m_DirtyFlags & kSortDirtyMask) != 0)
        SortAnimationStates();
    if (m_BoundTargets.empty())
        return;
    m_LastSampleGeneral = false;
    if (!UpdateActiveStates())
    {
        m_LastSampleGeneral = true;
        BlendGeneral();
    }
    else if (m_ActiveStateCount > 0)
        BlendFast();
    // Additive states apply even when no blend state is active and both blend paths were skipped.
    BlendAdditive();
    NotifyAffectedTransforms();
}

// Takes the general path whatever the number of active states, without calling UpdateActiveStates;
// the preparation and the later steps match Sample.
void Animation::SampleGeneralPath()
{
    if ((m_DirtyFlags & kRebindDirtyMask) != 0)
        RebuildBindings();
    if ((m_DirtyFlags & kSortDirtyMask) != 0)
        SortAnimationStates();
    if (m_BoundTargets.empty())
        return;
    m_LastSampleGeneral = true;
    BlendGeneral();
    BlendAdditive();
    NotifyAffectedTransforms();
}
