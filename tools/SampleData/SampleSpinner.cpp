/*
 * Builds the looping clip and Animation component for a small cube, and works out the clip's pose
 * at a given time. MakeCurves turns one constant description into a rotation and a position curve.
 * The stored clip and EvaluateSampleSpinnerPose both take their curves from it, so a change there
 * moves the two together. AddSampleSpinnerAnimation fills the clip before handing it to the
 * writer, then points the cube's new Animation at it.
 */
#include "tools/SampleData/SampleSpinner.h"

#include <cmath>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
const SampleSpinner kSampleSpinner = {{"Spinner", "Cube.fbx", {-0.75f, 0.7f, -3.5f}, {0.75f, 0.3f, 0.65f, 1.0f}},
                                      0.3f,
                                      "Spin",
                                      8.0f,
                                      1.0f,
                                      8,
                                      {0.12f, 0.0f, 0.0f},
                                      "OnSpin",
                                      1};

// Five keys make four quarter turns. MakeCurves divides by this count less one, so it must be at
// least two.
const int kRotationKeys = 5;

void MakeCurves(AnimationCurve<Quaternionf>& rotation, AnimationCurve<Vector3f>& position)
{
    const SampleSpinner& s = kSampleSpinner;
    const float pi = 3.14159265f;
    // A quarter turn about +z between keys; the slopes follow the turn, so it runs at an even speed.
    Keyframe<Quaternionf> keys[kRotationKeys];
    // With the 8 second clip this is about 0.785 radians a second, and the keys fall at 0, 2, 4, 6
    // and 8 seconds.
    const float angularSpeed = 2.0f * pi / s.clipLength;
    for (int i = 0; i < kRotationKeys; ++i)
    {
        const float time = s.clipLength * static_cast<float>(i) / (kRotationKeys - 1);
        // A quaternion holds half the turn's angle: at 2 seconds half is pi/4, so z and w are
        // about 0.707, a 90 degree turn. At 8 seconds it is pi and w is about -1, the same
        // orientation as the first key, so the loop closes without a jump.
        const float half = 0.5f * angularSpeed * time;
        keys[i] = Keyframe<Quaternionf>(time, Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)));
        // The time derivative of the key's value, by the chain rule: the first key gets about
        // 0.393 in z and 0 in w.
        const Quaternionf slope(0.0f, 0.0f, 0.5f * angularSpeed * std::cos(half), -0.5f * angularSpeed * std::sin(half));
        keys[i].inSlope = slope;
        keys[i].outSlope = slope;
    }
    rotation.Assign(keys, keys + kRotationKeys);
    const Vector3f base(s.shape.position[0], s.shape.position[1], s.shape.position[2]);
    const Vector3f away = base + Vector3f(s.bob[0], s.bob[1], s.bob[2]);
    // The x coordinate goes from -0.75 to -0.63 at 4 seconds and back; equal end keys let the loop
    // join.
    Keyframe<Vector3f> moves[3] = {Keyframe<Vector3f>(0.0f, base), Keyframe<Vector3f>(0.5f * s.clipLength, away),
                                   Keyframe<Vector3f>(s.clipLength, base)};
    position.Assign(moves, moves + 3);
}
} // namespace

const SampleSpinner& GetSampleSpinner()
{
    return kSampleSpinner;
}

void EvaluateSampleSpinnerPose(float time, Vector3f& position, Quaternionf& rotation)
{
    AnimationCurve<Quaternionf> rotationCurve;
    AnimationCurve<Vector3f> positionCurve;
    MakeCurves(rotationCurve, positionCurve);
    position = positionCurve.EvaluateClamp(time);
    const Quaternionf q = rotationCurve.EvaluateClamp(time);
    // Interpolating the four components separately can leave the length off 1, so it is divided
    // out; a length near zero gives the identity instead.
    const float length = std::sqrt(Dot(q, q));
    rotation = length < 0.00001f ? Quaternionf(0, 0, 0, 1) : Quaternionf(q.x / length, q.y / length, q.z / length,
                                                                         q.w / length);
}

Halvo::GameObject* AddSampleSpinnerAnimation(DataFolderWriter& writer, std::vector<Object*>& made,
                                             Halvo::GameObject* cube)
{
    const SampleSpinner& s = kSampleSpinner;
    if (cube == nullptr)
        return nullptr;
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(CLASS_AnimationClip, 0, kMemBaseObject, CreateAndRegister));
    Animation* animation =
        static_cast<Animation*>(Object::CreateByClassID(CLASS_Animation, 0, kMemBaseObject, CreateAndRegister));
    if (clip == nullptr || animation == nullptr)
        return nullptr;
    made.push_back(clip);
    clip->SetName(s.clipName);
    clip->SetWrapMode(kWrapModeLoop);
    QuaternionCurve rotation;
    Vector3Curve position;
    MakeCurves(rotation.curve, position.curve);
    clip->GetRotationCurves().push_back(rotation);
    clip->GetPositionCurves().push_back(position);
    AnimationEvent event;
    event.time = 0.0f;
    event.functionName = s.eventFunction;
    event.intParameter = s.eventInt;
    clip->AddEvent(event);
    clip->SetBounds(AABB(Vector3f(s.shape.position[0], s.shape.position[1], s.shape.position[2]),
                         Vector3f(s.scale, s.scale, s.scale)));
    writer.AddSharedAsset(0, *clip);

    animation->SetClip(PPtr<AnimationClip>(clip));
    animation->SetClips(Animation::Animations{PPtr<AnimationClip>(clip)});
    animation->SetPlayAutomatically(true);
    cube->AttachComponent(*animation);
    if (Transform* transform = cube->GetTransformPtr())
        transform->SetLocalScale(Vector3f(s.scale, s.scale, s.scale));
    return cube;
}
