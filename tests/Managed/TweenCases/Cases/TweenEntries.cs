using System.Collections;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // The public entry points: the tables they register, their from-variants and their refusals.
    public static class TweenEntries
    {
        delegate void Entry(GameObject target);

        static Hashtable Newest()
        {
            return PropertyTween.tweens.Count > 0 ? (Hashtable)PropertyTween.tweens[0] : null;
        }

        [Case]
        static void EveryEntryNamesItsKindMethodAndEasing()
        {
            Vector3 v = new Vector3(1F, 2F, 3F);
            object linear = PropertyTween.EaseKind.Linear;
            object punch = PropertyTween.EaseKind.Punch;
            var rows = new[]
            {
                new { name = "AlphaTween", start = (Entry)(o => PropertyTween.StartAlphaTweenSimple(o, 0.5F, 1F)), kind = "color", method = "goal", easing = linear },
                new { name = "ColorTween", start = (Entry)(o => PropertyTween.StartColorTweenSimple(o, Color.red, 1F)), kind = "color", method = "goal", easing = linear },
                new { name = "ColorFromTween", start = (Entry)(o => PropertyTween.StartColorFromTweenSimple(o, Color.red, 1F)), kind = "color", method = "goal", easing = linear },
                new { name = "AudioTween", start = (Entry)(o => PropertyTween.StartAudioTweenSimple(o, 0.5F, 1F, 1F)), kind = "audio", method = "goal", easing = linear },
                new { name = "LookTween", start = (Entry)(o => PropertyTween.StartLookTweenSimple(o, v, 1F)), kind = "look", method = "goal", easing = (object)null },
                new { name = "LookFromTween", start = (Entry)(o => PropertyTween.StartLookFromTweenSimple(o, v, 1F)), kind = "rotate", method = "goal", easing = (object)null },
                new { name = "PositionTween", start = (Entry)(o => PropertyTween.StartPositionTweenSimple(o, v, 1F)), kind = "move", method = "goal", easing = (object)null },
                new { name = "PositionFromTween", start = (Entry)(o => PropertyTween.StartPositionFromTweenSimple(o, v, 1F)), kind = "move", method = "goal", easing = (object)null },
                new { name = "MoveOffsetTween", start = (Entry)(o => PropertyTween.StartMoveOffsetTweenSimple(o, v, 1F)), kind = "move", method = "offset", easing = (object)null },
                new { name = "AmountTween", start = (Entry)(o => PropertyTween.StartAmountTweenSimple(o, v, 1F)), kind = "move", method = "factor", easing = (object)null },
                new { name = "ScaleTween", start = (Entry)(o => PropertyTween.StartScaleTweenSimple(o, v, 1F)), kind = "scale", method = "goal", easing = (object)null },
                new { name = "ScaleFromTween", start = (Entry)(o => PropertyTween.StartScaleFromTweenSimple(o, v, 1F)), kind = "scale", method = "goal", easing = (object)null },
                new { name = "ScaleOffsetTween", start = (Entry)(o => PropertyTween.StartScaleOffsetTweenSimple(o, v, 1F)), kind = "scale", method = "offset", easing = (object)null },
                new { name = "ScaleFactorTween", start = (Entry)(o => PropertyTween.StartScaleFactorTweenSimple(o, v, 1F)), kind = "scale", method = "factor", easing = (object)null },
                new { name = "RotationTween", start = (Entry)(o => PropertyTween.StartRotationTweenSimple(o, v, 1F)), kind = "rotate", method = "goal", easing = (object)null },
                new { name = "RotationFromTween", start = (Entry)(o => PropertyTween.StartRotationFromTweenSimple(o, v, 1F)), kind = "rotate", method = "goal", easing = (object)null },
                new { name = "RotationOffsetTween", start = (Entry)(o => PropertyTween.StartRotationOffsetTweenSimple(o, v, 1F)), kind = "rotate", method = "offset", easing = (object)null },
                new { name = "AmountTweenB", start = (Entry)(o => PropertyTween.StartAmountTweenBSimple(o, v, 1F)), kind = "rotate", method = "factor", easing = (object)null },
                new { name = "ShakePosition", start = (Entry)(o => PropertyTween.StartShakePositionTweenSimple(o, v, 1F)), kind = "shake", method = "position", easing = (object)null },
                new { name = "ShakeScale", start = (Entry)(o => PropertyTween.StartShakeScaleTweenSimple(o, v, 1F)), kind = "shake", method = "scale", easing = (object)null },
                new { name = "ShakeRotation", start = (Entry)(o => PropertyTween.StartShakeRotationTweenSimple(o, v, 1F)), kind = "shake", method = "rotation", easing = (object)null },
                new { name = "PunchPosition", start = (Entry)(o => PropertyTween.StartPunchPositionTweenSimple(o, v, 1F)), kind = "punch", method = "position", easing = punch },
                new { name = "PunchRotation", start = (Entry)(o => PropertyTween.StartPunchRotationTweenSimple(o, v, 1F)), kind = "punch", method = "rotation", easing = punch },
                new { name = "PunchScale", start = (Entry)(o => PropertyTween.StartPunchScaleTweenSimple(o, v, 1F)), kind = "punch", method = "scale", easing = punch },
                new { name = "SoundTween", start = (Entry)(o => PropertyTween.StartSoundTweenSimple(o, null, 5F)), kind = "sound", method = (string)null, easing = (object)null },
                new { name = "EmptyTween", start = (Entry)(o => PropertyTween.StartEmptyTween(o)), kind = "move", method = "factor", easing = (object)null },
            };
            foreach (var row in rows)
            {
                GameObject target = Object(row.name);
                row.start(target);
                Hashtable table = Newest();
                if (!Check.NotNull(table, row.name + ": registered") || !Check.Equal(1, PropertyTween.Count(), row.name + ": one table"))
                {
                    Clear(target);
                    continue;
                }
                Check.Equal(row.kind, table["kind"], row.name + ": kind");
                Check.Equal(row.method, table["method"], row.name + ": method");
                Check.Equal(row.easing, table["easing"], row.name + ": easing");
                Check.That(row.kind == "sound" || table["duration"] is float, row.name + ": the duration a float");
                Check.That(ReferenceEquals(target, table["target"]) || target == (GameObject)table["target"], row.name + ": the target");
                Clear(target);
            }
        }

        // Simple starts one after another, on one object and on two: each tween's table holds its own values
        // and nothing of the starts after it.
        [Case]
        static void SimpleStartsKeepTablesOfTheirOwn()
        {
            GameObject first = Object("first");
            GameObject second = Object("second");
            PropertyTween.StartScaleTweenSimple(first, new Vector3(2F, 2F, 2F), 1F);
            Hashtable scale = Newest();
            PropertyTween.StartAudioTweenSimple(second, 0.5F, 0.75F, 3F);
            Hashtable audio = Newest();
            PropertyTween.StartPositionTweenSimple(first, new Vector3(4F, 0F, 0F), 2F);
            Hashtable position = Newest();
            Check.That(!ReferenceEquals(scale, audio) && !ReferenceEquals(audio, position) && !ReferenceEquals(scale, position),
                       "three tables");
            Check.Equal((object)new Vector3(2F, 2F, 2F), scale["scale"], "the scale's goal");
            Check.Equal((object)1F, scale["duration"], "the scale's duration");
            Check.That(!scale.Contains("position") && !scale.Contains("volume"), "nothing of the later starts in the scale's");
            Check.Equal((object)0.5F, audio["volume"], "the audio's volume");
            Check.Equal((object)0.75F, audio["pitch"], "the audio's pitch");
            Check.Equal((object)3F, audio["duration"], "the audio's duration");
            Check.That(!audio.Contains("scale") && !audio.Contains("position"), "nothing of the others in the audio's");
            Check.Equal((object)new Vector3(4F, 0F, 0F), position["position"], "the move's goal");
            Check.Equal((object)2F, position["duration"], "the move's duration");
            Check.That(!position.Contains("scale") && !position.Contains("pitch"), "nothing of the earlier starts in the move's");
            Steps.Frames(70);
            Check.Equal(new Vector3(2F, 2F, 2F), first.transform.localScale, "scaled to its own goal");
            Check.Equal(1, PropertyTween.Count(first), "the move still running");
            Clear(first, second);
        }

        [Case]
        static void FromVariantsStartAtTheGivenValueAndReturn()
        {
            GameObject scaled = Object("scaled");
            PropertyTween.StartScaleFromTweenSimple(scaled, new Vector3(2F, 2F, 2F), 1F);
            Check.Equal(new Vector3(2F, 2F, 2F), scaled.transform.localScale, "2 at once");
            Steps.Frames(32);
            float half = scaled.transform.localScale.x;
            Check.That(half > 1F && half < 2F, "on the way back after half a second: " + half);
            Steps.Frames(34);
            Check.Equal(0, PropertyTween.Count(scaled), "the tween ended");
            Check.Equal(Vector3.one, scaled.transform.localScale, "back to 1 after one second");

            GameObject moved = Object("moved");
            moved.transform.position = new Vector3(1F, 1F, 1F);
            PropertyTween.StartPositionFromTween(moved, PropertyTween.MakeArgs("y", 5F, "duration", 0.25F));
            Check.Equal(new Vector3(1F, 5F, 1F), moved.transform.position, "only y taken from the table");
            Hashtable table = Newest();
            Check.Equal((object)new Vector3(1F, 1F, 1F), table["position"], "the goal is where it was");

            // A path that already ends at the object gets no extra point; the object jumps to the first.
            GameObject walker = Object("walker");
            Vector3[] path = { new Vector3(4F, 0F, 0F), new Vector3(2F, 0F, 0F), Vector3.zero };
            PropertyTween.StartPositionFromTween(walker, PropertyTween.MakeArgs("path", path, "duration", 0.25F));
            Check.Equal(new Vector3(4F, 0F, 0F), walker.transform.position, "at the first point");
            Check.Equal(3, ((Vector3[])Newest()["path"]).Length, "no extra point");
            Check.That(!ReferenceEquals(path, Newest()["path"]), "the points copied");
            GameObject other = Object("other");
            other.transform.position = new Vector3(0F, 0F, 7F);
            PropertyTween.StartPositionFromTween(other, PropertyTween.MakeArgs("path", path, "duration", 0.25F));
            Vector3[] longer = (Vector3[])Newest()["path"];
            if (Check.Equal(4, longer.Length, "the object's place appended"))
                Check.Equal(new Vector3(0F, 0F, 7F), longer[3], "its position last");

            // Both amount and alpha: the alpha wins, and neither stays in the table.
            GameObject faded = Object("faded");
            PropertyTween.StartColorFromTween(faded, PropertyTween.MakeArgs("amount", 0.2F, "alpha", 0.7F));
            table = Newest();
            Check.That(!table.Contains("amount") && !table.Contains("alpha"), "amount and alpha removed");
            Check.Equal((object)new Color(0F, 0F, 0F, 0F), table["color"], "the goal is the colour it had");
            Clear(scaled, moved, walker, other, faded);
        }

        [Case]
        static void TransformsExpandIntoPositionRotationAndScale()
        {
            GameObject marker = Object("marker");
            marker.transform.position = new Vector3(1F, 2F, 3F);
            marker.transform.eulerAngles = new Vector3(0F, 90F, 0F);
            marker.transform.localScale = new Vector3(2F, 3F, 4F);
            GameObject moved = Object("moved");
            PropertyTween.StartPositionTween(moved, PropertyTween.MakeArgs("position", marker.transform));
            Hashtable table = Newest();
            Check.Equal((object)new Vector3(1F, 2F, 3F), table["position"], "its position");
            Check.That(table["rotation"] is Vector3 && System.Math.Abs(((Vector3)table["rotation"]).y - 90F) < 1e-3, "its angles");
            Check.Equal((object)new Vector3(2F, 3F, 4F), table["scale"], "its local scale");
            Clear(marker, moved);
        }

        [Case]
        static void ColourChildrenRunTheirOwnTweensWithoutCallbacks()
        {
            GameObject parent = Object("parent");
            GameObject first = Object("first");
            GameObject second = Object("second");
            first.transform.parent = parent.transform;
            second.transform.parent = parent.transform;
            foreach (GameObject o in new[] { parent, first, second })
                o.AddComponent("TweenReceiver");
            PropertyTween.StartColorTween(parent, PropertyTween.MakeArgs("color", Color.red, "duration", 0.125F,
                "children", true, "onbegin", "TweenBegan", "onend", "TweenEnded"));
            Check.Equal(3, PropertyTween.Count(), "three tweens");
            Check.Equal(1, PropertyTween.Count(first), "one on the first child");
            Check.Equal(1, PropertyTween.Count(second), "one on the second");
            Steps.Frames(12);
            Check.Equal(0, PropertyTween.Count(), "all ended");
            Check.Equal(1, Steps.Heard("begin"), "one begin: " + Steps.Show());
            Check.Equal(1, Steps.Heard("end"), "one end: " + Steps.Show());
            Clear(first, second, parent);
        }

        [Case]
        static void RefusalsLogAndRegisterNothing()
        {
            GameObject target = Object("refused");
            var rows = new[]
            {
                new { name = "value tween without onstep", start = (Entry)(o => PropertyTween.StartValueTween(o,
                    PropertyTween.MakeArgs("origin", 0F, "goal", 1F))), text = TweenTexts.ValueTweenKeysError },
                new { name = "value tween of a string", start = (Entry)(o => PropertyTween.StartValueTween(o,
                    PropertyTween.MakeArgs("origin", "a", "goal", "b", "onstep", "x"))), text = TweenTexts.ValueTweenTypeError },
                new { name = "screen fade without a fade object", start = (Entry)(o => PropertyTween.StartScreenFade(
                    PropertyTween.MakeArgs("amount", 1F))), text = TweenTexts.NoScreenFadeError },
                new { name = "simple screen fade", start = (Entry)(o => PropertyTween.StartScreenFadeSimple(1F, 1F)), text = TweenTexts.NoScreenFadeError },
                new { name = "screen fade from", start = (Entry)(o => PropertyTween.StartScreenFadeFromSimple(1F, 1F)), text = TweenTexts.NoScreenFadeError },
                new { name = "audio from without a source", start = (Entry)(o => PropertyTween.StartAudioFromTweenSimple(o, 1F, 1F, 1F)), text = TweenTexts.NoAudioSourceError },
                new { name = "a destroyed object", start = (Entry)(o => PropertyTween.StartPositionTweenSimple(null, Vector3.one, 1F)), text = TweenTexts.RegisterNoObjectError },
            };
            foreach (var row in rows)
            {
                Host.StartCapture();
                row.start(target);
                string log = TakeLog();
                Check.Equal(1, TweenTables.Occurrences(log, row.text), row.name + ": logged once: " + log);
                Check.Equal(0, PropertyTween.Count(), row.name + ": nothing registered");
            }

            // An integer origin is a float once normalised: a number tween.
            PropertyTween.StartValueTween(target, PropertyTween.MakeArgs("origin", 2, "goal", 5, "onstep", "x"));
            Check.Equal("number", Newest()["method"], "an integer origin");
            Clear(target);
        }

        [Case]
        static void SmoothingHelpersStepByTheFrame()
        {
            Steps.Frames(1);
            float dt = Time.deltaTime;
            Check.Equal(1F / 64F, dt, "a stepped frame");
            Check.Near(0 + 10 * 2 * dt, PropertyTween.SmoothFloat(0F, 10F, 2F), 1e-6, "float");
            Vector3 v = PropertyTween.SmoothVector3(Vector3.zero, new Vector3(64F, -64F, 0F), 1F);
            Check.Equal(new Vector3(1F, -1F, 0F), v, "vector");
            Rect r = PropertyTween.SmoothRect(new Rect(0F, 0F, 0F, 0F), new Rect(64F, 128F, 64F, 0F), 1F);
            Check.Equal(new Rect(1F, 2F, 1F, 0F), r, "rect");
        }
    }
}
