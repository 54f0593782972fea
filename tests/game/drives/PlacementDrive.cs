using System.IO;
using HalvoEngine;

namespace HalvoDrives
{
    // The step-by-step placement game played through: the floor's title passed, the floor scrolled up to its
    // third page (stored as page 2) and its placement door pressed, which saves the floor; the scene by the
    // loader, with two items fewer offered and the marked slots hidden; the cloth taken and rubbed through the crumbs until its body has knocked
    // them all away; the cake carried onto the plate; each offered item carried into its own slot; the
    // celebration, and three seconds later back on the floor, with the saved game as the door left it.
    public class PlacementDrive : FloorDrive, IGameDrive
    {
        public const string ScreenshotFile = "Placement.png";
        const int Seed = 20367;
        // The crumbs the scene's builder lays out.
        const int Crumbs = 5;
        const int FloorFrames = 200;
        const int TransitionFrames = 200;
        // Strokes to and fro over the crumbs' rows, a frame a point.
        const int RubFrames = 600;
        const int StrokePoints = 24;
        const int CarryFrames = 12;
        const int HoldFrames = 3;
        // The scene waiting for the cloth before it is taken.
        const int SettledFrames = 30;
        // Three seconds to the loader (192 frames), then the transition.
        const int LeaveFrames = 192 + TransitionFrames;
        // A page move is 1 s (64 frames), with room for the snap's start.
        const int PageMoveFrames = 100;
        // The door's page, where the floor's scroller stands when it is pressed.
        const int DoorPage = 2;
        const int Offered = 4;

        ItemDragger m_Dragger;

        byte[] m_Save;
        string[] m_Files;
        PlacementStepController m_Controller;
        EmptyParentNotifier m_Notifier;
        Vector3 m_From;
        Vector3 m_To;
        SlotItem m_Item;
        int m_Rubbed;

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

        static bool Visible(Vector3 screen)
        {
            return screen.x >= 0.0f && screen.x < HalvoEngine.Screen.width && screen.y >= 0.0f && screen.y < HalvoEngine.Screen.height;
        }

        // The finger from m_From to m_To over the carry frames, held there and let go.
        void Carry(string name)
        {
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
        }

        // The next point of the strokes: rows across the crumbs' area, to and fro, top to bottom and back.
        Vector3 RubPoint(Bounds area)
        {
            int stroke = m_Rubbed / StrokePoints;
            int point = m_Rubbed % StrokePoints;
            float share = point / (float)(StrokePoints - 1);
            if (stroke % 2 == 1)
                share = 1.0f - share;
            int rows = 6;
            int row = stroke % (2 * rows);
            if (row >= rows)
                row = 2 * rows - 1 - row;
            float x = Mathf.Lerp(area.min.x - 0.3f, area.max.x + 0.3f, share);
            float y = Mathf.Lerp(area.max.y, area.min.y, row / (float)(rows - 1));
            ++m_Rubbed;
            return OnScreen(new Vector3(x, y, 0.0f));
        }

        void Offer(int round)
        {
            string name = "item " + round;
            Step(name + ": offered", 20, () => m_Controller.step == PlacementGameStep.WaitingForItem && m_Controller.itemIndex == round - 1, () =>
            {
                m_Item = m_Controller.items[m_Controller.itemIndex];
                ItemSlot own = null;
                foreach (ItemSlot slot in m_Controller.slotGroup.slots)
                    if (slot.name == GameNamesPlacement.SlotPrefix + m_Item.name)
                        own = slot;
                Count(own != null && !own.occupied, name + ": " + m_Item.name + " has a free slot");
                Count(own != null && own.renderer.enabled, name + ": its slot shows");
                m_From = OnScreen(m_Item.transform.position);
                m_To = OnScreen(own != null ? own.transform.position : Vector3.zero);
                Count(Visible(m_From) && Visible(m_To), name + ": the item and its slot are on the screen");
                Press(m_From);
            });
            Step(name + ": taken", 4, () => m_Item.dragging, () => Count(m_Item.detached, name + ": off its cook"));
            Carry(name);
            Step(name + ": in its slot", 4, () => m_Item.placed, null);
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor &&
                 Object.FindObjectOfType(typeof(ItemDragger)) != null, null);
            PassTheTitle();
            Step("the scroller starts", PageMoveFrames + 128, () =>
            {
                m_Dragger = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
                return m_Dragger.state == ItemDragger.Idle && !ItemDragger.blocked;
            }, null);
            for (int page = 1; page <= DoorPage; ++page)
                PageUp(page, PageMoveFrames);
            After("the door is pressed", 0, () =>
            {
                Vector3 door = OnScreen(GameObject.Find(GameNamesFloorCore.Children.PlacementDoor).transform.position);
                Count(Visible(door), "the placement door is on the screen: " + door);
                Press(door);
                m_From = door;
            });
            After("the door let go", 1, () => Release(m_From));
            PlayGame();
            Step("nothing is saved", 1, () => true, () =>
            {
                Count(Same(m_Save, SaveBytes()), "the saved game is as the door left it");
                Equal(string.Join(",", m_Files), string.Join(",", DataFiles()), "no file written");
            });
            Step("back on the floor", TransitionFrames, () => Arrived(GameNames.Scenes.Floor), () =>
            {
                Exists(GameNames.Scenes.Floor, "the floor's root");
                Done();
            });
        }

