using System.Collections;
using System.Collections.Generic;
using System.Diagnostics;
using HalvoEngine;
using Debug = HalvoEngine.Debug;

namespace HalvoDrives
{
    // Times the frames it is told to: from its update to the end of the frame's drawing, read at the frame's
    // end; the durations go to a list made before the timing starts.
    public sealed class FrameClock : MonoBehaviour
    {
        public bool timing;
        public readonly List<double> milliseconds = new List<double>(1024);
        readonly Stopwatch m_Watch = new Stopwatch();
        long m_Start;

        void Start()
        {
            m_Watch.Start();
            StartCoroutine(EndOfFrames());
        }

        void Update()
        {
            m_Start = m_Watch.ElapsedTicks;
        }

        IEnumerator EndOfFrames()
        {
            var wait = new WaitForEndOfFrame();
            while (true)
            {
                yield return wait;
                if (timing)
                    milliseconds.Add((m_Watch.ElapsedTicks - m_Start) * 1000.0 / Stopwatch.Frequency);
            }
        }
    }

    // The pizza mid-spread for the frame bench: 150 blobs down, the tool held and dragged back and forth over
    // covered spread (no blob added), its frames timed; prints the median as "Pizza frame: X ms".
    public sealed class PizzaFrameDrive : SceneDrive
    {
        const int Seed = 20632;
        const int FloorFrames = 200;
        const int WarmFrames = 30;
        const int TimedFrames = 240;
        const float RowSpacing = 0.21f;
        const int Blobs = 150;

        PizzaDragItem m_Tool;
        FrameClock m_Clock;
        readonly List<Vector3> m_Rows = new List<Vector3>();
        int m_Next;
        int m_Frames;
        Vector3 m_TipOffset;

        protected override void Prepare()
        {
            Random.seed = Seed;
            m_Clock = gameObject.AddComponent<FrameClock>();
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor,
                 () => Application.LoadLevel(GameNames.GameTypes.MiniPizza));
            Step("the pizza is up", 60, () =>
            {
                m_Tool = (PizzaDragItem)Object.FindObjectOfType(typeof(PizzaDragItem));
                return m_Tool != null && m_Tool.tip != null && m_Tool.pizza != null && m_Tool.pizza.innerArea != null;
            }, () =>
            {
                Bounds area = m_Tool.pizza.innerArea.gameObject.collider.bounds;
                int across = (int)((area.size.x - 0.1f) / RowSpacing) + 1;
                for (int row = 0; row * RowSpacing < area.size.y - 0.1f; ++row)
                    for (int column = 0; column < across; ++column)
                        m_Rows.Add(new Vector3(area.min.x + 0.05f + RowSpacing * (row % 2 == 0 ? column : across - 1 - column),
                                               area.min.y + 0.05f + RowSpacing * row, 0.0f));
                m_TipOffset = m_Tool.tip.position - m_Tool.transform.position;
                Press(OnScreen(m_Tool.transform.position));
            });
            After("the tool is taken", 2, null);
            // Moves reach the game a frame after they are queued and the count is read before the tool steps:
            // the last two moves lay the 149th and 150th blobs.
            Step("150 blobs down", 400, () =>
            {
                if (m_Tool.blobs.Count >= Blobs - 2 || m_Next >= m_Rows.Count)
                    return true;
                Move(OnScreen(m_Rows[m_Next++] - m_TipOffset));
                return false;
            }, null);
            After("the last blob is down", 2, () => Equal(Blobs, m_Tool.blobs.Count, "blobs down before the timing"));
            Step("the timed frames", WarmFrames + TimedFrames + 4, () =>
            {
                // Back and forth over covered spread: every step long enough, no room for a blob.
                Move(OnScreen(m_Rows[m_Frames % 2] - m_TipOffset));
                ++m_Frames;
                m_Clock.timing = m_Frames > WarmFrames;
                return m_Clock.milliseconds.Count >= TimedFrames;
            }, () =>
            {
                m_Clock.timing = false;
                Equal(Blobs, m_Tool.blobs.Count, "no blob added while timed");
                Count(m_Tool.dragging && !m_Tool.full, "the tool dragged all along");
                var sorted = new List<double>(m_Clock.milliseconds);
                sorted.Sort();
                Debug.Log("Pizza frame: " + sorted[sorted.Count / 2].ToString("F4", System.Globalization.CultureInfo.InvariantCulture) +
                          " ms median over " + sorted.Count + " frames");
            });
        }
    }
}
