using System;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;
using System.Collections.Generic;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The lever-and-spread game played to its end from a saved floor: the seated customer's game comes through
    // the loader; the item taken from its character and let go high over the target; the lever pulled down to
    // its snap and left to pump; then, under the second camera, the spreading tool rubbed over the area in rows
    // until it is full; then the serving scene, with the save patched: the customer gone, a plate on its chair,
    // the other customer seated on.
    public class LeverSpreadDrive : GameDrive, IGameDrive
    {
        const int Seed = 20467;
        const int FloorFrames = 200;
        const int TransitionFrames = 400;
        const int LandingFrames = 120;
        // 184 frames of pumping, the raise, then 3 s to the spread phase.
        const int PumpFrames = 480;
        const int SpreadFrames = 400;
        const int EndFrames = 260;
        const int ServedId = 8;
        const int ServedChair = 2;
        const int OtherId = 9;
        const int OtherChair = 5;
        const Game ServedGame = Game.MiniLeverSpread;
        // Rows of tip points over the area, clear of the tool's spacing whatever the pixel rounding.
        const float RowSpacing = 0.85f;

        public const string LeverShot = "LeverSpreadLever.png";
        public const string SpreadShot = "LeverSpreadSpread.png";

        LeverAndSpreadDirector m_Director;
        // Played standalone, the drive writes a picture of each phase; lent to a longer drive, none.
        bool m_Shots;
        readonly List<Vector3> m_Tips = new List<Vector3>();
        int m_NextTip;

        // Where a drive that measures the game's steady frames adds its steps: the floor before the game (what
        // every scene's frames hold), the item in its character's hand, the lever pumping, the tool held over
        // spread already down (38 to 40 blobs); and its end.
        protected const string Floor = "floor";
        protected const string Waiting = "waiting";
        protected const string Pumping = "pumping";
        protected const string Dragging = "dragging";

        protected virtual void Steady(string phase)
        {
        }

        protected virtual void Done()
        {
        }

        protected LeverAndSpreadDirector Director
        {
            get { return m_Director; }
        }

        void Shot(string file)
        {
            if (m_Shots)
                Screenshot(file);
        }

        // The area's rows, each back the way the last came, kept 0.2 inside its edges.
        void PlanRows()
        {
            Bounds area = ((SpreadArea)Object.FindObjectOfType(typeof(SpreadArea))).collider.bounds;
            int columns = (int)((area.size.x - 0.4f) / RowSpacing) + 1;
            int rows = (int)((area.size.y - 0.4f) / RowSpacing) + 1;
            Vector3 corner = new Vector3(area.min.x + 0.2f, area.min.y + 0.2f, 0.0f);
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    m_Tips.Add(corner + new Vector3(RowSpacing * (row % 2 == 0 ? column : columns - 1 - column), RowSpacing * row, 0.0f));
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            m_Shots = true;
            MiniGameDriveSave.Write(MiniGameDriveSave.Seated(0, Animal.Fox, ServedGame, ServedId, ServedChair),
                                    MiniGameDriveSave.Seated(1, Animal.Pig, Game.MiniPizza, OtherId, OtherChair));
            Step("the floor is up", FloorFrames, () => Arrived(GameNames.Scenes.Floor), null);
            Steady(Floor);
            // What the floor's tap on the seated customer records, then its scene change.
            Step("the customer is tapped", 1, () => true, () => MiniGameDriveSave.Serve(ServedGame, Animal.Fox, ServedId, ServedChair));
            PlayGame();
            Step("the save is patched", 1, () => true, () =>
            {
                CheckServed(ServedId, ServedChair, OtherId, OtherChair);
                Done();
            });
        }

        public void PlayGame()
        {
            Step("the lever game arrives", TransitionFrames, () => Arrived(ServedGame.ToString()) &&
                                                                Object.FindObjectOfType(typeof(LeverAndSpreadDirector)) != null, () =>
            {
                m_Director = (LeverAndSpreadDirector)Object.FindObjectOfType(typeof(LeverAndSpreadDirector));
                Count(m_Director.lever != null && m_Director.freeFallItem != null && m_Director.spreader != null, "the parts are found");
                Equal(-150.0f, Physics.gravity.y, "the scene's gravity");
            });
            Steady(Waiting);
            After("the lever phase shows", 0, () => Shot(LeverShot));
            Carry("the item", () => m_Director.freeFallItem.gameObject, () =>
            {
                Transform target = GameObject.Find(GameNamesLeverSpread.Objects.Target).transform;
                return new Vector3(target.position.x, 4.5f, m_Director.freeFallItem.transform.position.z);
            });
            Step("the item falls onto the target", LandingFrames, () =>
            {
                Rigidbody body = m_Director.freeFallItem.rigidbody;
                return m_Director.freeFallItem.Dropped && m_Director.lever.state == SoundEffectItem.Pulling &&
                       m_Director.freeFallItem.transform.position.y < 0.0f && body != null;
            }, () => Count(m_Director.freeFallItem.detached, "taken from its character"));
            After("the item settles", 30, () =>
            {
                Bounds target = GameObject.Find(GameNamesLeverSpread.Objects.Target).collider.bounds;
                Vector3 item = m_Director.freeFallItem.transform.position;
                Count(item.y > target.max.y && item.y < target.max.y + 1.0f && target.min.x < item.x && item.x < target.max.x,
                      "the item lies on the target: " + item);
            });

            Vector3 leverAt = Vector3.zero;
            Step("the lever is pressed", 20, () => true, () =>
            {
                leverAt = m_Director.lever.transform.position;
                Press(OnScreen(leverAt));
            });
            After("the lever is held", 1, null);
            int pulls = 0;
            Step("the lever is pulled to its snap", 40, () =>
            {
                if (m_Director.lever.state == SoundEffectItem.Pumping)
                    return true;
                Move(OnScreen(new Vector3(leverAt.x, leverAt.y - 0.8f * ++pulls, leverAt.z)));
                return false;
            }, () => Release(OnScreen(new Vector3(leverAt.x, -4.9f, leverAt.z))));
            Steady(Pumping);
            Step("the lever pumps and is done", PumpFrames, () => m_Director.lever.Done, () =>
                Count(!m_Director.freeFallItem.collider.enabled, "the item frozen"));
            Step("the spread phase", PumpFrames, () => m_Director.state == LeverAndSpreadDirector.Spreading, () =>
            {
                Count(InputDispatcher.RayCamera == m_Director.spreadCamera && Camera.main == m_Director.spreadCamera,
                      "presses and the pointer through the spread camera");
                PlanRows();
            });

            After("the spread phase shows", 0, () => Shot(SpreadShot));
            ParentingDragItem tool = null;
            Vector3 tipOffset = Vector3.zero;
            Step("the tool is taken", 20, () => true, () =>
            {
                tool = m_Director.spreader;
                tipOffset = tool.tip.position - tool.transform.position;
                Press(OnScreen(tool.transform.position));
            });
            After("the tool is held", 1, null);
            // Short of full: a move reaches the game a frame after the call and the drive sees its blob a frame
            // later still, so two more may land.
            Step("38 blobs are down", SpreadFrames, () =>
            {
                if (tool.blobs.Count >= ParentingDragItem.FullAbove - 2)
                    return true;
                if (m_NextTip >= m_Tips.Count)
                    m_NextTip = 0;
                Move(OnScreen(m_Tips[m_NextTip++] - tipOffset));
                return false;
            }, null);
            After("the last moves land", 3, () => Count(!tool.full, "not yet full"));
            Steady(Dragging);
            Step("the area is spread", SpreadFrames, () =>
            {
                if (tool == null || tool.full)
                    return true;
                if (m_NextTip >= m_Tips.Count)
                    m_NextTip = 0;
                Move(OnScreen(m_Tips[m_NextTip++] - tipOffset));
                return false;
            }, () =>
            {
                Release(OnScreen(m_Tips[Math.Max(0, m_NextTip - 1)] - tipOffset));
                Count(tool.detached, "the tool was taken from its character");
                Equal(41, ((SpreadArea)Object.FindObjectOfType(typeof(SpreadArea))).transform.childCount, "41 blobs on the area");
            });
            Step("the tool goes and the celebration plays", 10, () => tool == null &&
                                                                     m_Director.state == LeverAndSpreadDirector.Leaving, null);
            Step("the game leaves", EndFrames, () => SceneLoader.NextScene == GameNames.Scenes.Serving, () =>
                Equal(-9.81f, Physics.gravity.y, "the standard gravity again"));
            Step("the serving scene", TransitionFrames, () => Arrived(GameNames.Scenes.Serving), null);
        }
    }
}
