using System;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;
using System.Collections.Generic;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The stir-and-serve game played to its end from a saved floor: the seated customer's game comes through
    // the loader; the tool taken from the cook and dragged into the zone, the pot stirred round until its
    // contents are done; then under the serving camera the dropped item and the pouring item let go over the
    // drop zone, the scrub target rubbed clean; then the serving scene, with the save patched: the customer
    // gone, a dirty plate on its chair.
    public class StirServeDrive : GameDrive, IGameDrive
    {
        const int Seed = 20466;
        const int TransitionFrames = 400;
        // Room for a timing drive that stirs longer.
        const int StirFrames = 1500;
        const int PhaseFrames = 300;
        const int ItemFrames = 300;
        const int RubFrames = 600;
        const int ServedId = 5;
        const int ServedChair = 3;
        const int OtherId = 6;
        const int OtherChair = 4;
        const Game ServedGame = Game.MiniStirServe;

        StirAndServeDirector m_Director;
        CirclingStirTool m_Tool;
        int m_Frame;

        protected CirclingStirTool Tool
        {
            get { return m_Tool; }
        }

        // Hooks of a timing drive: each stirring and each rubbing frame, and the end.
        protected virtual void StirFrame()
        {
        }

        protected virtual void RubFrame()
        {
        }

        protected virtual void Done()
        {
        }

        // Where the item goes so that its tip is on the point.
        static Vector3 TipOn(Component item, Vector3 point)
        {
            Transform tip = item.transform.FindChild(GameNamesStirServe.Children.Tip);
            return point - (tip.position - item.transform.position);
        }

        static DropZone Zone()
        {
            return (DropZone)Object.FindObjectOfType(typeof(DropZone));
        }

        static Vector3 ZoneCentre()
        {
            return Zone().area.bounds.center;
        }

        // Pressed where it is, carried in a few moves to the point, let go there.
        void Carry(string name, Func<Component> item, Func<Vector3> to)
        {
            Vector3 from = Vector3.zero;
            Vector3 target = Vector3.zero;
            Step(name + ": pressed", 20, () => item() != null && item().GetComponent<Collider>().enabled, () =>
            {
                from = item().transform.position;
                Press(OnScreen(from));
            });
            After(name + ": taken", 1, () => target = to());
            for (int i = 1; i <= 4; ++i)
            {
                float t = i / 4.0f;
                After(name + ": carried " + i, 1, () => Move(OnScreen(from + (target - from) * t)));
            }
            After(name + ": let go", 1, () => Release(OnScreen(target)));
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            PlayFromSavedFloor(ServedGame, Animal.Bunny, ServedId, ServedChair, Animal.Dog, Game.MiniPizza, OtherId, OtherChair, Done);
        }

        public void PlayGame()
        {
            Step("the stir-and-serve game arrives", TransitionFrames, () => Arrived(ServedGame.ToString()) &&
                                                                         Object.FindObjectOfType(typeof(StirAndServeDirector)) != null, () =>
            {
                m_Director = (StirAndServeDirector)Object.FindObjectOfType(typeof(StirAndServeDirector));
                m_Tool = (CirclingStirTool)Object.FindObjectOfType(typeof(CirclingStirTool));
                Count(m_Tool != null, "the stirring tool is there");
            });
            Step("the stirring shows", 20, () => m_Director.step == StirAndServeStep.Stirring, () =>
            {
                Count(InputDispatcher.RayCamera == m_Director.stirCamera.camera, "presses through the stirring camera");
                Press(OnScreen(m_Tool.transform.position));
            });
            After("the tool is taken", 2, null);
            Step("the tool is dragged into the zone", 40, () =>
            {
                if (m_Tool.state == 1)
                    return true;
                StirZone zone = (StirZone)Object.FindObjectOfType(typeof(StirZone));
                Move(OnScreen(TipOn(m_Tool, zone.GetComponent<Collider>().bounds.center)));
                return false;
            }, () => Count(m_Tool.detached, "the cook handed the tool over"));
            Step("the pot is stirred round", StirFrames, () =>
            {
                if (m_Tool.state == 2)
                    return true;
                StirFrame();
                Vector3 pot = m_Tool.pot.transform.position;
                float r = (m_Frame++ * 9.0f) * 0.017453292f;
                Move(OnScreen(pot + new Vector3(1.5f * Mathf.Cos(r), 1.5f * Mathf.Sin(r) + 1.0f, 0.0f)));
                return false;
            }, () =>
            {
                Count(m_Tool.pot.GetComponent<StirredContents>().stage == 3, "the contents' third stage");
                Release(OnScreen(m_Tool.pot.transform.position));
            });
            Step("the serving shows", PhaseFrames, () => m_Director.step == StirAndServeStep.Serving, () =>
                Count(InputDispatcher.RayCamera == m_Director.serveCamera.camera && Camera.main == m_Director.serveCamera.camera,
                      "presses through the serving camera"));

            Carry("the dropped item", () => m_Director.sequencer.firstItem, () => TipOn(m_Director.sequencer.firstItem, ZoneCentre()));
            Step("the dropped item is done", ItemFrames, () => m_Director.sequencer.IsFirstItemGone(), null);
            Carry("the pouring item", () => m_Director.sequencer.secondItem, () => TipOn(m_Director.sequencer.secondItem, ZoneCentre()));
            Step("the pouring item is done", ItemFrames, () => m_Director.sequencer.IsSecondItemGone(), () =>
                Count(m_Director.sequencer.thirdItem.scrubTarget.active, "the scrub target came"));

            Vector3 centre = Vector3.zero;
            int rubs = 0;
            Step("the rubbing tool is taken", 40, () => (int)m_Director.sequencer.step >= (int)ServingStep.ThirdItem, () =>
            {
                centre = m_Director.sequencer.thirdItem.scrubTarget.transform.position;
                Press(OnScreen(m_Director.sequencer.thirdItem.transform.position));
            });
            After("the rubbing tool is held", 1, null);
            Step("the target is rubbed clean", RubFrames, () =>
            {
                if (m_Director.sequencer.IsThirdItemGone())
                    return true;
                RubFrame();
                Move(OnScreen(centre + new Vector3(rubs++ % 2 == 0 ? 0.3f : -0.3f, 0.0f, 0.0f)));
                return false;
            }, () =>
            {
                ScrubTarget target = (ScrubTarget)Object.FindObjectOfType(typeof(ScrubTarget));
                Count(target.clean, "the target is clean");
                Count(target.nextSpot == StirServeParts.SpotsToClean, "every spot shown");
                Release(OnScreen(centre));
            });
            Step("the serving is celebrated", 20, () => m_Director.step == StirAndServeStep.Leaving, null);
            Step("the serving scene", TransitionFrames + 200, () => Arrived(GameNames.Scenes.Serving), null);
        }
    }
}
