/*
 * Drives real Animation components through binding, weighted blending, playback, culling and
 * storage, and checks what reaches the transforms, states and logs. A test builds clips, attaches
 * them with MakeAnimated, then either enables states by hand and calls SampleNow, or calls Play
 * and moves time forward. SetTime sets the shared clock; UpdateAnimation takes an absolute time
 * for a single component, while the manager's Update runs the registered ones. Clips and
 * components that a test creates itself are pushed into the fixture's m_Loose, and fired events
 * collect in m_Events.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/SampleAnimationClip.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Animation/AnimationFixture.h"

namespace
{
// Adds helpers for tests that look at one sampled pose. States are set up directly instead of
// through Play, so several can contribute to the same target with known weights.
class AnimationBlendTest : public AnimationFixture
{
protected:
    // A clip holding the position curve constant at value.
    AnimationClip* Constant(const char* name, const Vector3f& value, const char* path = "")
    {
        AnimationClip* clip = Make<AnimationClip>(CLASS_AnimationClip);
        m_Loose.push_back(clip);
        clip->SetName(name);
        // A looping clip with a constant curve gives the same value at whatever time the state
        // holds, so results built on it depend on weights and layers alone.
        clip->SetWrapMode(kWrapModeLoop);
        AddConstantPosition(*clip, path, value);
        return clip;
    }

    // Makes a state contribute without going through Play, so the other states keep running. The
    // state pointer is dereferenced unchecked: the clip must already be attached under this name.
    // The weight is set directly, with no fade to wait for.
    AnimationState* Enable(Animation& animation, const char* name, float weight, int layer = 0)
    {
        AnimationState* state = animation.GetState(name);
        state->SetEnabled(true);
        state->SetWeightImmediate(weight, false);
        state->SetLayer(layer);
        return state;
    }

    // Reads the component's own transform, so it shows curves whose path is empty and not those
    // aimed at children.
    Vector3f Position(Animation& animation) { return TransformOf(animation).GetLocalPosition(); }
};

// Within a layer the weights are divided by their sum. A single state of weight 0.3 therefore
// counts as 0.3 / 0.3 = 1 and yields the full y of 4, not 1.2.
TEST_F(AnimationBlendTest, WeightsAreNormalisedPerLayer)
{
    Animation* lone = MakeAnimated({Constant("a", Vector3f(2, 4, 6))}, "lone");
    Enable(*lone, "a", 0.3f);
    lone->SampleNow();
    EXPECT_FLOAT_EQ(Position(*lone).y, 4.0f);

    // The sum is 0.5 + 1.5 = 2, so the shares are 0.25 and 0.75 and x becomes 1 + 6 = 7.
    Animation* pair = MakeAnimated({Constant("a", Vector3f(4, 0, 0)), Constant("b", Vector3f(8, 0, 0))}, "pair");
    Enable(*pair, "a", 0.5f);
    Enable(*pair, "b", 1.5f);
    pair->SampleNow();
    EXPECT_FLOAT_EQ(Position(*pair).x, 0.25f * 4 + 0.75f * 8);

    // Layers are not averaged with each other. The higher layer's full weight leaves nothing for
    // layer 0, so x is 5; sharing one sum across both layers would give 3.
    Animation* layered = MakeAnimated({Constant("low", Vector3f(1, 0, 0)), Constant("high", Vector3f(5, 0, 0))}, "l");
    Enable(*layered, "low", 1.0f, 0);
    Enable(*layered, "high", 1.0f, 1);
    layered->SampleNow();
    EXPECT_FLOAT_EQ(Position(*layered).x, 5.0f);
    EXPECT_FALSE(layered->GetLastSampleUsedGeneralPath());
}

// q and -q describe the same rotation, yet adding them at equal weight cancels to zero. The blend
// has to bring them to the same sign before summing.
TEST_F(AnimationBlendTest, OppositeQuaternionsBlendToTheSameRotation)
{
    AnimationClip* clips[2];
    const float s = std::sqrt(0.5f);
    // A quarter turn about y, with y and w both equal to the square root of one half.
    const Quaternionf q(0.0f, s, 0.0f, s);
    for (int i = 0; i < 2; ++i)
    {
        clips[i] = Make<AnimationClip>(CLASS_AnimationClip);
        m_Loose.push_back(clips[i]);
        clips[i]->SetName(i == 0 ? "q" : "minus");
        const Quaternionf v = i == 0 ? q : Quaternionf(-q.x, -q.y, -q.z, -q.w);
        QuaternionCurve record;
        Keyframe<Quaternionf> keys[2] = {Keyframe<Quaternionf>(0.0f, v), Keyframe<Quaternionf>(1.0f, v)};
        // Zero slopes between two equal keys keep the rotation constant. Two keys are needed
        // because a curve with a single key gets no slot in the state and would not contribute.
        keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = Quaternionf(0, 0, 0, 0);
        record.curve.Assign(keys, keys + 2);
        clips[i]->GetRotationCurves().push_back(record);
        clips[i]->PostLoad(0);
    }
    Animation* animation = MakeAnimated({clips[0], clips[1]});
    Enable(*animation, "q", 1.0f);
    Enable(*animation, "minus", 1.0f);
    animation->SampleNow();
    const Quaternionf r = TransformOf(*animation).GetLocalRotation();
    // Either sign of the result is the same rotation, so magnitudes are compared. The product of y
    // and w must then be positive: a turn the other way would have the right magnitudes but
    // opposite signs.
    EXPECT_NEAR(std::fabs(r.y), s, 1e-5f);
    EXPECT_NEAR(std::fabs(r.w), s, 1e-5f);
    EXPECT_GT(r.y * r.w, 0.0f);
}

// Contributor i holds x = i, so equal weights give the mean of 0 to 32, which is 528 / 33 = 16.
// Losing the last one would give 496 / 32 = 15.5, far outside the tolerance. The two-state blend
// above stays off the general path; 33 states must take it.
TEST_F(AnimationBlendTest, ThirtyThreeContributorsTakeTheGeneralPathAndAllCount)
{
    std::vector<AnimationClip*> clips;
    for (int i = 0; i < 33; ++i)
        clips.push_back(Constant(("c" + std::to_string(100 + i)).c_str(), Vector3f(static_cast<float>(i), 0, 0)));
    Animation* animation = MakeAnimated(clips);
    for (int i = 0; i < 33; ++i)
        Enable(*animation, ("c" + std::to_string(100 + i)).c_str(), 1.0f / 33.0f);
    animation->SampleNow();
    EXPECT_TRUE(animation->GetLastSampleUsedGeneralPath());
    EXPECT_NEAR(Position(*animation).x, 16.0f, 1e-3f);
}

// An additive weight is capped at one. The base gives 1 and the additive curve adds 2, so x is 3;
// an uncapped weight of 2 would give 1 + 2 * 2 = 5.
TEST_F(AnimationBlendTest, AnAdditiveStateOfWeightTwoActsAsOne)
{
    AnimationClip* base = Constant("base", Vector3f(1, 0, 0));
    AnimationClip* add = Make<AnimationClip>(CLASS_AnimationClip);
    m_Loose.push_back(add);
    add->SetName("add");
    // The state is sampled at 1.0, exactly the end of the curve. Clamping holds the last value of
    // 2 there, whereas looping would wrap to the start, where the curve adds nothing.
    add->SetWrapMode(kWrapModeClampForever);
    AddPositionCurve(*add, "", Vector3f(0, 0, 0), Vector3f(2, 0, 0), 1.0f);
    Animation* animation = MakeAnimated({base, add});
    Enable(*animation, "base", 1.0f);
    AnimationState* additive = Enable(*animation, "add", 2.0f);
    additive->SetBlendMode(AnimationState::kAdditive);
    additive->SetTime(1.0);
    animation->SampleNow();
    EXPECT_FLOAT_EQ(Position(*animation).x, 3.0f);
}

// The step from 0.5 to 1.5 jumps past the end of a one-second clip. The same update has to write
// the final pose, x = 1, as well as disable the state and zero its weight; stopping first would
// leave the object at 0.5.
TEST_F(AnimationBlendTest, AOnceStateStoppedByItsFadeIsSampledAtItsStop)
{
    AnimationClip* clip = MakeClip("once", 1.0f, kWrapModeOnce);
    Animation* animation = MakeAnimated({clip});
    SetTime(0.0);
    animation->Play("once", 0);
    SetTime(0.5);
    animation->UpdateAnimation(0.5);
    EXPECT_FLOAT_EQ(Position(*animation).x, 0.5f);
    SetTime(1.5);
    animation->UpdateAnimation(1.5);
    AnimationState* state = animation->GetState("once");
    EXPECT_FALSE(state->IsEnabled());
    EXPECT_FLOAT_EQ(Position(*animation).x, 1.0f);
    EXPECT_FLOAT_EQ(state->GetWeight(), 0.0f);
    // With every state stopped the managed Sample writes nothing.
    TransformOf(*animation).SetLocalPosition(Vector3f(9, 9, 9));
    animation->SampleNow();
    EXPECT_FLOAT_EQ(Position(*animation).x, 9.0f);
}

// Both clips move the same transform's position, so they share one target. The single-key scale
// curve still claims a target, which makes two, but b's curve slot for it stays null and so it
// contributes nothing.
TEST_F(AnimationBlendTest, BindingSharesTargetsAndSkipsOneKeyCurves)
{
    AnimationClip* a = MakeClip("a");
    AnimationClip* b = MakeClip("b", 2.0f);
    Vector3Curve single;
    single.path = "";
    Keyframe<Vector3f> key(0.0f, Vector3f(7, 7, 7));
    single.curve.Assign(&key, &key + 1);
    b->GetScaleCurves().push_back(single);
    b->PostLoad(0);
    Animation* animation = MakeAnimated({a, b});
    Enable(*animation, "a", 1.0f);
    animation->SampleNow();
    ASSERT_EQ(animation->GetBoundTargets().size(), 2u);
    AnimationState* sa = animation->GetState("a");
    AnimationState* sb = animation->GetState("b");
    // The order of the targets is not assumed: the position target is looked up, and with two
    // targets the other index is 1 - position.
    int position = animation->GetBoundTargets()[0].Kind() == kBindTransformPosition ? 0 : 1;
    // The slots point at the curves inside the clip rather than at copies. Changing a clip's curve
    // lists while it is bound can therefore leave these pointers stale until a rebind.
    EXPECT_EQ(sa->GetCurve(position), &a->GetPositionCurves()[0].curve);
    EXPECT_EQ(sb->GetCurve(position), &b->GetPositionCurves()[0].curve);
    EXPECT_EQ(sb->GetCurve(1 - position), nullptr);
    EXPECT_EQ(animation->GetTransformChangeMask(), 1u | 8u);

    // A curve naming a missing child binds nothing and says nothing.
    LogCapture log;
    AnimationClip* missing = MakeClip("missing", 1.0f, kWrapModeLoop, "no/such/child");
    Animation* other = MakeAnimated({missing}, "other");
    Enable(*other, "missing", 1.0f);
    other->SampleNow();
    EXPECT_TRUE(other->GetBoundTargets().empty());
    EXPECT_TRUE(log.Entries().empty());
}

// A rebind finds each curve's transform as the transform's own path lookup does: the first sibling of a
// name under which the rest is found, parent steps, roots, empty names, slashes doubled or trailing.
TEST_F(AnimationBlendTest, BindingFindsTheSameTransformsAsThePathLookup)
{
    // The list mixes paths that resolve with ones that don't. For instance "arm/hand" needs a
    // search that returns from the first arm, which has no hand, to the second, while "arm/elbow"
    // exists under both arms and has to pick the same one as the lookup.
    const char* paths[] = {"arm",       "arm/elbow", "arm/hand",    "arm/hand/finger", "arm/", "arm//hand",
                           "/rig/arm",  "../rig",    "arm/../arm/hand", "..",          "/tip", "tip",
                           "arm/hand/", "nothing",   "arm/nothing", "arm/hand/finger/x"};
    int index = 0;
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        const std::string name = "clip" + std::to_string(index++);
        Animation* animation = MakeAnimated({MakeClip(name.c_str(), 1.0f, kWrapModeLoop, path)}, "rig");
        Transform& root = TransformOf(*animation);
        // Creates a named object under the given parent. The order of these calls matters, since
        // the search prefers earlier siblings of equal name.
        auto child = [&](const char* childName, Transform& parent)
        {
            Halvo::GameObject* gameObject = MakeObject(childName, Vector3f(0, 0, 0));
            gameObject->GetTransformPtr()->SetParent(&parent);
            return gameObject->GetTransformPtr();
        };
        Transform* firstArm = child("arm", root);
        child("elbow", *firstArm);
        Transform* secondArm = child("arm", root);
        Transform* hand = child("hand", *secondArm);
        child("finger", *hand);
        child("", *secondArm);
        Transform* unnamed = child("", root);
        child("tip", *unnamed);
        // A child literally named ".." sits beside real parent steps, so the paths with ".." check
        // that binding treats the two the way the lookup does.
        child("..", root);
        child("elbow", *secondArm);

        // The hierarchy must be complete by this point, because the sample below binds against
        // whatever children exist then.
        Enable(*animation, name.c_str(), 1.0f);
        animation->SampleNow();
        // The expected transform comes from the lookup itself instead of a table, so a change in
        // its rules must be matched in the binder. When it returns null, the binder must leave no
        // target at all.
        Transform* expected = root.FindRelativeTransformWithPath(path);
        if (expected == nullptr)
        {
            EXPECT_TRUE(animation->GetBoundTargets().empty());
            continue;
        }
        ASSERT_EQ(animation->GetBoundTargets().size(), 1u);
        EXPECT_EQ(animation->GetBoundTargets()[0].targetObject, expected);
    }
}

// An attribute is an optional "[n]." material index, a property name and an optional suffix.
// Without the prefix the index is 0; without a suffix the property is a plain float.
TEST_F(AnimationBlendTest, MaterialAttributesBindByTheirGrammar)
{
    struct Case
    {
        const char* attribute;
        int kind;
        int component;
        int material;
    };
    // Colour components count r, g, b, a from 0, so ".a" is 3. Scale and offset share one vector,
    // scale first: ".scale.x" is 0 and ".offset.y" is 3.
    const Case cases[] = {{"_Color.a", kBindMaterialColor, 3, 0},
                          {"[1]._MainTex.offset.y", kBindMaterialScaleOffset, 3, 1},
                          {"_MainTex.scale.x", kBindMaterialScaleOffset, 0, 0},
                          {"_MainTex.rotation", kBindMaterialUVRotation, 0, 0},
                          {"_Color.r", kBindMaterialColor, 0, 0},
                          {"_Glossiness", kBindMaterialFloat, 0, 0}};
    Halvo::GameObject* gameObject = MakeObject("renderer", Vector3f(0, 0, 0));
    MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
    gameObject->AttachComponent(*renderer);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        BoundTarget target;
        ASSERT_TRUE(GetAnimationBinder().BindCurve(*renderer, CLASS_Material, c.attribute, target));
        EXPECT_EQ(target.Kind(), c.kind);
        EXPECT_EQ(MaterialTargetComponent(target.type), c.component);
        // For material targets targetPtr carries the material index as an integer, not an address,
        // and must not be dereferenced.
        EXPECT_EQ(reinterpret_cast<intptr_t>(target.targetPtr), c.material);
    }
    BoundTarget target;
    // An index prefix must be followed by a dot, and a one-letter suffix has to name a known
    // component. Otherwise BindCurve returns false.
    EXPECT_FALSE(GetAnimationBinder().BindCurve(*renderer, CLASS_Material, "[1]noDot", target));
    EXPECT_FALSE(GetAnimationBinder().BindCurve(*renderer, CLASS_Material, "_Color.q", target));
    EXPECT_EQ(ComputeBindingHash("", 0, ""), 2u);
    EXPECT_EQ(ElfHash("m_LocalPosition"), ElfHash("m_LocalPosition"));
    // For a single character the hash is the character code itself: nothing has been shifted yet
    // and no high bits need folding back, so 'a' gives 97.
    EXPECT_EQ(ElfHash("a"), 97u);
}

// A bound material target refers to its renderer, so the binding must not outlive it. Destroying
// the renderer marks the component dirty, and the next sample rebuilds the targets, leaving just
// the position.
TEST_F(AnimationBlendTest, DestroyingABoundRendererRebuildsWithoutIt)
{
    AnimationClip* clip = MakeClip("fade");
    FloatCurve alpha;
    alpha.path = "";
    alpha.classID = CLASS_Material;
    alpha.attribute = "_Color.a";
    Keyframe<float> keys[2] = {Keyframe<float>(0.0f, 0.0f), Keyframe<float>(1.0f, 1.0f)};
    alpha.curve.Assign(keys, keys + 2);
    clip->GetFloatCurves().push_back(alpha);
    clip->PostLoad(0);
    Animation* animation = MakeAnimated({clip});
    MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
    animation->GetGameObjectPtr()->AttachComponent(*renderer);
    renderer->SetMaterialCount(1);
    Enable(*animation, "fade", 1.0f);
    animation->SampleNow();
    ASSERT_EQ(animation->GetBoundTargets().size(), 2u);
    ASSERT_EQ(animation->GetMaterialTargets().size(), 1u);

    Halvo::GameObject* gameObject = animation->GetGameObjectPtr();
    // The renderer is detached from its object before being destroyed, so the object's component
    // list holds no pointer to a deleted component.
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(renderer));
    DestroySingleObject(renderer);
    EXPECT_NE(animation->GetDirtyFlags() & Animation::kRebindDirtyMask, 0u);
    animation->SampleNow();
    EXPECT_EQ(animation->GetBoundTargets().size(), 1u);
    EXPECT_TRUE(animation->GetMaterialTargets().empty());
}

// TEST_F takes the suite name from the fixture name. The typedef gives these tests their own suite
// while they share the one fixture class, with no subclass needed.
typedef AnimationFixture AnimationPlaybackTest;

// With mode 0, Play stops the other states on the played state's layer: run loses both its enabled
// flag and its weight, while wave on layer 1 carries on. kPlayStopAllLayers stops wave too.
TEST_F(AnimationPlaybackTest, PlayStopsTheLayerOrEveryLayer)
{
    Animation* animation = MakeAnimated({MakeClip("walk"), MakeClip("run"), MakeClip("wave")});
    animation->GetState("wave")->SetLayer(1);
    animation->GetState("run")->SetEnabled(true);
    animation->GetState("run")->SetWeightImmediate(1.0f, false);
    animation->GetState("wave")->SetEnabled(true);
    animation->Play("walk", 0);
    EXPECT_FALSE(animation->GetState("run")->IsEnabled());
    EXPECT_FLOAT_EQ(animation->GetState("run")->GetWeight(), 0.0f);
    EXPECT_TRUE(animation->GetState("wave")->IsEnabled());
    EXPECT_FLOAT_EQ(animation->GetState("walk")->GetWeight(), 1.0f);
    EXPECT_FLOAT_EQ(animation->GetState("walk")->GetFadeOutLength(), 0.0f);
    animation->Play("run", kPlayStopAllLayers);
    EXPECT_FALSE(animation->GetState("wave")->IsEnabled());
    EXPECT_FALSE(animation->GetState("walk")->IsEnabled());
}

TEST_F(AnimationPlaybackTest, QueuedClonesStartBehindOnceStatesOnly)
{
    Animation* animation = MakeAnimated({MakeClip("a", 1.0f, kWrapModeOnce), MakeClip("b")});
    SetTime(0.0);
    animation->Play("a", 0);
    AnimationState* clone = animation->QueueCrossFade("b", 0.0f, 0, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "b - Queued Clone");
    SetTime(0.5);
    animation->UpdateAnimation(0.5);
    EXPECT_FALSE(clone->IsEnabled());
    SetTime(1.25);
    animation->UpdateAnimation(1.25);
    EXPECT_TRUE(clone->IsEnabled());
    // A query by the clip's plain name also finds its queued clone, even though the state actually
    // called "b" is not enabled.
    EXPECT_TRUE(animation->IsPlayingByName("b"));
    EXPECT_FALSE(animation->GetState("b")->IsEnabled());

    // Behind a loop nothing ever starts.
    Animation* looping = MakeAnimated({MakeClip("loop"), MakeClip("next")}, "looping");
    looping->Play("loop", 0);
    AnimationState* waiting = looping->QueueCrossFade("next", 0.0f, 0, 0);
    // Five updates, at 1 to 5 seconds, pass several full loops. A looping state has no end, so the
    // entry stays in the queue.
    for (double t = 1.0; t < 6.0; t += 1.0)
    {
        SetTime(t);
        looping->UpdateAnimation(t);
    }
    EXPECT_FALSE(waiting->IsEnabled());
    EXPECT_EQ(looping->GetQueuedAnimations().size(), 1u);

    // Queue mode 2 starts at once and drops the layer's entries.
    AnimationState* now = looping->QueueCrossFade("next", 0.0f, 2, 0);
    EXPECT_TRUE(now->IsEnabled());
    EXPECT_TRUE(looping->GetQueuedAnimations().empty());
    // The dropped clone is only marked here and goes away in the next update, so the waiting
    // pointer may be read up to that call but not after it.
    EXPECT_TRUE(waiting->HasFlag(AnimationState::kDeleteNextUpdate));
    const size_t before = looping->GetStates().size();
    looping->UpdateAnimation(6.5);
    EXPECT_EQ(looping->GetStates().size(), before - 1);
}

// Play reports true even for an unknown name, so its result does not tell whether anything
// started; queueing returns null instead. Both log the same text, hence the count of two.
TEST_F(AnimationPlaybackTest, MessagesNameTheStateAndTheClip)
{
    Animation* animation = MakeAnimated({MakeClip("a")});
    LogCapture log;
    EXPECT_TRUE(animation->Play("nothing", 0));
    EXPECT_EQ(animation->QueueCrossFade("nothing", 0.0f, 0, 0), nullptr);
    EXPECT_EQ(log.CountMessages("The animation state nothing could not be played because it couldn't be found!\n"
                                "Please attach an animation clip with the name 'nothing' or call this function only "
                                "for existing animations."),
              2u);
    Animation* other = MakeAnimated({MakeClip("foreign")}, "other");
    animation->CrossFade(*other->GetState("foreign"), 0.0f, 0, true);
    EXPECT_TRUE(log.HasMessage("The animation state foreign could not be played because it is not attached to the "
                               "animation component!\nYou have to provide an animation state that is attached to the "
                               "same animation component."));
    // Setting the default clip does not attach it. Playing the default looks in the attached list,
    // finds nothing and returns false.
    AnimationClip* absent = MakeClip("absent");
    animation->SetClip(PPtr<AnimationClip>(absent));
    EXPECT_FALSE(animation->PlayDefaultAnimation(0));
    EXPECT_TRUE(log.HasMessage("Default clip could not be found in attached animations list."));
    AnimationClip* generic = MakeClip("generic");
    generic->SetAnimationType(2);
    animation->AddClip(*generic);
    EXPECT_TRUE(log.HasMessage("The AnimationClip 'generic' used by the Animation component 'animated' must be marked "
                               "as Legacy."));
    // Neither the unattached default nor the refused non-legacy clip has entered the list, which
    // still holds just "a".
    EXPECT_EQ(animation->GetClipCount(), 1);
}

// Attaching clips alone creates no states and does not register the component. Adding a clip that
// is already present keeps the count at 1.
TEST_F(AnimationPlaybackTest, ClipsAddRemoveAndSyncLayers)
{
    AnimationClip* a = MakeClip("a");
    Animation* animation = MakeAnimated({a});
    EXPECT_TRUE(animation->GetStates().empty());
    EXPECT_FALSE(animation->IsInManagerList());
    animation->AddClip(*a);
    EXPECT_EQ(animation->GetClipCount(), 1);
    EXPECT_EQ(animation->GetState("a")->GetClip(), a);
    EXPECT_TRUE(animation->IsInManagerList());
    // Adding under a new name with a frame range makes a new clip instead of sharing a. Removing a
    // later therefore leaves the copy attached.
    animation->AddClip(*a, "copy", INT_MIN, INT_MAX, false);
    AnimationState* copy = animation->GetState("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetClip(), a);
    m_Loose.push_back(copy->GetClip());
    animation->RemoveClipByName("none");
    EXPECT_EQ(animation->GetClipCount(), 2);
    animation->RemoveClip(*a);
    EXPECT_EQ(animation->GetClipCount(), 1);
    EXPECT_EQ(animation->GetState("a"), nullptr);
    // Syncing a layer twice records it once.
    animation->SyncLayer(1);
    animation->SyncLayer(1);
    EXPECT_EQ(animation->GetSyncedLayers(), (std::vector<int>{1}));
}

// The event fires in the middle of UpdateAnimation, and its handler removes the very state being
// advanced, removes the other enabled one and adds a third. The update must not touch the removed
// states afterwards, and the new state must survive it.
TEST_F(AnimationPlaybackTest, HandlersMayRemoveAndAddClipsDuringTheUpdate)
{
    AnimationClip* a = MakeClip("a");
    AnimationClip* b = MakeClip("b");
    AddEvent(*a, 0.25f);
    Animation* animation = MakeAnimated({a, b});
    animation->Play("a", 0);
    animation->GetState("b")->SetEnabled(true);
    // The lambda is stored and called later from the update, so it captures the pointers by value.
    m_OnEvent = [animation, a, b](AnimationEvent&, AnimationState&)
    {
        animation->RemoveClip(*a);
        animation->RemoveClipByName("b");
        animation->AddClip(*b, "again", INT_MIN, INT_MAX, false);
    };
    SetTime(0.5);
    animation->UpdateAnimation(0.5);
    EXPECT_EQ(m_Events.size(), 1u);
    EXPECT_EQ(animation->GetState("a"), nullptr);
    EXPECT_EQ(animation->GetState("b"), nullptr);
    ASSERT_NE(animation->GetState("again"), nullptr);
    m_Loose.push_back(animation->GetState("again")->GetClip());
    EXPECT_EQ(animation->GetStates().size(), 1u);
}

// The first component's event disables the second before its turn. The second therefore stays at
// time 0 and fires nothing, while the third must still run despite the list changing during the
// walk. That gives two events, from the first and the third.
TEST_F(AnimationPlaybackTest, TheManagerRunsComponentsInRegistrationOrder)
{
    AnimationClip* clip = MakeClip("clip");
    AddEvent(*clip, 0.25f);
    Animation* first = MakeAnimated({clip}, "first");
    Animation* second = MakeAnimated({clip}, "second");
    Animation* third = MakeAnimated({clip}, "third");
    first->Play("clip", 0);
    second->Play("clip", 0);
    third->Play("clip", 0);
    m_OnEvent = [second](AnimationEvent&, AnimationState&) { second->SetEnabled(false); };
    SetTime(0.5);
    m_AnimationManager->Update();
    ASSERT_EQ(m_Events.size(), 2u);
    EXPECT_EQ(m_Events[0].state, "clip");
    EXPECT_FALSE(second->IsInManagerList());
    EXPECT_DOUBLE_EQ(third->GetState("clip")->GetTime(), 0.5);
    EXPECT_DOUBLE_EQ(second->GetState("clip")->GetTime(), 0.0);

    // A physics-driven component is in the fixed-step list only.
    first->SetAnimatePhysics(true);
    SetTime(1.0);
    m_AnimationManager->Update();
    EXPECT_DOUBLE_EQ(first->GetState("clip")->GetTime(), 0.5);
    EXPECT_FALSE(m_AnimationManager->GetFixedList().empty());
}

// Clip bounds are merged. In x, a spans 0 to 2 and b is the point -2, so the union runs from -2 to
// 2: centre 0, extent 2. The y and z extents of 1 come from a alone.
TEST_F(AnimationPlaybackTest, CullingByBoundsAndByRenderers)
{
    AnimationClip* a = MakeClip("a");
    a->SetBounds(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)));
    AnimationClip* b = MakeClip("b");
    b->SetBounds(AABB(Vector3f(-2, 0, 0), Vector3f(0, 0, 0)));
    Animation* animation = MakeAnimated({a, b});
    animation->SetCullingType(kCullingByClipBounds);
    EXPECT_EQ(animation->GetLocalBounds().GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(animation->GetLocalBounds().GetExtent(), Vector3f(2, 1, 1));

    Animation* user = MakeAnimated({MakeClip("c")}, "user");
    // Setting bounds by hand also switches the culling type to user bounds.
    user->SetLocalBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(user->GetCullingType(), kCullingByUserBounds);

    // By renderers with none below: never in the manager, never advancing.
    Animation* unseen = MakeAnimated({MakeClip("d")}, "unseen");
    unseen->SetCullingType(kCullingByRenderers);
    unseen->Play("d", 0);
    SetTime(1.0);
    m_AnimationManager->Update();
    EXPECT_FALSE(unseen->IsInManagerList());
    EXPECT_DOUBLE_EQ(unseen->GetState("d")->GetTime(), 0.0);

    // Seen again after 3 s: advanced by 3 s at once, with the events passed.
    AnimationClip* e = MakeClip("e", 4.0f, kWrapModeClampForever);
    AddEvent(*e, 2.0f);
    Animation* late = MakeAnimated({e}, "late");
    late->SetCullingType(kCullingByRenderers);
    SetTime(0.0);
    late->Play("e", 0);
    // No manager update follows: becoming visible itself advances the state from 0 to 3 and fires
    // the event at 2 on the way.
    SetTime(3.0);
    late->SetVisible(true);
    EXPECT_TRUE(late->IsInManagerList());
    EXPECT_DOUBLE_EQ(late->GetState("e")->GetTime(), 3.0);
    EXPECT_EQ(EventTimes(), (std::vector<float>{2.0f}));
}

// The same catch-up, driven by a child renderer's own notifications instead of SetVisible. The
// events lie at 1, 2.5 and 4 so that a jump to 3 passes exactly two of them.
TEST_F(AnimationPlaybackTest, CullingFollowsTheRenderersVisibilityEvents)
{
    AnimationClip* clip = MakeClip("walk", 10.0f, kWrapModeClampForever);
    AddEvent(*clip, 1.0f);
    AddEvent(*clip, 2.5f);
    AddEvent(*clip, 4.0f);
    Animation* animation = MakeAnimated({clip}, "culled");
    Halvo::GameObject* body = MakeObject("body", Vector3f(0, 0, 0));
    body->GetTransformPtr()->SetParent(&TransformOf(*animation));
    MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
    body->AttachComponent(*renderer);
    SetTime(0.0);
    animation->Play("walk", 0);
    animation->SetCullingType(kCullingByRenderers);
    AnimationState* state = animation->GetState("walk");
    EXPECT_FALSE(animation->IsInManagerList());

    // Unseen: the manager's updates leave it alone.
    SetTime(1.5);
    m_AnimationManager->Update();
    EXPECT_DOUBLE_EQ(state->GetTime(), 0.0);
    EXPECT_TRUE(m_Events.empty());

    // Seen 3 s after the start: 3 s at once, with the events it passed, in order.
    SetTime(3.0);
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animation->IsInManagerList());
    EXPECT_DOUBLE_EQ(state->GetTime(), 3.0);
    EXPECT_EQ(EventTimes(), (std::vector<float>{1.0f, 2.5f}));
    SetTime(3.5);
    m_AnimationManager->Update();
    EXPECT_DOUBLE_EQ(state->GetTime(), 3.5);

    // Unseen again: out of the manager until the next event.
    renderer->RendererBecameInvisible();
    EXPECT_FALSE(animation->IsInManagerList());
    SetTime(5.0);
    m_AnimationManager->Update();
    EXPECT_DOUBLE_EQ(state->GetTime(), 3.5);
    // The clock has passed 4, but the state is frozen at 3.5, so the third event must not fire.
    EXPECT_EQ(m_Events.size(), 2u);
}

// One Update call serves both kinds of component. After AdvanceFixedTime returns true it moves
// just the physics-driven one; once the loop has ended it moves just the frame-driven one.
TEST_F(AnimationPlaybackTest, PhysicsAnimationAdvancesInFixedStepsOnly)
{
    AnimationClip* clip = MakeClip("clip", 10.0f);
    Animation* physics = MakeAnimated({clip}, "physics");
    Animation* frame = MakeAnimated({clip}, "frame");
    m_Time->SetFixedDeltaTime(0.25f);
    SetTime(0.0);
    physics->Play("clip", 0);
    frame->Play("clip", 0);
    physics->SetAnimatePhysics(true);
    AnimationState* fixedState = physics->GetState("clip");
    AnimationState* frameState = frame->GetState("clip");
    int steps = 0;
    // The frame times are uneven on purpose. With steps of 0.25, fixed time reaches 0.5 by 0.6,
    // 0.75 by 0.9 and 1.25 by 1.3; the frame at 1.4 adds no step, so the final value is 1.25.
    for (double now : {0.1, 0.6, 0.9, 1.3, 1.4})
    {
        SCOPED_TRACE(now);
        SetTime(now);
        const double frameBefore = frameState->GetTime();
        while (m_Time->AdvanceFixedTime())
        {
            m_AnimationManager->Update();
            ++steps;
            EXPECT_DOUBLE_EQ(fixedState->GetTime(), m_Time->GetFixedClock().clockTime);
            EXPECT_DOUBLE_EQ(frameState->GetTime(), frameBefore);
        }
        const double fixedAfterSteps = fixedState->GetTime();
        m_AnimationManager->Update();
        EXPECT_DOUBLE_EQ(fixedState->GetTime(), fixedAfterSteps);
        EXPECT_NEAR(frameState->GetTime(), now, 1e-5);
        EXPECT_LE(fixedState->GetTime(), now);
        // A step of 0.25 is exact in binary, so the fixed time can be tested as a whole multiple
        // without a tolerance.
        EXPECT_DOUBLE_EQ(std::fmod(fixedState->GetTime(), 0.25), 0.0);
    }
    EXPECT_GE(steps, 5);
    EXPECT_DOUBLE_EQ(fixedState->GetTime(), 1.25);
}

// Samples a clip onto plain objects with no Animation component. Time 2.5 wraps in the two-second
// loop to 0.5, which is the child's x. The single-key position curve is skipped, so the root keeps
// (1, 1, 1) instead of taking 5.
TEST_F(AnimationPlaybackTest, SamplingAClipOntoAGameObject)
{
    AnimationClip* clip = MakeClip("pose", 2.0f, kWrapModeLoop, "child");
    Vector3Curve single;
    single.path = "";
    Keyframe<Vector3f> key(0.0f, Vector3f(5, 5, 5));
    single.curve.Assign(&key, &key + 1);
    clip->GetPositionCurves().push_back(single);
    QuaternionCurve zero;
    zero.path = "";
    Keyframe<Quaternionf> keys[2] = {Keyframe<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 0)),
                                     Keyframe<Quaternionf>(2.0f, Quaternionf(0, 0, 0, 0))};
    keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = Quaternionf(0, 0, 0, 0);
    zero.curve.Assign(keys, keys + 2);
    clip->GetRotationCurves().push_back(zero);
    clip->PostLoad(0);
    Halvo::GameObject* root = MakeObject("root", Vector3f(1, 1, 1));
    Halvo::GameObject* child = MakeObject("child", Vector3f(0, 0, 0));
    child->GetTransformPtr()->SetParent(root->GetTransformPtr());
    // The starting rotation has w = 0. Ending at w = 1 shows that the all-zero rotation curve was
    // applied and came out as identity, not that the root was left untouched.
    root->GetTransformPtr()->SetLocalRotation(Quaternionf(0, 1, 0, 0));
    SampleAnimationClip(*root, *clip, 2.5f, kWrapModeLoop);
    EXPECT_FLOAT_EQ(child->GetTransformPtr()->GetLocalPosition().x, 0.5f);
    EXPECT_EQ(root->GetTransformPtr()->GetLocalPosition(), Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(root->GetTransformPtr()->GetLocalRotation().w, 1.0f);
}
} // namespace

#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
typedef AnimationFixture AnimationStoredFormTest;

// Writes a component, reads it into a new one and compares. Clip references come back as the same
// clip objects, in list order. The culling type is checked although it was never set directly:
// SetLocalBounds chose it.
TEST_F(AnimationStoredFormTest, FieldsRoundTripInTheirOrderAtVersionThree)
{
    AnimationClip* a = MakeClip("a");
    AnimationClip* b = MakeClip("b");
    Animation* source = MakeAnimated({a, b});
    source->SetClip(PPtr<AnimationClip>(b));
    source->SetWrapMode(kWrapModePingPong);
    source->SetPlayAutomatically(true);
    source->SetAnimatePhysics(true);
    source->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    dynamic_array<uint8_t> data(kMemTempOverflow);
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    Animation* copy = Make<Animation>(CLASS_Animation);
    m_Loose.push_back(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetClip(), b);
    ASSERT_EQ(copy->GetClipCount(), 2);
    EXPECT_EQ(copy->GetClips()[0].Get(), a);
    EXPECT_EQ(copy->GetWrapMode(), kWrapModePingPong);
    EXPECT_TRUE(copy->GetPlayAutomatically());
    EXPECT_TRUE(copy->GetAnimatePhysics());
    EXPECT_EQ(copy->GetCullingType(), kCullingByUserBounds);
    EXPECT_EQ(copy->GetLocalBounds().GetExtent(), Vector3f(4, 5, 6));

    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    // The names are compared as an ordered list, since field order is part of the stored layout.
    // Adding, renaming or moving a field fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Animation", "m_Animations", "m_WrapMode",
                                               "m_PlayAutomatically", "m_AnimatePhysics", "m_CullingType",
                                               "m_UserAABB"}));
    EXPECT_EQ(tree.FindChildByPath("m_Animation")->m_MetaFlag & 2048u, 2048u);
    // Data stored under the first name is accepted for the second, so these pairs must stay
    // registered for such data to keep loading.
    EXPECT_TRUE(IsAllowedNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"));
    EXPECT_TRUE(IsAllowedNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"));
}
} // namespace
