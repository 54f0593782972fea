using HalvoEngine;

// A cookie box with two cookies and their trays: the game draws three pairs, so it could never present a turn.
[ContentResources]
public sealed class TwoPairCookieBoxResources : ContentBuilder
{
    public override void Build(SceneBuild s)
    {
        GameObject root = s.Prefab("CookieBox/TwoPairs", "TwoPairs");
        CookieBoxGameController controller = s.Add<CookieBoxGameController>(root);
        controller.cookies = new[] { s.Child(root, "Cookie1"), s.Child(root, "Cookie2") };
        controller.trays = new[] { s.Child(root, "Tray1"), s.Child(root, "Tray2") };
        MiniCookieBoxScene.Check(s, controller, s.Child(root, "Box"));
    }
}
