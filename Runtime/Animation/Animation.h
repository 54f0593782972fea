#pragma once
// The legacy Animation component (class id 111): plays AnimationClip curves on the transform hierarchy
// below its game object. It owns one AnimationState per clip plus queued clones, binds the clips' curves to
// properties (AnimationBinder.cpp), blends and writes them (AnimationSampling.cpp), takes part in the
// animation manager's lists and follows its culling (AnimationCulling.cpp). Playback requests only change
// states; the manager's update advances and samples them. Main thread only.
//
// States are created lazily on the first lookup and live until their clip is removed or the component is
// destroyed. The update walks a copy of the state list, and states removed while it runs are freed only
// when it ends, so event handlers may add and remove clips.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/AABB.h"

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

enum AnimationCullingType
{
    kCullingAlways = 0,
    kCullingByRenderers = 1,
    kCullingByClipBounds = 2,
    kCullingByUserBounds = 3,
};

enum AnimationPlayMode
{
    kPlayStopLayer = 0,
    kPlayQueueAfterOthers = 1,
    kPlayStopAllLayers = 4,
};

struct QueuedAnimation
{
    int playMode;
    int queueMode;
    float fadeLength;
    AnimationState* state;
};

class Animation : public Behaviour, public VisibilityAnimated
{
public:
    typedef std::vector<AnimationState*> AnimationStates;
    typedef std::vector<PPtr<AnimationClip>> Animations;

    enum
    {
        kRebindDirtyMask = 1,
        kSortDirtyMask = 2,
        kMaxActiveStates = 32,
    };

    explicit Animation(MemoryLabel label);
    ~Animation() override;

    int GetClassID() const override;
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- clip list
    int GetClipCount() const { return static_cast<int>(m_Animations.size()); }
    const Animations& GetClips() const { return m_Animations; }
    // Replaces the list (tools and tests); the states are rebuilt on the next lookup.
    void SetClips(const Animations& clips);
    AnimationClip* GetClip() const;
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    void AddClip(AnimationClip& clip, const std::string& name, int firstFrame, int lastFrame, bool addLoopFrame);
    void AddClip(AnimationClip& clip);
    void RemoveClip(AnimationClip& clip);
    void RemoveClipByName(const std::string& name);
    // The clip itself when it is marked legacy, else null with the warning.
    AnimationClip* CheckLegacyClip(AnimationClip* clip);

    // --- states
    void BuildAnimationStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* GetStateByClip(AnimationClip* clip);
    AnimationState* IsStateAttached(AnimationState* state);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    const AnimationStates& GetStates() const { return m_AnimationStates; }
    void SortAnimationStates();

    // --- settings
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    bool IsInManagerList() const { return m_ManagerNode.IsInList(); }
    ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }

    // --- playback
    bool Play(const std::string& name, int mode);
    bool PlayDefaultAnimation(int mode);
    void PlayState(AnimationState& state, int mode);
    void CrossFadeByName(const std::string& name, float fadeLength, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int mode, bool dropQueued);
    void BlendByName(const std::string& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int mode);
    AnimationState* QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int mode);
    void Stop();
    void StopByName(const std::string& name);
    void Rewind();
    void RewindByName(const std::string& name);
    bool IsPlaying();
    bool IsPlayingByName(const std::string& name);
    void SampleNow();
    void SyncLayer(int layer);
    const std::vector<int>& GetSyncedLayers() const { return m_SyncedLayers; }
    const std::vector<QueuedAnimation>& GetQueuedAnimations() const { return m_QueuedAnimations; }
    void UpdateAnimation(double now);

    // --- sampling (AnimationSampling.cpp)
    void Sample();
    bool UpdateActiveStates();
    // Sample with the general blending path whatever the states (benchmarks compare the two paths).
    void SampleGeneralPath();
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    // Counts of the last Sample, for tests and benchmarks: the path taken and the contributors seen.
    bool GetLastSampleUsedGeneralPath() const { return m_LastSampleGeneral; }

    // --- bindings (AnimationBinder.cpp)
    void RebuildBindings();
    void ClearBindings();
    const std::vector<BoundTarget>& GetBoundTargets() const { return m_BoundTargets; }
    const std::vector<MaterialTarget>& GetMaterialTargets() const { return m_MaterialTargets; }
    const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
    uint32_t GetTransformChangeMask() const { return m_TransformChangeMask; }
    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }

    // --- culling (AnimationCulling.cpp)
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible) override;
    bool GetWorldBounds(AABB& box) const override;
    int GetLayer() const override;
    AABB GetLocalBounds() const;
    void SetLocalBounds(const AABB& box);
    const AABB& GetClipBounds() const { return m_ClipBounds; }
    AABB ComputeClipBounds();
    void AttachToRenderers();
    void ClearCullingRenderers();
    void UpdateVisibilityFromRenderers();
    static void OnRendererEvent(void* userData, void* sender, int eventType);
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers; }
    bool IsCullingNodeLinked() const { return m_CullingNode.link.IsInList(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Animation; }
    static const char* GetClassStringStatic() { return "Animation"; }
    // The field-name conversions, the states' clip hook and the clip sampler.
    static void InitializeClass();

private:
    void GetTimeRemaining(int layer, float& overall, float& onLayer);
    bool StartQueuedAnimations();
    void SyncLayerTime(int layer);
    AnimationState* CloneStateForQueue(AnimationState& state);
    AnimationState* CreateState(const std::string& name, AnimationClip& clip);
    // Deletes now, or marks for the end of the running update.
    void DeleteState(size_t index);
    void FinishDeferredChanges();
    void LinkCullingNode();
    void LogStateNotFound(const std::string& name);
    void LogStateNotAttached(const AnimationState& state);

    void BlendGeneral();
    void BlendFast();
    void BlendAdditive();
    void NotifyAffectedTransforms();

    int m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    bool m_Visible;
    int m_CullingType;
    std::vector<Transform*> m_AffectedTransforms;
    uint32_t m_TransformChangeMask;
    std::vector<Renderer*> m_CullingRenderers;
    std::vector<BoundTarget> m_BoundTargets;
    std::vector<MaterialTarget> m_MaterialTargets;
    AnimationStates m_AnimationStates;
    AnimationState* m_ActiveStates[kMaxActiveStates];
    int m_ActiveStateCount;
    uint32_t m_DirtyFlags;
    ListNode<Animation> m_ManagerNode;
    std::vector<int> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    Animations m_Animations;
    std::vector<QueuedAnimation> m_QueuedAnimations;
    AABB m_ClipBounds;
    AABB m_UserAABB;
    AnimationVisibilityNode m_CullingNode;
    // Nesting of UpdateAnimation; state removals wait while it is above 0.
    int m_UpdateDepth;
    bool m_HasPendingRemovals;
    bool m_LastSampleGeneral;
};

void RegisterClass_Animation();
