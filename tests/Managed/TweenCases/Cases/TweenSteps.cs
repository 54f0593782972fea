using System.Collections.Generic;
using HalvoCases;
using HalvoEngine;
using static HalvoCases.Tweens.TweenSupport;

namespace HalvoCases.Tweens
{
    // Moves its object by a fixed step every frame, as another script would while a tween runs.
    public class TweenStepMover : MonoBehaviour
    {
        public Vector3 step;

        void Update()
        {
            transform.position = transform.position + step;
        }
    }

    // Notes its object's position after every frame's updates.
    public class TweenStepRecorder : MonoBehaviour
    {
        public static List<Vector3> positions = new List<Vector3>();

        void LateUpdate()
        {
            positions.Add(transform.position);
        }
    }

    // The apply steps of the transform kinds, stepped at 1/64 s.
    public static class TweenSteps
    {
        // Frames until the object has no tween left (at most limit); whether it got there.
        static bool UntilDone(GameObject target, int limit)
        {
            for (int i = 0; i < limit && PropertyTween.Count(target) > 0; ++i)
                Stepper.Step(1);
            return PropertyTween.Count(target) == 0;
        }

        static bool Exactly(Vector3 expected, Vector3 actual, string label)
        {
            return Check.That(expected.Equals(actual),
                              label + ": expected exactly " + TweenPaths.Show(expected) + ", got " + TweenPaths.Show(actual));
        }

        [Case]
        static void GoalStepsLandOnTheGoalItself()
        {
            // ExponentialOut stops 1/1024 short of its end: only the snap at progress 1 lands on the goal.
            Vector3 goal = new Vector3(1.234F, -5.678F, 9.1F);
            GameObject moved = Object("moved");
            Start(moved, "move", "goal", "position", goal, "duration", 0.5F, "easing", "ExponentialOut");
            GameObject local = Object("local");
            local.transform.parent = Object("parent").transform;
            local.transform.parent.position = new Vector3(3F, 3F, 3F);
            Start(local, "move", "goal", "position", goal, "duration", 0.5F, "local", true);
            GameObject scaled = Object("scaled");
            Start(scaled, "scale", "goal", "scale", new Vector3(2.5F, 0.3F, 7F), "duration", 0.5F);
            GameObject turned = Object("turned");
            Vector3 angles = new Vector3(10F, 20F, 30F);
            Start(turned, "rotate", "goal", "rotation", angles, "duration", 0.5F);
            foreach (GameObject target in new[] { moved, local, scaled, turned })
                Check.That(UntilDone(target, 100), target.name + ": the tween ended");
            Exactly(goal, moved.transform.position, "the move");
            Exactly(goal, local.transform.localPosition, "the local move");
            Exactly(new Vector3(2.5F, 0.3F, 7F), scaled.transform.localScale, "the scale");
            Check.That(Quaternion.Euler(angles).Equals(turned.transform.rotation), "the rotation is the goal's exactly");

            // The look step does not snap: it ends where the curve ends.
            GameObject looking = Object("looking");
            Start(looking, "look", "goal", "lookat", new Vector3(10F, 0F, 0F), "duration", 0.5F);
            Check.That(UntilDone(looking, 100), "the look ended");
            Check.Near(90.0 * 1023 / 1024, looking.transform.eulerAngles.y, 1e-3, "the look stops short of 90");
            Clear(moved, local, local.transform.parent.gameObject, scaled, turned, looking);
        }

        [Case]
        static void ShakesStayWithinWhatIsLeftOfTheAmount()
        {
            Vector3 start = new Vector3(1F, 2F, 3F);
            Vector3 amount = new Vector3(2F, 4F, 8F);
            GameObject shaken = Object("shaken");
            shaken.transform.position = start;
            PropertyTween shake = SetUp(shaken, "shake", "position", "amount", amount);
            GameObject sized = Object("sized");
            PropertyTween size = SetUp(sized, "shake", "scale", "amount", amount);
            shake.progress = 0.75F;
            size.progress = 0.75F;
            bool within = true;
            bool moved = false;
            for (int i = 0; i < 200; ++i)
            {
                shake.apply(shake);
                size.apply(size);
                Vector3 offset = shaken.transform.position - start;
                Vector3 grown = sized.transform.localScale - Vector3.one;
                for (int c = 0; c < 3; ++c)
                {
                    double bound = 0.25 * amount[c] + 1e-5;
                    within &= System.Math.Abs(offset[c]) <= bound && System.Math.Abs(grown[c]) <= bound;
                    moved |= offset[c] != 0F;
                }
            }
            Check.That(within, "every draw within a quarter of the amount");
            Check.That(moved, "the draws move the object");
            shake.progress = 1F;
            size.progress = 1F;
            shake.apply(shake);
            size.apply(size);
            Exactly(start, shaken.transform.position, "at progress 1 the shake is back on its start");
            Exactly(Vector3.one, sized.transform.localScale, "and the scale on its own");
            Clear(shaken, sized);
        }

