using HalvoEngine;

// The cookie box: the stop points of the cookies and the trays, and four pairs (the game plays three turns
// and never plays a pair twice, so it needs at least three): big cookie i with a topping spot per topping of
// tray i, each topping with a rigid body and a collider.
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

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.62f, 0.6f, 1.0f));
        s.Child(root, GameNames.Children.CookieStop, new Vector3(0.0f, 1.0f, -0.2f));
        s.Child(root, GameNames.Children.TrayStop, new Vector3(0.0f, -2.5f, -0.2f));
        for (int pair = 1; pair <= Pairs; ++pair)
        {
            // Off screen until the game slides them in, each pair apart, so no two trays' toppings overlap.
            GameObject cookie = s.AtlasSprite(root, GameNames.Children.BigCookiePrefix + pair, FirstCookieCell + pair - 1,
                                              new Vector3(-12.0f - 4.0f * (pair - 1), 1.0f, -0.2f), new Vector2(3.0f, 3.0f), false);
            GameObject tray = s.AtlasSprite(root, GameNames.Children.TrayPrefix + pair, TrayCell,
                                            new Vector3(12.0f + 5.0f * (pair - 1), -2.5f, -0.2f), new Vector2(4.0f, 1.2f), false);
            for (int t = 1; t <= ToppingsPerPair; ++t)
            {
                float x = (t - 2) * 0.9f;
                s.Child(cookie, GameNames.Children.ToppingSpotPrefix + t, new Vector3(x, 0.3f * (t % 2), -0.05f));
                GameObject topping = s.AtlasSprite(tray, GameNames.Children.ToppingPrefix + t, ToppingCell + (t - 1),
                                                   new Vector3(x * 1.2f, 0.0f, -0.05f), new Vector2(0.6f, 0.6f), true);
                Rigidbody body = s.Add<Rigidbody>(topping);
                body.useGravity = false;
                body.isKinematic = true;
            }
        }
    }
}
