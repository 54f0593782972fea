using System.Collections.Generic;
using System.IO;
using HalvoEngine;

namespace HalvoDrives
{
    // The floor played for a while as a child would: start, the gate tapped for each arrival, the first two
    // arrivals tapped to their chairs, the view brought home to the first page, a screenshot; then each
    // customer standing or sitting in view shows its animal's atlas cell at its body's centre on it.
    public sealed class FloorDemoDrive : FloorDrive
    {
        public const string ScreenshotFile = "FloorDemo.png";
        const int Seed = 20266;
        const int FloorFrames = 200;
        // The first visit's scroll home is 2 s (128 frames).
        const int HomeFrames = 300;
        // A customer comes every 3 s once the gate is free: its clip, the half second to show, the leave.
        const int ArrivalFrames = 500;
        const int WalkFrames = 200;
        const int PageMoveFrames = 200;
        const int Arrivals = 3;
        const int Seated = 2;
        // The screenshot's colours against the atlas's: the frame is drawn unlit, so only rounding differs.
        const int ColourTolerance = 10;

        FloorController m_Floor;
        ArrivalGate m_Gate;
        ItemDragger m_Dragger;
        GastrovellClientBehaviour m_Arriving;
        int m_ArrivingId;
        readonly List<int> m_SeatedIds = new List<int>();

        void Arrival(int k)
        {
            Step("customer " + k + " shows in the gate", ArrivalFrames, () =>
            {
                GastrovellClientBehaviour inside = m_Gate.customer;
                return inside != null && inside.SpotId < 0 && inside.IsShown() && !m_Gate.animation.isPlaying;
            }, () =>
            {
                m_Arriving = m_Gate.customer;
                m_ArrivingId = m_Arriving.CustomerId;
            });
            Tap("customer " + k + " let out", () => OnScreen(m_Gate.transform.position));
            Step("customer " + k + " at its spot", 20, () => m_Arriving != null && m_Arriving.SpotId > 0, null);
            if (k > Seated)
                return;
            Tap("customer " + k + " sent to a chair", () => Camera.main.WorldToScreenPoint(Body(m_Arriving).position));
            Step("customer " + k + " seated", WalkFrames, () =>
            {
                GastrovellClientBehaviour seated = Customer(m_ArrivingId);
                return seated != null && seated.ChairId > 0 && seated.transform.parent != null &&
                       seated.transform.parent.GetComponent<ChairBehaviour>() != null;
            }, () => m_SeatedIds.Add(m_ArrivingId));
            BackHome("customer " + k + " seated, home", PageMoveFrames);
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor &&
                                                        Object.FindObjectOfType(typeof(FloorController)) != null, () =>
            {
                m_Floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
                m_Gate = (ArrivalGate)Object.FindObjectOfType(typeof(ArrivalGate));
                m_Dragger = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
                Count(m_Gate != null && m_Dragger != null, "the floor has its gate and scroller");
            });
            Step("the view is home", HomeFrames, Idle, null);
            // The title's start button when the floor has its intro; without it the customers start as the
            // intro's closing event starts them.
            After("start", 0, () =>
            {
                var intro = (FloorIntro)Object.FindObjectOfType(typeof(FloorIntro));
                if (intro != null && intro.startButton != null && !FloorIntro.introDone)
                    Press(OnScreen(intro.startButton.transform.position));
                else
                    m_Floor.SpawnTick();
            });
            After("start released", 1, () =>
            {
                var intro = (FloorIntro)Object.FindObjectOfType(typeof(FloorIntro));
                if (intro != null && intro.startButton != null)
                    Release(OnScreen(intro.startButton.transform.position));
            });
            for (int k = 1; k <= Arrivals; ++k)
                Arrival(k);
            Step("all in place", WalkFrames, () =>
            {
                foreach (GameObject entry in m_Floor.customers)
                {
                    GastrovellClientBehaviour customer = entry.GetComponent<GastrovellClientBehaviour>();
                    if (customer.SpotId < 0)
                        continue;
                    if (customer.ChairId < 0 && !customer.collider.enabled)
                        return false;
                }
                return Idle();
            }, () => Screenshot(ScreenshotFile));
            string shot = Path.Combine(Application.persistentDataPath, ScreenshotFile);
            Step("the screenshot is written", 60, () => File.Exists(shot) && new FileInfo(shot).Length > 0, null);
            After("the customers show their cells", 5, () => CheckColours(shot));
        }

        void CheckColours(string shot)
        {
            var picture = new Texture2D(2, 2, TextureFormat.RGBA32, false);
            if (!Count(picture.LoadImage(File.ReadAllBytes(shot)), "the screenshot reads"))
                return;
            Count(picture.width == Screen.width && picture.height == Screen.height,
                  "the screenshot is the screen's size, " + picture.width + " x " + picture.height);
            int waiting = 0;
            int seated = 0;
            foreach (GameObject entry in m_Floor.customers)
            {
                GastrovellClientBehaviour customer = entry.GetComponent<GastrovellClientBehaviour>();
                if (customer.SpotId < 0)
                    continue;
                Transform body = Body(customer);
                Vector3 centre = Camera.main.WorldToScreenPoint(body.position);
                if (centre.x < 0 || centre.y < 0 || centre.x >= Screen.width || centre.y >= Screen.height)
                    continue;
                Color32 expected = CellColour(body);
                Color32 shown = picture.GetPixel((int)centre.x, (int)centre.y);
                string who = customer.AnimalType + " (" + (customer.ChairId > 0 ? "seated" : "waiting") + ") at " + centre;
                Count(Near(expected, shown), who + " shows its cell " + expected + ", the screen has " + shown);
                if (customer.ChairId > 0)
                    ++seated;
                else
                    ++waiting;
            }
            Equal(Seated, seated, "seated customers in view");
            Count(waiting >= 1, "waiting customers in view: " + waiting);
        }

        // The colour the body's quad shows at its centre: its atlas texel there.
        static Color32 CellColour(Transform body)
        {
            MeshFilter filter = body.GetComponent<MeshFilter>();
            Renderer shown = body.renderer;
            var atlas = shown != null && shown.sharedMaterial != null ? shown.sharedMaterial.mainTexture as Texture2D : null;
            if (filter == null || filter.sharedMesh == null || atlas == null)
                return new Color32(0, 0, 0, 0);
            Vector2 uv = Vector2.zero;
            Vector2[] uvs = filter.sharedMesh.uv;
            foreach (Vector2 each in uvs)
                uv += each;
            uv /= uvs.Length;
            return atlas.GetPixel((int)(uv.x * atlas.width), (int)(uv.y * atlas.height));
        }

        static bool Near(Color32 a, Color32 b)
        {
            return Mathf.Abs(a.r - b.r) <= ColourTolerance && Mathf.Abs(a.g - b.g) <= ColourTolerance &&
                   Mathf.Abs(a.b - b.b) <= ColourTolerance;
        }
    }
}
