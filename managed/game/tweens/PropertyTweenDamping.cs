using System.Collections;
using HalvoEngine;

// Damped updates: called every frame with the same target, each takes one frame's critically damped step
// of a colour, a source's volume and pitch, a rotation, a scale, a position or a facing toward it. They keep
// nothing between calls: the velocity starts at zero every time.
public partial class PropertyTween
{
    // The table's duration scaled by the damp factor, else the default damping time.
    static float DampTimeOf(Hashtable args)
    {
        if (args.Contains("duration"))
            return (float)((double)(float)args["duration"] * TweenDefaults.dampFactor);
        return TweenDefaults.dampTime;
    }

    // Facing damps faster than the other updates for the same duration.
    internal static float LookDampTimeOf(Hashtable args)
    {
        if (args.Contains("facingtime"))
            return (float)((double)(float)args["facingtime"] * TweenDefaults.dampFactor);
        if (args.Contains("duration"))
            return (float)((double)(float)args["duration"] * 0.15 * TweenDefaults.dampFactor);
        return TweenDefaults.dampTime;
    }

    // The frame's delta time is read once per update and handed to every component's step.
    static float Damp(float current, float target, float time, float delta)
    {
        float velocity = 0F;
        return Mathf.SmoothDamp(current, target, ref velocity, time, float.PositiveInfinity, delta);
    }

    static float Damp(float current, float target, float time)
    {
        return Damp(current, target, time, Time.deltaTime);
    }

    static float DampAngle(float current, float target, float time, float delta)
    {
        float velocity = 0F;
        return Mathf.SmoothDampAngle(current, target, ref velocity, time, float.PositiveInfinity, delta);
    }

    static Vector3 DampVector(Vector3 current, Vector3 target, float time)
    {
        float delta = Time.deltaTime;
        return new Vector3(Damp(current.x, target.x, time, delta), Damp(current.y, target.y, time, delta),
                           Damp(current.z, target.z, time, delta));
    }

    static Vector3 DampAngles(Vector3 current, Vector3 target, float time)
    {
        float delta = Time.deltaTime;
        return new Vector3(DampAngle(current.x, target.x, time, delta), DampAngle(current.y, target.y, time, delta),
                           DampAngle(current.z, target.z, time, delta));
    }

    static bool LocalOf(Hashtable args)
    {
        return args.Contains("local") ? (bool)args["local"] : TweenDefaults.isLocal;
    }

    static bool DampReady(GameObject target, Hashtable args)
    {
        if (args == null)
            return false;
        if (target == null)
        {
            Debug.LogError(TweenTexts.DampNoObjectError);
            return false;
        }
        return true;
    }

    public static void DampColor(GameObject target, Color color, float duration)
    {
        DampColor(target, MakeArgs("color", color, "duration", duration));
    }

    public static void DampColor(GameObject target, Hashtable args)
    {
        if (!DampReady(target, args))
            return;
        args = NormalizeArgs(args);
        if (!args.Contains("children") || (bool)args["children"])
        {
            Transform parent = target.transform;
            int count = parent.childCount;
            for (int i = 0; i < count; ++i)
                DampColor(parent.GetChild(i).gameObject, args);
        }
        float time = DampTimeOf(args);
        Color current = ColorOf(target);
        Color goal = current;
        if (args.Contains("color"))
            goal = (Color)args["color"];
        else
        {
            if (args.Contains("r"))
                goal.r = (float)args["r"];
            if (args.Contains("g"))
                goal.g = (float)args["g"];
            if (args.Contains("b"))
                goal.b = (float)args["b"];
            if (args.Contains("a"))
                goal.a = (float)args["a"];
        }
        float delta = Time.deltaTime;
        Color result = new Color(Damp(current.r, goal.r, time, delta), Damp(current.g, goal.g, time, delta),
                                 Damp(current.b, goal.b, time, delta), Damp(current.a, goal.a, time, delta));
        PutColor(target, result);
    }

    public static void AlphaUpdateSimple(GameObject target, float alpha, float duration)
    {
        AlphaUpdate(target, MakeArgs("alpha", alpha, "duration", duration));
    }

    // The damped colour update of the alpha alone.
    public static void AlphaUpdate(GameObject target, Hashtable args)
    {
        if (!DampReady(target, args))
            return;
        args = NormalizeArgs(args);
        if (args.Contains("alpha"))
            args["a"] = args["alpha"];
        DampColor(target, args);
    }

    public static void DampAudio(GameObject target, float volume, float pitch, float duration)
    {
        DampAudio(target, MakeArgs("volume", volume, "pitch", pitch, "duration", duration));
    }

    public static void DampAudio(GameObject target, Hashtable args)
    {
        if (!DampReady(target, args))
            return;
        args = NormalizeArgs(args);
        float time = DampTimeOf(args);
        AudioSource source;
        if (args.Contains("audiosource"))
            source = (AudioSource)args["audiosource"];
        else if (target.GetComponent(typeof(AudioSource)) != null)
            source = target.audio;
        else
        {
            Debug.LogError(TweenTexts.DampAudioNoSourceError + target.name);
            return;
        }
        float volume = source.volume;
        float pitch = source.pitch;
        float goalVolume = args.Contains("volume") ? (float)args["volume"] : volume;
        float goalPitch = args.Contains("pitch") ? (float)args["pitch"] : pitch;
        source.volume = Damp(volume, goalVolume, time);
        source.pitch = Damp(pitch, goalPitch, time);
    }

