using System.IO;
using HalvoCases.Floor;
using HalvoEngine;

namespace HalvoCases.Falling
{
    // The falling game's course: items hanging, falling and landing, the baskets' reactions, the walls on
    // narrow and wide screens, and the end of the scene once the last item is in.
    public static class FallingFlow
    {
        // Each item hangs for its delay (0, 1 or 2 s, drawn at start), then falls pushed along +x; its first
        // landing on the ground is its rest position, later landings leave it.
        [Case]
        static void ItemsHangForTheirDelayThenFallAndRestWhereTheyFirstLand()
        {
            FallingKit.Clear();
            Random.seed = 67;
            // Each in a plane of its own, so no falling item knocks a hanging one.
            FallingScene scene = FallingKit.Make(new Vector3(-3F, 2F, 0F), new Vector3(-1.5F, 2F, 1F), new Vector3(0F, 2F, 2F),
                                                 new Vector3(1.5F, 2F, 3F), new Vector3(-2F, 0F, 4F), new Vector3(0.5F, 0F, 5F));
            var delays = new System.Collections.Generic.HashSet<float>();
            var hung = new Vector3[scene.items.Count];
            for (int i = 0; i < scene.items.Count; ++i)
            {
                FallingItem item = scene.items[i];
                Check.That(item.fallDelay == 0F || item.fallDelay == 1F || item.fallDelay == 2F, item.name + ": a delay of 0, 1 or 2 s");
                Check.Equal(1.2F, item.maxPointerSpeed, item.name + ": the pointer speed cap");
                Check.Equal(4, item.basketDistances.Length, item.name + ": four distances");
                Check.That(item.basket == scene.baskets[item.id - 1] && item.group == scene.group, item.name + ": its basket and group");
                delays.Add(item.fallDelay);
                hung[i] = item.transform.position;
            }
            Check.That(delays.Count > 1, "the delays differ");
            float start = scene.items[0].startTime;
            while (Time.time < start + 3.5F)
            {
                Stepper.Step(1);
                foreach (FallingItem item in scene.items)
                {
                    if (Time.time - item.startTime <= item.fallDelay + 0.001F)
                    {
                        int i = scene.items.IndexOf(item);
                        Check.That(item.canFall && item.transform.position == hung[i], item.name + ": hanging at " + Time.time);
                    }
                }
            }
            foreach (FallingItem item in scene.items)
            {
                Check.That(!item.canFall, item.name + ": fell");
                Check.That(item.pushFactor >= 3F && item.pushFactor <= 25F, item.name + ": a push of 3 to 25: " + item.pushFactor);
                Check.That(!item.firstLanding, item.name + ": landed");
                Check.Near(FallingKit.GroundTop + FallingKit.ItemSize / 2F, item.restPosition.y, 0.1, item.name + ": resting on the ground");
                Check.That(item.restPosition.x > hung[scene.items.IndexOf(item)].x, item.name + ": pushed to the right");
            }
            // Lifted and dropped again, it lands elsewhere but keeps its first rest position.
            FallingItem again = scene.items[0];
            Vector3 first = again.restPosition;
            again.transform.position = new Vector3(first.x - 1.5F, 2F, 0F);
            again.rigidbody.velocity = Vector3.zero;
            Stepper.Step(100);
            Check.Near(first.x - 1.5F, again.transform.position.x, 0.2, "landed again elsewhere");
            Check.Equal(first, again.restPosition, "the first landing's rest position stays");
            FallingKit.Clear();
        }

        // An item whose script starts before its group's still finds its basket.
        [Case]
        static void AnItemStartingBeforeItsGroupFindsItsBasket()
        {
            FallingKit.Clear();
            FloorKit.MakeCamera();
            GameObject root = FloorKit.Make("Falling");
            GameObject basket = new GameObject(GameNames.Children.BasketPrefix + 3);
            basket.transform.parent = root.transform;
            basket.AddComponent<ItemBasket>().id = 3;
            GameObject group = new GameObject(GameNames.Children.FallingItems);
            group.transform.parent = root.transform;
            FallingItemGroup items = group.AddComponent<FallingItemGroup>();
            items.enabled = false;
            GameObject holder = new GameObject("Item1");
            holder.transform.parent = group.transform;
            holder.AddComponent<Rigidbody>().useGravity = false;
            FallingItem item = holder.AddComponent<FallingItem>();
            item.id = 3;
            Stepper.Step(1);
            Check.Equal(basket.GetComponent<ItemBasket>(), item.basket, "the basket of id 3");
            items.enabled = true;
            Stepper.Step(1);
            Check.Equal(1, items.baskets.Length, "the group's baskets");
            FallingKit.Clear();
        }

        static void Dispatchers(bool on)
        {
            foreach (Object each in Object.FindObjectsOfType(typeof(InputDispatcher)))
                ((InputDispatcher)each).enabled = on;
        }

