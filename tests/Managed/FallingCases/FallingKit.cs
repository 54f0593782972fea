using System.Collections.Generic;
using HalvoCases.Floor;
using HalvoEngine;

namespace HalvoCases.Falling
{
    // The falling game as its scene holds it, made by the cases: the controller with its finishing effect,
    // the sound player, the group of items, four baskets, the walls, the ground line and the ground, over
    // FloorKit's camera (1024 pixels span 10 units, the screen centre at world (0, 0)).
    public sealed class FallingScene
    {
        public FallingItemController controller;
        public ParticleEmitter finishEmitter;
        public FallingItemGroup group;
        public List<FallingItem> items = new List<FallingItem>();
        public ItemBasket[] baskets = new ItemBasket[4];
        public GameObject groundLine;
        public GameObject[] walls = new GameObject[2];
        public GameObject copyPrefab;
    }

    public static class FallingKit
    {
        public const float GroundTop = -4F;
        public const float GroundLineY = -3.6F;
        public const float ItemSize = 0.8F;
        // The ground and the walls reach every plane the cases put items in.
        public const float Depth = 40F;

        // The screen centre's pixel; its world point is (0, 0).
        public static readonly Vector2 Centre = new Vector2(384F, 512F);

        // The screen's width in pixels for the next scene made; 0 keeps the camera's 768.
        public static int screenWidth;

        public static void Clear()
        {
            screenWidth = 0;
            FloorKit.Clear();
            // The baskets' copies are roots of their own.
            for (GameObject copy = GameObject.Find(CopyName); copy != null; copy = GameObject.Find(CopyName))
                Object.DestroyImmediate(copy);
            Physics.gravity = new Vector3(0F, -9.81F, 0F);
        }

        const string CopyName = "Copy(Clone)";

        static GameObject Part(GameObject parent, string name, Vector3 at)
        {
            var made = new GameObject(name);
            made.transform.parent = parent.transform;
            made.transform.position = at;
            return made;
        }

        static GameObject Box(GameObject parent, string name, Vector3 at, Vector3 size)
        {
            GameObject made = Part(parent, name, at);
            made.AddComponent<BoxCollider>().size = size;
            return made;
        }

        // A look child the basket switches: a sprite control's quad gives it a renderer once it wakes.
        static GameObject Look(GameObject basket, string name)
        {
            GameObject look = Part(basket, name, basket.transform.position);
            ExtrasKit.Sprite(look, ExtrasKit.Frames("Look", 1));
            return look;
        }