    public static void DampRotation(GameObject target, Vector3 rotation, float duration)
    {
        DampRotation(target, MakeArgs("rotation", rotation, "duration", duration));
    }

    public static void DampRotation(GameObject target, Hashtable args)
    {
        if (!DampReady(target, args))
            return;
        args = NormalizeArgs(args);
        float time = DampTimeOf(args);
        Transform turned = target.transform;
        Vector3 before = turned.eulerAngles;
        bool local = LocalOf(args);
        Vector3 current = local ? turned.localEulerAngles : before;
        Vector3 goal = Vector3.zero;
        if (args.Contains("rotation"))
        {
            object given = args["rotation"];
            Transform other = given as Transform;
            if ((object)other != null)
                goal = other.eulerAngles;
            else if (given is Vector3)
                goal = (Vector3)given;
        }
        Vector3 result = DampAngles(current, goal, time);
        if (local)
            turned.localEulerAngles = result;
        else
            turned.eulerAngles = result;
        Rigidbody body = target.rigidbody;
        if (body != null)
        {
            Vector3 now = turned.eulerAngles;
            turned.eulerAngles = before;
            body.MoveRotation(Quaternion.Euler(now));
        }
    }

    public static void DampScale(GameObject target, Vector3 scale, float duration)
    {
        DampScale(target, MakeArgs("scale", scale, "duration", duration));
    }

    public static void DampScale(GameObject target, Hashtable args)
    {
        if (!DampReady(target, args))
            return;
        args = NormalizeArgs(args);
        float time = DampTimeOf(args);
        Transform scaled = target.transform;
        Vector3 current = scaled.localScale;
        Vector3 goal = current;
        if (args.Contains("scale"))
        {
            object given = args["scale"];
            Transform other = given as Transform;
            if ((object)other != null)
                goal = other.localScale;
            else if (given is Vector3)
                goal = (Vector3)given;
        }
        else
            ReadComponents(args, ref goal);
        scaled.localScale = DampVector(current, goal, time);
    }

    // The steps of the table form for a table of just these two entries, without building one: the short
    // form runs every frame on many objects.
    public static void DampPosition(GameObject target, Vector3 position, float duration)
    {
        if (target == null)
        {
            Debug.LogError(TweenTexts.DampNoObjectError);
            return;
        }
        float time = (float)((double)duration * TweenDefaults.dampFactor);
        Transform moved = target.transform;
        Vector3 before = moved.position;
        bool local = TweenDefaults.isLocal;
        Vector3 current = local ? moved.localPosition : before;
        PlaceDamped(target, moved, before, DampVector(current, position, time), local);
    }

    public static void DampPosition(GameObject target, Hashtable args)
    {
        if (!DampReady(target, args))
            return;
        args = NormalizeArgs(args);
        float time = DampTimeOf(args);
        Transform moved = target.transform;
        Vector3 before = moved.position;
        bool local = LocalOf(args);
        Vector3 current = local ? moved.localPosition : before;
        Vector3 goal = current;
        if (args.Contains("position"))
        {
            object given = args["position"];
            Transform other = given as Transform;
            if ((object)other != null)
                goal = other.position;
            else if (given is Vector3)
                goal = (Vector3)given;
        }
        else
            ReadComponents(args, ref goal);
        Vector3 result = DampVector(current, goal, time);
        if (args.Contains("facepath") && (bool)args["facepath"])
            args["lookat"] = result;
        if (args.Contains("lookat"))
            DampLookAt(target, args);
        PlaceDamped(target, moved, before, result, local);
    }

    // A body is moved by the physics world from where it was, the others are placed.
    static void PlaceDamped(GameObject target, Transform moved, Vector3 before, Vector3 result, bool local)
    {
        if (local)
            moved.localPosition = result;
        else
            moved.position = result;
        Rigidbody body = target.rigidbody;
        if (body != null)
        {
            Vector3 now = moved.position;
            moved.position = before;
            body.MovePosition(now);
        }
    }

    public static void DampLookAt(GameObject target, Vector3 lookat, float duration)
    {
        DampLookAt(target, MakeArgs("lookat", lookat, "duration", duration));
    }

    public static void DampLookAt(GameObject target, Hashtable args)
    {
        if (!DampReady(target, args))
            return;
        args = NormalizeArgs(args);
        float time = LookDampTimeOf(args);
        Transform turned = target.transform;
        Vector3 current = turned.eulerAngles;
        if (!args.Contains("lookat"))
        {
            Debug.LogError(TweenTexts.DampLookAtNoTargetError + target.name);
            return;
        }
        Vector3 up = args["up"] is Vector3 ? (Vector3)args["up"] : TweenDefaults.up;
        object look = args["lookat"];
        Transform other = look as Transform;
        if ((object)other != null)
            turned.LookAt(other, up);
        else if (look is Vector3)
            turned.LookAt((Vector3)look, up);
        Vector3 facing = turned.eulerAngles;
        turned.eulerAngles = current;
        Vector3 result = DampAngles(current, facing, time);
        turned.eulerAngles = result;
        if (args.Contains("axis"))
        {
            string axis = (string)args["axis"];
            Vector3 kept = turned.eulerAngles;
            if (axis == "x")
                kept = new Vector3(kept.x, current.y, current.z);
            else if (axis == "y")
                kept = new Vector3(current.x, kept.y, current.z);
            else if (axis == "z")
                kept = new Vector3(current.x, current.y, kept.z);
            turned.eulerAngles = kept;
        }
    }
}
