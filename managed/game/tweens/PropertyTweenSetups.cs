using System;
using System.Collections;
using HalvoEngine;

// The choice of set-up and apply step by kind and method, and the entry readers the set-ups share.
public partial class PropertyTween
{
    // Runs the set-up of this tween's kind and method once and keeps its apply step. A set-up that throws
    // (an entry of the wrong type) or gives up (disposing the tween) leaves no apply step.
    internal void SelectSteps()
    {
        bool wasDisposed = disposed;
        TweenStep step = null;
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

    TweenStep SetUp()
    {
        switch (kind)
        {
            case "value":
                return SetUpValue();
            case "color":
                if (method == "goal")
                {
                    SetupColor();
                    return StepColor;
                }
                return null;
            case "audio":
                if (method == "goal")
                {
                    SetupAudio();
                    return StepAudio;
                }
                return null;
            case "move":
                if (method == "goal")
                {
                    if (args.Contains("path"))
                    {
                        SetupMovePath();
                        return StepMovePath;
                    }
                    SetupMoveGoal();
                    return StepMoveGoal;
                }
                if (method == "factor" || method == "offset")
                {
                    SetupMoveRelative();
                    return StepMoveRelative;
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
                return StepScale;
            case "rotate":
                if (method == "goal")
                {
                    SetupRotateGoal();
                    return StepRotateGoal;
                }
                if (method == "offset")
                    SetupRotateOffset();
                else if (method == "factor")
                    SetupRotateFactor();
                else
                    return null;
                return StepRotateRelative;
            case "shake":
                if (method == "position")
                {
                    SetupShakePosition();
                    return StepShakePosition;
                }
                if (method == "scale")
                {
                    SetupShakeScale();
                    return StepShakeScale;
                }
                if (method == "rotation")
                {
                    SetupShakeRotation();
                    return StepShakeRotation;
                }
                return null;
            case "punch":
                if (method == "position")
                {
                    SetupPunchPosition();
                    return StepPunchPosition;
                }
                if (method == "rotation")
                {
                    SetupPunchRotation();
                    return StepPunchRotation;
                }
                if (method == "scale")
                {
                    SetupPunchScale();
                    return StepPunchScale;
                }
                return null;
            case "look":
                if (method == "goal")
                {
                    SetupLook();
                    return StepLook;
                }
                return null;
            case "sound":
                SetupSound();
                return StepSound;
        }
        return null;
    }

    TweenStep SetUpValue()
    {
        switch (method)
        {
            case "number":
                SetupValueNumber();
                return StepValueNumber;
            case "vector2":
                SetupValueVector2();
                return StepValueVector2;
            case "vector3":
                SetupValueVector3();
                return StepValueVector3;
            case "color":
                SetupValueColor();
                return StepValueColor;
            case "rect":
                SetupValueRect();
                return StepValueRect;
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
