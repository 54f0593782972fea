using System.Collections;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Tweens
{
    // Tweens registered as an entry point does: a normalised table with its kind and method.
    public static class TweenSupport
    {
        // Long enough that no case reaches the tween's start unless it steps there.
        public const float Waiting = 1000F;

        public static PropertyTween Start(GameObject target, string kind, string method, params object[] pairs)
        {
            Hashtable args = PropertyTween.NormalizeArgs(PropertyTween.MakeArgs(pairs));
            args["kind"] = kind;
            if (method != null)
                args["method"] = method;
            PropertyTween.Register(target, args);
            foreach (PropertyTween tween in target.GetComponents<PropertyTween>())
                if (ReferenceEquals(tween.args, args))
                    return tween;
            return null;
        }

        // A tween waiting out a long delay, its set-up run by hand.
        public static PropertyTween SetUp(GameObject target, string kind, string method, params object[] pairs)
        {
            object[] delayed = new object[pairs.Length + 2];
            pairs.CopyTo(delayed, 0);
            delayed[pairs.Length] = "delay";
            delayed[pairs.Length + 1] = Waiting;
            PropertyTween tween = Start(target, kind, method, delayed);
            if (Check.NotNull(tween, kind + " " + method + " registered"))
                tween.SelectSteps();
            return tween;
        }

        public static GameObject Object(string name)
        {
            return new GameObject(name);
        }

        // Stops every tween, empties the list and destroys the objects.
        public static void Clear(params GameObject[] objects)
        {
            PropertyTween.StopAll();
            foreach (GameObject made in objects)
                if (made != null)
                    HalvoEngine.Object.DestroyImmediate(made);
            PropertyTween.tweens.Clear();
            TweenReceiver.heard.Clear();
        }

        public static bool Near(Vector3 expected, Vector3 actual, float tolerance, string label)
        {
            return Check.That((expected - actual).sqrMagnitude <= tolerance * tolerance,
                              label + ": expected " + TweenPaths.Show(expected) + ", got " + TweenPaths.Show(actual));
        }

        public static string TakeLog()
        {
            string log = Host.TakeLog();
            Host.StopCapture();
            return log;
        }
    }
}

namespace HalvoCases.Tweens
{
    // Whole player frames at the stepper's step (1/64 s) and what the receiver heard in them.
    public static class Steps
    {
        public static void Frames(int count)
        {
            Check.That(Stepper.Step(count), "stepped " + count + " frames");
        }

        // Enough frames for the seconds of game time.
        public static void Seconds(float seconds)
        {
            Frames((int)System.Math.Ceiling(seconds / Stepper.step - 1e-6));
        }

        // Frames until the receiver has heard the message count times (at most limit frames); whether it did.
        public static bool UntilHeard(string message, int count, int limit)
        {
            for (int i = 0; i < limit && Heard(message) < count; ++i)
                Stepper.Step(1);
            return Heard(message) >= count;
        }

        // The stepped frames' entries of that type that start with the text.
        public static int Logged(string text, LogType type)
        {
            int count = 0;
            foreach (SteppedLogEntry entry in Stepper.TakeLog())
                if (entry.type == type && entry.text.StartsWith(text, System.StringComparison.Ordinal))
                    ++count;
            return count;
        }

        public static int Heard(string message)
        {
            int count = 0;
            foreach (TweenReceiver.Heard heard in TweenReceiver.heard)
                if (heard.message == message)
                    ++count;
            return count;
        }

        // The parameters of the steps heard, as floats.
        public static System.Collections.Generic.List<float> StepValues()
        {
            var values = new System.Collections.Generic.List<float>();
            foreach (TweenReceiver.Heard heard in TweenReceiver.heard)
                if (heard.message == "step")
                    values.Add((float)heard.value);
            return values;
        }

        public static string Show()
        {
            var text = new System.Text.StringBuilder();
            foreach (TweenReceiver.Heard heard in TweenReceiver.heard)
                text.Append(heard.message).Append(heard.value != null ? "(" + Check.Show(heard.value) + ")" : "").Append(' ');
            return text.ToString();
        }

        // A value tween from 0 to 1 on an object with a receiver, its callbacks going to the receiver.
        public static PropertyTween Number(GameObject target, params object[] pairs)
        {
            if (target.GetComponent<TweenReceiver>() == null)
                target.AddComponent("TweenReceiver");
            object[] all = new object[pairs.Length + 10];
            object[] fixedPairs = { "origin", 0F, "goal", 1F, "onbegin", "TweenBegan", "onstep", "TweenStepped", "onend", "TweenEnded" };
            fixedPairs.CopyTo(all, 0);
            pairs.CopyTo(all, 10);
            return TweenSupport.Start(target, "value", "number", Override(all));
        }

        // Later pairs replace earlier ones of the same key.
        static object[] Override(object[] pairs)
        {
            var table = new System.Collections.Generic.List<object>();
            for (int i = 0; i + 1 < pairs.Length; i += 2)
            {
                int at = table.IndexOf(pairs[i]);
                if (at >= 0 && at % 2 == 0)
                    table[at + 1] = pairs[i + 1];
                else
                {
                    table.Add(pairs[i]);
                    table.Add(pairs[i + 1]);
                }
            }
            return table.ToArray();
        }
    }
}
