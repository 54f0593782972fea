using System.IO;
using HalvoEngine;

namespace HalvoDrives
{
    // The falling items game played through: from the floor to the scene by the loader, every item waited
    // for until it has fallen, then carried by the finger from where it lies to its own basket and let go
    // there; the finish, and three seconds later back on the floor, with the saved game as it was.
    public class FallingDrive : GameDrive, IGameDrive
    {
        public const string ScreenshotFile = "Falling.png";
        const int Seed = 20267;
        // The scene's items, each carried in a round of its own.
        const int Items = 6;
        const int FloorFrames = 200;
        const int TransitionFrames = 200;
        // The longest delay is 2 s (128 frames), then the fall and the bounces off the walls.
        const int SettleFrames = 320;
        const int CarryFrames = 12;
        const int HoldFrames = 3;
        // The items lying still before the first is carried.
        const int SettledFrames = 90;
        // Three seconds to the loader (192 frames), then the transition.
        const int LeaveFrames = 192 + TransitionFrames;

        byte[] m_Save;
        string[] m_Files;
        FallingItemGroup m_Group;
        FallingItem m_Held;
        Vector3 m_From;
        Vector3 m_To;
        int m_Delivered;
        int m_Items;

        static string SavePath
        {
            get { return Path.Combine(Application.persistentDataPath, GameNames.SaveFile.FileName); }
        }

        static byte[] SaveBytes()
        {
            return File.Exists(SavePath) ? File.ReadAllBytes(SavePath) : null;
        }

        // The data folder's files but the drive's own screenshot, which is written there too.
        static string[] DataFiles()
        {
            string folder = Application.persistentDataPath;
            string[] all = Directory.Exists(folder) ? Directory.GetFiles(folder, "*", SearchOption.AllDirectories) : new string[0];
            var files = new System.Collections.Generic.List<string>();
            foreach (string file in all)
                if (Path.GetFileName(file) != ScreenshotFile)
                    files.Add(file);
            files.Sort(System.StringComparer.Ordinal);
            return files.ToArray();
        }

        static bool Same(byte[] a, byte[] b)
        {
            if (a == null || b == null)
                return a == b;
            if (a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; ++i)
                if (a[i] != b[i])
                    return false;
            return true;
        }

        static FallingItem HeldItem()
        {
            foreach (Object each in Object.FindObjectsOfType(typeof(FallingItem)))
            {
                FallingItem item = (FallingItem)each;
                if (item.dragging)
                    return item;
            }
            return null;
        }

        static FallingItem AnyItem()
        {
            return (FallingItem)Object.FindObjectOfType(typeof(FallingItem));
        }

        void Carry(int round)
        {
            string name = "item " + round;
            FallingItem next = null;
            Vector3 last = Vector3.zero;
            // Pressed where it lies once it has stopped moving (a carried item may knock others).
            Step(name + ": lies still", 200, () =>
            {
                FallingItem now = AnyItem();
                Vector3 at = now.transform.position;
                bool still = now == next && Vector3.Distance(at, last) < 0.001f;
                next = now;
                last = at;
                return still;
            }, () =>
            {
                m_From = Camera.main.WorldToScreenPoint(next.transform.position);
                Count(m_From.x >= 0.0f && m_From.x < Screen.width && m_From.y >= 0.0f && m_From.y < Screen.height,
                      name + ": " + next.name + " lies on the screen");
                Press(m_From);
            });
            Step(name + ": held", 4, () => HeldItem() != null, () =>
            {
                m_Held = HeldItem();
                m_To = Camera.main.WorldToScreenPoint(m_Held.basket.spawnPoint);
                Count(m_Held.basket.id == m_Held.id, name + ": " + m_Held.name + " knows its basket");
                Count(!m_Held.basket.transform.Find(GameNames.Children.IdleLook).renderer.enabled, name + ": its basket looks active");
            });
            // One step for the whole carry, so its frames are the scene's alone (a finished step logs).
            int carried = 0;
            Step(name + ": carried", CarryFrames + HoldFrames + 1, () =>
            {
                CarriedFrame();
                ++carried;
                Move(carried <= CarryFrames ? Vector3.Lerp(m_From, m_To, carried / (float)CarryFrames) : m_To);
                return carried >= CarryFrames + HoldFrames;
            }, null);
            After(name + ": let go", 0, () => Release(m_To));
            Step(name + ": in its basket", 4, () => m_Held == null, () =>
            {
                ++m_Delivered;
                Equal(m_Items - m_Delivered, m_Group.transform.childCount, name + ": the items left");
            });
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor, () =>
            {
                m_Save = SaveBytes();
                m_Files = DataFiles();
                SceneLoader.NextScene = GameNames.GameTypes.MiniFalling;
                Application.LoadLevelAdditive(GameNames.Scenes.Loader);
            });
            PlayGame();
            Step("nothing is saved", 1, () => true, () =>
            {
                Count(Same(m_Save, SaveBytes()), "the saved game is as the floor left it");
                Equal(string.Join(",", m_Files), string.Join(",", DataFiles()), "no file written");
            });
            Step("back on the floor", TransitionFrames, () => Arrived(GameNames.Scenes.Floor), () =>
            {
                Exists(GameNames.Scenes.Floor, "the floor's root");
                Done();
            });
        }

        // From the scene change to the loader on its way back to the floor.
        public void PlayGame()
        {
            Step("the falling scene is up", TransitionFrames, () =>
                Arrived(GameNames.GameTypes.MiniFalling) && Object.FindObjectOfType(typeof(FallingItemGroup)) != null, () =>
            {
                m_Group = (FallingItemGroup)Object.FindObjectOfType(typeof(FallingItemGroup));
                m_Items = m_Group.transform.childCount;
                Equal(Items, m_Items, "the items hang from their group");
                Equal(4, m_Group.baskets.Length, "the group knows the baskets");
            });
            Step("every item has fallen", SettleFrames, () =>
            {
                foreach (Object each in Object.FindObjectsOfType(typeof(FallingItem)))
                    if (((FallingItem)each).canFall)
                        return false;
                return true;
            }, null);
            int settling = SettledFrames;
            Step("the items settle", SettledFrames + 1, () =>
            {
                RestingFrame();
                return settling-- <= 0;
            }, () => Screenshot(ScreenshotFile));
            for (int round = 1; round <= Items; ++round)
                Carry(round);
            Step("the scene finishes", 4, () => m_Group.finished, () =>
            {
                int received = 0;
                foreach (ItemBasket basket in m_Group.baskets)
                    received += basket.received;
                Equal(Items, received, "every item is in a basket");
            });
            Step("the loader is asked for the floor", LeaveFrames, () => !SceneLoader.IsIdle, () =>
                Equal(GameNames.Scenes.Floor, SceneLoader.NextScene, "the floor is next"));
        }

        // Hooks for a measuring drive: each frame of the items lying still, each frame of an item carried,
        // and the end of the drive.
        protected virtual void RestingFrame()
        {
        }

        protected virtual void CarriedFrame()
        {
        }

        protected virtual void Done()
        {
        }
    }
}
