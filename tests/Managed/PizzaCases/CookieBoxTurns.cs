using System.Collections.Generic;
using System.IO;
using System.Xml;
using HalvoEngine;

namespace HalvoCases.Pizza
{
    // The cookie box: its turns, the toppings' placing rule and the scenes it refuses to play.
    public static class CookieBoxTurns
    {
        const int TweenFrames = 70;

        static void WriteSave(int customer, int chair)
        {
            var seated = new List<GameSaveFile.SavedCustomer>();
            seated.Add(new GameSaveFile.SavedCustomer { listIndex = 0, animal = (MiniGameAnimalType)1,
                                                        gameType = (GastrovellClientBehaviour.GameType)9, id = customer,
                                                        spot = -1, chair = chair });
            GameSaveFile.Create().SaveDocument(GameSaveFile.BuildDocument(seated, 0, new List<int>()));
            SavedGameState.Instance.CustomerId = customer;
            SavedGameState.Instance.ChairId = chair;
        }

        // Three pairs, each played once in a random order; every topping dragged onto its spot by its body;
        // the box's contents saved in the box's order, the customer gone from the save, its plate there, and
        // the serving scene next.
        [Case]
        static void ThreeTurnsFillTheBoxAndSave()
        {
            PizzaKit.Clear(130);
            WriteSave(7, 2);
            var f = new CookieFixture(3, 2);
            Stepper.Step(1);
            Check.That(f.controller.state == 1, "the first turn is presented: " + f.controller.state);
            var played = new List<int>();
            for (int turn = 0; turn < 3; ++turn)
            {
                int index = f.controller.currentIndex;
                played.Add(index);
                ToppingTray tray = f.trays[index];
                BigCookie cookie = f.cookies[index];
                Check.That(!tray.items[0].colliders[0].enabled, "turn " + turn + ": toppings wait for their tray");
                Stepper.Step(TweenFrames);
                Check.Near(CookieFixture.CookieStop.x, cookie.transform.position.x, 1e-3, "turn " + turn + ": the cookie stopped");
                Check.Near(CookieFixture.TrayStop.x, tray.transform.position.x, 1e-3, "turn " + turn + ": the tray stopped");
                Check.That(tray.items[0].colliders[0].enabled, "turn " + turn + ": toppings grabbable");
                foreach (ToppingItem item in tray.items)
                {
                    ToppingSpot spot = item.spots[0];
                    CookieFixture.Drag(item, spot.transform.position, 30);
                    Check.That(item == null, "turn " + turn + ": topping " + item.kind + " placed");
                    Check.That(spot.IsFilled(), "turn " + turn + ": its spot shows it");
                }
                Stepper.Step(2);
                Check.That(tray == null, "turn " + turn + ": the empty tray is gone");
            }
            var sorted = new List<int>(played);
            sorted.Sort();
            Check.Equal("0,1,2", string.Join(",", sorted.ConvertAll(i => i.ToString()).ToArray()), "each pair once: " +
                        string.Join(",", played.ConvertAll(i => i.ToString()).ToArray()));
            Check.Equal(CookieBoxGameController.Finished, f.controller.state, "finished");
            Check.That(SavedGameState.Instance.BoxContents == null, "nothing stored before the end");
            GameFramesFor(3.1F);
            Check.Equal("3,1,2", string.Join(",", SavedGameState.Instance.BoxContents.ConvertAll(i => i.ToString()).ToArray()),
                        "the box's contents in the box's order");
            Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, "the serving scene next");
            foreach (BoxCookieBehaviour small in f.boxCookies)
                Check.That(small.IsVisible(), "box cookie " + small.cookieId + " shows");
            var saved = new XmlDocument();
            saved.Load(GameSaveFile.FilePath);
            string text = saved.OuterXml;
            Check.That(!text.Contains("id=\"7\""), "the served customer left the save: " + text);
            Check.That(text.Contains(GameNamesFoundations.SaveFile.Plate + " " + GameNamesFoundations.SaveFile.PlateId + "=\"2\""),
                       "a plate on its chair: " + text);
            PizzaKit.Clear(130);
        }

        static void GameFramesFor(float seconds)
        {
            float end = Time.time + seconds;
            while (Time.time < end)
                Stepper.Step(1);
        }

