using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // Which dish the served customer gets, in which holder, with which crumbs, and the cookie box's
    // contents.
    public static class ServingDishes
    {
        static readonly Color Magenta = new Color(1F, 0F, 1F, 1F);

        static Color Rgb(int r, int g, int b)
        {
            return new Color32((byte)r, (byte)g, (byte)b, 255);
        }

        static bool Near(Color a, Color b)
        {
            return Mathf.Abs(a.r - b.r) < 1e-4F && Mathf.Abs(a.g - b.g) < 1e-4F && Mathf.Abs(a.b - b.b) < 1e-4F &&
                   Mathf.Abs(a.a - b.a) < 1e-4F;
        }

        [Case]
        static void EachGameTypeGetsItsDishHolderAndCrumbs()
        {
            string dish7 = GameNames.Resources.DishPrefix + GameNames.Dishes.Name(7);
            string cooked = GameNames.Resources.CookedDishPrefix;
            var rows = new[]
            {
                new { type = 0, result = 0, path = GameNames.Resources.DishPrefix + "Pizza", holder = GameNames.Dishes.HolderA, crumbs = Rgb(223, 23, 29) },
                new { type = 1, result = 0, path = GameNames.Resources.DishPrefix + "PaintCut", holder = GameNames.Dishes.HolderA, crumbs = Rgb(255, 208, 29) },
                new { type = 2, result = 0, path = GameNames.Resources.DishPrefix + "Kitchen", holder = GameNames.Dishes.HolderA, crumbs = Rgb(255, 142, 55) },
                new { type = 3, result = 0, path = GameNames.Resources.DishPrefix + GameNames.Dishes.Special, holder = GameNames.Dishes.HolderB, crumbs = Rgb(255, 208, 29) },
                new { type = 4, result = 0, path = cooked + GameNames.Dishes.Cooked[0], holder = GameNames.Dishes.HolderB, crumbs = Rgb(168, 157, 230) },
                new { type = 4, result = 1, path = cooked + GameNames.Dishes.Cooked[1], holder = GameNames.Dishes.HolderB, crumbs = Rgb(200, 217, 100) },
                new { type = 4, result = 2, path = cooked + GameNames.Dishes.Cooked[2], holder = GameNames.Dishes.HolderB, crumbs = Rgb(247, 173, 157) },
                new { type = 4, result = 3, path = cooked, holder = "", crumbs = Magenta },
                new { type = 4, result = -1, path = cooked, holder = "", crumbs = Magenta },
                new { type = 6, result = 0, path = GameNames.Resources.DishPrefix + "Steps", holder = GameNames.Dishes.HolderA, crumbs = Rgb(255, 208, 29) },
                new { type = 7, result = 0, path = dish7, holder = GameNames.Dishes.HolderA, crumbs = Rgb(57, 23, 17) },
                new { type = 8, result = 0, path = GameNames.Resources.DishPrefix + "StirServe", holder = GameNames.Dishes.HolderA, crumbs = Rgb(255, 208, 29) },
                new { type = 9, result = 0, path = GameNames.Resources.DishPrefix + GameNames.Dishes.CookieBox, holder = GameNames.Dishes.HolderA, crumbs = Rgb(135, 90, 63) },
                new { type = 12, result = 0, path = GameNames.Resources.DishPrefix + "LeverSpread", holder = GameNames.Dishes.HolderA, crumbs = Rgb(57, 23, 17) },
                new { type = 13, result = 0, path = GameNames.Resources.DishPrefix + "DeliverStir", holder = GameNames.Dishes.HolderA, crumbs = Rgb(57, 23, 17) },
                new { type = 5, result = 0, path = dish7, holder = GameNames.Dishes.HolderA, crumbs = Rgb(57, 23, 17) },
                new { type = 10, result = 0, path = dish7, holder = GameNames.Dishes.HolderA, crumbs = Rgb(57, 23, 17) },
                new { type = 11, result = 0, path = dish7, holder = GameNames.Dishes.HolderA, crumbs = Rgb(57, 23, 17) },
                new { type = 99, result = 0, path = dish7, holder = GameNames.Dishes.HolderA, crumbs = Rgb(57, 23, 17) },
            };
            foreach (var row in rows)
            {
                string label = "type " + row.type + " result " + row.result;
                MiniGameKit.Clear();
                ServingKit kit = ServingKit.Start(row.type, MiniGameAnimalType.Bear, row.result);
                string log = MiniGameKit.TakeLog();
                Check.Equal(1, MiniGameKit.CountWhole(log, GameNamesServing.Logs.DishPath + row.path), label + ": the dish's path logged");
                FoodItem food = kit.Food;
                if (row.holder.Length == 0)
                {
                    Check.That(food == null, label + ": no dish");
                    Check.Equal(1, MiniGameKit.Count(log, GameNamesServing.Logs.MissingResource + row.path + "\""), label + ": the missing path named");
                }
                else
                {
                    Check.NotNull(food, label + ": the food");
                    Transform dish = food != null ? food.transform.parent : null;
                    Check.That(dish != null && dish.name.StartsWith(row.path.Substring(row.path.LastIndexOf('/') + 1)), label + ": the dish");
                    Transform holder = dish != null ? dish.parent : null;
                    Check.That(holder != null && holder.name.StartsWith(row.holder) && holder.parent == null, label + ": the holder");
                }
                Color[] ramp = kit.burst.GetComponent<ParticleAnimator>().colorAnimation;
                Check.Equal(5, ramp.Length, label + ": the ramp keeps its length");
                bool all = ramp.Length > 0;
                foreach (Color c in ramp)
                    all &= Near(row.crumbs, c);
                Check.That(all, label + ": every crumb colour " + row.crumbs + ", the first " + (ramp.Length > 0 ? ramp[0].ToString() : "none"));
                kit.Clear();
            }
        }

        [Case]
        static void TheCookieBoxShowsTheSavedCookiesInOrder()
        {
            var rows = new[]
            {
                new { contents = new List<int> { 3, 1, 2 }, frames = new[] { 2, 0, 1 } },
                // Entries for the first sprites only: the rest keep their look.
                new { contents = new List<int> { 4 }, frames = new[] { 3, -1, -1 } },
            };
            foreach (var row in rows)
            {
                MiniGameKit.Clear();
                SavedGameState.Instance.BoxContents = row.contents;
                ServingKit kit = ServingKit.Start(9, MiniGameAnimalType.Cat, 0);
                FoodItem food = kit.Food;
                Check.That(food.isCookieBox && !food.layered, "the cookie box's food");
                SpriteControl[] sprites = food.GetComponentsInChildren<SpriteControl>();
                Check.Equal(ServingKit.CookieSprites, sprites.Length, "the box's sprites");
                Check.That(sprites[0].gameObject == food.gameObject, "the food's own sprite first");
                for (int i = 0; i < sprites.Length; ++i)
                {
                    FrameAnimation shown = sprites[i].CurrentAnimation;
                    int frame = shown != null ? shown.CurrentFrame : -1;
                    Check.Equal(row.frames[i], frame, "contents " + string.Join(",", row.contents.ConvertAll(x => x.ToString()).ToArray()) +
                                                        ": sprite " + i);
                }
                Check.That(!ParticleHost.Emits(kit.crumbEmitter), "the box's crumb emitter stays off");
                Check.That(kit.crumbEmitter.transform.parent == food.transform, "the crumb emitter rides on the box");
                kit.Clear();
            }
        }
    }
}
