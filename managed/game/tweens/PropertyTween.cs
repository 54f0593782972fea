using System;
using System.Collections;
using System.Collections.Generic;
using HalvoEngine;

// One component runs one tween: it reads its argument table when it wakes, waits out the delay, sets up
// its kind's start and goal values, advances its progress every frame (every fixed step on a rigid body),
// applies the eased value, sends its callbacks and loops or disposes itself at the end.
public partial class PropertyTween : MonoBehaviour
{
    public delegate float EaseCurve(float start, float end, float value);
    public delegate void TweenStep();
    internal delegate void ApplyStep(PropertyTween tween);

    public enum EaseKind
    {
        QuadraticIn, QuadraticOut, QuadraticInOut, CubicIn, CubicOut, CubicInOut, QuarticIn, QuarticOut,
        QuarticInOut, QuinticIn, QuinticOut, QuinticInOut, SineIn, SineOut, SineInOut, ExponentialIn,
        ExponentialOut, ExponentialInOut, CircularIn, CircularOut, CircularInOut, Linear, Spring, BounceIn,
        BounceOut, BounceInOut, OvershootIn, OvershootOut, OvershootInOut, ElasticIn, ElasticOut, ElasticInOut,
        // The punch entry points' kind: no curve, the punch steps shape themselves.
        Punch,
    }

    public enum LoopKind
    {
        None = 0,
        Restart = 1,
        BackAndForth = 2,
    }

    // The member's name is the material colour property the colour kind reads and writes.
    public enum ColorSlot
    {
        _Color = 0,
        _SpecColor = 1,
        _Emission = 2,
        _ReflectColor = 3,
    }

    internal string id;
    internal string kind;
    internal string method;
    internal string tweenName;
    internal Hashtable args;
    internal EaseCurve ease;
    internal ApplyStep apply;
    internal AudioSource source;
    internal EaseKind easeKind;
    internal float duration;
    internal float delay;
    internal LoopKind loopKind;
    internal bool running;
    internal bool paused;
    internal float elapsed;
    internal float progress;
    internal float delayStart;
    internal bool useLocal;
    internal bool restarted;
    internal bool backward;
    internal bool delayResumed;
    internal bool usesBody;
    internal TransformSpace spaceKind;
    internal Vector3 beforeStep;
    internal Vector3 afterStep;
    internal ColorSlot colorSlot;
    internal float lastRealtime;
    internal bool useRealtime;

    // What the set-ups capture for the apply steps.
    internal Vector3[] vectorValues;
    internal Vector2[] vector2Values;
    internal Color[,] colorValues;
    internal float[] floatValues;
    internal Rect[] rectValues;
    internal TweenPath pathCurve;

    // Dispose ran: the table has left the list and the component goes at the end of the frame.
    internal bool disposed;
    // Being destroyed without Dispose (a failed callback): its table leaves the list with it.
    internal bool dropped;
    // The delay wait is under way; only then does a pause take the waited time off the delay.
    internal bool waitingDelay;
    internal bool pausedInDelay;

    void Awake()
    {
        ReadSettings();
        lastRealtime = Time.realtimeSinceStartup;
    }

    void ReadSettings()
    {
        for (int i = 0; i < tweens.Count; ++i)
        {
            Hashtable table = tweens[i] as Hashtable;
            if (table == null)
                continue;
            GameObject target = table["target"] as GameObject;
            if ((object)target != null && target == gameObject)
            {
                args = table;
                break;
            }
        }
        if (args == null)
            return;
        TweenTable own = args as TweenTable;
        if (own != null)
            ++own.readers;
        try
        {
            id = (string)args["id"];
            kind = (string)args["kind"];
            tweenName = (string)args["name"];
            method = (string)args["method"];
            duration = args.Contains("duration") ? (float)args["duration"] : TweenDefaults.duration;
            usesBody = GetComponent(typeof(Rigidbody)) != null;
            delay = args.Contains("delay") ? (float)args["delay"] : TweenDefaults.delay;
            colorSlot = ReadEnum("colorslot", TweenDefaults.colorSlot, (ColorSlot)0, TweenTexts.ColorSlotParseWarning);
            loopKind = ReadEnum("looping", LoopKind.None, LoopKind.None, TweenTexts.LoopKindParseWarning);
            easeKind = ReadEnum("easing", TweenDefaults.easing, TweenDefaults.easing, TweenTexts.EaseKindParseWarning);
            TransformSpace space = (TransformSpace)TweenDefaults.space;
            spaceKind = ReadEnum("space", space, space, TweenTexts.SpaceParseWarning);
            useLocal = args.Contains("local") ? (bool)args["local"] : TweenDefaults.isLocal;
            useRealtime = args.Contains("realtime") ? (bool)args["realtime"] : TweenDefaults.useRealtime;
            SelectEaseCurve();
        }
        catch (Exception e)
        {
            Debug.LogError(TweenTexts.SettingsFailedError + Describe(e));
            Dispose();
        }
    }

