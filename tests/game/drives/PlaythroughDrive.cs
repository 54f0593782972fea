using System;
using System.Collections.Generic;
using System.IO;
using HalvoEngine;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The whole game from a fresh start, as a child plays it: the splash, the floor and its title; then for
    // every customer game in turn the picker's item for it, a customer let in at the gate and seated, its tap,
    // the game played by its own drive, the meal in the serving scene, the floor again and the dirty plate
    // washed. After each serving the save has lost the customer and holds its plate, and the rounds count
    // one more. Each scene leaves a screenshot of a settled frame; no line of the log is an error.
    public class PlaythroughDrive : FloorDrive
    {
        const int Seed = 20267;
        const int SplashFrames = 160;
        const int FloorFrames = 300;
        // The first visit's scroll home is 2 s (128 frames); a page move 1 s.
        const int PageFrames = 200;
        // A customer comes every 3 s once the gate is free: its clip, the half second to show, the leave.
        const int ArrivalFrames = 600;
        const int WalkFrames = 200;
        const int TransitionFrames = 400;
        const int WashFrames = 10;
        const int HoldFrames = 2;
        const int DoorPage = 2;
        // The page buttons the floor's content gives those names.
        const string AwayButton = "AwayButton";
        const string HomeButton = "HomeButton";

        // A customer game and the drive that plays it, in the order the floor's type list gives.
        sealed class Round
        {
            public Game game;
            public Func<IGameDrive> drive;
            // A special floor object's door; none for a customer's game.
            public string door;
        }

        readonly List<Round> m_Rounds = new List<Round>();
        readonly List<Round> m_Specials = new List<Round>();
        readonly List<string> m_Errors = new List<string>();
        int m_Played;
        int m_CustomerId;
        int m_ChairId;
        Vector3 m_Held;

        void Add<T>(Game game) where T : SceneDrive, IGameDrive
        {
            m_Rounds.Add(new Round { game = game, drive = () => Part<T>() });
        }

        void AddSpecial<T>(Game game, string door) where T : SceneDrive, IGameDrive
        {
            m_Specials.Add(new Round { game = game, drive = () => Part<T>(), door = door });
        }

        static FloorController Floor()
        {
            return (FloorController)Object.FindObjectOfType(typeof(FloorController));
        }

        static bool AtMarker(string marker)
        {
            GameObject at = GameObject.Find(marker);
            Vector3 camera = Camera.main.transform.position;
            return at != null && Mathf.Abs(camera.x - at.transform.position.x) < 0.01f &&
                   Mathf.Abs(camera.y - at.transform.position.y) < 0.01f;
        }

        static ArrivalGate Gate()
        {
            return (ArrivalGate)Object.FindObjectOfType(typeof(ArrivalGate));
        }

        static bool InView(Vector3 screen)
        {
            return screen.x >= 0 && screen.y >= 0 && screen.x < Screen.width && screen.y < Screen.height;
        }

        // Where a named object shows on the screen; one out of view cannot be pressed.
        static Vector3 PointOf(string name)
        {
            Vector3? at = ScreenPointOf(name);
            if (!at.HasValue || !InView(at.Value))
                throw new InvalidOperationException("no " + name + " in view");
            return at.Value;
        }

        // A timing drive watches the log too.
        protected virtual void OnLog(string condition, string stackTrace, LogType type)
        {
            if (type == LogType.Error || type == LogType.Exception || type == LogType.Assert)
                m_Errors.Add(type + ": " + condition);
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            Application.RegisterLogCallback(OnLog);
            gameObject.AddComponent<SceneShots>();
            string root = Application.persistentDataPath;
            Count(!Directory.Exists(root) || Directory.GetFileSystemEntries(root).Length == 0, "the user root starts fresh");

            Add<PizzaDrive>(Game.MiniPizza);
            Add<PaintCutDrive>(Game.MiniPaintCut);
            Add<KitchenDrive>(Game.MiniKitchen);
            Add<ChocolateDrive>(Game.MiniChocolate);
            Add<CookingDrive>(Game.MiniCooking);
            Add<StepsDrive>(Game.MiniSteps);
            Add<StationsDrive>(Game.MiniStations);
            Add<StirServeDrive>(Game.MiniStirServe);
            Add<CookieBoxDrive>(Game.MiniCookieBox);
            Add<LeverSpreadDrive>(Game.MiniLeverSpread);
            Add<DeliverStirDrive>(Game.MiniDeliverStir);
            Add<TwoPhaseDrive>(Game.MiniTwoPhase);
            AddSpecial<DecorateDrive>(Game.MiniDecorate, GameNamesFloorCore.Children.DecorateDoor);
            AddSpecial<PlacementDrive>(Game.MiniPlacement, GameNamesFloorCore.Children.PlacementDoor);
            AddSpecial<FallingDrive>(Game.MiniFalling, GameNamesFloorCore.Children.FallingDoor);

            Step("the splash shows", 4, () => Application.loadedLevelName == GameNames.Scenes.Splash, null);
            Step("the floor follows the splash", SplashFrames + FloorFrames, () =>
                Arrived(GameNames.Scenes.Floor) && Floor() != null && Gate() != null && Scroller() != null, null);
            Step("the view is home", PageFrames, Idle, null);
            PassTheTitle();
            foreach (Round round in m_Rounds)
                Play(round);
            foreach (Round special in m_Specials)
                PlaySpecial(special);
            Step("every scene's screenshot is written", 60, () => SceneShots.Written(), () =>
                Count(SceneShots.Taken.Count >= 3, "screenshots of " + string.Join(", ", SceneShots.Taken.ToArray())));
            Step("the game is over", 1, () => true, () =>
            {
                Equal(m_Rounds.Count, EatingGameController.roundsPlayed, "a round played for each serving");
                Equal(0, m_Errors.Count, "no error in the log" + (m_Errors.Count > 0 ? ": " + m_Errors[0] : ""));
            });
        }

        void Play(Round round)
        {
            string game = round.game.ToString();
            string suffix = game.Substring(GameNames.GameTypes.Prefix.Length);
            string name = suffix + ": ";
            Step(name + "the floor is settled", TransitionFrames, () => Arrived(GameNames.Scenes.Floor) && Floor() != null &&
                                                                         Idle(), null);
            // The picker on the away page makes the next tapped customer's game this one.
            GoAway(name);
            Tap(name + "the picker's item", () => PointOf("Pick" + game));
            Step(name + "the game is picked", 4, () => FloorController.forcedGameType == suffix, null);
            Tap(name + "the way home", () => PointOf(HomeButton));
            Step(name + "home again", PageFrames, Idle, null);

            // A customer in, out of the gate to a spot, then to a chair.
            Step(name + "a customer shows in the gate", ArrivalFrames, () =>
            {
                ArrivalGate gate = Gate();
                GastrovellClientBehaviour inside = gate.customer;
                return inside != null && inside.SpotId < 0 && inside.IsShown() && !gate.animation.isPlaying;
            }, () => m_CustomerId = Gate().customer.CustomerId);
            Tap(name + "the gate lets it out", () => Camera.main.WorldToScreenPoint(Gate().transform.position));
            Step(name + "the customer at its spot", 20, () => Customer(m_CustomerId) != null && Customer(m_CustomerId).SpotId > 0, null);
            Tap(name + "the customer sent to a chair", () => OnScreen(Body(Customer(m_CustomerId)).position));
            Step(name + "the customer seated", WalkFrames, () =>
            {
                GastrovellClientBehaviour seated = Customer(m_CustomerId);
                return seated != null && seated.ChairId > 0 && seated.transform.parent != null &&
                       seated.transform.parent.GetComponent<ChairBehaviour>() != null && Idle();
            }, () => m_ChairId = Customer(m_CustomerId).ChairId);
            Tap(name + "the seated customer tapped", () => OnScreen(Body(Customer(m_CustomerId)).position));
            Step(name + "its game is on the way", 4, () => !SceneLoader.IsIdle && SceneLoader.NextScene == game, () =>
                Equal(round.game, SavedGameState.Instance.GameType, name + "the record's game"));

            round.drive().PlayGame();

            Step(name + "the serving scene", TransitionFrames, () => Arrived(GameNames.Scenes.Serving), () =>
            {
                Count(!MiniGameDriveSave.SeatedIds().Contains(m_CustomerId), name + "the served customer left the save");
                Count(MiniGameDriveSave.PlateChairs().Contains(m_ChairId), name + "a plate on its chair in the save");
            });
            Part<ServingDrive>().PlayServing();
            Step(name + "the floor again", TransitionFrames, () => Arrived(GameNames.Scenes.Floor) && Floor() != null && Idle(), () =>
            {
                Equal(++m_Played, EatingGameController.roundsPlayed, name + "the rounds played");
                DirtyPlateBehaviour plate = Plate(m_ChairId);
                Count(plate != null && plate.IsDirty(), name + "the dirty plate shows");
            });
            ShutTheMenuPanel(name);
            Wash(name);
        }

        // From the first page, where its button is, to the away page, which keeps the scroller locked: the
        // view stands at its marker.
        void GoAway(string name)
        {
            BackHome(name + "the first page", PageFrames);
            Tap(name + "the away page", () => PointOf(AwayButton));
            Step(name + "the away page shows", PageFrames, () => AtMarker(GameNamesFloorExtras.Children.AwayMarker), null);
        }

        // A special floor object's door on the top page, its game by its own drive, the floor again with
        // nobody served.
        void PlaySpecial(Round special)
        {
            string game = special.game.ToString();
            string name = game.Substring(GameNames.GameTypes.Prefix.Length) + ": ";
            Step(name + "the floor is settled", TransitionFrames, () => Arrived(GameNames.Scenes.Floor) && Floor() != null && Idle(), null);
            // The doors stand on the top page, a finger's drags away.
            BackHome(name + "the first page", PageFrames);
            for (int page = 1; page <= DoorPage; ++page)
                PageUp(page, PageFrames);
            Tap(name + "its door", () => PointOf(special.door));
            Step(name + "its game is on the way", 4, () => !SceneLoader.IsIdle && SceneLoader.NextScene == game, null);
            special.drive().PlayGame();
            Step(name + "the floor again", TransitionFrames, () => Arrived(GameNames.Scenes.Floor) && Floor() != null, () =>
                Equal(m_Rounds.Count, EatingGameController.roundsPlayed, name + "no meal served"));
        }

        static MenuPanel Panel()
        {
            return (MenuPanel)Object.FindObjectOfType(typeof(MenuPanel));
        }

        // The menu panel opens by itself after the first meal; once its clip is over a press shuts it.
        void ShutTheMenuPanel(string name)
        {
            Step(name + "the menu panel open or shut", 120, () =>
            {
                MenuPanel panel = Panel();
                return panel == null || !panel.renderer.enabled || panel.collider.enabled;
            }, null);
            Vector3 at = Vector3.zero;
            After(name + "the menu panel pressed", 0, () =>
            {
                MenuPanel panel = Panel();
                at = panel != null && panel.renderer.enabled ? OnScreen(panel.transform.position) : Vector3.zero;
                if (at != Vector3.zero)
                    Press(at);
            });
            After(name + "the menu panel let go", 1, () =>
            {
                if (at != Vector3.zero)
                    Release(at);
            });
            Step(name + "the menu panel is shut", 120, () => (Panel() == null || !Panel().renderer.enabled) && Idle(), null);
        }

        // The dirty plate dragged onto the nearest washing place in view, released there.
        void Wash(string name)
        {
            Vector3 to = Vector3.zero;
            After(name + "the plate pressed", 0, () =>
            {
                DirtyPlateBehaviour plate = Plate(m_ChairId);
                m_Held = OnScreen(plate.transform.position);
                to = OnScreen(NearestWashPlace(plate.transform.position).transform.position);
                Press(m_Held);
            });
            // The press reaches the game a frame after it is queued: it lands before the carrying begins.
            After(name + "the plate held", HoldFrames, () => Count(Plate(m_ChairId).held, name + "the plate taken"));
            for (int i = 1; i <= WashFrames; ++i)
            {
                float share = i / (float)WashFrames;
                After(name + "the plate carried " + i, 0, () => Move(Vector3.Lerp(m_Held, to, share)));
            }
            After(name + "the plate let go", 0, () => Release(to));
            After(name + "the plate is clean", 2, () =>
            {
                Count(!Plate(m_ChairId).IsDirty(), name + "the plate washed");
                Count(!MiniGameDriveSave.PlateChairs().Contains(m_ChairId), name + "the washed plate left the save");
            });
        }

        internal static void Shoot(string file)
        {
            Screenshot(file);
        }

        static PlateWashPlace NearestWashPlace(Vector3 from)
        {
            PlateWashPlace nearest = null;
            float best = float.MaxValue;
            foreach (Object each in Object.FindObjectsOfType(typeof(PlateWashPlace)))
            {
                var place = (PlateWashPlace)each;
                if (!InView(OnScreen(place.transform.position)))
                    continue;
                float d = (place.transform.position - from).sqrMagnitude;
                if (d < best)
                {
                    best = d;
                    nearest = place;
                }
            }
            if (nearest == null)
                throw new InvalidOperationException("no washing place in view");
            return nearest;
        }
    }

    // A screenshot of each scene the first time it has stood settled for a while: "<scene>.png" in the
    // user's Documents.
    public sealed class SceneShots : MonoBehaviour
    {
        const int SettleFrames = 30;
        public static readonly List<string> Taken = new List<string>();
        string m_Scene;
        int m_Frames;

        public static bool Written()
        {
            foreach (string scene in Taken)
            {
                string file = Path.Combine(Application.persistentDataPath, scene + ".png");
                if (!File.Exists(file) || new FileInfo(file).Length == 0)
                    return false;
            }
            return true;
        }

        void Update()
        {
            string scene = Application.loadedLevelName;
            if (!SceneLoader.IsIdle || Application.isLoadingLevel || Taken.Contains(scene))
            {
                m_Frames = 0;
                return;
            }
            if (scene != m_Scene)
            {
                m_Scene = scene;
                m_Frames = 0;
            }
            if (++m_Frames < SettleFrames)
                return;
            Taken.Add(scene);
            PlaythroughDrive.Shoot(scene + ".png");
        }
    }
}
