using HalvoEngine;

namespace HalvoDrives
{
    // Hears the input dispatcher's press messages on the object it is added to.
    public sealed class PressRecorder : MonoBehaviour
    {
        public int began;

        public void OnPressBegan()
        {
            ++began;
        }
    }

    // A named object pressed at its screen point: the finger reaches the floor's dispatcher box through the
    // ray camera and its press message arrives; a press beside it does not.
    public sealed class FloorPressDrive : FloorDrive
    {
        const int Seed = 20264;
        const int FloorFrames = 200;

        PressRecorder m_Recorder;
        Vector3 m_Point;

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor's title is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor, null);
            PassTheTitle();
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor &&
                                                        GameObject.Find(GameNames.Children.Dispatcher) != null, () =>
            {
                m_Recorder = GameObject.Find(GameNames.Children.Dispatcher).AddComponent<PressRecorder>();
                Vector3? point = ScreenPointOf(GameNames.Children.Dispatcher);
                Count(point.HasValue, "the dispatcher box has a screen point");
                m_Point = point.HasValue ? point.Value : Vector3.zero;
            });
            // Well above the box (1.5 units high, at the bottom of the view): nothing for it.
            After("a press beside the box", 1, () => Press(new Vector3(m_Point.x, m_Point.y + Screen.height * 0.3f, 0.0f)));
            After("the press beside is lifted", 1, () => Release(new Vector3(m_Point.x, m_Point.y + Screen.height * 0.3f, 0.0f)));
            After("the box is pressed", 2, () =>
            {
                Equal(0, m_Recorder.began, "presses heard from beside the box");
                Press(m_Point);
            });
            After("the press on the box is lifted", 1, () => Release(m_Point));
            After("the press arrived", 2, () =>
                Count(m_Recorder.began >= 1, "the box heard its press, " + m_Recorder.began + " press messages"));
        }
    }
}