        // The scene with the items at the points (ids in order, 1 to 4 over and over), woken in one frame.
        public static FallingScene Make(params Vector3[] itemsAt)
        {
            FloorKit.MakeCamera();
            if (screenWidth > 0)
                ScreenHost.Open(screenWidth, 768);
            FloorKit.MakeSoundPlayer(null, "Sound15");
            var scene = new FallingScene();
            GameObject root = FloorKit.Make("Falling");
            root.SetActive(false);
            root.AddComponent<AudioSource>();
            GameObject finish = Part(root, GameNames.Children.FinishEffect, new Vector3(0F, 2F, 0F));
            scene.finishEmitter = finish.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            finish.AddComponent<ParticleSoundEmitter>();
            scene.controller = root.AddComponent<FallingItemController>();
            scene.controller.finishClip = SceneClips.Clip("finish", 5F);
            scene.controller.dropClip = SceneClips.Clip("drop", 5F);
            scene.controller.viewCamera = Camera.main;

            var activeLooks = new GameObject[4];
            scene.copyPrefab = FloorKit.Make("Copy");
            scene.copyPrefab.transform.position = new Vector3(0F, 50F, 0F);
            for (int id = 1; id <= 4; ++id)
            {
                GameObject basket = Part(root, GameNames.Children.BasketPrefix + id, new Vector3(-3F + 2F * (id - 1), -3F, 0F));
                basket.AddComponent<AudioSource>();
                Part(basket, GameNames.Children.SpawnPoint, basket.transform.position + new Vector3(0F, 0.6F, 0F));
                Look(basket, GameNames.Children.IdleLook);
                activeLooks[id - 1] = Look(basket, GameNames.Children.ActiveLook);
                ItemBasket made = basket.AddComponent<ItemBasket>();
                made.id = id;
                made.itemPrefab = scene.copyPrefab;
                made.reactionClipA = SceneClips.Clip("reactionA", 5F);
                made.reactionClipB = SceneClips.Clip("reactionB", 5F);
                scene.baskets[id - 1] = made;
            }

            GameObject walls = Part(root, GameNamesFalling.Children.ColliderGroup, Vector3.zero);
            scene.walls[0] = Box(walls, GameNamesFalling.Children.LeftWall, new Vector3(-4.5F, 0F, 0F), new Vector3(1F, 20F, Depth));
            scene.walls[1] = Box(walls, GameNamesFalling.Children.RightWall, new Vector3(4.5F, 0F, 0F), new Vector3(1F, 20F, Depth));
            scene.groundLine = Part(root, GameNames.Children.GroundLine, new Vector3(0F, GroundLineY, 0F));
            Box(root, GameNames.Children.Ground, new Vector3(0F, GroundTop - 0.5F, 0F), new Vector3(20F, 1F, Depth));

            GameObject group = Part(root, GameNames.Children.FallingItems, new Vector3(0F, 4F, 0F));
            group.AddComponent<AudioSource>();
            scene.group = group.AddComponent<FallingItemGroup>();
            scene.group.startClip = SceneClips.Clip("start", 5F);
            for (int i = 0; i < itemsAt.Length; ++i)
            {
                GameObject item = Box(group, GameNames.Children.FallingItemPrefix + (i + 1), itemsAt[i],
                                      new Vector3(ItemSize, ItemSize, ItemSize));
                item.AddComponent<InputDispatcher>();
                Rigidbody body = item.AddComponent<Rigidbody>();
                body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotation;
                item.AddComponent<AudioSource>();
                FallingItem falling = item.AddComponent<FallingItem>();
                falling.id = i % 4 + 1;
                falling.pressClip = SceneClips.Clip("press", 5F);
                falling.releaseClip = SceneClips.Clip("release", 5F);
                scene.items.Add(falling);
            }
            root.SetActive(true);
            foreach (GameObject look in activeLooks)
                look.renderer.enabled = false;
            Stepper.Step(1);
            return scene;
        }

        // An item that stays where the case puts it: its fall spent, no gravity, resting at the point.
        public static void Hold(FallingItem item, Vector3 rest)
        {
            item.canFall = false;
            item.firstLanding = false;
            item.rigidbody.useGravity = false;
            item.rigidbody.velocity = Vector3.zero;
            item.transform.position = rest;
            item.restPosition = rest;
        }

        // Every basket's spawn point out of reach.
        public static void BasketsAway(FallingScene scene)
        {
            for (int i = 0; i < 4; ++i)
                scene.baskets[i].spawnPoint = new Vector3(100F + 20F * i, 100F, 0F);
        }

        public static Vector3 WorldOf(Vector2 pixel)
        {
            return Camera.main.ScreenToWorldPoint(new Vector3(pixel.x, pixel.y, 0F));
        }

        // A press on the item, moves to each pixel in turn, a frame each, and the release at the last.
        public static void Throw(FallingItem item, params Vector2[] path)
        {
            SceneFinger.Down(SceneFinger.PixelOf(item.transform.position));
            for (int i = 0; i < path.Length - 1; ++i)
                SceneFinger.Move(path[i]);
            SceneFinger.Up(path[path.Length - 1]);
        }

        // Frames until the condition holds, at most the limit; answers whether it held.
        public static bool StepUntil(System.Func<bool> condition, int limit)
        {
            for (int i = 0; i < limit; ++i)
            {
                if (condition())
                    return true;
                Stepper.Step(1);
            }
            return condition();
        }
    }
}
