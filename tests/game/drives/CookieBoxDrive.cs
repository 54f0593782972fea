using HalvoEngine;

namespace HalvoDrives
{
    // The cookie box played to its end through the pointer: for each of the three turns, once the tray has
    // slid in, every topping is dragged onto a free spot of its kind; three seconds after the last cookie
    // the box's contents are stored, the customer has left the save with a plate on its chair, and the
    // loader is on its way to the serving scene.
    public sealed class CookieBoxDrive : GameDrive, IGameDrive
    {
        const int Seed = 20630;
        const int FloorFrames = 200;
        const int Customer = 5;
        const int Chair = 1;
        const int CookieBoxGameType = 9;
        const int DragFrames = 24;
        const int HoldFrames = 2;

        CookieBoxGameController m_Game;
        ToppingItem m_Item;
        Vector3 m_Target;
        int m_Moved;

        ToppingTray Tray()
        {
            return m_Game.trays[m_Game.currentIndex].GetComponent<ToppingTray>();
        }

        bool TrayIn(int turn)
        {
            if (m_Game == null || m_Game.state != 2 * turn + 1)
                return false;
            ToppingTray tray = Tray();
            return tray != null && tray.items.Length > 0 && tray.items[0] != null && tray.items[0].colliders[0].enabled;
        }

        // The next topping of the tray still on it, and the first free spot of its kind.
        void PickTopping()
        {
            m_Item = null;
            foreach (ToppingItem item in Tray().items)
            {
                if (item == null)
                    continue;
                foreach (ToppingSpot spot in item.spots)
                {
                    if (!spot.IsFilled())
                    {
                        m_Item = item;
                        m_Target = spot.transform.position;
                        break;
                    }
                }
                if (m_Item != null)
                    break;
            }
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor, () =>
            {
                var game = (GastrovellClientBehaviour.GameType)CookieBoxGameType;
                MiniGameDriveSave.Write(MiniGameDriveSave.Seated(0, MiniGameAnimalType.Cat, game, Customer, Chair));
                MiniGameDriveSave.Record(game, MiniGameAnimalType.Cat, Customer, Chair);
                Application.LoadLevel(GameNames.GameTypes.MiniCookieBox);
            });
            PlayGame();
            Step("the save is patched", 1, () => true, () =>
            {
                Count(!MiniGameDriveSave.SeatedIds().Contains(Customer), "the served customer left the save");
                Count(MiniGameDriveSave.PlateChairs().Contains(Chair), "a plate on its chair");
            });
        }

        public void PlayGame()
        {
            Step("the cookie box is up", 260, () => (m_Game = (CookieBoxGameController)Object.FindObjectOfType(typeof(CookieBoxGameController))) != null,
                 null);
            for (int turn = 0; turn < CookieBoxGameController.Turns; ++turn)
            {
                int each = turn;
                Step("turn " + (each + 1) + ": the tray is in", 160, () => TrayIn(each), null);
                for (int t = 0; t < MiniCookieBoxScene.ToppingsPerPair; ++t)
                {
                    string name = "turn " + (each + 1) + ", topping " + (t + 1);
                    After(name + ": pressed", 1, () =>
                    {
                        PickTopping();
                        if (Count(m_Item != null, name + ": a topping with a free spot"))
                        {
                            Press(OnScreen(m_Item.transform.position));
                        }
                        m_Moved = 0;
                    });
                    // The press reaches the game a frame after it is queued: it lands before the drag begins.
                    After(name + ": held", HoldFrames, () => Count(m_Item != null && m_Item.dragging, name + ": picked up"));
                    Step(name + ": dragged to its spot", DragFrames + 2, () =>
                    {
                        Move(OnScreen(m_Target));
                        return ++m_Moved >= DragFrames;
                    }, () => Release(OnScreen(m_Target)));
                    After(name + ": placed", 2, () => Count(m_Item == null, name + ": on its spot" +
                        (m_Item != null ? " (it is at " + m_Item.transform.position + ", dragged " + m_Item.dragging + ", the spot at " + m_Target + ")" : "")));
                }
            }
            Step("the celebration", 160, () => m_Game.state == CookieBoxGameController.Finished, null);
            Step("the game's end", 260, () => SceneLoader.NextScene == GameNames.Scenes.Serving && !SceneLoader.IsIdle, () =>
            {
                Equal(3, SavedGameState.Instance.BoxContents != null ? SavedGameState.Instance.BoxContents.Count : 0,
                      "cookies stored from the box");
            });
        }
    }
}
