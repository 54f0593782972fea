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

        protected static ItemDragger Scroller()
        {
            return (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
        }

        // The view stands still and nothing holds the scroller.
        protected static bool Idle()
        {
            ItemDragger scroller = Scroller();
            return scroller != null && scroller.state == ItemDragger.Idle && !ItemDragger.blocked;
        }

        protected static float Pixels(float units)
        {
            return units * Screen.height / (2.0f * Camera.main.orthographicSize);
        }

        // The finger at the screen's centre, from that share of its height, the steps in world units (the
        // screen is measured when the finger moves: the camera comes with the floor).
        protected static Vector3 Finger(float fromShare, float stepUnits, int steps)
        {
            return new Vector3(Screen.width * 0.5f, Screen.height * fromShare + Pixels(stepUnits) * steps, 0.0f);
        }

        // Press, move by the steps, release where the finger stopped.
        protected void Drag(string name, float fromShare, float stepUnits, int moves)
        {
            After(name + ": press", 0, () => Press(Finger(fromShare, stepUnits, 0)));
            for (int i = 1; i <= moves; ++i)
            {
                int steps = i;
                After(name + ": move " + i, 0, () => Move(Finger(fromShare, stepUnits, steps)));
            }
            After(name + ": release", 0, () => Release(Finger(fromShare, stepUnits, moves)));
        }

        // A long drag down the screen, as a finger would: the floor scrolls up to the page.
        protected void PageUp(int page, int pageMoveFrames)
        {
            string name = "up to page " + page;
            Drag(name, 0.8f, -0.8f, 5);
            Step(name + ": settled", pageMoveFrames, () => Scroller().state == ItemDragger.Idle, () =>
                Equal(page, Scroller().CurrentPage(), name + ": the page"));
        }

        // Back to the first page by dragging the view up, a page at a time; a drag only from a page above it.
        protected void BackHome(string name, int pageMoveFrames)
        {
            Step(name + ": settled", pageMoveFrames, Idle, null);
            for (int page = 2; page >= 1; --page)
            {
                int from = page;
                After(name + ": from page " + from + ", press", 0, () =>
                {
                    if (Scroller().CurrentPage() >= from)
                        Press(Finger(0.2f, 0.8f, 0));
                });
                for (int i = 1; i <= 5; ++i)
                {
                    int steps = i;
                    After(name + ": from page " + from + ", move " + i, 0, () =>
                    {
                        if (Scroller().CurrentPage() >= from)
                            Move(Finger(0.2f, 0.8f, steps));
                    });
                }
                After(name + ": from page " + from + ", release", 0, () =>
                {
                    if (Scroller().CurrentPage() >= from)
                        Release(Finger(0.2f, 0.8f, 5));
                });
                Step(name + ": from page " + from + ", settled", pageMoveFrames, Idle, null);
            }
            After(name + ": on the first page", 0, () => Equal(0, Scroller().CurrentPage(), name + ": the page"));
        }

        // A press where the finger finds the point then, and a frame later its release there.
        protected void Tap(string name, System.Func<Vector3> where)
        {
            Vector3 at = Vector3.zero;
            After(name + ": press", 0, () =>
            {
                at = where();
                Press(at);
            });
            After(name + ": release", 1, () => Release(at));
        }

        // The floor's customer of that id, standing or seated; null when none has it.
        protected static GastrovellClientBehaviour Customer(int id)
        {
            var floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
            if (floor == null)
                return null;
            foreach (GameObject entry in floor.customers)
            {
                GastrovellClientBehaviour customer = entry != null ? entry.GetComponent<GastrovellClientBehaviour>() : null;
                if (customer != null && customer.CustomerId == id)
                    return customer;
            }
            return null;
        }

        // The plate in front of the chair.
        protected static DirtyPlateBehaviour Plate(int chair)
        {
            foreach (Object each in Object.FindObjectsOfType(typeof(DirtyPlateBehaviour)))
                if (((DirtyPlateBehaviour)each).chairId == chair)
                    return (DirtyPlateBehaviour)each;
            return null;
        }

        // Where a customer is pressed: its body's centre.
        protected static Transform Body(GastrovellClientBehaviour customer)
        {
            Transform body = customer.transform.FindChild(GameNames.Children.Body);
            return body != null ? body : customer.transform;
        }
    }
}
