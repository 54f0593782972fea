/*
 * Plays legacy animation clips on a game object by turning its clip list into named AnimationState
 * objects, fading their weights against each other and sampling the blend. The lookups build the
 * states on first use; the play, fade and queue calls then set weights, targets and flags, and
 * UpdateAnimation advances the times, starts queued clones that are due and samples. The component
 * owns its states, while queue entries merely borrow clones from the same list. While
 * m_UpdateDepth is above zero, DeleteState only flags a state as kRemoved, so walks over the list
 * have to skip such states where they matter, and FinishDeferredChanges frees them when the
 * outermost update ends. Rebind and sort requests gather in m_DirtyFlags.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipSampling.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/SampleAnimationClip.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kAnimationFile = "Runtime/Animation/Animation";

// The clip sampler behind GameObject.SampleAnimation: the clip's own wrap mode.
void SampleClipWithItsWrapMode(Halvo::GameObject& gameObject, Object& clip, float time)
{
    // The sampler accepts any Object; one that is not an AnimationClip casts to null and is
    // ignored without a message.
    AnimationClip* animationClip = DynamicObjectCast<AnimationClip>(&clip);
    if (animationClip != nullptr)
        SampleAnimationClip(gameObject, *animationClip, time, animationClip->GetWrapMode());
}

// States of the component in a walk that must survive the list changing under it: on the stack when
// small, else in temporary memory.
class StateSnapshot
{
public:
    explicit StateSnapshot(const std::vector<AnimationState*>& states) : m_Count(states.size()), m_Heap(nullptr)
    {
        AnimationState** storage = m_Local;
        // One buffer holds two arrays of m_Count pointers back to back: the copied states, then
        // room for those that stop. With 240 local slots, 120 states still fit on the stack, while
        // 121 need 242 slots and go to the heap.
        if (m_Count * 2 > kLocal)
            storage = m_Heap = new AnimationState*[m_Count * 2];
        std::copy(states.begin(), states.end(), storage);
        m_States = storage;
        m_Stopped = storage + m_Count;
        m_StoppedCount = 0;
    }
    ~StateSnapshot() { delete[] m_Heap; }
    // A copy would point into the other object's m_Local and delete m_Heap a second time.
    StateSnapshot(const StateSnapshot&) = delete;
    StateSnapshot& operator=(const StateSnapshot&) = delete;

    enum
    {
        kLocal = 240
    };
    size_t m_Count;
    AnimationState** m_States;
    // Second half of the buffer; it cannot overflow as long as each state of the walk is added at
    // most once.
    AnimationState** m_Stopped;
    size_t m_StoppedCount;

private:
    AnimationState* m_Local[kLocal];
    // Null while m_Local is large enough, which makes the delete[] in the destructor a no-op.
    AnimationState** m_Heap;
};
} // namespace

// m_Visible starts false, so in a running game AddToManager lists a component with a culling type
// other than kCullingAlways only after it has been made visible.
Animation::Animation(MemoryLabel label)
    : Behaviour(label), m_WrapMode(0), m_PlayAutomatically(true), m_AnimatePhysics(false), m_Visible(false),
      m_CullingType(kCullingAlways), m_TransformChangeMask(0), m_ActiveStates(), m_ActiveStateCount(0),
      m_DirtyFlags(0), m_ManagerNode(this), m_ClipBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
      m_UserAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_CullingNode(*this), m_UpdateDepth(0),
      m_HasPendingRemovals(false), m_LastSampleGeneral(false)
{
}

Animation::~Animation()
{
    ClearCullingRenderers();
    // States flagged kRemoved but not yet reclaimed are still in this list, so they are freed here
    // as well.
    for (AnimationState* state : m_AnimationStates)
    {
        state->Cleanup();
        delete state;
    }
    m_AnimationStates.clear();
    // The entries hold plain pointers to clones deleted by the loop above; clearing them frees
    // nothing.
    m_QueuedAnimations.clear();
    ClearBindings();
    m_CullingNode.link.RemoveFromList();
    m_ManagerNode.RemoveFromList();
}

int Animation::GetClassID() const
{
    return CLASS_Animation;
}

// Writing, reading, reference remapping and the type tree all run through this one template, so
// the order and names of the fields here fix the layout for all four at once.
template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Animation, "m_Animation", 2048);
    transfer.Transfer(m_Animations, "m_Animations", 2048);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 2048);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // Pads after the two flags so that the culling type starts on an aligned position; writer and
    // reader must agree on it.
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    transfer.Transfer(m_UserAABB, "m_UserAABB");
}

void Animation::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Animation::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Animation::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Animation::TransferTypeTree(TypeTreeTransfer& transfer)
{
    // Begin and End must stay paired around Transfer, since the fields are recorded as children of
    // this root node.
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(3);
    Transfer(transfer);
    transfer.EndTransfer();
}

void Animation::InitializeClass()
{
    AnimationState::InitializeClass();
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    SetAnimationClipSampler(&SampleClipWithItsWrapMode);
}

void Animation::PostLoad(int mode)
{
    Behaviour::PostLoad(mode);
    // Earlier culling registrations are undone first, so a repeated call with another culling type
    // leaves no stale link behind.
    ClearCullingRenderers();
    m_CullingNode.link.RemoveFromList();
    // For kCullingByRenderers an empty state list postpones the attachment: BuildAnimationStates
    // attaches to the renderers once it has created the states.
    if (m_CullingType == kCullingByClipBounds || m_CullingType == kCullingByUserBounds)
    {
        // User bounds arrive with the loaded data; clip bounds have to be computed, and that
        // before the node is linked.
        if (m_CullingType == kCullingByClipBounds)
            m_ClipBounds = ComputeClipBounds();
        LinkCullingNode();
    }
    else if (m_CullingType == kCullingByRenderers && !m_AnimationStates.empty())
        AttachToRenderers();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    // 0xD is binary 1101, so modes 1, 4 and 8 let the default clip start, while mode 2 alone does
    // not.
    if (m_PlayAutomatically && (mode & 0xD) != 0 && gameObject != nullptr && gameObject->IsActive() &&
        IsGameRunning())
        PlayDefaultAnimation(kPlayStopAllLayers);
}

void Animation::Deactivate(int mode)
{
    Behaviour::Deactivate(mode);
    // Mode 1 keeps the states playing and the bindings in place; every other mode stops all
    // states, empties the queue and drops the bindings.
    if (mode != 1)
    {
        Stop();
        ClearBindings();
    }
}

void Animation::AddToManager()
{
    // Unlinking first makes repeated calls harmless, and it means that each early return below
    // leaves the component unlisted.
    m_ManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr)
        return;
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (IsGameRunning())
    {
        // An empty state list keeps the component out for now; BuildAnimationStates calls this
        // method again once there are states. Outside a running game an active game object is
        // enough, and the node goes to the frame list whatever m_AnimatePhysics says.
        if (!GetEnabled() || (!m_Visible && m_CullingType != kCullingAlways) || gameObject == nullptr ||
            !gameObject->IsActive() || m_AnimationStates.empty())
            return;
        (m_AnimatePhysics ? manager->GetFixedList() : manager->GetFrameList()).PushFront(m_ManagerNode);
    }
    else if (gameObject != nullptr && gameObject->IsActive())
        manager->GetFrameList().PushFront(m_ManagerNode);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    // An unlisted component only stores the flag; AddToManager reads it when it next picks a list.
    if (!m_ManagerNode.IsInList())
        return;
    m_ManagerNode.RemoveFromList();
    if (AnimationManager* manager = GetAnimationManagerPtr())
        (animatePhysics ? manager->GetFixedList() : manager->GetFrameList()).PushFront(m_ManagerNode);
}

void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    // Overrides the mode of every existing state, even one whose clip brought its own. For states
    // created later, m_WrapMode counts only if the clip's mode is 0.
    for (AnimationState* state : m_AnimationStates)
        state->SetWrapMode(mode);
}

// --- clips and states

void Animation::SetClips(const Animations& clips)
{
    // Only the clip list changes. States already built stay as they are, since
    // BuildAnimationStates does nothing while any exist.
    m_Animations = clips;
}

AnimationClip* Animation::GetClip() const
{
    return m_Animation.Get();
}

// Answers the clip if its animation type is 1, else null with a warning. A null clip passes
// through silently, so callers need a single null test for both cases.
AnimationClip* Animation::CheckLegacyClip(AnimationClip* clip)
{
    if (clip == nullptr || clip->GetAnimationType() == 1)
        return clip;
    LogMessageString(FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                                  clip->GetName(), GetName()),
                     0, kAnimationFile, __LINE__, kLogModeWarning, clip->GetInstanceID());
    return nullptr;
}

// Adds a state to the owned list and initialises it. A non-zero wrap mode of the clip wins: clip 0
// with component 2 gives 2, clip 1 with component 2 gives 1. Raising kRebindDirtyMask is left to
// the caller.
AnimationState* Animation::CreateState(const std::string& name, AnimationClip& clip)
{
    AnimationState* state = new AnimationState();
    m_AnimationStates.push_back(state);
    state->Init(name, &clip, GetAnimationGlobalTime(), clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode,
                false);
    return state;
}

// Creates one state for each usable clip, and only while there are none, so the lookups can call
// it every time. If every clip is rejected the list stays empty and the next lookup tries again.
void Animation::BuildAnimationStates()
{
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    m_AnimationStates.reserve(m_Animations.size());
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = CheckLegacyClip(reference.Get());
        if (clip != nullptr)
            CreateState(clip->GetName(), *clip);
    }
    if (m_CullingType == kCullingByRenderers)
        AttachToRenderers();
    m_DirtyFlags |= kRebindDirtyMask;
    // AddToManager turns away a component without states in a running game, so it has to be asked
    // again now.
    AddToManager();
}

// Finds the first live state with this name. States flagged kRemoved may still be listed during an
// update and must not be handed out.
AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->HasFlag(AnimationState::kRemoved) && state->GetName() == name)
            return state;
    }
    return nullptr;
}

AnimationState* Animation::GetStateByClip(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->HasFlag(AnimationState::kRemoved) && state->GetClip() == clip)
            return state;
    }
    return nullptr;
}

// Answers the state if it is live in this component, else null. The address is compared before the
// state is read, so a pointer that is not in the list is never dereferenced.
AnimationState* Animation::IsStateAttached(AnimationState* state)
{
    for (AnimationState* candidate : m_AnimationStates)
    {
        if (candidate == state)
            return state->HasFlag(AnimationState::kRemoved) ? nullptr : state;
    }
    return nullptr;
}

// Counts every list entry, including queue clones and, during an update, states flagged kRemoved.
// GetStateAtIndex uses the same numbering, which holds only until the list is sorted or changed.
int Animation::GetStateCount()
{
    BuildAnimationStates();
    return static_cast<int>(m_AnimationStates.size());
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    if (index < 0 || index >= static_cast<int>(m_AnimationStates.size()))
        return nullptr;
    return m_AnimationStates[static_cast<size_t>(index)];
}

void Animation::SortAnimationStates()
{
    // Higher layers come first; within a layer the names run in descending order, so "walk" stands
    // before "run".
    std::sort(m_AnimationStates.begin(), m_AnimationStates.end(),
              [](const AnimationState* a, const AnimationState* b)
              {
                  if (a->GetLayer() != b->GetLayer())
                      return a->GetLayer() > b->GetLayer();
                  return a->GetName() > b->GetName();
              });
    // Zeroing the count discards the cached active states, which may reflect the old order.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~static_cast<uint32_t>(kSortDirtyMask);
}

// Removes one state. Outside an update the later states move down by one, so a caller either walks
// backwards or stops after one deletion; during an update the list keeps its length and the state
// is only flagged.
void Animation::DeleteState(size_t index)
{
    AnimationState* state = m_AnimationStates[index];
    // A queue entry never outlives its clone.
    m_QueuedAnimations.erase(std::remove_if(m_QueuedAnimations.begin(), m_QueuedAnimations.end(),
                                            [state](const QueuedAnimation& entry) { return entry.state == state; }),
                             m_QueuedAnimations.end());
    state->Cleanup();
    // The cached active states may include this one, so the cache is dropped before the memory can
    // go.
    m_ActiveStateCount = 0;
    if (m_UpdateDepth > 0)
    {
        // The update walks a copy of the list: the state must stay in memory until the walk ends.
        state->SetFlag(AnimationState::kRemoved);
        m_HasPendingRemovals = true;
        return;
    }
    delete state;
    m_AnimationStates.erase(m_AnimationStates.begin() + static_cast<std::ptrdiff_t>(index));
}

// Frees the states that DeleteState only flagged. It must run when no update is walking the list
// any more, which UpdateAnimation ensures by calling it at depth zero.
void Animation::FinishDeferredChanges()
{
    if (!m_HasPendingRemovals)
        return;
    m_HasPendingRemovals = false;
    // Going backwards, an erase moves only entries that have already been looked at.
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
    {
        AnimationState* state = m_AnimationStates[i];
        if (!state->HasFlag(AnimationState::kRemoved))
            continue;
        delete state;
        m_AnimationStates.erase(m_AnimationStates.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_ActiveStateCount = 0;
    m_DirtyFlags |= kRebindDirtyMask | kSortDirtyMask;
}

void Animation::AddClip(AnimationClip& clip)
{
    // INT_MIN and INT_MAX stand for the whole clip, and the name is the clip's own, so the clip
    // itself is listed and no copy is made.
    AddClip(clip, clip.GetName(), INT_MIN, INT_MAX, false);
}

void Animation::AddClip(AnimationClip& source, const std::string& name, int firstFrame, int lastFrame,
                        bool addLoopFrame)
{
    AnimationClip* clip = CheckLegacyClip(&source);
    if (clip == nullptr)
        return;
    // The source is listed directly only for the whole range under its own name. Otherwise a copy
    // is renamed or cut, so the source, which others may use, stays unchanged.
    const bool range = addLoopFrame || firstFrame != INT_MIN || lastFrame != INT_MAX;
    if (range || name != source.GetName())
    {
        AnimationClip* copy = static_cast<AnimationClip*>(
            Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
        if (copy == nullptr)
            return;
        CopySerialized(source, *copy);
        copy->SetName(name.c_str());
        if (range)
        {
            // Frame numbers become seconds through the source's sample rate: frames 30 to 60 at a
            // rate of 60 give 0.5 to 1.0.
            const float rate = source.GetSampleRate();
            source.CopyCurvesInTimeRange(*copy, static_cast<float>(firstFrame) / rate,
                                         static_cast<float>(lastFrame) / rate, addLoopFrame);
        }
        clip = copy;
    }
    bool replaced = false;
    // A clip of the same name is replaced in its place in the list, and only the first match.
    // Entries whose reference resolves to null have no name to compare and are passed over.
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* existing = entry.Get();
        if (existing != nullptr && name == existing->GetName())
        {
            entry = PPtr<AnimationClip>(clip);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));
    // Without states there is nothing to update here: BuildAnimationStates will pick up the new
    // clip from m_Animations.
    if (!m_AnimationStates.empty())
    {
        m_DirtyFlags |= kRebindDirtyMask;
        for (size_t i = 0; i < m_AnimationStates.size(); ++i)
        {
            AnimationState* state = m_AnimationStates[i];
            if (!state->HasFlag(AnimationState::kRemoved) && state->GetName() == name)
            {
                // The old state goes before the new one is created, so that a lookup by name
                // cannot return the state of the replaced clip. Leaving the loop at once matters
                // because the deletion may shift the list.
                DeleteState(i);
                break;
            }
        }
        CreateState(name, *clip);
    }
    // Clip bounds depend on the set of clips and must follow each change to it.
    if (m_CullingType == kCullingByClipBounds)
        m_ClipBounds = ComputeClipBounds();
}

void Animation::RemoveClip(AnimationClip& clip)
{
    bool erased = false;
    // Walks backwards so that erasing skips nothing; a clip listed twice is removed twice.
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        if (m_Animations[i].Get() == &clip)
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            erased = true;
        }
    }
    if (!erased)
        return;
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
    {
        // Comparing clips also catches queue clones, which are created with the clip of their
        // original.
        if (!m_AnimationStates[i]->HasFlag(AnimationState::kRemoved) && m_AnimationStates[i]->GetClip() == &clip)
            DeleteState(i);
    }
    if (m_CullingType == kCullingByClipBounds)
        m_ClipBounds = ComputeClipBounds();
    m_DirtyFlags |= kRebindDirtyMask;
}

void Animation::RemoveClipByName(const std::string& name)
{
    bool erased = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* clip = m_Animations[i].Get();
        if (clip != nullptr && name == clip->GetName())
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            erased = true;
        }
    }
    // If no listed clip bears the name, the states are left alone, even if one of them has that
    // name.
    if (!erased)
        return;
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
    {
        if (!m_AnimationStates[i]->HasFlag(AnimationState::kRemoved) && m_AnimationStates[i]->GetName() == name)
            DeleteState(i);
    }
    if (m_CullingType == kCullingByClipBounds)
        m_ClipBounds = ComputeClipBounds();
    m_DirtyFlags |= kRebindDirtyMask;
}

// --- playback

void Animation::LogStateNotFound(const std::string& name)
{
    LogMessageString(FormatString("The animation state %s could not be played because it couldn't be found!\nPlease "
                                  "attach an animation clip with the name '%s' or call this function only for "
                                  "existing animations.",
                                  name.c_str(), name.c_str()),
                     0, kAnimationFile, __LINE__, kLogModeError, GetInstanceID());
}

void Animation::LogStateNotAttached(const AnimationState& state)
{
    LogMessageString(FormatString("The animation state %s could not be played because it is not attached to the "
                                  "animation component!\nYou have to provide an animation state that is attached to "
                                  "the same animation component.",
                                  state.GetName().c_str()),
                     0, kAnimationFile, __LINE__, kLogModeError, GetInstanceID());
}

bool Animation::Play(const std::string& name, int mode)
{
    // With a fade length of 0 CrossFade switches at once. In the queued case the clone waits until
    // the remaining time of the others has come down to 0.
    if (mode == kPlayQueueAfterOthers)
        QueueCrossFade(name, 0.0f, 0, 0);
    else
        CrossFadeByName(name, 0.0f, mode);
    return true;
}

bool Animation::PlayDefaultAnimation(int mode)
{
    AnimationClip* clip = GetClip();
    if (clip == nullptr)
        return false;
    // The default clip must also be in the clip list: states are built from that list, so
    // otherwise no state is found and nothing plays.
    if (AnimationState* state = GetStateByClip(clip))
    {
        PlayState(*state, mode);
        return true;
    }
    LogMessage("Default clip could not be found in attached animations list.", 0, kAnimationFile, __LINE__,
               kLogModeLog, GetInstanceID());
    return false;
}

void Animation::PlayState(AnimationState& state, int mode)
{
    if (mode == kPlayQueueAfterOthers)
        QueueCrossFadeState(state, 0.0f, 0, 0);
    else
        CrossFade(state, 0.0f, mode, true);
}

void Animation::CrossFadeByName(const std::string& name, float fadeLength, int mode)
{
    if (AnimationState* state = GetState(name))
        CrossFade(*state, fadeLength, mode, true);
    else
        LogStateNotFound(name);
}

// Brings one state to weight 1 and the others to 0, on its own layer or, with the
// kPlayStopAllLayers bit, on every layer. A fade of 0.001 or less takes effect at once.
// StartQueuedAnimations passes dropQueued as false, so that starting one entry does not discard
// those still waiting.
void Animation::CrossFade(AnimationState& state, float fadeLength, int mode, bool dropQueued)
{
    const bool allLayers = (mode & kPlayStopAllLayers) != 0;
    bool found = false;
    for (AnimationState* other : m_AnimationStates)
    {
        if (other->HasFlag(AnimationState::kRemoved) || (!allLayers && other->GetLayer() != state.GetLayer()))
            continue;
        if (other == &state)
        {
            other->SetEnabled(true);
            if (fadeLength > 0.001f)
                other->SetWeightTarget(1.0f, fadeLength, false);
            else
                other->SetWeightImmediate(1.0f, false);
            other->SetFadeOutLength(fadeLength);
            found = true;
        }
        else if (fadeLength > 0.001f)
            other->SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            other->Stop();
            other->SetWeight(0.0f);
        }
    }
    if (dropQueued)
    {
        // A clone played straight away by QueueCrossFadeState is not in the queue, so this loop
        // cannot drop it.
        for (size_t i = 0; i < m_QueuedAnimations.size();)
        {
            AnimationState* clone = m_QueuedAnimations[i].state;
            if (allLayers || clone->GetLayer() == state.GetLayer())
            {
                clone->Stop();
                // The clone stays in the state list for now; the next UpdateAnimation sees
                // kDeleteNextUpdate and passes it to DeleteState. After the erase the next entry
                // sits at index i, so i does not advance.
                clone->SetFlag(AnimationState::kDeleteNextUpdate | AnimationState::kQueued);
                m_QueuedAnimations.erase(m_QueuedAnimations.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }
    }
    // found remains false when the state belongs to another component or is flagged kRemoved.
    if (!found)
        LogStateNotAttached(state);
}

void Animation::BlendByName(const std::string& name, float targetWeight, float fadeLength)
{
    if (AnimationState* state = GetState(name))
        Blend(*state, targetWeight, fadeLength);
    else
        LogStateNotFound(name);
}

// Unlike CrossFade, this changes the given state alone: the other states keep their weights and
// the queue is not touched.
void Animation::Blend(AnimationState& state, float targetWeight, float fadeLength)
{
    if (IsStateAttached(&state) == nullptr)
    {
        LogStateNotAttached(state);
        return;
    }
    state.SetEnabled(true);
    state.SetWeightTarget(targetWeight, fadeLength, false);
    state.SetFadeOutLength(fadeLength);
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogStateNotFound(name);
        return nullptr;
    }
    return QueueCrossFadeState(*state, fadeLength, queueMode, mode);
}

// Makes a second state for the same clip, so that it can be queued while the original is still
// playing. The component owns the clone through its state list.
AnimationState* Animation::CloneStateForQueue(AnimationState& state)
{
    if (IsStateAttached(&state) == nullptr)
    {
        LogStateNotAttached(state);
        return nullptr;
    }
    AnimationState* clone = new AnimationState();
    // The suffix keeps GetState from finding the clone under the plain name; StopByName and
    // IsPlayingByName reach it through the parent name instead.
    clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), GetAnimationGlobalTime(), state.GetWrapMode(),
                true);
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    clone->ShareCurves(state);
    // The clone uses the curves of its original. Flags left set here would be folded into
    // m_DirtyFlags by the next update.
    clone->SetDirtyFlags(0);
    // Appending is safe under a running update: it walks a copy of the list.
    m_AnimationStates.push_back(clone);
    // The clone was appended at the end, whatever its layer and name, so the order has to be
    // restored.
    m_DirtyFlags |= kSortDirtyMask;
    return clone;
}

AnimationState* Animation::QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int mode)
{
    AnimationState* clone = CloneStateForQueue(state);
    if (clone == nullptr)
        return nullptr;
    clone->SetFlag(AnimationState::kQueued);
    // A non-zero queue mode plays the clone now; with 0 it waits until StartQueuedAnimations finds
    // it due.
    if (queueMode != 0)
        CrossFade(*clone, fadeLength, mode, true);
    else
        m_QueuedAnimations.push_back(QueuedAnimation{mode, 0, fadeLength, clone});
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    // Entries left here would start soon after: with nothing enabled the remaining time is 0, and
    // any waiting clone counts as due.
    m_QueuedAnimations.clear();
}

void Animation::StopByName(const std::string& name)
{
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->HasFlag(AnimationState::kRemoved))
            continue;
        // A clone answers to its parent's name, so stopping "walk" also stops "walk - Queued
        // Clone".
        const bool clone = state->HasFlag(AnimationState::kClone);
        if ((clone && state->GetParentName() == name) || (!clone && state->GetName() == name))
            state->Stop();
    }
    // Waiting entries with that parent name go too, or they would start later in spite of the
    // stop.
    m_QueuedAnimations.erase(std::remove_if(m_QueuedAnimations.begin(), m_QueuedAnimations.end(),
                                            [&name](const QueuedAnimation& entry)
                                            { return entry.state->GetParentName() == name; }),
                             m_QueuedAnimations.end());
}

void Animation::Rewind()
{
    // Only the times go back to 0; states that are playing go on playing from there.
    for (AnimationState* state : m_AnimationStates)
        state->SetTime(0.0);
}

void Animation::RewindByName(const std::string& name)
{
    // Returns before GetState, which would otherwise build the states just to rewind them.
    if (m_AnimationStates.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0);
}

bool Animation::IsPlaying()
{
    for (AnimationState* state : m_AnimationStates)
    {
        // Enabled is enough, so a state that plays with weight 0 counts as playing.
        if (state->IsEnabled())
            return true;
    }
    return false;
}

bool Animation::IsPlayingByName(const std::string& name)
{
    AnimationState* named = GetState(name);
    if (named != nullptr && named->IsEnabled())
        return true;
    // The named state may be idle while a queued clone of it plays, so the clones are checked by
    // parent name.
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->HasFlag(AnimationState::kClone) && state->IsEnabled() && state->GetParentName() == name)
            return true;
    }
    return false;
}

// Applies the current pose without advancing time. The loop runs to the end even when sampling is
// already known to be needed, because the dirty flags of every state must be collected and cleared
// before Sample.
void Animation::SampleNow()
{
    bool needed = false;
    for (AnimationState* state : m_AnimationStates)
    {
        needed = needed || state->IsActiveForBlending();
        m_DirtyFlags |= state->GetDirtyFlags();
        state->SetDirtyFlags(0);
    }
    if (needed)
        Sample();
}

void Animation::SyncLayer(int layer)
{
    // Keeps the layers sorted and free of duplicates: adding 1 to {0, 2} gives {0, 1, 2}, and
    // adding 2 again changes nothing.
    auto position = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (position == m_SyncedLayers.end() || *position != layer)
        m_SyncedLayers.insert(position, layer);
}

// Finds the longest time left among the enabled states, over all layers and on the given one. A
// state with range stop 2 at time 1.5 has 0.5 left; wrap modes other than default and once never
// run out and count as infinite. Both results are at least 0, which lets StartQueuedAnimations use
// negative values as a marker.
void Animation::GetTimeRemaining(int layer, float& overall, float& onLayer)
{
    overall = 0.0f;
    onLayer = 0.0f;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled())
            continue;
        float remaining = std::numeric_limits<float>::infinity();
        if (state->GetWrapMode() == kWrapModeDefault || state->GetWrapMode() == kWrapModeOnce)
            remaining = state->GetRangeStop() - static_cast<float>(state->GetTime());
        overall = std::max(overall, remaining);
        if (state->GetLayer() == layer)
            onLayer = std::max(onLayer, remaining);
    }
}

// Starts each waiting clone whose fade length is no shorter than the time left on its layer, or on
// all layers with kPlayStopAllLayers. Answers whether any started, as the caller must then sample.
bool Animation::StartQueuedAnimations()
{
    bool started = false;
    // Negative means not computed yet; the values are kept across entries to avoid walking the
    // states for each one.
    float layerRemaining = -1.0f;
    float overallRemaining = -1.0f;
    int cachedLayer = 0;
    for (size_t i = 0; i < m_QueuedAnimations.size();)
    {
        QueuedAnimation& entry = m_QueuedAnimations[i];
        float compared;
        if ((entry.playMode & kPlayStopAllLayers) == 0)
        {
            if (layerRemaining < 0.0f || cachedLayer != entry.state->GetLayer())
            {
                cachedLayer = entry.state->GetLayer();
                GetTimeRemaining(cachedLayer, overallRemaining, layerRemaining);
            }
            compared = layerRemaining;
        }
        else
        {
            if (overallRemaining < 0.0f)
            {
                // The call overwrites layerRemaining as well, so cachedLayer has to name the layer
                // it was computed for.
                cachedLayer = entry.state->GetLayer();
                GetTimeRemaining(cachedLayer, overallRemaining, layerRemaining);
            }
            compared = overallRemaining;
        }
        // The fade is meant to overlap the end of what plays: a fade of 0.3 waits while 0.5 is
        // left and starts at 0.25. Behind a looping state the time left is infinite, so the entry
        // waits until that state is stopped.
        if (!(entry.fadeLength < compared))
        {
            // entry refers into the vector, so its values are copied before the erase.
            AnimationState* clone = entry.state;
            const float fade = entry.fadeLength;
            const int mode = entry.playMode;
            m_QueuedAnimations.erase(m_QueuedAnimations.begin() + static_cast<std::ptrdiff_t>(i));
            CrossFade(*clone, fade, mode, false);
            started = true;
            // The clone now plays and changes the time left, so the next entry must be measured
            // afresh; otherwise several entries of one layer could start together.
            layerRemaining = -1.0f;
            overallRemaining = -1.0f;
        }
        else
            ++i;
    }
    return started;
}

// Puts the enabled states of a layer in step by averaging speed and time, each divided by the
// range stop, by weight. With stops 2 and 1, weights 0.5, speeds 1 and times 1 and 0.25, the
// averages are 0.75 and 0.375; the states get speeds 1.5 and 0.75 and times 0.75 and 0.375, so
// both finish a pass together.
void Animation::SyncLayerTime(int layer)
{
    float totalWeight = 0.0f;
    float speed = 0.0f;
    float time = 0.0f;
    for (AnimationState* state : m_AnimationStates)
    {
        // A range that stops at 0 has no normalised time: it stays out of the sync.
        if (!state->IsEnabled() || state->GetLayer() != layer || state->GetRangeStop() == 0.0f)
            continue;
        // A negative weight counts as 0, so it cannot pull the average the wrong way.
        const float w = std::max(state->GetWeight(), 0.0f);
        const float stop = state->GetRangeStop();
        totalWeight += w;
        speed += w * (state->GetSpeed() / stop);
        time += w * static_cast<float>(state->GetTime() / stop);
    }
    // With almost no weight the division below would blow up, so the times stay as they are.
    if (!(totalWeight > 0.0001f))
        return;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer || state->GetRangeStop() == 0.0f)
            continue;
        const float stop = state->GetRangeStop();
        state->SetSyncedSpeed(stop * speed / totalWeight);
        state->SetTime(stop * time / totalWeight);
    }
}

// Runs one tick: synchronise layers, advance each state, start due queue entries, sample at most
// once, then reclaim deleted states.
void Animation::UpdateAnimation(double now)
{
    // UpdateTime receives this component and may lead to changes in the state list. A depth above
    // zero makes DeleteState keep the memory, so the pointers in the snapshot stay valid; a
    // counter rather than a flag covers nested updates.
    ++m_UpdateDepth;
    // Comes before the times advance, so that the states of a layer move on at their common speed.
    for (int layer : m_SyncedLayers)
        SyncLayerTime(layer);
    StateSnapshot walk(m_AnimationStates);
    bool needSample = false;
    for (size_t i = 0; i < walk.m_Count; ++i)
    {
        AnimationState* state = walk.m_States[i];
        if (state->HasFlag(AnimationState::kRemoved))
            continue;
        // A true result marks a state that has just ended and needs one last sample, unless it is
        // about to be deleted or was removed meanwhile.
        if (state->IsEnabled() && state->UpdateTime(now, *this) &&
            !state->HasFlag(AnimationState::kDeleteNextUpdate) && !state->HasFlag(AnimationState::kRemoved))
            walk.m_Stopped[walk.m_StoppedCount++] = state;
        // Tested again because UpdateTime may have removed the state.
        if (state->HasFlag(AnimationState::kRemoved))
            continue;
        needSample = needSample || state->IsActiveForBlending();
        m_DirtyFlags |= state->GetDirtyFlags();
        state->SetDirtyFlags(0);
        if (state->HasFlag(AnimationState::kDeleteNextUpdate))
        {
            // The index is looked up in the live list, since it may differ from the position in
            // the snapshot. DeleteState only flags the state here, as the depth is above zero.
            for (size_t k = 0; k < m_AnimationStates.size(); ++k)
            {
                if (m_AnimationStates[k] == state)
                {
                    DeleteState(k);
                    break;
                }
            }
            m_DirtyFlags |= kSortDirtyMask;
            m_ActiveStateCount = 0;
        }
    }
    // Runs after the loop so that the time left is measured with this tick's times. A clone
    // started here is sampled at once.
    if (StartQueuedAnimations())
        needSample = true;
    if (walk.m_StoppedCount > 0)
    {
        // States that have just ended are bracketed by BeginFinalSample and EndFinalSample so that
        // their last pose still enters the blend. The same Sample call serves the other states
        // too, so no second one is needed.
        for (size_t i = 0; i < walk.m_StoppedCount; ++i)
        {
            if (!walk.m_Stopped[i]->HasFlag(AnimationState::kRemoved))
                walk.m_Stopped[i]->BeginFinalSample();
        }
        Sample();
        for (size_t i = 0; i < walk.m_StoppedCount; ++i)
        {
            if (!walk.m_Stopped[i]->HasFlag(AnimationState::kRemoved))
                walk.m_Stopped[i]->EndFinalSample();
        }
    }
    else if (needSample)
        Sample();
    // Only the outermost update may free states, since an outer walk could still hold pointers to
    // them.
    if (--m_UpdateDepth == 0)
        FinishDeferredChanges();
}

void RegisterClass_Animation()
{
    // The base class must be registered before a class that names it; the test avoids registering
    // it twice.
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_Animation, CLASS_Behaviour, "Animation", static_cast<int>(sizeof(Animation)),
                          &ProduceObject<Animation>, false);
}