        // From the scene change the door starts to the loader on its way back to the floor; from floor page 2.
        public void PlayGame()
        {
            Step("the placement scene is up", TransitionFrames, () =>
                Arrived(GameNames.GameTypes.MiniPlacement) && Object.FindObjectOfType(typeof(PlacementStepController)) != null, () =>
            {
                m_Controller = (PlacementStepController)Object.FindObjectOfType(typeof(PlacementStepController));
                m_Notifier = (EmptyParentNotifier)Object.FindObjectOfType(typeof(EmptyParentNotifier));
                // What the floor left when the scene changed; the game itself writes nothing.
                m_Save = SaveBytes();
                m_Files = DataFiles();
                Count(m_Save != null, "the door saved the floor");
                Equal(GameNamesPlacement.Items.Length, m_Controller.items.Length, "every item found");
                Equal(2, m_Controller.itemsSkipped, "from floor page 2 two items fewer");
                Equal(Crumbs, m_Notifier.transform.childCount, "the crumbs lie in their area");
                foreach (ItemSlot slot in m_Controller.slotGroup.slots)
                    Count(!slot.renderer.enabled, slot.name + " hidden at first");
            });
            int settling = SettledFrames;
            Step("the scene settles", SettledFrames + 1, () =>
            {
                WaitingFrame();
                return settling-- <= 0;
            }, () =>
            {
                Screenshot(ScreenshotFile);
                Equal((int)PlacementGameStep.WaitingForTool, (int)m_Controller.step, "waiting for the cloth");
                Equal(Crumbs, m_Notifier.transform.childCount, "no crumb drifts off unhit");
                m_From = OnScreen(m_Controller.clearingTool.transform.position);
                Press(m_From);
            });
            Step("the cloth is taken", 4, () => m_Controller.step == PlacementGameStep.Clearing, () =>
                Count(m_Controller.clearingTool.detached, "the cloth is off its character"));
            Step("the crumbs are rubbed away", RubFrames, () =>
            {
                if (GameObject.Find(GameNamesPlacement.Objects.Cleared) == null)
                    return true;
                Move(RubPoint(GameObject.Find(GameNamesFalling.SceneScripts.DriftArea).renderer.bounds));
                return false;
            }, null);
            Step("the cloth goes", 4, () => m_Controller.step == PlacementGameStep.PlacingPiece, () =>
            {
                Release(m_From);
                Count(m_Notifier.sent, "the holder told the cloth's character");
                Count(m_Controller.clearingTool == null, "the cloth is gone");
            });
            After("the piece is pressed", 10, () =>
            {
                TargetPiece piece = (TargetPiece)Object.FindObjectOfType(typeof(TargetPiece));
                m_From = OnScreen(piece.transform.position);
                m_To = OnScreen(m_Controller.target.transform.position);
                Press(m_From);
            });
            Step("the cake is taken", 4, () => ((TargetPiece)Object.FindObjectOfType(typeof(TargetPiece))).dragging, null);
            Carry("the cake");
            Step("the cake is on the plate", 4, () => m_Controller.target.filled, null);
            Step("the slots show", 4, () => m_Controller.step >= PlacementGameStep.OfferingItem, null);
            for (int round = 1; round <= Offered; ++round)
                Offer(round);
            Step("the game celebrates", 6, () => m_Controller.step == PlacementGameStep.Finished, () =>
            {
                foreach (ItemSlot slot in m_Controller.slotGroup.slots)
                {
                    bool marked = slot.name.Contains(GameNamesPlacement.PageTwoMarker);
                    Count(slot.renderer.enabled != marked, slot.name + (marked ? " stays hidden" : " shows"));
                }
                foreach (SlotItem item in m_Controller.items)
                    Count(item.placed != item.name.Contains(GameNamesPlacement.PageTwoMarker), item.name + ": placed only when offered");
            });
            Step("the loader is asked for the floor", LeaveFrames, () => !SceneLoader.IsIdle, () =>
                Equal(GameNames.Scenes.Floor, SceneLoader.NextScene, "the floor is next"));
        }

        // Hooks for a measuring drive: each frame of the scene waiting for the cloth, each frame of the
        // cake or an item carried, and the end of the drive.
        protected virtual void WaitingFrame()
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
