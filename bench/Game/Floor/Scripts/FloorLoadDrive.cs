using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.Text;
using System.Xml;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoBench
{
    // Times the floor's rebuild from the saved game (six customers, three waiting and three seated, and six
    // dirty plates) on the game's own floor and prefabs, one call a frame, against XmlDocument.Load of the
    // same file plus the same six customer prefabs loaded and instantiated, on the frames between. Both
    // destroy the copies of their previous call, as the rebuild does. Prints "FloorLoadMicros: N N ..." and
    // "FloorLoadBaselineMicros: N N ..." and the drive's count at the end.
    public sealed class FloorLoadDrive : HalvoDrives.SceneDrive
    {
        public const int WarmRounds = 20;
        public const int TimedRounds = 200;

        readonly Stopwatch m_Clock = new Stopwatch();
        readonly double[] m_Loads = new double[WarmRounds + TimedRounds];
        readonly double[] m_Baselines = new double[WarmRounds + TimedRounds];
        readonly List<string> m_Prefabs = new List<string>();
        readonly List<GameObject> m_Copies = new List<GameObject>();
        int m_Rounds = -1;
        bool m_BaselineNext;

        protected override void Prepare()
        {
            Random.seed = 20269;
            var saved = new List<GameSaveFile.SavedCustomer>();
            for (int i = 0; i < 6; ++i)
                saved.Add(new GameSaveFile.SavedCustomer {
                    listIndex = i, animal = (Animal)i, gameType = (Game)(i < 5 ? i : 6), id = i,
                    spot = i < 3 ? i + 1 : 4, chair = i < 3 ? -1 : i - 2 });
            foreach (GameSaveFile.SavedCustomer customer in saved)
            {
                string animal = customer.animal.ToString();
                m_Prefabs.Add(customer.chair >= 0 ? GameNames.Resources.SeatedCustomer(animal)
                                                  : GameNames.Resources.StandingCustomer(animal));
            }
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int> { 1, 2, 3, 4, 5, 6 }),
                                 GameSaveFile.FilePath);
            Step("the floor is up", 300, () => Application.loadedLevelName == GameNames.Scenes.Floor &&
                                                Object.FindObjectOfType(typeof(FloorController)) != null, null);
            Step("the view is home", 300, () =>
            {
                var scroller = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
                return scroller != null && scroller.state == ItemDragger.Idle && !ItemDragger.blocked;
            }, () =>
            {
                var floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
                Equal(6, floor.customers.Count, "the six customers from the save");
                foreach (string path in m_Prefabs)
                    Count(Resources.Load(path) is GameObject, "the prefab " + path);
                m_Rounds = 0;
            });
            Step("timed", 2 * (WarmRounds + TimedRounds) + 10, () => m_Rounds >= m_Loads.Length, () =>
            {
                var floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
                Equal(6, floor.customers.Count, "the six customers after the last rebuild");
                System.Console.WriteLine(Line("FloorLoadMicros:", m_Loads));
                System.Console.WriteLine(Line("FloorLoadBaselineMicros:", m_Baselines));
            });
        }

        static string Line(string title, double[] rounds)
        {
            var line = new StringBuilder(title);
            for (int i = WarmRounds; i < rounds.Length; ++i)
                line.Append(' ').Append(rounds[i].ToString("F1", CultureInfo.InvariantCulture));
            return line.ToString();
        }

        double Micros()
        {
            return m_Clock.ElapsedTicks * 1e6 / Stopwatch.Frequency;
        }

        // One call a frame, the rebuild and the baseline in turn.
        void LateUpdate()
        {
            if (m_Rounds < 0 || m_Rounds >= m_Loads.Length)
                return;
            m_Clock.Reset();
            if (!m_BaselineNext)
            {
                m_Clock.Start();
                GameSaveFile.Create().LoadFloorState();
                m_Clock.Stop();
                m_Loads[m_Rounds] = Micros();
            }
            else
            {
                m_Clock.Start();
                foreach (GameObject copy in m_Copies)
                    Object.Destroy(copy);
                m_Copies.Clear();
                var document = new XmlDocument();
                document.Load(GameSaveFile.FilePath);
                foreach (string path in m_Prefabs)
                    m_Copies.Add((GameObject)Object.Instantiate(Resources.Load(path)));
                m_Clock.Stop();
                m_Baselines[m_Rounds++] = Micros();
            }
            m_BaselineNext = !m_BaselineNext;
        }
    }
}
