using System;
using System.Collections;
using HalvoEngine;

// The choice of set-up and apply step by kind and method, and the entry readers the set-ups share.
public partial class PropertyTween
{
    // The apply steps, one delegate each for every tween: a step bound to each tween would make a
    // delegate per tween started.
    static readonly ApplyStep ApplyAudio = tween => tween.StepAudio();
    static readonly ApplyStep ApplyColor = tween => tween.StepColor();
    static readonly ApplyStep ApplyLook = tween => tween.StepLook();
    static readonly ApplyStep ApplyMoveGoal = tween => tween.StepMoveGoal();
    static readonly ApplyStep ApplyMovePath = tween => tween.StepMovePath();
    static readonly ApplyStep ApplyMoveRelative = tween => tween.StepMoveRelative();
    static readonly ApplyStep ApplyPunchPosition = tween => tween.StepPunchPosition();
    static readonly ApplyStep ApplyPunchRotation = tween => tween.StepPunchRotation();
    static readonly ApplyStep ApplyPunchScale = tween => tween.StepPunchScale();
    static readonly ApplyStep ApplyRotateGoal = tween => tween.StepRotateGoal();
    static readonly ApplyStep ApplyRotateRelative = tween => tween.StepRotateRelative();
    static readonly ApplyStep ApplyScale = tween => tween.StepScale();
    static readonly ApplyStep ApplyShakePosition = tween => tween.StepShakePosition();
    static readonly ApplyStep ApplyShakeRotation = tween => tween.StepShakeRotation();
    static readonly ApplyStep ApplyShakeScale = tween => tween.StepShakeScale();
    static readonly ApplyStep ApplySound = tween => tween.StepSound();
    static readonly ApplyStep ApplyValueColor = tween => tween.StepValueColor();
    static readonly ApplyStep ApplyValueNumber = tween => tween.StepValueNumber();
    static readonly ApplyStep ApplyValueRect = tween => tween.StepValueRect();
    static readonly ApplyStep ApplyValueVector2 = tween => tween.StepValueVector2();
    static readonly ApplyStep ApplyValueVector3 = tween => tween.StepValueVector3();

    // Runs the set-up of this tween's kind and method once and keeps its apply step. A set-up that throws
    // (an entry of the wrong type) or gives up (disposing the tween) leaves no apply step.
    internal void SelectSteps()
    {
        bool wasDisposed = disposed;
        ApplyStep step = null;
        try
        {
            step = SetUp();
        }
        catch (Exception e)
        {
            Fail(e);
            return;
        }
        if (disposed && !wasDisposed)
            return;
        apply = step;
    }

    ApplyStep SetUp()
    {
        switch (kind)
        {
            case "value":
                return SetUpValue();
            case "color":
                if (method == "goal")
                {
                    SetupColor();
                    return ApplyColor;
                }
                return null;
            case "audio":
                if (method == "goal")
                {
                    SetupAudio();
                    return ApplyAudio;
                }
                return null;
            case "move":
                if (method == "goal")
                {
                    if (args.Contains("path"))
                    {
                        SetupMovePath();
                        return ApplyMovePath;
                    }
                    SetupMoveGoal();
                    return ApplyMoveGoal;
                }
                if (method == "factor" || method == "offset")
                {
                    SetupMoveRelative();
                    return ApplyMoveRelative;
                }
                return null;
            case "scale":
                if (method == "goal")
                    SetupScaleGoal();
                else if (method == "factor")
                    SetupScaleFactor();
                else if (method == "offset")
                    SetupScaleOffset();
                else
                    return null;
                return ApplyScale;
            case "rotate":
                if (method == "goal")
                {
                    SetupRotateGoal();
                    return ApplyRotateGoal;
                }
                if (method == "offset")
                    SetupRotateOffset();
                else if (method == "factor")
                    SetupRotateFactor();
                else
                    return null;
                return ApplyRotateRelative;
            case "shake":
                if (method == "position")
                {
                    SetupShakePosition();
                    return ApplyShakePosition;
                }
                if (method == "scale")
                {
                    SetupShakeScale();
                    return ApplyShakeScale;
                }
                if (method == "rotation")
                {
                    SetupShakeRotation();
                    return ApplyShakeRotation;
                }
                return null;
            case "punch":
                if (method == "position")
                {
                    SetupPunchPosition();
                    return ApplyPunchPosition;
                }
                if (method == "rotation")
                {
                    SetupPunchRotation();
                    return ApplyPunchRotation;
                }
                if (method == "scale")
                {
                    SetupPunchScale();
                    return ApplyPunchScale;
                }
                return null;
            case "look":
                if (method == "goal")
                {
                    SetupLook();
                    return ApplyLook;
                }
                return null;
            case "sound":
                SetupSound();
                return ApplySound;
        }
        return null;
    }

    ApplyStep SetUpValue()
    {
        switch (method)
        {
            case "number":
                SetupValueNumber();
                return ApplyValueNumber;
            case "vector2":
                SetupValueVector2();
                return ApplyValueVector2;
            case "vector3":
                SetupValueVector3();
                return ApplyValueVector3;
            case "color":
                SetupValueColor();
                return ApplyValueColor;
            case "rect":
                SetupValueRect();
                return ApplyValueRect;
        }
        return null;
    }

    // A vector entry that may hold a transform (its world position) or a vector; false for anything else.
    static bool ReadPoint(object value, ref Vector3 point)
    {
        Transform transform = value as Transform;
        if ((object)transform != null)
        {
            point = transform.position;
            return true;
        }
        if (value is Vector3)
        {
            point = (Vector3)value;
            return true;
        }
        return false;
    }

    float Entry(string key)
    {
        return (float)args[key];
    }

    // Speed replaces the duration by distance / speed; a speed that is no positive number is warned
    // about and the given duration kept.
    void ApplySpeed(float distance)
    {
        if (!args.Contains("speed"))
            return;
        float speed = Entry("speed");
        if (!(speed > 0F) || float.IsInfinity(speed))
        {
            Debug.LogWarning(TweenTexts.SpeedWarning + speed);
            return;
        }
        duration = (float)Math.Abs((double)distance / speed);
    }

    void FaceTheWay(Vector3 goal)
    {
        if (args.Contains("facepath") && (bool)args["facepath"])
            args["lookat"] = goal;
    }
}
