using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The cooking station played to its end through the pointer from a saved floor: the seated customer's
    // game comes through the loader; the utensil dragged from its holder onto the station, the vessel from
    // its giver over it once the intro is over, the start button held through the stages with one release
    // that pauses; at the end the poured kind is the result, the loader is on its way to the serving scene
    // and the save is patched: the customer gone, a dirty plate on its chair.
    public class CookingDrive : GameDrive, IGameDrive
    {
        const int Seed = 20661;
        const int FloorFrames = 200;
        const int TransitionFrames = 400;
        const int ServedId = 3;
        const int ServedChair = 1;
        const int OtherId = 4;
        const int OtherChair = 2;
        const Game ServedGame = Game.MiniCooking;
        const int DragFrames = 4;
        // The press reaches the game a frame after it is queued.
        const int HoldFrames = 2;

        TimedItemController m_Station;
        StationSceneDirector m_Director;
        PlaceableUtensil m_Utensil;
        PourVessel m_Vessel;
        StationStartButton m_Button;
        Vector3 m_From;
        Vector3 m_Last;
        int m_Moved;
        bool m_Paused;
        bool m_Resumed;
        int m_Quiet;

        // Each held frame of the spawning stage (the third), before the finger is moved on the button; a
        // timing drive may keep the stage going.
        protected virtual void SpawnFrame(TimedItemController station)
        {
        }

        // The frames a kept stage adds to the stages'.
        protected virtual int ExtraStageFrames { get { return 0; } }

        // After the last step's checks.
        protected virtual void Done()
        {
        }

        // Pressed at the object, moved over a few frames to the point, released there.
        void DragTo(string name, System.Func<Component> item, System.Func<Vector3> to)
        {
            After(name + ": pressed", 1, () =>
            {
                Component found = item();
                if (Count(found != null, name + ": there to press"))
                    Press(OnScreen(found.transform.position));
                m_From = found != null ? OnScreen(found.transform.position) : Vector3.zero;
                m_Moved = 0;
            });
            After(name + ": held", HoldFrames, null);
            Step(name + ": dragged", DragFrames + HoldFrames + 2, () =>
            {
                ++m_Moved;
                m_Last = Vector3.Lerp(m_From, OnScreen(to()), Mathf.Min(1.0f, (float)m_Moved / DragFrames));
                Move(m_Last);
                return m_Moved >= DragFrames + HoldFrames;
            }, () => Release(m_Last));
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            MiniGameDriveSave.Write(MiniGameDriveSave.Seated(0, Animal.Cat, ServedGame, ServedId, ServedChair),
                                    MiniGameDriveSave.Seated(1, Animal.Dog, Game.MiniPizza, OtherId, OtherChair));
            // What the floor's tap on the seated customer records, then its scene change.
            Step("the floor is up", FloorFrames, () => Arrived(GameNames.Scenes.Floor), () =>
            {
                SavedGameState.Instance.MiniGameResult = -1;
                MiniGameDriveSave.Serve(ServedGame, Animal.Cat, ServedId, ServedChair);
            });
            PlayGame();
            Step("the save is patched", 1, () => true, () => CheckServed(ServedId, ServedChair, OtherId, OtherChair));
            Step("the serving scene", TransitionFrames, () => Arrived(GameNames.Scenes.Serving), Done);
        }

        public void PlayGame()
        {
            Step("the station is up", TransitionFrames, () =>
            {
                if (!Arrived(ServedGame.ToString()))
                    return false;
                m_Station = (TimedItemController)Object.FindObjectOfType(typeof(TimedItemController));
                m_Director = (StationSceneDirector)Object.FindObjectOfType(typeof(StationSceneDirector));
                m_Utensil = (PlaceableUtensil)Object.FindObjectOfType(typeof(PlaceableUtensil));
                m_Vessel = (PourVessel)Object.FindObjectOfType(typeof(PourVessel));
                m_Button = (StationStartButton)Object.FindObjectOfType(typeof(StationStartButton));
                return m_Station != null && m_Director != null && m_Utensil != null && m_Vessel != null && m_Button != null &&
                       m_Director.step == 1;
            }, null);
            DragTo("the utensil", () => m_Utensil, () => m_Station.transform.position);
            After("the utensil lands", 2, () => Count(m_Utensil != null && m_Utensil.IsPlaced(), "the utensil on the station"));
            Step("the intro ends", 240, () => m_Director.step >= 4, () => Count(m_Utensil == null, "the utensil gone after the intro"));
            DragTo("the vessel", () => m_Vessel, () => m_Station.transform.position);
            After("the vessel pours", 2, () =>
            {
                Count(m_Vessel == null && m_Station.contentsIn, "the vessel emptied into the station");
                Equal(MiniCookingStation.PouredKind, m_Director.resultKind, "the poured kind recorded");
            });
            Step("the lid closes", 200, () => m_Director.step == 6, () => Press(OnScreen(m_Button.transform.position)));
            After("the start button is down", HoldFrames, () => Count(m_Station.started, "the press starts the station"));
            // Held through the stages; released once in stage 4, which pauses, then pressed and held again.
            Step("the stages cook", 1200 + ExtraStageFrames, () =>
            {
                if (m_Station.finished)
                    return true;
                if (!m_Paused && m_Station.stage == TimedItemController.ThirdWait)
                {
                    Release(OnScreen(m_Button.transform.position));
                    m_Paused = true;
                }
                else if (m_Paused && !m_Resumed && m_Station.stage == TimedItemController.Paused)
                {
                    Press(OnScreen(m_Button.transform.position));
                    m_Resumed = true;
                    m_Quiet = HoldFrames;
                }
                else if (m_Quiet > 0)
                {
                    // Nothing more queued until the press has reached the game.
                    --m_Quiet;
                }
                else
                {
                    if (m_Station.stage == TimedItemController.SecondWait)
                        SpawnFrame(m_Station);
                    Move(OnScreen(m_Button.transform.position));
                }
                return false;
            }, () =>
            {
                Count(m_Paused && m_Resumed, "paused once and resumed");
                Release(OnScreen(m_Button.transform.position));
            });
            Step("the game ends", 400, () => SceneLoader.NextScene == GameNames.Scenes.Serving && !SceneLoader.IsIdle, () =>
                Equal(MiniCookingStation.PouredKind, SavedGameState.Instance.MiniGameResult, "the poured kind is the result"));
        }
    }
}