    // An enumeration entry: a boxed member, else a member name in any case (the invariant rules, so a
    // Turkish "I" is no trouble), else the fallback with a warning.
    T ReadEnum<T>(string key, T absent, T fallback, string warning) where T : struct
    {
        if (!args.Contains(key))
            return absent;
        object value = args[key];
        if (value is T)
            return (T)value;
        string name = value as string;
        if (name != null)
        {
            string[] names = Enum.GetNames(typeof(T));
            for (int i = 0; i < names.Length; ++i)
                if (string.Equals(names[i], name, StringComparison.OrdinalIgnoreCase))
                    return (T)Enum.Parse(typeof(T), names[i]);
        }
        Debug.LogWarning(warning + (value == null ? "null" : value.ToString()));
        return fallback;
    }

    void SelectEaseCurve()
    {
        EaseCurve curve = CurveOf(easeKind);
        if (curve != null)
            ease = curve;
    }

    // Without a delay the tween starts within Start itself and no coroutine object is made: a tween per
    // spawned piece is common. A null answer starts no coroutine.
    IEnumerator Start()
    {
        if (args == null || disposed)
            return null;
        if (delay > 0F)
            return DelayedStart();
        TweenStart();
        return null;
    }

    IEnumerator DelayedStart()
    {
        yield return StartCoroutine("TweenDelay");
        TweenStart();
    }

    IEnumerator TweenDelay()
    {
        delayStart = Time.time;
        waitingDelay = true;
        yield return new WaitForSeconds(delay);
        waitingDelay = false;
        if (delayResumed)
        {
            delayResumed = false;
            TweenStart();
        }
    }

    void TweenStart()
    {
        if (!Callback(OnBegin))
            return;
        if (!restarted)
        {
            ConflictCheck();
            SelectSteps();
            // A set-up that gave up (a one-point path, no audio source) has disposed the tween.
            if (apply == null)
            {
                if (!disposed && !dropped)
                {
                    Debug.LogWarning(TweenTexts.NoApplyStepWarning + kind + " " + method);
                    Dispose();
                }
                return;
            }
            if (ease == null && NeedsCurve())
            {
                Debug.LogWarning(TweenTexts.NoEaseCurveWarning + easeKind);
                ease = CurveOf(TweenDefaults.easing);
            }
            JoinFacing();
        }
        if (kind == "sound" && source != null)
            source.PlayOneShot(source.clip);
        running = true;
        // Real time counts from the run's start, not from the wake or the end of a delay.
        lastRealtime = Time.realtimeSinceStartup;
    }

    bool NeedsCurve()
    {
        return kind != "shake" && kind != "punch" && kind != "sound";
    }

    void Update()
    {
        if (!usesBody)
            FrameStep();
    }

    void FixedUpdate()
    {
        if (usesBody)
            FrameStep();
    }

    void FrameStep()
    {
        if (!running)
            return;
        // No positive duration: the run is over at once, at its end.
        if (!(duration > 0F))
        {
            progress = backward ? 0F : 1F;
            TweenComplete();
            return;
        }
        if (!backward ? progress < 1F : progress > 0F)
            TweenUpdate();
        else
            TweenComplete();
    }

    void TweenUpdate()
    {
        if (!RunApply())
            return;
        if (!Callback(OnStep))
            return;
        UpdatePercentage();
    }

    // Real time is read only by a real-time run; every start and resume sets lastRealtime afresh.
    void UpdatePercentage()
    {
        if (useRealtime)
        {
            float now = Time.realtimeSinceStartup;
            elapsed = (float)((double)elapsed + ((double)now - lastRealtime));
            lastRealtime = now;
        }
        else
            elapsed = (float)((double)elapsed + Time.deltaTime);
        double part = (double)elapsed / duration;
        progress = (float)(backward ? 1.0 - part : part);
        if (float.IsNaN(progress) || float.IsInfinity(progress))
            progress = backward ? 0F : 1F;
    }

    void TweenComplete()
    {
        running = false;
        progress = progress > 0.5F ? 1F : 0F;
        if (!RunApply())
            return;
        if (kind == "value" && !Callback(OnStep))
            return;
        if (loopKind == LoopKind.None)
            Dispose();
        else
            TweenLoop();
        Callback(OnEnd);
    }

