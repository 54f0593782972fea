using System;
using System.Collections;
using System.Globalization;
using HalvoEngine;

// Argument tables and the list of every registered tween (newest first), with the operations that count,
// pause, resume and stop tweens through it.
public partial class PropertyTween
{
    // Read newest first; a start adds at the newest end without moving the others.
    public static ArrayList tweens = new NewestFirstList();

    const string IdAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz23456789";
    const int IdLength = 15;
    const int AddedEntries = 4;

    public static Hashtable MakeArgs(params object[] args)
    {
        if (args == null)
        {
            Debug.LogError(TweenTexts.MakeArgsOddLengthError);
            return null;
        }
        if (args.Length % 2 != 0)
        {
            Debug.LogError(TweenTexts.MakeArgsOddLengthError);
            return null;
        }
        Hashtable table = new Hashtable(args.Length / 2);
        for (int i = 0; i < args.Length - 1; i += 2)
            table.Add(args[i], args[i + 1]);
        return table;
    }

    // Numbers become floats in the caller's table; the answer is a copy with lower-case keys (invariant
    // rules). Keys that differ only in case collide with the table's duplicate-key error.
    public static Hashtable NormalizeArgs(Hashtable args)
    {
        return Normalize(args, false);
    }

    // The table entry points' normalising: the copy may be the table of a tween that has gone.
    static Hashtable NormalizeForStart(Hashtable args)
    {
        return Normalize(args, true);
    }

    static Hashtable Normalize(Hashtable args, bool reuse)
    {
        if (args == null)
        {
            Debug.LogError(TweenTexts.NormalizeArgsNullError);
            return new Hashtable();
        }
        // The keys are copied out first, into a buffer kept for the next call (a walk by enumerator would
        // make one object per table): the numbers can then be changed in place.
        object[] keys = TakeKeyBuffer(args.Count);
        int count = args.Count;
        args.Keys.CopyTo(keys, 0);
        for (int i = 0; i < count; ++i)
        {
            object value = args[keys[i]];
            if (value is int)
                args[keys[i]] = (float)(int)value;
            else if (value is double)
                args[keys[i]] = (float)(double)value;
        }
        // Room for what the entry point and the registration add (kind, method, id, target): the table is
        // not grown, and its buckets not copied, while a tween starts.
        Hashtable result = reuse ? TakeTable(count + AddedEntries) : new Hashtable(count + AddedEntries);
        try
        {
            for (int i = 0; i < count; ++i)
                result.Add(LowerKey(keys[i]), args[keys[i]]);
        }
        finally
        {
            Array.Clear(keys, 0, count);
            keyBuffer = keys;
        }
        return result;
    }

    // The tables of tweens that have gone, by the capacity they were made with.
    static readonly KeptByLength<TweenTable> goneTables = new KeptByLength<TweenTable>(32, 8);

    static TweenTable TakeTable(int capacity)
    {
        TweenTable table = goneTables.Take(capacity);
        if (table == null)
            return new TweenTable(capacity);
        table.gone = false;
        table.Clear();
        return table;
    }

    // How many gone tables of the capacity wait for a start.
    internal static int GoneTables(int capacity)
    {
        return goneTables.Count(capacity);
    }

    // A tween component that read the table goes. The table is kept for a later start once no component
    // reads it and the list no longer holds it; it is emptied only when taken, so a going component's own
    // remaining steps still read their entries.
    internal static void LeaveTable(Hashtable args)
    {
        TweenTable table = args as TweenTable;
        if (table == null || --table.readers > 0 || table.gone || table.grown || tweens.Contains(table))
            return;
        table.gone = goneTables.Keep(table.madeCapacity, table);
    }

    // Main thread only; taken while in use, so a key's ToString that starts a tween gets a buffer of its own.
    static object[] keyBuffer = new object[16];

    static object[] TakeKeyBuffer(int count)
    {
        object[] keys = keyBuffer;
        keyBuffer = null;
        if (keys == null || keys.Length < count)
            keys = new object[Math.Max(count, 16)];
        return keys;
    }

