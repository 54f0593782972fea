/*
 * Evaluates a clip's curves at one wrapped time and writes the results straight into the objects
 * they bind to. Rotation, position and scale curves share one template that binds, writes and
 * notifies the transform, with a small writer for each; float curves have their own loop because
 * their target may be a float, a bool or a material property. No binding is kept here between
 * curves or calls.
 */
#include "Runtime/Animation/SampleAnimationClip.h"

#include <cmath>
#include <cstdint>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// write only stores the value through target.targetPtr; telling the transform about the change is
// left to the template. The cast to Transform rests on the key asking for CLASS_Transform.
template <class Curves, class Write>
void SampleTransformCurves(Curves& curves, const char* attribute, Transform& root, float time, Write write)
{
    AnimationBinder& binder = GetAnimationBinder();
    for (auto& record : curves)
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        BindingKey key;
        key.path = record.path;
        key.classID = CLASS_Transform;
        key.attribute = attribute;
        BoundTarget target;
        if (!binder.BindCurveKey(key, root, target))
            continue;
        write(target, record.curve.EvaluateClamp(time));
        Transform* transform = static_cast<Transform*>(target.targetObject);
        transform->MarkLocalStateChanged();
        target.targetObject->PostLoad(0);
    }
}
} // namespace

void SampleAnimationClip(Halvo::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    float start;
    float stop;
    clip.GetRange(start, stop);
    const float t = WrapStateTime(time, start, stop, wrapMode);
    Transform* root = gameObject.GetTransformPtr();
    if (root == nullptr)
        return;

    SampleTransformCurves(clip.GetRotationCurves(), "m_LocalRotation", *root, t,
                          [](BoundTarget& target, const Quaternionf& value)
                          {
                              // Interpolated components need not have unit length, so the value is
                              // normalized: (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1).
                              // Near zero length there is no direction to keep, so identity is
                              // written.
                              const float length = std::sqrt(Dot(value, value));
                              *static_cast<Quaternionf*>(target.targetPtr) =
                                  length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)
                                                 : Quaternionf(value.x / length, value.y / length,
                                                               value.z / length, value.w / length);
                          });
    SampleTransformCurves(clip.GetPositionCurves(), "m_LocalPosition", *root, t,
                          [](BoundTarget& target, const Vector3f& value)
                          { *static_cast<Vector3f*>(target.targetPtr) = value; });
    SampleTransformCurves(clip.GetScaleCurves(), "m_LocalScale", *root, t,
                          [](BoundTarget& target, const Vector3f& value)
                          {
                              *static_cast<Vector3f*>(target.targetPtr) = value;
                              // Runs after the new scale is stored, so that the type is computed
                              // from it.
                              static_cast<Transform*>(target.targetObject)->RecalculateTransformType();
                          });

    AnimationBinder& binder = GetAnimationBinder();
    for (FloatCurve& record : clip.GetFloatCurves())
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        BindingKey key;
        key.path = record.path;
        key.classID = record.classID;
        key.attribute = record.attribute;
        key.script = record.script.IsNull() ? nullptr : Object::FindObjectByID(record.script.GetInstanceID());
        BoundTarget target;
        if (!binder.BindCurveKey(key, *root, target))
            continue;
        const float value = record.curve.EvaluateClamp(t);
        switch (target.Kind())
        {
        case kBindFloat:
        case kBindFloatToBool:
        {
            void* address = FloatTargetAddress(target);
            if (address == nullptr)
                break;
            // Anything further than 0.001 from zero counts as true: 0.5 and -1 store 1, while
            // 0.0005 stores 0.
            if (target.Kind() == kBindFloat)
                *static_cast<float*>(address) = value;
            else
                *static_cast<uint8_t*>(address) = (value > 0.001f || value < -0.001f) ? 1 : 0;
            target.targetObject->PostLoad(0);
            break;
        }
        default:
        {
            // For the remaining kinds targetPtr carries a small integer instead of an address, and
            // targetObject is the renderer whose material is written.
            MaterialTarget material{static_cast<int>(reinterpret_cast<intptr_t>(target.targetPtr)),
                                    static_cast<Renderer*>(target.targetObject)};
            ApplyMaterialTargetValue(GetMaterialTargetMaterial(material), target.type, value);
            break;
        }
        }
    }
}
