using HalvoEngine;

namespace HalvoDrives
{
    // A drive over the floor scene, whose first visit of a run shows the title over a locked floor.
    public abstract class FloorDrive : GameDrive
    {
        Vector3 m_TitleStart;

        // The title's start button pressed; the steps after it wait for the closing clip to release the floor.
        protected void PassTheTitle()
        {
            Step("the title's start button shows", 200, () => ScreenPointOf(GameNamesFloorExtras.Children.StartButton).HasValue, () =>
            {
                m_TitleStart = ScreenPointOf(GameNamesFloorExtras.Children.StartButton).Value;
                Press(m_TitleStart);
            });
            After("the start button is lifted", 1, () => Release(m_TitleStart));
            Step("the title closes", 200, () => FloorIntro.introDone, null);
        }
    }
}