    // A key already in lower case is kept as it is, without a new string.
    static string LowerKey(object key)
    {
        string text = KeyText(key);
        for (int i = 0; i < text.Length; ++i)
        {
            char c = text[i];
            if ((c >= 'A' && c <= 'Z') || c > '\u007f')
                return text.ToLowerInvariant();
        }
        return text;
    }

    static string KeyText(object key)
    {
        string text = key as string;
        if (text != null)
            return text;
        return Convert.ToString(key, CultureInfo.InvariantCulture);
    }

    public static void Register(GameObject target, Hashtable args)
    {
        if (args == null)
        {
            Debug.LogError(TweenTexts.RegisterNoTableError);
            return;
        }
        if (target == null)
        {
            Debug.LogError(TweenTexts.RegisterNoObjectError);
            return;
        }
        if (!args.Contains("id"))
            args["id"] = GenerateId();
        if (!args.Contains("target"))
            args["target"] = target;
        // The new component finds its table while it wakes, inside AddComponent: insert first.
        tweens.Insert(0, args);
        Component added = null;
        try
        {
            added = target.AddComponent("PropertyTween");
        }
        catch (Exception e)
        {
            Debug.LogError(TweenTexts.RegisterAddFailedError + target.name + ": " + Describe(e));
        }
        if (added == null)
            tweens.Remove(args);
    }

    // Filled afresh for every id (main thread only): the id string is the one thing a call makes.
    static readonly char[] idText = new char[IdLength];

    public static string GenerateId()
    {
        for (int i = 0; i < IdLength; ++i)
            idText[i] = IdAlphabet[HalvoEngine.Random.Range(0, IdAlphabet.Length)];
        return new string(idText);
    }

    public void Dispose()
    {
        for (int i = 0; i < tweens.Count; ++i)
        {
            Hashtable table = tweens[i] as Hashtable;
            if (table != null && table["id"] as string == id)
            {
                tweens.RemoveAt(i);
                break;
            }
        }
        disposed = true;
        Destroy(this);
    }

    // The kind followed directly by the method, cut to the type's length, both lower case.
    static bool TypeMatches(string kind, string method, string type)
    {
        if (type == null)
            return false;
        string both = (kind ?? "") + (method ?? "");
        if (type.Length > both.Length)
            return false;
        return string.Equals(both.Substring(0, type.Length).ToLowerInvariant(), type.ToLowerInvariant(),
                             StringComparison.Ordinal);
    }

    bool Matches(string type)
    {
        return TypeMatches(kind, method, type);
    }

    static PropertyTween[] TweensOn(GameObject target)
    {
        if (target == null)
            return new PropertyTween[0];
        return target.GetComponents<PropertyTween>();
    }

    static GameObject TargetOf(object table)
    {
        Hashtable args = table as Hashtable;
        if (args == null)
            return null;
        GameObject target = args["target"] as GameObject;
        return target == null ? null : target;
    }

    static GameObject[] Targets()
    {
        GameObject[] targets = new GameObject[tweens.Count];
        for (int i = 0; i < targets.Length; ++i)
            targets[i] = TargetOf(tweens[i]);
        return targets;
    }

    // The list is emptied before the components are disposed, which then find nothing left to remove:
    // the same end, without a search per tween.
    public static void StopAll()
    {
        GameObject[] targets = Targets();
        tweens.Clear();
        for (int i = 0; i < targets.Length; ++i)
            if (targets[i] != null)
                StopAllOn(targets[i]);
    }

    public static void StopAllOn(GameObject target)
    {
        foreach (PropertyTween tween in TweensOn(target))
            if (!tween.disposed)
                tween.Dispose();
    }

    public static void StopAllOnWithChildren(GameObject target, bool children)
    {
        if (target == null)
            return;
        StopAllOn(target);
        if (children)
            foreach (Transform child in target.transform)
                StopAllOnWithChildren(child.gameObject, true);
    }

    public static void Stop(GameObject target, string type)
    {
        foreach (PropertyTween tween in TweensOn(target))
            if (!tween.disposed && tween.Matches(type))
                tween.Dispose();
    }

