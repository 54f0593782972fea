using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // Damps its object's scale toward a constant target every frame and notes each result.
    public class TweenScaleDamper : MonoBehaviour
    {
        public static List<float> scales = new List<float>();
        public Vector3 target;

        void Update()
        {
            PropertyTween.DampScale(gameObject, target, 1F);
            scales.Add(transform.localScale.x);
        }
    }

    // The damped updates: one frame's critically damped step toward the target, nothing kept between calls.
    public static class TweenDamping
    {
        static float Expected(float from, float to, float time)
        {
            float velocity = 0F;
            return Mathf.SmoothDampAngle(from, to, ref velocity, time);
        }

        [Case]
        static void LookAtDampsByItsOwnTimes()
        {
            Steps.Frames(1);
            var rows = new[]
            {
                new { pairs = new object[] { "duration", 1F }, time = 0.0075F },
                new { pairs = new object[] { "facingtime", 1F }, time = 0.05F },
                new { pairs = new object[] { "facingtime", 1F, "duration", 4F }, time = 0.05F },
                new { pairs = new object[0], time = 0.05F },
            };
            foreach (var row in rows)
            {
                string label = Check.Show(row.pairs.Length > 0 ? row.pairs[0] : "nothing");
                Check.Near(row.time, PropertyTween.LookDampTimeOf(PropertyTween.MakeArgs(row.pairs)), 1e-9, label + ": the time");
                GameObject turned = Object("turned");
                var pairs = new List<object>(row.pairs) { "lookat", new Vector3(10F, 0F, 0F) };
                PropertyTween.DampLookAt(turned, PropertyTween.MakeArgs(pairs.ToArray()));
                Check.Near(Expected(0F, 90F, row.time), turned.transform.eulerAngles.y, 1e-3, label + ": one frame's turn");
                Clear(turned);
            }

            GameObject yawed = Object("yawed");
            PropertyTween.DampLookAt(yawed, PropertyTween.MakeArgs("lookat", new Vector3(10F, 10F, 0F), "axis", "y"));
            Vector3 angles = yawed.transform.eulerAngles;
            Check.That(angles.y > 1F && angles.x == 0F && angles.z == 0F, "axis y turns about y only: " + TweenPaths.Show(angles));
            Clear(yawed);
        }

        [Case]
        static void ScaleApproachesWithoutOvershooting()
        {
            GameObject scaled = Object("scaled");
            TweenScaleDamper.scales.Clear();
            scaled.AddComponent<TweenScaleDamper>().target = new Vector3(3F, 3F, 3F);
            Steps.Frames(64);
            List<float> scales = TweenScaleDamper.scales;
            bool rising = true;
            bool within = true;
            for (int i = 0; i < scales.Count; ++i)
            {
                rising &= i == 0 || scales[i] >= scales[i - 1];
                within &= scales[i] <= 3F;
            }
            Check.Equal(64, scales.Count, "a step a frame");
            Check.That(rising, "it only ever approaches");
            Check.That(within, "it never overshoots");
            Check.That(scales[0] > 1F, "the first frame moved it");
            Check.Near(3.0, scales[scales.Count - 1], 1e-3, "close to the target after a second");
            Clear(scaled);
        }

        [Case]
        static void RotationAndPositionDampTowardTheirTargets()
        {
            Steps.Frames(1);
            GameObject turned = Object("turned");
            turned.transform.eulerAngles = new Vector3(0F, 350F, 0F);
            PropertyTween.DampRotation(turned, new Vector3(0F, 10F, 0F), 1F);
            float y = turned.transform.eulerAngles.y;
            Check.That(y > 350F || y < 10F, "through 0, not back through 180: " + y);
            GameObject zeroed = Object("zeroed");
            zeroed.transform.eulerAngles = new Vector3(0F, 40F, 0F);
            PropertyTween.DampRotation(zeroed, PropertyTween.MakeArgs("duration", 1F));
            Check.That(zeroed.transform.eulerAngles.y < 40F, "without a rotation toward zero");

            GameObject moved = Object("moved");
            PropertyTween.DampPosition(moved, PropertyTween.MakeArgs("x", 8F, "facepath", true));
            Vector3 at = moved.transform.position;
            Check.That(at.y == 0F && at.z == 0F && at.x > 0F && at.x < 8F, "only x damped: " + TweenPaths.Show(at));
            Check.That(moved.transform.eulerAngles.y > 1F, "turning the way it goes");
            Clear(turned, zeroed, moved);
        }

        [Case]
        static void MissingTargetsLogAndChangeNothing()
        {
            GameObject target = Object("target");
            target.transform.eulerAngles = new Vector3(0F, 30F, 0F);
            Host.StartCapture();
            PropertyTween.DampLookAt(target, PropertyTween.MakeArgs("duration", 1F));
            string log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.DampLookAtNoTargetError), "no look target: " + log);
            Check.Near(30.0, target.transform.eulerAngles.y, 1e-4, "not turned");
            Host.StartCapture();
            PropertyTween.DampScale(null, Vector3.one, 1F);
            log = TakeLog();
            Check.Equal(1, TweenTables.Occurrences(log, TweenTexts.DampNoObjectError), "no object: " + log);
            Clear(target);
        }
    }
}
