using System;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;
using System.Collections.Generic;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The two-phase preparation game played to its end from a saved floor: the seated customer's game comes
    // through the loader; the jug carried onto the container, both ingredients dropped in, the revealed
    // button pressed; under the second camera the scatter tool swept over the plate until full and the six
    // items carried onto it; then the serving scene, with the save patched: the customer gone, a dirty plate
    // on its chair.
    public class TwoPhaseDrive : GameDrive, IGameDrive
    {
        // The steady states a frame hook hears of: phase one before anything is pressed, the processing
        // running with its looping sound, and the full scatter tool dragged on over the plate.
        protected const int IdleFrames = 0;
        protected const int ProcessingFrames = 1;
        protected const int FullToolFrames = 2;
        const int IdleCount = 120;
        const int FullToolCount = 60;

        const int Seed = 20467;
        const int TransitionFrames = 400;
        const int RevealFrames = 200;
        // The processing's two animations and the celebration's three seconds.
        const int PhaseSwitchFrames = 400;
        const int SweepFrames = 800;
        const int EndFrames = 260;
        const int ServedId = 8;
        const int ServedChair = 2;
        const int OtherId = 9;
        const int OtherChair = 5;
        const Game ServedGame = Game.MiniTwoPhase;
        public const string PhaseOneScreenshot = "TwoPhaseOne.png";
        public const string PhaseTwoScreenshot = "TwoPhaseTwo.png";

        TwoPhaseGameController m_Controller;

        // Called on every frame of a steady state, for a timing or counting subclass.
        protected virtual void SteadyFrame(int state)
        {
        }

        // Called once the drive has checked the save.
        protected virtual void Done()
        {
        }

        static Vector3 Named(string name)
        {
            return GameObject.Find(name).transform.position;
        }

        static IngredientDropItem Ingredient(int id)
        {
            foreach (IngredientDropItem each in (IngredientDropItem[])Object.FindObjectsOfType(typeof(IngredientDropItem)))
                if (each.id == id)
                    return each;
            return null;
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            PlayFromSavedFloor(ServedGame, Animal.Panda, ServedId, ServedChair, Animal.Bear, Game.MiniPizza, OtherId, OtherChair, Done);
        }

        public void PlayGame()
        {
            Step("the two-phase game arrives", TransitionFrames, () => Arrived(ServedGame.ToString()) &&
                                                                     Object.FindObjectOfType(typeof(TwoPhaseGameController)) != null, () =>
            {
                m_Controller = (TwoPhaseGameController)Object.FindObjectOfType(typeof(TwoPhaseGameController));
                Count(InputDispatcher.RayCamera == m_Controller.phaseOneCamera, "presses through phase one's camera");
                Count(m_Controller.items.Length == 6, "six carried items");
            });

            int idle = 0;
            Step("phase one stands idle", IdleCount + 10, () =>
            {
                SteadyFrame(IdleFrames);
                return ++idle >= IdleCount;
            }, () => Screenshot(PhaseOneScreenshot));
            PourDragItem jug = null;
            Step("the jug is found", 5, () => (jug = (PourDragItem)Object.FindObjectOfType(typeof(PourDragItem))) != null, null);
            Carry("the jug", () => jug.gameObject, () => Named(GameNamesTwoPhase.Objects.ContainerTarget));
            Step("the jug pours", 5, () => !jug.active, () =>
                Count(jug.transform.parent != null && jug.transform.parent.GetComponent<CharacterAnimator>() == null, "the jug left the cook's hand"));
            for (int i = 1; i <= 2; ++i)
            {
                int id = i;
                Carry("ingredient " + id, () => Ingredient(id) != null ? Ingredient(id).gameObject : null,
                      () => Named(GameNamesTwoPhase.Objects.ContainerTarget));
                Step("ingredient " + id + " is in", 5, () => Ingredient(id) == null, null);
            }
            StartButton button = null;
            Step("the button is revealed", RevealFrames, () =>
            {
                button = (StartButton)Object.FindObjectOfType(typeof(StartButton));
                return button.armed;
            }, null);
            Step("the button is pressed", 10, () => Tapped(button.collider), null);
            After("the press is in", 2, () =>
            {
                Count(button.running, "processing runs");
                Equal(0, Object.FindObjectsOfType(typeof(ReleasedPiece)).Length, "the pieces are gone");
            });
            Step("phase two", PhaseSwitchFrames, () =>
            {
                if (button.running)
                    SteadyFrame(ProcessingFrames);
                return InputDispatcher.RayCamera == m_Controller.phaseTwoCamera;
            }, () =>
                Count(!button.armed && !button.running, "the button is idle again"));

            // The scatter tool swept in rows over the plate until it is full.
            ScatterTool tool = null;
            var path = new List<Vector3>();
            int at = 0;
            Step("the scatter tool is taken", 5, () => (tool = (ScatterTool)Object.FindObjectOfType(typeof(ScatterTool))) != null, () =>
            {
                Vector3 c = Named(GameNamesTwoPhase.Objects.PhaseTwoTarget);
                bool right = true;
                for (float y = -3.0f; y <= 3.0f; y += 0.3f)
                {
                    for (float x = -3.0f; x <= 3.0f; x += 0.3f)
                        path.Add(c + new Vector3(right ? x : -x, y, 0.0f));
                    right = !right;
                }
                Press(OnScreen(tool.transform.position));
            });
            After("the scatter tool is held", 1, null);
            int afterFull = 0;
            Step("the plate is scattered", SweepFrames, () =>
            {
                if (tool.done)
                    SteadyFrame(FullToolFrames);
                if ((tool.done && ++afterFull > FullToolCount) || at >= path.Count)
                    return true;
                Move(OnScreen(path[at++ % path.Count]));
                return false;
            }, () =>
            {
                Release(OnScreen(path[Math.Min(at, path.Count - 1)]));
                Count(tool.done && tool.copies.Count == 51, "51 copies");
            });
            After("the scatter tool is let go", 2, () =>
                Count(m_Controller.delivered == 0 && SceneLoader.NextScene != GameNames.Scenes.Serving, "a full tool ends nothing"));
            for (int i = 0; i < 6; ++i)
            {
                int index = i;
                Carry("item " + (i + 1), () => m_Controller.items[index].gameObject,
                      () => Named(GameNamesTwoPhase.Objects.PhaseTwoTarget) + new Vector3(-1.25f + 0.5f * index, 0.6f * (index % 2), 0.0f));
                Step("item " + (i + 1) + " is delivered", 5, () => m_Controller.delivered == index + 1, null);
            }
            Step("the finishing dish is in place", 5, () =>
                Vector3.Distance(Named(GameNamesTwoPhase.Objects.FinishingObject), Named(GameNamesTwoPhase.Objects.FinishingDestination)) < 0.001f,
                () => Screenshot(PhaseTwoScreenshot));
            Step("the serving scene", EndFrames + TransitionFrames, () => Arrived(GameNames.Scenes.Serving), null);
        }
    }
}
