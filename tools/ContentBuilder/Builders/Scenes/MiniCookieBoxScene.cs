using HalvoEngine;

// The cookie box: the root carries the game (controller, box, collider switch, celebration, sound player)
// with the stop points of the cookies and the trays, the box with a small cookie per pair at the top, and
// four pairs (the game plays three turns and never plays a pair twice): big cookie i with a topping spot
// per topping of tray i, each topping a pressable quad on a free body without gravity that the game drags
// by its velocity. Every cookie and tray starts off screen at a place of its own. Fails on a scene the
// game cannot finish: fewer than three pairs, arrays that do not pair up, a topping without a spot of its
// kind, a cookie without its box cookie.
[ContentScene(GameNames.GameTypes.MiniCookieBox)]
public sealed class MiniCookieBoxScene : ContentBuilder
{
    public const int Pairs = 4;
    public const int ToppingsPerPair = 3;
    // The cookies' cells, then the toppings'.
    const int FirstCookieCell = 52;
    const int ToppingCell = 56;
    // The trays share the plate holder's cell.
    const int TrayCell = 44;
    // Bits of a body's constraints: z held, no turning.
    const int FreezeDepthAndTurns = 8 | 16 | 32 | 64;
    static readonly int[] Sounds = { 4, 5, 15, 57, 58 };

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.62f, 0.6f, 1.0f));
        s.Child(root, GameNames.Children.CookieStop, new Vector3(0.0f, 1.0f, -0.2f));
        s.Child(root, GameNames.Children.TrayStop, new Vector3(0.0f, -2.5f, -0.2f));
        GameObject boxRow = s.Child(root, GameNamesPizza.Children.Box, new Vector3(0.0f, 4.0f, -0.2f));
        var cookies = new GameObject[Pairs];
        var trays = new GameObject[Pairs];
        for (int pair = 1; pair <= Pairs; ++pair)
        {
            GameObject small = s.AtlasSprite(boxRow, GameNamesPizza.Children.BoxCookiePrefix + pair, FirstCookieCell + pair - 1,
                                             new Vector3(-1.8f + 1.2f * (pair - 1), 0.0f, 0.0f), new Vector2(0.8f, 0.8f), false);
            s.Add<BoxCookieBehaviour>(small).cookieId = pair;
            // Off screen until the game slides them in, each pair apart, so no two trays' toppings overlap.
            GameObject cookie = s.AtlasSprite(root, GameNames.Children.BigCookiePrefix + pair, FirstCookieCell + pair - 1,
                                              new Vector3(-12.0f - 4.0f * (pair - 1), 1.0f, -0.2f), new Vector2(3.0f, 3.0f), false);
            BigCookie big = s.Add<BigCookie>(cookie);
            big.cookieId = pair;
            big.placeEffectPrefab = ContentAssets.Prefabs[GameNamesPizza.Resources.CookieEffect];
            GameObject tray = s.AtlasSprite(root, GameNames.Children.TrayPrefix + pair, TrayCell,
                                            new Vector3(12.0f + 5.0f * (pair - 1), -2.5f, -0.2f), new Vector2(4.0f, 1.2f), false);
            s.Add<ToppingTray>(tray).cookieObject = cookie;
            for (int t = 1; t <= ToppingsPerPair; ++t)
            {
                float x = (t - 2) * 0.9f;
                GameObject spot = s.AtlasSprite(cookie, GameNames.Children.ToppingSpotPrefix + t, ToppingCell + (t - 1),
                                                new Vector3(x, 0.3f * (t % 2), -0.05f), new Vector2(0.6f, 0.6f), false);
                s.Add<ToppingSpot>(spot).kind = t;
                GameObject topping = s.AtlasSprite(tray, GameNames.Children.ToppingPrefix + t, ToppingCell + (t - 1),
                                                   new Vector3(x * 1.2f, 0.0f, -0.05f), new Vector2(0.6f, 0.6f), true);
                s.Add<InputDispatcher>(topping);
                Rigidbody body = s.Add<Rigidbody>(topping);
                body.useGravity = false;
                body.isKinematic = false;
                body.constraints = (RigidbodyConstraints)FreezeDepthAndTurns;
                s.Add<ToppingItem>(topping).kind = t;
            }
            cookies[pair - 1] = cookie;
            trays[pair - 1] = tray;
        }
        s.ParticlesOn(root, true);
        s.Add<ParticleSoundEmitter>(root);
        // The sound player's first child is the skeleton's title: no music source, and no music asked for.
        s.Add<AudioSource>(root).playOnAwake = false;
        SoundBehavior player = s.Add<SoundBehavior>(root);
        var clips = new AudioClip[Sounds.Length];
        for (int i = 0; i < Sounds.Length; ++i)
            clips[i] = SceneBuild.Effect(Sounds[i]);
        player.clips = clips;
        s.Add<CookieBox>(root).effectPrefab = ContentAssets.Prefabs[GameNamesPizza.Resources.CookieEffect];
        s.Add<ColliderSwitch>(root);
        CookieBoxGameController controller = s.Add<CookieBoxGameController>(root);
        controller.cookies = cookies;
        controller.trays = trays;
        Check(s, controller, boxRow);
    }

    internal static void Check(SceneBuild s, CookieBoxGameController controller, GameObject boxRow)
    {
        if (controller.cookies.Length < CookieBoxGameController.Turns || controller.cookies.Length != controller.trays.Length)
            throw new ContentBuildException(s.Name + ": " + controller.cookies.Length + " cookies and " + controller.trays.Length +
                                            " trays; the game needs at least " + CookieBoxGameController.Turns + " pairs");
        BoxCookieBehaviour[] smalls = boxRow.GetComponentsInChildren<BoxCookieBehaviour>(true);
        for (int i = 0; i < controller.cookies.Length; ++i)
        {
            BigCookie cookie = controller.cookies[i].GetComponent<BigCookie>();
            ToppingTray tray = controller.trays[i].GetComponent<ToppingTray>();
            if (cookie == null || tray == null || tray.cookieObject != controller.cookies[i])
                throw new ContentBuildException(s.Name + ": pair " + (i + 1) + " is no cookie with its tray");
            bool inBox = false;
            foreach (BoxCookieBehaviour small in smalls)
                inBox |= small.cookieId == cookie.cookieId;
            if (!inBox)
                throw new ContentBuildException(s.Name + ": no box cookie " + cookie.cookieId);
            foreach (ToppingItem item in controller.trays[i].GetComponentsInChildren<ToppingItem>(true))
            {
                bool spotFound = false;
                foreach (ToppingSpot spot in controller.cookies[i].GetComponentsInChildren<ToppingSpot>(true))
                    spotFound |= spot.kind == item.kind;
                if (!spotFound)
                    throw new ContentBuildException(s.Name + ": tray " + (i + 1) + " has a topping of kind " + item.kind +
                                                    " without a spot of its kind on its cookie");
            }
        }
    }
}
