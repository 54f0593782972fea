using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Pizza
{
    // A cookie box scene in code: the root (controller, box, switch, emitter, sound player) with its two stop
    // points, the box's small cookies (ids 1..n) under it, and the pairs asked for: big cookie i off screen
    // left with a spot per topping of tray i (kinds 1, 2, ...), tray i off screen right with its toppings on
    // free bodies. The arrays may be given shorter to make a scene that cannot play.
    public sealed class CookieFixture
    {
        public static readonly Vector3 CookieStop = new Vector3(0F, 1F, 0F);
        public static readonly Vector3 TrayStop = new Vector3(0F, -3F, 0F);

        public CookieBoxGameController controller;
        public CookieBox box;
        public SoundBehavior sound;
        public readonly List<BigCookie> cookies = new List<BigCookie>();
        public readonly List<ToppingTray> trays = new List<ToppingTray>();
        public readonly List<BoxCookieBehaviour> boxCookies = new List<BoxCookieBehaviour>();
        public GameObject effectPrefab;

        public CookieFixture(int pairs, int toppings) : this(pairs, pairs, toppings)
        {
        }

        public CookieFixture(int cookieCount, int trayCount, int toppings)
        {
            GameObject camera = PizzaKit.Make(GameNames.Children.Camera);
            PizzaKit.Camera(camera);
            GameObject root = PizzaKit.Make(GameNames.GameTypes.MiniCookieBox, Vector3.zero);
            root.SetActive(false);
            PizzaKit.Child(root, GameNames.Children.CookieStop, CookieStop);
            PizzaKit.Child(root, GameNames.Children.TrayStop, TrayStop);
            effectPrefab = PizzaKit.Make("Effect", new Vector3(50F, 50F, 0F));
            // The box's cookies in array order 3, 1, 2, ...: the saved list follows that order.
            GameObject boxRow = PizzaKit.Child(root, GameNamesPizza.Children.Box, new Vector3(0F, 4F, 0F));
            int most = Mathf.Max(cookieCount, 3);
            for (int k = 0; k < most; ++k)
            {
                int id = k == 0 ? most : k;
                GameObject small = PizzaKit.Child(boxRow, GameNamesPizza.Children.BoxCookiePrefix + id, new Vector3(-2F + k, 0F, 0F));
                small.AddComponent<MeshFilter>();
                small.AddComponent<MeshRenderer>();
                var boxCookie = small.AddComponent<BoxCookieBehaviour>();
                boxCookie.cookieId = id;
                boxCookies.Add(boxCookie);
            }
            var cookieObjects = new GameObject[cookieCount];
            var trayObjects = new GameObject[trayCount];
            for (int i = 0; i < Mathf.Max(cookieCount, trayCount); ++i)
            {
                GameObject cookie = null;
                if (i < cookieCount)
                {
                    cookie = PizzaKit.Child(root, GameNames.Children.BigCookiePrefix + (i + 1), new Vector3(-20F - 10F * i, 1F, 0F));
                    var big = cookie.AddComponent<BigCookie>();
                    big.cookieId = i + 1;
                    big.placeEffectPrefab = effectPrefab;
                    for (int t = 0; t < toppings; ++t)
                    {
                        GameObject spot = PizzaKit.Child(cookie, GameNames.Children.ToppingSpotPrefix + (t + 1), new Vector3(-2F + 2F * t, 0F, 0F));
                        spot.AddComponent<MeshFilter>();
                        spot.AddComponent<MeshRenderer>();
                        spot.AddComponent<ToppingSpot>().kind = t + 1;
                    }
                    cookies.Add(big);
                    cookieObjects[i] = cookie;
                }
                if (i < trayCount)
                {
                    GameObject tray = PizzaKit.Child(root, GameNames.Children.TrayPrefix + (i + 1), new Vector3(20F + 10F * i, -3F, 0F));
                    var holder = tray.AddComponent<ToppingTray>();
                    holder.cookieObject = cookie ?? cookieObjects[0];
                    for (int t = 0; t < toppings; ++t)
                    {
                        GameObject topping = PizzaKit.Child(tray, GameNames.Children.ToppingPrefix + (t + 1), new Vector3(-2F + 2F * t, 0F, 0F));
                        PizzaKit.Pressable(topping, 0.6F, 0.6F);
                        var body = topping.AddComponent<Rigidbody>();
                        body.useGravity = false;
                        body.constraints = (RigidbodyConstraints)(8 | 16 | 32 | 64);
                        topping.AddComponent<ToppingItem>().kind = t + 1;
                    }
                    trays.Add(holder);
                    trayObjects[i] = tray;
                }
            }
            PizzaKit.Emitter(root);
            root.AddComponent<ParticleSoundEmitter>();
            sound = PizzaKit.SoundPlayer(root);
            box = root.AddComponent<CookieBox>();
            box.effectPrefab = effectPrefab;
            root.AddComponent<ColliderSwitch>();
            controller = root.AddComponent<CookieBoxGameController>();
            controller.cookies = cookieObjects;
            controller.trays = trayObjects;
            root.SetActive(true);
        }

        // The topping's screen point; a press there picks it up, a drag moves it by its body, a release
        // over it ends the press on it.
        public static void Drag(ToppingItem item, Vector3 to, int frames)
        {
            Vector2 from = SceneFinger.PixelOf(item.transform.position);
            SceneFinger.Down(from);
            Vector2 target = SceneFinger.PixelOf(to);
            for (int i = 0; i < frames; ++i)
                SceneFinger.Move(target);
            SceneFinger.Up(target);
        }
    }
}
