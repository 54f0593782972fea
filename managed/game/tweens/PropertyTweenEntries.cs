using System.Collections;
using HalvoEngine;

// The public entry points: a simple overload per kind and variant that builds a table from plain values,
// and a table overload that normalises the table, prepares the variant, names its kind and method and
// registers it.
public partial class PropertyTween
{
    static void Launch(GameObject target, Hashtable args, string kind, string method)
    {
        args["kind"] = kind;
        if (method != null)
            args["method"] = method;
        Register(target, args);
    }

    static void DefaultEasing(Hashtable args, EaseKind easing)
    {
        if (!args.Contains("easing"))
            args["easing"] = easing;
    }

    // A transform under the variant's own key stands for its world position, world angles and local scale.
    static void ExpandTransform(Hashtable args, string key)
    {
        Transform given = args[key] as Transform;
        if ((object)given == null)
            return;
        args["position"] = new Vector3(given.position.x, given.position.y, given.position.z);
        args["rotation"] = new Vector3(given.eulerAngles.x, given.eulerAngles.y, given.eulerAngles.z);
        args["scale"] = new Vector3(given.localScale.x, given.localScale.y, given.localScale.z);
    }

    // The simple overloads' table. Every table entry point normalises a copy of the table it is handed
    // and keeps nothing of it, so one table serves every simple start (main thread only) and a start makes
    // no table of its own beyond the tween's; it holds the last start's values until the next.
    static readonly Hashtable simpleArgs = new Hashtable(3);

    static Hashtable SimpleArgs(string key, object value, string otherKey, object otherValue)
    {
        simpleArgs.Clear();
        simpleArgs[key] = value;
        simpleArgs[otherKey] = otherValue;
        return simpleArgs;
    }

    static Hashtable SimpleArgs(string key, object value, string secondKey, object secondValue, string thirdKey,
                                object thirdValue)
    {
        simpleArgs.Clear();
        simpleArgs[key] = value;
        simpleArgs[secondKey] = secondValue;
        simpleArgs[thirdKey] = thirdValue;
        return simpleArgs;
    }

    delegate void TableEntry(GameObject target, Hashtable args);

    // Copies for every direct child, made before the parent's own steps; the copies send no callbacks.
    static void TweenChildren(GameObject target, Hashtable args, TableEntry entry)
    {
        if (!args.Contains("children") || !(bool)args["children"])
            return;
        Transform parent = target.transform;
        int count = parent.childCount;
        for (int i = 0; i < count; ++i)
        {
            Hashtable copy = (Hashtable)args.Clone();
            copy["childcopy"] = true;
            entry(parent.GetChild(i).gameObject, copy);
        }
    }

    // Colours ------------------------------------------------------------------------------------------

    public static void StartAlphaFromTweenSimple(GameObject target, float alpha, float duration)
    {
        StartAlphaFromTween(target, SimpleArgs("alpha", alpha, "duration", duration));
    }

    public static void StartAlphaFromTween(GameObject target, Hashtable args)
    {
        StartColorFromTween(target, args);
    }

    public static void StartAlphaTweenSimple(GameObject target, float alpha, float duration)
    {
        StartAlphaTween(target, SimpleArgs("alpha", alpha, "duration", duration));
    }

    public static void StartAlphaTween(GameObject target, Hashtable args)
    {
        StartColorTween(target, args);
    }

    public static void StartColorFromTweenSimple(GameObject target, Color color, float duration)
    {
        StartColorFromTween(target, SimpleArgs("color", color, "duration", duration));
    }

