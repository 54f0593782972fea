using HalvoEngine;

namespace HalvoDrives
{
    // The floor's pages by dragging: a long drag down the screen scrolls up one page, a small one snaps back
    // to the page it left, a long drag up returns to the first page. The finger moves one step a frame.
    public sealed class FloorPagingDrive : FloorDrive
    {
        const int Seed = 20262;
        // The splash's second, its load and the floor's first frame.
        const int FloorFrames = 200;
        // A page move is 1 s (64 frames), with room for the snap's start.
        const int PageMoveFrames = 100;

        ItemDragger m_Dragger;

        float CameraY()
        {
            return Camera.main.transform.position.y;
        }

        void Settles(string name, int page)
        {
            Step(name, PageMoveFrames, () => m_Dragger.state == ItemDragger.Idle, () =>
            {
                Equal(page, m_Dragger.CurrentPage(), name + ": the page");
                Count(Mathf.Abs(CameraY() - page * FloorScene.PageHeight) < 0.001f,
                      name + ": the camera at page " + page + "'s height, it is at " + CameraY());
            });
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor &&
                                                        Object.FindObjectOfType(typeof(ItemDragger)) != null, null);
            PassTheTitle();
            // Its Start measured the page; the floor's first visit scrolls home over 2 s, blocked, first.
            Step("the scroller starts", PageMoveFrames + 128, () =>
            {
                m_Dragger = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
                return m_Dragger.state == ItemDragger.Idle && !ItemDragger.blocked;
            }, () =>
            {
                Count(Mathf.Abs(m_Dragger.pageHeight - FloorScene.PageHeight) < 0.001f,
                      "the page height is the background's, it is " + m_Dragger.pageHeight);
                Equal(ItemDragger.Idle, m_Dragger.state, "the scroller's state at the start");
                Equal(0.0f, CameraY(), "the camera's height at the start");
            });
            // Down the screen by 4 units (the first step only starts the drag): well past a tenth of a page.
            Drag("a long drag down", 0.8f, -0.8f, 5);
            Settles("page 1 after the long drag down", 1);
            After("page 1 shows", 0, () => Screenshot("FloorPage1.png"));
            // A tenth of a unit a step: a drag, but a few hundredths of a page.
            Drag("a small drag", 0.5f, -0.1f, 3);
            Settles("page 1 after the small drag", 1);
            Drag("a long drag up", 0.2f, 0.8f, 5);
            Settles("page 0 after the long drag up", 0);
        }
    }
}
