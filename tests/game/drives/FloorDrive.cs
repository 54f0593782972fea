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