        [Case]
        static void LocalShakesStayLocalUnderAParent()
        {
            GameObject parent = Object("parent");
            parent.transform.position = new Vector3(10F, 0F, 0F);
            GameObject shaken = Object("shaken");
            shaken.transform.parent = parent.transform;
            shaken.transform.localPosition = new Vector3(1F, 0F, 0F);
            Start(shaken, "shake", "position", "amount", new Vector3(1F, 1F, 1F), "duration", 0.25F, "local", true);
            bool near = true;
            for (int i = 0; i < 8; ++i)
            {
                Stepper.Step(1);
                near &= (shaken.transform.localPosition - new Vector3(1F, 0F, 0F)).magnitude <= 1.75F;
            }
            Check.That(near, "the shake stays around its local start");
            Check.That(UntilDone(shaken, 40), "the shake ended");
            Exactly(new Vector3(1F, 0F, 0F), shaken.transform.localPosition, "back on its local start");
            Clear(shaken, parent);
        }

        [Case]
        static void PunchesPushOppositeWaysAndComeBack()
        {
            GameObject punched = Object("punched");
            Vector3 start = new Vector3(1F, 2F, 3F);
            punched.transform.position = start;
            punched.AddComponent<TweenStepRecorder>();
            TweenStepRecorder.positions.Clear();
            Start(punched, "punch", "position", "amount", new Vector3(0F, 2F, -2F), "duration", 0.5F, "easing",
                  PropertyTween.EaseKind.Punch, "space", "World");
            Check.That(UntilDone(punched, 100), "the punch ended");
            bool xKept = true;
            bool opposite = true;
            bool pushed = false;
            foreach (Vector3 at in TweenStepRecorder.positions)
            {
                Vector3 offset = at - start;
                xKept &= at.x == start.x;
                opposite &= System.Math.Abs(offset.y + offset.z) <= 1e-5;
                pushed |= System.Math.Abs(offset.y) > 0.5;
            }
            Check.That(TweenStepRecorder.positions.Count > 30, "frames recorded");
            Check.That(xKept, "x untouched");
            Check.That(opposite, "y and z the same curve, opposite ways");
            Check.That(pushed, "the punch pushed");
            Near(start, punched.transform.position, 1e-5F, "back where it began");
            Clear(punched);
        }

        [Case]
        static void RelativeStepsKeepOtherMoves()
        {
            GameObject moved = Object("moved");
            moved.AddComponent<TweenStepMover>().step = new Vector3(0F, 0.25F, 0F);
            Start(moved, "move", "offset", "amount", new Vector3(4F, 0F, 0F), "duration", 0.5F, "easing", "Linear",
                  "space", "World");
            Steps.Frames(40);
            Check.Equal(0, PropertyTween.Count(moved), "the move ended");
            // The mover's 40 steps and the whole amount: the tween only adds its own change each frame.
            Near(new Vector3(4F, 10F, 0F), moved.transform.position, 1e-4F, "both moves kept");

            GameObject turned = Object("turned");
            Start(turned, "rotate", "offset", "amount", new Vector3(0F, 90F, 0F), "duration", 0.5F, "easing", "Linear");
            Check.That(UntilDone(turned, 100), "the turn ended");
            Check.Near(90.0, turned.transform.eulerAngles.y, 1e-3, "turned by the amount");
            Clear(moved, turned);
        }

        [Case]
        static void PathsFaceTheWayTheyGo()
        {
            GameObject walker = Object("walker");
            Start(walker, "move", "goal", "path", new[] { new Vector3(5F, 0F, 0F), new Vector3(10F, 0F, 0F) },
                  "duration", 1F, "easing", "Linear", "facepath", true);
            Steps.Frames(16);
            PropertyTween tween = walker.GetComponent<PropertyTween>();
            if (Check.NotNull(tween, "the path tween runs") && Check.That(tween.args["lookat"] is Vector3, "a look point"))
                Check.That(((Vector3)tween.args["lookat"]).x > walker.transform.position.x, "the look point lies ahead");
            Check.Near(90.0, walker.transform.eulerAngles.y, 1.0, "the late update turned it along the path");
            Check.NotNull(walker.GetComponent<PropertyTweenFacing>(), "a facing part while it runs");
            Check.That(UntilDone(walker, 100), "the path ended");
            Near(new Vector3(10F, 0F, 0F), walker.transform.position, 1e-4F, "at the path's end");
            Steps.Frames(2);
            Check.Null(walker.GetComponent<PropertyTweenFacing>(), "and none once no tween faces");

            // Tweens that face nothing take no late update at all.
            GameObject plain = Object("plain");
            Start(plain, "move", "goal", "position", Vector3.one, "duration", 0.25F);
            Steps.Frames(2);
            Check.Null(plain.GetComponent<PropertyTweenFacing>(), "no facing part for a plain move");

            // A punch facing a point turns toward it while it runs.
            GameObject punched = Object("punched");
            Start(punched, "punch", "position", "amount", new Vector3(0F, 1F, 0F), "duration", 0.5F, "lookat",
                  new Vector3(-10F, 0F, 0F));
            Steps.Frames(16);
            Check.Near(270.0, punched.transform.eulerAngles.y, 1.0, "the punch faces its look point");
            Clear(walker, plain, punched);
        }
    }
}