    void TweenLoop()
    {
        if (loopKind == LoopKind.Restart)
        {
            progress = 0F;
            elapsed = 0F;
            if (!RunApply())
                return;
            StartCoroutine("TweenRestart");
        }
        else if (loopKind == LoopKind.BackAndForth)
        {
            backward = !backward;
            elapsed = 0F;
            StartCoroutine("TweenRestart");
        }
    }

    IEnumerator TweenRestart()
    {
        if (delay > 0F)
        {
            delayStart = Time.time;
            yield return new WaitForSeconds(delay);
        }
        restarted = true;
        TweenStart();
    }

    void OnEnable()
    {
        if (!paused)
            return;
        paused = false;
        // The pause is no part of a real-time run.
        lastRealtime = Time.realtimeSinceStartup;
        if (pausedInDelay && delay > 0F)
        {
            pausedInDelay = false;
            delayResumed = true;
            ResumeDelay();
        }
    }

    void ResumeDelay()
    {
        StartCoroutine("TweenDelay");
    }

    // A tween destroyed without Dispose (its object destroyed, a failed callback) takes its table along.
    void OnDestroy()
    {
        LeaveVectors(vectorValues);
        if (args == null)
            return;
        if (!disposed)
            tweens.Remove(args);
        LeaveTable(args);
    }

    // The apply step; a step that throws (an entry of the wrong type) drops the tween with one error.
    bool RunApply()
    {
        if (apply == null)
            return true;
        try
        {
            apply(this);
            return true;
        }
        catch (Exception e)
        {
            Fail(e);
            return false;
        }
    }

    void Fail(Exception e)
    {
        running = false;
        Debug.LogError(TweenTexts.StepFailedError + kind + " " + method + ": " + Describe(e));
        if (!disposed)
            Dispose();
    }

    static string Describe(Exception e)
    {
        return e.GetType().Name + ": " + e.Message;
    }

    // A callback's keys: the message name, its receiver and its parameter, spelled out once so that a
    // step builds no strings.
    sealed class CallbackKeys
    {
        public readonly string key;
        public readonly string target;
        public readonly string args;

        public CallbackKeys(string key)
        {
            this.key = key;
            target = key + "target";
            args = key + "args";
        }
    }

    static readonly CallbackKeys OnBegin = new CallbackKeys("onbegin");
    static readonly CallbackKeys OnStep = new CallbackKeys("onstep");
    static readonly CallbackKeys OnEnd = new CallbackKeys("onend");

    // Sends the message named under the key; false when the entry was no name and the component goes.
    bool Callback(CallbackKeys keys)
    {
        string key = keys.key;
        if (args == null || !args.Contains(key) || args.Contains("childcopy"))
            return true;
        object name = args[key];
        string message = name as string;
        if (message == null)
        {
            Debug.LogError(TweenTexts.CallbackNotStringError + key);
            running = false;
            dropped = true;
            Destroy(this);
            return false;
        }
        GameObject receiver = gameObject;
        object given = args[keys.target];
        if (given != null)
        {
            receiver = given as GameObject;
            if (receiver == null)
                return true;
        }
        receiver.SendMessage(message, args[keys.args], SendMessageOptions.ReceiverOptional);
        return true;
    }

    // A running tween of the same kind and method is replaced, unless its table agrees with this one in
    // everything but the id: then this one is the duplicate and goes.
    internal void ConflictCheck()
    {
        // One kept list, taken while in use: a disposal does not run scripts before the walk ends, but a
        // nested check gets a list of its own all the same.
        List<PropertyTween> found = conflictList ?? new List<PropertyTween>();
        conflictList = null;
        GetComponents<PropertyTween>(found);
        try
        {
            CheckAgainst(found);
        }
        finally
        {
            found.Clear();
            conflictList = found;
        }
    }

    static List<PropertyTween> conflictList = new List<PropertyTween>();

    void CheckAgainst(List<PropertyTween> found)
    {
        for (int i = 0; i < found.Count; ++i)
        {
            PropertyTween other = found[i];
            if (other == null)
                continue;
            if (other.kind == "value")
                return;
            if (!other.running || other.disposed || other.kind != kind)
                continue;
            if (other.method != method)
                return;
            if (other.args.Count != args.Count)
            {
                other.Dispose();
                return;
            }
            foreach (DictionaryEntry entry in args)
            {
                string key = entry.Key as string;
                if (!other.args.Contains(entry.Key))
                {
                    other.Dispose();
                    return;
                }
                if (key != "id" && !SameValue(other.args[entry.Key], entry.Value))
                {
                    other.Dispose();
                    return;
                }
            }
            Dispose();
        }
    }

    static bool SameValue(object older, object newer)
    {
        if (older == null)
            return newer == null;
        return older.Equals(newer);
    }
}