        // A press ends on a topping (dragged or not): it goes on the first free spot of its kind within 2.0 in x
        // and y; the release sound only follows a drag.
        [Case]
        static void AToppingTakesTheFirstFreeSpotWithinTwo()
        {
            PizzaKit.Clear(131);
            var f = new CookieFixture(3, 3);
            Stepper.Step(1);
            BigCookie cookie = f.cookies[0];
            ToppingSpot[] both = { cookie.spots[0], cookie.spots[1] };
            var rows = new[] {
                new { offset = new Vector3(2F, 0F, 5F), fills = 0, what = "exactly 2.0 away in x, z aside" },
                new { offset = new Vector3(0F, -2F, 0F), fills = 0, what = "exactly 2.0 away in y" },
                new { offset = new Vector3(-2.0001F, 0F, 0F), fills = -1, what = "2.0001 away" },
                new { offset = new Vector3(1F, 0F, 0F), fills = 0, what = "two within reach: the earlier" },
            };
            var spare = new List<ToppingItem>(f.trays[1].items);
            spare.AddRange(f.trays[2].items);
            foreach (var row in rows)
            {
                foreach (ToppingSpot spot in both)
                    spot.SetFilled(false);
                ToppingItem item = spare[0];
                spare.RemoveAt(0);
                ToppingTray tray = item.tray;
                int before = tray.remaining;
                item.spots = both;
                item.transform.position = both[0].transform.position + row.offset;
                PizzaKit.TakeLog();
                item.OnPressEnded();
                string log = PizzaKit.TakeLog();
                Check.Equal(row.fills == 0, both[0].IsFilled(), row.what + ": the first spot");
                Check.That(!both[1].IsFilled(), row.what + ": the second spot stays free");
                Check.Equal(row.fills == 0 ? before - 1 : before, tray.remaining, row.what + ": the tray's count");
                Check.Equal(row.fills == 0 ? 1 : 0, PizzaKit.Requests(log, "Sound15"), row.what + ": the placing sound");
                Check.Equal(0, PizzaKit.Requests(log, "Sound5"), row.what + ": no release sound without a drag");
                Stepper.Step(1);
                Check.Equal(row.fills == 0, item == null, row.what + ": the placed topping is gone");
                if (item != null)
                    item.transform.position = new Vector3(40F, 40F, 0F);
            }
            // With the first filled, the next topping of the kind takes the second; a third finds none.
            foreach (ToppingSpot spot in both)
                spot.SetFilled(false);
            both[0].SetFilled(true);
            ToppingItem second = spare[0];
            second.spots = both;
            second.transform.position = both[0].transform.position;
            second.OnPressEnded();
            Check.That(both[1].IsFilled(), "a filled spot is passed over");
            ToppingItem third = spare[1];
            third.spots = both;
            Vector3 at = both[1].transform.position;
            third.transform.position = at;
            third.OnPressEnded();
            Stepper.Step(1);
            Check.That(third != null && third.transform.position == at, "no free spot: it stays where it was released");
            PizzaKit.Clear(131);
        }

        // Scenes the game cannot finish: fewer than three pairs, or cookies and trays that do not pair up.
        // Each logs one error and presents no turn (no sound, nothing slides); a playable scene presents one.
        [Case]
        static void ScenesThatCannotPlayPresentNoTurn()
        {
            var scenes = new[] {
                new { cookies = 2, trays = 2, plays = false },
                new { cookies = 0, trays = 0, plays = false },
                new { cookies = 3, trays = 4, plays = false },
                new { cookies = 4, trays = 3, plays = false },
                new { cookies = 3, trays = 3, plays = true },
            };
            foreach (var scene in scenes)
            {
                string label = scene.cookies + " cookies, " + scene.trays + " trays: ";
                PizzaKit.Clear(132);
                var f = new CookieFixture(scene.cookies, scene.trays, 1);
                Stepper.Step(10);
                string log = PizzaKit.TakeLog();
                Check.Equal(scene.plays ? 0 : 1, PizzaKit.Count(log, GameNamesPizza.Logs.CookiePairs), label + "the error");
                Check.Equal(scene.plays ? 1 : 0, PizzaKit.Requests(log, "Sound58"), label + "turns presented");
                Check.Equal(scene.plays ? 1 : 0, f.controller.state, label + "the state");
                int moved = 0;
                for (int i = 0; i < f.cookies.Count; ++i)
                    if (f.cookies[i].transform.position.x > -20F - 10F * i + 0.01F)
                        ++moved;
                Check.Equal(scene.plays ? 1 : 0, moved, label + "cookies sliding in");
            }
            // Drawn past every pair, the draw answers -1 with the error instead of drawing for ever.
            PizzaKit.Clear(133);
            var full = new CookieFixture(3, 1);
            Stepper.Step(1);
            var drawn = new List<int> { full.controller.currentIndex, full.controller.PickRandomIndex(), full.controller.PickRandomIndex() };
            drawn.Sort();
            Check.Equal("0,1,2", string.Join(",", drawn.ConvertAll(i => i.ToString()).ToArray()), "three different pairs");
            PizzaKit.TakeLog();
            Check.Equal(-1, full.controller.PickRandomIndex(), "none left");
            Check.Equal(1, PizzaKit.Count(PizzaKit.TakeLog(), GameNamesPizza.Logs.CookiePairs), "the error for the draw");
            PizzaKit.Clear(133);
        }
    }
}