        // An item whose id no basket has is logged at its start; let go anywhere it is never delivered, and
        // the other items are thrown as ever.
        [Case]
        static void AnItemWithoutABasketIsLoggedAndNeverDelivered()
        {
            FallingKit.Clear();
            FallingScene scene = FallingKit.Make(new Vector3(-2F, 2F, 0F), new Vector3(2F, 2F, 0F));
            FallingItem lost = scene.items[0];
            lost.id = 9;
            FloorKit.TakeLog();
            lost.Start();
            Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesFalling.Logs.NoBasket + 9), "logged");
            Check.Null(lost.basket, "no basket");
            FallingKit.Hold(lost, new Vector3(-2F, 2F, 0F));
            FallingKit.Hold(scene.items[1], new Vector3(2F, 2F, 0F));
            FallingKit.BasketsAway(scene);
            FallingKit.Throw(lost, FallingKit.Centre, FallingKit.Centre);
            Stepper.Step(1);
            Check.That(lost != null && !lost.dragging, "let go and still there");
            Check.Equal(FallingKit.WorldOf(FallingKit.Centre).x, lost.restPosition.x, "resting where it was let go");
            scene.baskets[scene.items[1].id - 1].spawnPoint = FallingKit.WorldOf(FallingKit.Centre);
            FallingKit.Throw(scene.items[1], FallingKit.Centre + new Vector2(0F, 100F), FallingKit.Centre, FallingKit.Centre);
            Stepper.Step(1);
            Check.That(scene.items[1] == null, "the other item goes into its basket");
            FallingKit.Clear();
        }

        // Resting, and while an item is carried, the scene's scripts allocate nothing per frame (the
        // dispatchers' touch look-up is the kit's own and is switched off while measuring; the press goes
        // through them first).
        [Case]
        static void RestingAndCarryingFramesAllocateNothing()
        {
            FallingKit.Clear();
            FallingScene scene = FallingKit.Make(new Vector3(-2F, 2F, 0F), new Vector3(2F, 2F, 0F), new Vector3(0F, 2F, 1F));
            FallingKit.BasketsAway(scene);
            Stepper.Step(300);
            Dispatchers(false);
            long before = System.GC.GetAllocatedBytesForCurrentThread();
            Stepper.Step(1000);
            Check.Equal(0L, System.GC.GetAllocatedBytesForCurrentThread() - before, "bytes over 1,000 resting frames");

            FallingItem item = scene.items[0];
            Dispatchers(true);
            SceneFinger.Down(SceneFinger.PixelOf(item.transform.position));
            Check.That(item.dragging, "carried");
            Dispatchers(false);
            SceneFinger.Move(FallingKit.Centre);
            int step = 0;
            before = System.GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 1000; ++i)
            {
                step = 1 - step;
                Stepper.Touch(0, TouchPhase.Moved, FallingKit.Centre + new Vector2(4F * step, 0F));
                Stepper.Step(1);
            }
            Check.Equal(0L, System.GC.GetAllocatedBytesForCurrentThread() - before, "bytes over 1,000 carrying frames");
            Check.That(item.dragging, "still carried");
            SceneFinger.Up(FallingKit.Centre);
            FallingKit.Clear();
        }

        // The second item a basket receives plays one of its two reaction clips (B for a draw of 1, A for 2);
        // the first, third and later play none. Each copy stands at the spawn point, turned as the basket.
        [Case]
        static void TheSecondItemInABasketMakesItReact()
        {
            var clips = new System.Collections.Generic.HashSet<string>();
            for (int seed = 0; seed < 12; ++seed)
            {
                FallingKit.Clear();
                FallingScene scene = FallingKit.Make();
                ItemBasket basket = scene.baskets[1];
                basket.transform.rotation = Quaternion.Euler(0F, 0F, 30F);
                Random.seed = seed;
                int draw = Random.Range(1, 3);
                Random.seed = seed;
                FloorKit.TakeLog();
                for (int received = 1; received <= 4; ++received)
                {
                    basket.ReceiveItem();
                    Check.Equal(received, basket.received, "seed " + seed + ": received");
                    string log = FloorKit.TakeLog();
                    AudioSource source = basket.audio;
                    if (received == 2)
                    {
                        AudioClip expected = draw == 1 ? basket.reactionClipB : basket.reactionClipA;
                        Check.Equal(1, FloorKit.Count(log, GameNamesFalling.Logs.Reaction + draw + "\n"), "seed " + seed + ": the draw logged");
                        Check.That(source.clip == expected && source.isPlaying, "seed " + seed + ": reacts with clip " + expected.name);
                        clips.Add(source.clip.name);
                        source.Stop();
                    }
                    else
                    {
                        Check.Equal(0, FloorKit.Count(log, GameNamesFalling.Logs.Reaction), "seed " + seed + ": item " + received + ", no reaction");
                        Check.That(!source.isPlaying, "seed " + seed + ": item " + received + ", silent");
                    }
                }
                int copies = 0;
                foreach (Object each in Object.FindObjectsOfType(typeof(Transform)))
                {
                    var copy = (Transform)each;
                    if (copy.name != "Copy(Clone)")
                        continue;
                    ++copies;
                    Check.That(copy.position == basket.spawnPoint && Quaternion.Angle(copy.rotation, basket.transform.rotation) < 0.01F,
                               "seed " + seed + ": a copy at the spawn point, turned as the basket");
                }
                Check.Equal(4, copies, "seed " + seed + ": a copy per item");
            }
            Check.Equal(2, clips.Count, "both reactions come up");
            FallingKit.Clear();
        }

        // A screen 1024 pixels wide keeps the walls solid; 1025 makes every child of the wall group a
        // trigger, so a falling body passes through.
        [Case]
        static void AWideScreenTurnsTheWallsIntoTriggers()
        {
            foreach (int width in new[] { 1024, 1025, 2048 })
            {
                FallingKit.Clear();
                FallingKit.screenWidth = width;
                FallingScene scene = FallingKit.Make();
                string log = FloorKit.TakeLog();
                Check.Equal(1, FloorKit.Count(log, GameNamesFalling.Logs.ScreenWidth + width + "\n"), width + ": the width logged");
                bool wide = width > 1024;
                Check.Equal(wide ? 1 : 0, FloorKit.Count(log, GameNamesFalling.Logs.WideScreen), width + ": the wide-screen line");
                foreach (GameObject wall in scene.walls)
                {
                    GameObject ball = FloorKit.Make("Ball");
                    ball.transform.position = wall.transform.position + new Vector3(0F, 0F, 0F) + new Vector3(0F, 12F, 0F);
                    ball.AddComponent<BoxCollider>().size = new Vector3(0.5F, 0.5F, 0.5F);
                    ball.AddComponent<Rigidbody>();
                    Stepper.Step(150);
                    float top = wall.transform.position.y + 10F;
                    Check.Equal(wide, ball.transform.position.y < top - 1F, width + ": " + wall.name + (wide ? " lets it through" : " holds it"));
                }
                // Back to the host's screen.
                ScreenHost.Open(768, 1024);
            }
            FallingKit.Clear();
        }

        // The last item gone, the finish plays once (its clip, sound 15 and the effect emitting), and 3 s
        // later the loader is asked for the floor; nothing is saved on the way.
        [Case]
        static void TheLastItemInEndsTheSceneOnceWithoutSaving()
        {
            FallingKit.Clear();
            FallingScene scene = FallingKit.Make(new Vector3(-2F, 2F, 0F), new Vector3(2F, 2F, 0F));
            SceneLoader.NextScene = null;
            foreach (FallingItem item in scene.items)
                FallingKit.Hold(item, item.transform.position);
            FallingKit.BasketsAway(scene);
            Stepper.Step(30);
            Check.That(!scene.group.finished && scene.group.childCount == 2, "two items, going on");
            Object.Destroy(scene.items[0].gameObject);
            Stepper.Step(5);
            Check.That(!scene.group.finished && scene.group.childCount == 1, "one left, going on");
            // The last one thrown into its basket.
            FallingItem last = scene.items[1];
            scene.baskets[last.id - 1].spawnPoint = FallingKit.WorldOf(FallingKit.Centre);
            FloorKit.TakeLog();
            FallingKit.Throw(last, FallingKit.Centre, FallingKit.Centre);
            Stepper.Step(1);
            Check.That(scene.group.finished && scene.group.childCount == 0, "finished with no child left");
            Check.Equal("drop,finish", FloorExtrasHost.OneShotClips(scene.controller.audio), "the drop and the finish clips");
            Check.That(ParticleHost.Emits(scene.finishEmitter), "the finishing effect emits");
            Check.Equal("Sound15", FloorExtrasHost.OneShotClips(GameObject.Find(GameNames.Children.Sounds).audio), "sound 15 once");
            float finished = Time.time;
            while (Time.time < finished + 2.9F)
                Stepper.Step(1);
            Check.Null(SceneLoader.NextScene, "not yet at 2.9 s");
            Check.Equal("drop,finish", FloorExtrasHost.OneShotClips(scene.controller.audio), "no second finish");
            Stepper.Step(10);
            Check.Equal(GameNames.Scenes.Floor, SceneLoader.NextScene, "the floor is next");
            Check.That(FloorKit.TakeLog().Contains(GameNames.Scenes.Loader), "the loader scene is asked for");
            Check.That(!File.Exists(FloorKit.SavePath), "no saved game");
            SceneLoader.NextScene = null;
            FallingKit.Clear();
        }
    }
}