    public static void StartColorFromTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        TweenChildren(target, args, StartColorFromTween);
        DefaultEasing(args, EaseKind.Linear);
        Color current = ColorOf(target);
        Color start = current;
        if (args.Contains("color"))
            start = (Color)args["color"];
        else
        {
            if (args.Contains("r"))
                start.r = (float)args["r"];
            if (args.Contains("g"))
                start.g = (float)args["g"];
            if (args.Contains("b"))
                start.b = (float)args["b"];
            if (args.Contains("a"))
                start.a = (float)args["a"];
        }
        if (args.Contains("amount"))
        {
            start.a = (float)args["amount"];
            args.Remove("amount");
        }
        if (args.Contains("alpha"))
        {
            start.a = (float)args["alpha"];
            args.Remove("alpha");
        }
        PutColor(target, start);
        args["color"] = current;
        Launch(target, args, "color", "goal");
    }

    public static void StartColorTweenSimple(GameObject target, Color color, float duration)
    {
        StartColorTween(target, SimpleArgs("color", color, "duration", duration));
    }

    public static void StartColorTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        TweenChildren(target, args, StartColorTween);
        DefaultEasing(args, EaseKind.Linear);
        Launch(target, args, "color", "goal");
    }

    // The first colour the object shows: a GUI texture, a GUI text's material, its renderer's material,
    // its light; clear when it has none.
    static Color ColorOf(GameObject target)
    {
        GUITexture texture = target.GetComponent(typeof(GUITexture)) as GUITexture;
        if (texture != null)
            return texture.color;
        GUIText text = target.GetComponent(typeof(GUIText)) as GUIText;
        if (text != null)
            return text.material.color;
        Renderer shown = target.renderer;
        if (shown != null)
            return shown.material.color;
        Light lamp = target.light;
        if (lamp != null)
            return lamp.color;
        return new Color(0F, 0F, 0F, 0F);
    }

    static void PutColor(GameObject target, Color color)
    {
        GUITexture texture = target.GetComponent(typeof(GUITexture)) as GUITexture;
        if (texture != null)
        {
            texture.color = color;
            return;
        }
        GUIText text = target.GetComponent(typeof(GUIText)) as GUIText;
        if (text != null)
        {
            text.material.color = color;
            return;
        }
        Renderer shown = target.renderer;
        if (shown != null)
        {
            shown.material.color = color;
            return;
        }
        Light lamp = target.light;
        if (lamp != null)
            lamp.color = color;
    }

    // Audio and sound ----------------------------------------------------------------------------------

    public static void StartAudioFromTweenSimple(GameObject target, float volume, float pitch, float duration)
    {
        StartAudioFromTween(target, SimpleArgs("volume", volume, "pitch", pitch, "duration", duration));
    }

    public static void StartAudioFromTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        AudioSource source = null;
        if (args.Contains("audiosource"))
            source = (AudioSource)args["audiosource"];
        else if (target.GetComponent(typeof(AudioSource)) != null)
            source = target.audio;
        if (source == null)
        {
            Debug.LogError(TweenTexts.NoAudioSourceError + target.name);
            return;
        }
        float volume = source.volume;
        float pitch = source.pitch;
        source.volume = args.Contains("volume") ? (float)args["volume"] : volume;
        source.pitch = args.Contains("pitch") ? (float)args["pitch"] : pitch;
        args["volume"] = volume;
        args["pitch"] = pitch;
        DefaultEasing(args, EaseKind.Linear);
        Launch(target, args, "audio", "goal");
    }

    public static void StartAudioTweenSimple(GameObject target, float volume, float pitch, float duration)
    {
        StartAudioTween(target, SimpleArgs("volume", volume, "pitch", pitch, "duration", duration));
    }

    public static void StartAudioTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        DefaultEasing(args, EaseKind.Linear);
        Launch(target, args, "audio", "goal");
    }

    public static void StartSoundTweenSimple(GameObject target, AudioClip clip, float delay)
    {
        StartSoundTween(target, SimpleArgs("audioclip", clip, "delay", delay));
    }

    public static void StartSoundTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        Launch(target, args, "sound", null);
    }

    // Looks -----------------------------------------------------------------------------------------

    public static void StartLookFromTweenSimple(GameObject target, Vector3 point, float duration)
    {
        StartLookFromTween(target, SimpleArgs("lookat", point, "duration", duration));
    }

    // A rotation back to the orientation the object had before it was turned to face the point.
    public static void StartLookFromTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        Transform turned = target.transform;
        Vector3 before = turned.eulerAngles;
        Vector3 up = args["up"] is Vector3 ? (Vector3)args["up"] : TweenDefaults.up;
        object look = args["lookat"];
        Transform other = look as Transform;
        if ((object)other != null)
            turned.LookAt(other, up);
        else if (look is Vector3)
            turned.LookAt((Vector3)look, up);
        if (args.Contains("axis") && args["axis"] != null)
        {
            string axis = (string)args["axis"];
            Vector3 now = turned.eulerAngles;
            if (axis == "x")
                turned.eulerAngles = new Vector3(now.x, before.y, before.z);
            else if (axis == "y")
                turned.eulerAngles = new Vector3(before.x, now.y, before.z);
            else if (axis == "z")
                turned.eulerAngles = new Vector3(before.x, before.y, now.z);
        }
        args["rotation"] = before;
        Launch(target, args, "rotate", "goal");
    }

    public static void StartLookTweenSimple(GameObject target, Vector3 point, float duration)
    {
        StartLookTween(target, SimpleArgs("lookat", point, "duration", duration));
    }

    public static void StartLookTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        Launch(target, args, "look", "goal");
    }

    // Moves ------------------------------------------------------------------------------------------

    public static void StartPositionTweenSimple(GameObject target, Vector3 position, float duration)
    {
        StartPositionTween(target, SimpleArgs("position", position, "duration", duration));
    }

    public static void StartPositionTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        ExpandTransform(args, "position");
        Launch(target, args, "move", "goal");
    }

    public static void StartPositionFromTweenSimple(GameObject target, Vector3 position, float duration)
    {
        StartPositionFromTween(target, SimpleArgs("position", position, "duration", duration));
    }

    public static void StartPositionFromTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        bool local = args.Contains("local") ? (bool)args["local"] : TweenDefaults.isLocal;
        Transform moved = target.transform;
        if (args.Contains("path"))
        {
            Vector3[] points = PathPoints(args["path"]);
            if (points == null || points.Length == 0)
            {
                Debug.LogError(TweenTexts.PathEmptyError);
                return;
            }
            Vector3 first = points[0];
            if (points[points.Length - 1] != moved.position)
            {
                Vector3[] longer = new Vector3[points.Length + 1];
                points.CopyTo(longer, 0);
                longer[points.Length] = local ? moved.localPosition : moved.position;
                points = longer;
            }
            if (local)
                moved.localPosition = first;
            else
                moved.position = first;
            args["path"] = points;
        }
        else
        {
            Vector3 before = local ? moved.localPosition : moved.position;
            Vector3 start = before;
            object given = args["position"];
            Transform other = given as Transform;
            if ((object)other != null)
                start = other.position;
            else if (given is Vector3)
                start = (Vector3)given;
            else
            {
                if (args.Contains("x"))
                    start.x = (float)args["x"];
                if (args.Contains("y"))
                    start.y = (float)args["y"];
                if (args.Contains("z"))
                    start.z = (float)args["z"];
            }
            if (local)
                moved.localPosition = start;
            else
                moved.position = start;
            args["position"] = before;
        }
        Launch(target, args, "move", "goal");
    }

    // A path's points as a new array: copied from a vector array, the world positions of a transform array.
    static Vector3[] PathPoints(object path)
    {
        Vector3[] given = path as Vector3[];
        if (given != null)
            return (Vector3[])given.Clone();
        Transform[] transforms = (Transform[])path;
        if (transforms == null)
            return null;
        Vector3[] points = new Vector3[transforms.Length];
        for (int i = 0; i < transforms.Length; ++i)
        {
            if (transforms[i] == null)
            {
                Debug.LogError(TweenTexts.PathNullPointError);
                return null;
            }
            points[i] = transforms[i].position;
        }
        return points;
    }

    public static void StartMoveOffsetTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartMoveOffsetTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartMoveOffsetTween(GameObject target, Hashtable args)
    {
        StartPlain(target, args, "move", "offset");
    }

    public static void StartAmountTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartAmountTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartAmountTween(GameObject target, Hashtable args)
    {
        StartPlain(target, args, "move", "factor");
    }

    static void StartPlain(GameObject target, Hashtable args, string kind, string method)
    {
        if (!EntryReady(target, args))
            return;
        Launch(target, NormalizeForStart(args), kind, method);
    }

    // Scales ---------------------------------------------------------------------------------------------

    public static void StartScaleTweenSimple(GameObject target, Vector3 scale, float duration)
    {
        StartScaleTween(target, SimpleArgs("scale", scale, "duration", duration));
    }

    public static void StartScaleTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        ExpandTransform(args, "scale");
        Launch(target, args, "scale", "goal");
    }

    public static void StartScaleFromTweenSimple(GameObject target, Vector3 scale, float duration)
    {
        StartScaleFromTween(target, SimpleArgs("scale", Boxed(scale), "duration", Boxed(duration)));
    }

    public static void StartScaleFromTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        Transform scaled = target.transform;
        Vector3 before = scaled.localScale;
        Vector3 start = before;
        object given = args["scale"];
        Transform other = given as Transform;
        if ((object)other != null)
            start = other.localScale;
        else if (given is Vector3)
            start = (Vector3)given;
        else
            ReadComponents(args, ref start);
        scaled.localScale = start;
        args["scale"] = Boxed(before);
        Launch(target, args, "scale", "goal");
    }

    static void ReadComponents(Hashtable args, ref Vector3 value)
    {
        if (args.Contains("x"))
            value.x = (float)args["x"];
        if (args.Contains("y"))
            value.y = (float)args["y"];
        if (args.Contains("z"))
            value.z = (float)args["z"];
    }

    public static void StartScaleOffsetTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartScaleOffsetTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartScaleOffsetTween(GameObject target, Hashtable args)
    {
        StartPlain(target, args, "scale", "offset");
    }

    public static void StartScaleFactorTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartScaleFactorTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartScaleFactorTween(GameObject target, Hashtable args)
    {
        StartPlain(target, args, "scale", "factor");
    }

    // Rotations ------------------------------------------------------------------------------------------

    public static void StartRotationTweenSimple(GameObject target, Vector3 rotation, float duration)
    {
        StartRotationTween(target, SimpleArgs("rotation", rotation, "duration", duration));
    }

    public static void StartRotationTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        ExpandTransform(args, "rotation");
        Launch(target, args, "rotate", "goal");
    }

    public static void StartRotationFromTweenSimple(GameObject target, Vector3 rotation, float duration)
    {
        StartRotationFromTween(target, SimpleArgs("rotation", rotation, "duration", duration));
    }

    public static void StartRotationFromTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        bool local = args.Contains("local") ? (bool)args["local"] : TweenDefaults.isLocal;
        Transform turned = target.transform;
        Vector3 before = local ? turned.localEulerAngles : turned.eulerAngles;
        Vector3 start = before;
        object given = args["rotation"];
        Transform other = given as Transform;
        if ((object)other != null)
            start = other.eulerAngles;
        else if (given is Vector3)
            start = (Vector3)given;
        else
            ReadComponents(args, ref start);
        if (local)
            turned.localEulerAngles = start;
        else
            turned.eulerAngles = start;
        args["rotation"] = before;
        Launch(target, args, "rotate", "goal");
    }

    public static void StartRotationOffsetTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartRotationOffsetTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartRotationOffsetTween(GameObject target, Hashtable args)
    {
        StartPlain(target, args, "rotate", "offset");
    }

    public static void StartAmountTweenBSimple(GameObject target, Vector3 amount, float duration)
    {
        StartAmountTweenB(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartAmountTweenB(GameObject target, Hashtable args)
    {
        StartPlain(target, args, "rotate", "factor");
    }

    // Shakes and punches ---------------------------------------------------------------------------------

    public static void StartShakePositionTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartShakePositionTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartShakePositionTween(GameObject target, Hashtable args)
    {
        StartPlain(target, args, "shake", "position");
    }

    public static void StartShakeScaleTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartShakeScaleTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartShakeScaleTween(GameObject target, Hashtable args)
    {
        StartPlain(target, args, "shake", "scale");
    }

    public static void StartShakeRotationTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartShakeRotationTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartShakeRotationTween(GameObject target, Hashtable args)
    {
        StartPlain(target, args, "shake", "rotation");
    }

    public static void StartPunchPositionTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartPunchPositionTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartPunchPositionTween(GameObject target, Hashtable args)
    {
        StartPunch(target, args, "position");
    }

    public static void StartPunchRotationTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartPunchRotationTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartPunchRotationTween(GameObject target, Hashtable args)
    {
        StartPunch(target, args, "rotation");
    }

    public static void StartPunchScaleTweenSimple(GameObject target, Vector3 amount, float duration)
    {
        StartPunchScaleTween(target, SimpleArgs("amount", amount, "duration", duration));
    }

    public static void StartPunchScaleTween(GameObject target, Hashtable args)
    {
        StartPunch(target, args, "scale");
    }

    static void StartPunch(GameObject target, Hashtable args, string method)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        DefaultEasing(args, EaseKind.Punch);
        Launch(target, args, "punch", method);
    }

    // Values and the empty tween -------------------------------------------------------------------------

    public static void StartValueTween(GameObject target, Hashtable args)
    {
        if (!EntryReady(target, args))
            return;
        args = NormalizeForStart(args);
        if (!args.Contains("onstep") || !args.Contains("origin") || !args.Contains("goal"))
        {
            Debug.LogError(TweenTexts.ValueTweenKeysError);
            return;
        }
        object origin = args["origin"];
        string method;
        if (origin is Vector2)
            method = "vector2";
        else if (origin is Vector3)
            method = "vector3";
        else if (origin is Rect)
            method = "rect";
        else if (origin is float)
            method = "number";
        else if (origin is Color)
            method = "color";
        else
        {
            Debug.LogError(TweenTexts.ValueTweenTypeError + (origin == null ? "null" : origin.GetType().Name));
            return;
        }
        DefaultEasing(args, EaseKind.Linear);
        Launch(target, args, "value", method);
    }

    // A zero move of no duration: a tween component that completes at once.
    public static void StartEmptyTween(GameObject target)
    {
        StartAmountTweenSimple(target, new Vector3(0F, 0F, 0F), 0F);
    }

    // A table entry point given no table (MakeArgs refused an odd array) or no live object starts nothing.
    static bool EntryReady(GameObject target, Hashtable args)
    {
        if (args == null)
            return false;
        if (target == null)
        {
            Debug.LogError(TweenTexts.RegisterNoObjectError);
            return false;
        }
        return true;
    }

    // Smoothing helpers: one frame's step of the way at the speed.
    public static float SmoothFloat(float current, float target, float speed)
    {
        return (float)(current + ((double)target - current) * speed * Time.deltaTime);
    }

    public static Vector2 SmoothVector2(Vector2 current, Vector2 target, float speed)
    {
        return new Vector2(SmoothFloat(current.x, target.x, speed), SmoothFloat(current.y, target.y, speed));
    }

    public static Vector3 SmoothVector3(Vector3 current, Vector3 target, float speed)
    {
        return new Vector3(SmoothFloat(current.x, target.x, speed), SmoothFloat(current.y, target.y, speed),
                           SmoothFloat(current.z, target.z, speed));
    }

    public static Rect SmoothRect(Rect current, Rect target, float speed)
    {
        return new Rect(SmoothFloat(current.x, target.x, speed), SmoothFloat(current.y, target.y, speed),
                        SmoothFloat(current.width, target.width, speed), SmoothFloat(current.height, target.height, speed));
    }
}
