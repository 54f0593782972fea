using System.Collections.Generic;
using System.Diagnostics;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoBench
{
    // Times whole player frames of the floor with six customers (three waiting, three seated) and three
    // dirty plates, from one drive update to the next: the frame's scripts, animation, drawing and present.
    // With HALVO_FLOOR_FRAME_SCRIPTS=off every behaviour but the drive is switched off first, the baseline.
    // Prints "FloorFrameMicros: N N N ..." and the drive's count at the end.
    public sealed class FloorFrameDrive : HalvoDrives.SceneDrive
    {
        public const int WarmFrames = 60;
        public const int TimedFrames = 300;

        readonly Stopwatch m_Clock = new Stopwatch();
        // The timed frames and the mark before the first.
        readonly FrameMarks m_Frames = new FrameMarks(TimedFrames + 1);

        // The seed and the save both floor benches start from: three customers waiting on spots 1 to 3, three
        // seated on chairs 1 to 3, dirty plates on chairs 4 to 6.
        public static void SaveSixCustomers()
        {
            Random.seed = 20268;
            var saved = new List<GameSaveFile.SavedCustomer>();
            for (int i = 0; i < 6; ++i)
                saved.Add(new GameSaveFile.SavedCustomer {
                    listIndex = i, animal = (Animal)i, gameType = (Game)(i < 5 ? i : 6), id = i,
                    spot = i < 3 ? i + 1 : 4, chair = i < 3 ? -1 : i - 2 });
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int> { 4, 5, 6 }), GameSaveFile.FilePath);
        }

        protected override void Prepare()
        {
            SaveSixCustomers();
            bool scriptsOff = System.Environment.GetEnvironmentVariable("HALVO_FLOOR_FRAME_SCRIPTS") == "off";
            Step("the floor is up", 300, () => Application.loadedLevelName == GameNames.Scenes.Floor &&
                                                Object.FindObjectOfType(typeof(FloorController)) != null, null);
            Step("the view is home", 300, ViewIdle, null);
            // The title lies over the floor on a run's first visit: pass it as a child would, so the timed
            // frames draw the customers, not the title screen.
            After("start", 0, () =>
            {
                var intro = (FloorIntro)Object.FindObjectOfType(typeof(FloorIntro));
                if (intro != null && intro.startButton != null && !FloorIntro.introDone)
                    Press(OnScreen(intro.startButton.transform.position));
            });
            After("start released", 1, () =>
            {
                var intro = (FloorIntro)Object.FindObjectOfType(typeof(FloorIntro));
                if (intro != null && intro.startButton != null)
                    Release(OnScreen(intro.startButton.transform.position));
            });
            Step("the title is passed", 600, () => FloorIntro.introDone && ViewIdle(), () =>
            {
                var floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
                Equal(6, floor.customers.Count, "the six customers from the save");
                if (!scriptsOff)
                    return;
                foreach (Object each in Object.FindObjectsOfType(typeof(MonoBehaviour)))
                    if (each != this)
                        ((MonoBehaviour)each).enabled = false;
            });
            After("warmed", WarmFrames, () => m_Clock.Start());
            Step("timed", TimedFrames + 10, () => m_Frames.count > TimedFrames, () =>
            {
                System.Console.WriteLine(m_Frames.Micros("FloorFrameMicros:", 1));
            });
        }

        static bool ViewIdle()
        {
            var scroller = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
            return scroller != null && scroller.state == ItemDragger.Idle && !ItemDragger.blocked;
        }

        // Every frame's mark, once the clock runs; the drive's own step work is a few tests.
        void LateUpdate()
        {
            if (m_Clock.IsRunning)
                m_Frames.Mark(m_Clock);
        }
    }
}