    public static void Stop(GameObject target, string type, bool children)
    {
        if (target == null)
            return;
        Stop(target, type);
        if (children)
            foreach (Transform child in target.transform)
                Stop(child.gameObject, type, true);
    }

    public static void StopByName(GameObject target, string name)
    {
        foreach (PropertyTween tween in TweensOn(target))
            if (!tween.disposed && tween.tweenName != null && tween.tweenName == name)
                tween.Dispose();
    }

    public static void StopByName(GameObject target, string name, bool children)
    {
        if (target == null)
            return;
        StopByName(target, name);
        if (children)
            foreach (Transform child in target.transform)
                StopByName(child.gameObject, name, true);
    }

    public static void StopAllOfType(string type)
    {
        foreach (GameObject target in Targets())
            if (target != null)
                Stop(target, type);
    }

    public static void StopAllByName(string name)
    {
        foreach (GameObject target in Targets())
            if (target != null)
                StopByName(target, name);
    }

    void PauseTween()
    {
        // Only a waiting delay shrinks: a running tween keeps its delay for its loop restarts.
        if (waitingDelay && delay > 0F)
        {
            delay = (float)((double)delay - ((double)Time.time - delayStart));
            StopCoroutine("TweenDelay");
            waitingDelay = false;
            pausedInDelay = true;
        }
        paused = true;
        enabled = false;
    }

    public static void Pause(GameObject target)
    {
        foreach (PropertyTween tween in TweensOn(target))
            tween.PauseTween();
    }

    public static void Pause(GameObject target, bool children)
    {
        if (target == null)
            return;
        Pause(target);
        if (children)
            foreach (Transform child in target.transform)
                Pause(child.gameObject, true);
    }

    public static void Pause(GameObject target, string type)
    {
        foreach (PropertyTween tween in TweensOn(target))
            if (tween.Matches(type))
                tween.PauseTween();
    }

    public static void Pause(GameObject target, string type, bool children)
    {
        if (target == null)
            return;
        Pause(target, type);
        if (children)
            foreach (Transform child in target.transform)
                Pause(child.gameObject, type, true);
    }

    public static void PauseAll()
    {
        for (int i = 0; i < tweens.Count; ++i)
        {
            GameObject target = TargetOf(tweens[i]);
            if (target != null)
                Pause(target);
        }
    }

    public static void PauseAll(string type)
    {
        foreach (GameObject target in Targets())
            if (target != null)
                Pause(target, type);
    }

    public static void Resume(GameObject target)
    {
        foreach (PropertyTween tween in TweensOn(target))
            tween.enabled = true;
    }

    public static void Resume(GameObject target, bool children)
    {
        if (target == null)
            return;
        Resume(target);
        if (children)
            foreach (Transform child in target.transform)
                Resume(child.gameObject, true);
    }

    public static void Resume(GameObject target, string type)
    {
        foreach (PropertyTween tween in TweensOn(target))
            if (tween.Matches(type))
                tween.enabled = true;
    }

    public static void Resume(GameObject target, string type, bool children)
    {
        if (target == null)
            return;
        Resume(target, type);
        if (children)
            foreach (Transform child in target.transform)
                Resume(child.gameObject, type, true);
    }

    public static void ResumeAll()
    {
        for (int i = 0; i < tweens.Count; ++i)
        {
            GameObject target = TargetOf(tweens[i]);
            if (target != null)
                Resume(target);
        }
    }

    public static void ResumeAll(string type)
    {
        foreach (GameObject target in Targets())
            if (target != null)
                Resume(target, type);
    }

    public static int Count()
    {
        return tweens.Count;
    }

    public static int Count(string type)
    {
        int count = 0;
        for (int i = 0; i < tweens.Count; ++i)
        {
            Hashtable table = tweens[i] as Hashtable;
            if (table != null && TypeMatches(table["kind"] as string, table["method"] as string, type))
                ++count;
        }
        return count;
    }

    public static int Count(GameObject target)
    {
        return TweensOn(target).Length;
    }

    public static int Count(GameObject target, string type)
    {
        int count = 0;
        foreach (PropertyTween tween in TweensOn(target))
            if (tween.Matches(type))
                ++count;
        return count;
    }
}
