using System.Collections.Generic;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;

namespace HalvoCases.Steps
{
    // A step scene built in the case: the scene root with its panels, character and hand, intro, painter
    // and cover; the bowls, targets, pot, emitters, figure, tool, fillings and the bowls' crank as scene
    // objects; the two piece prefabs as sleeping templates; the controller made last, so it starts with
    // everything in place. The pour target starts at the origin (where step 4 puts it), the serving target
    // at its step-8 place.
    public sealed class StepSceneFixture
    {
        public GameObject root;
        public StepSceneController controller;
        public GameObject panel0, panel1, panel2;
        public GameObject character;
        public GameObject hand;
        public GameObject painter;
        public GameObject firstBowl, secondBowl;
        public GameObject pourTarget, servingTarget;
        public GameObject pot;
        public ParticleEmitter pour1, pour2;
        public HalvoEngine.Animation figure;
        public GameObject tool;
        public GameObject front;
        public GameObject firstFilling, secondFilling;
        public GameObject crankHandle, crankPivot;
        public ParticleEmitter celebration;

        public static readonly Vector3 FirstHome = new Vector3(-3.0f, -3.0f, -1.0f);
        public static readonly Vector3 SecondHome = new Vector3(3.0f, -3.0f, -1.0f);
        public static readonly Vector3 PotAt = new Vector3(0.0f, -1.0f, 0.5f);

        static GameObject Panel(string name, GameObject parent, float z)
        {
            GameObject panel = KitchenKit.Make(name, new Vector3(0.0f, 0.0f, z), parent);
            KitchenKit.Quad(panel, new Vector2(1.0f, 1.0f));
            return panel;
        }

        static GameObject Shown(string name, Vector3 at, bool visible)
        {
            GameObject shown = KitchenKit.Make(name, at);
            KitchenKit.Quad(shown, new Vector2(1.0f, 1.0f));
            shown.renderer.enabled = visible;
            return shown;
        }

        static GameObject Bowl(string name, Vector3 at)
        {
            GameObject bowl = KitchenKit.Pressable(name, at, new Vector2(1.5f, 1.5f));
            KitchenKit.Quad(bowl, new Vector2(1.5f, 1.5f));
            return bowl;
        }

        // The first bowl's pieces: a body, a sprite, and two hidden parts with sprites of their own.
        static GameObject PieceA()
        {
            GameObject template = KitchenKit.Prefab("PieceA");
            template.transform.position = new Vector3(40.0f, 40.0f, 0.0f);
            template.AddComponent<Rigidbody>().useGravity = false;
            KitchenKit.Sprite(template, 1);
            foreach (string part in new[] { GameNamesSteps.Objects.PiecePart1, GameNamesSteps.Objects.PiecePart2 })
            {
                GameObject child = KitchenKit.Make(part, template.transform.position, template);
                KitchenKit.Quad(child, new Vector2(0.3f, 0.3f));
                KitchenKit.Sprite(child, 1);
                child.renderer.enabled = false;
            }
            return template;
        }

        // The tapped pieces' copies and the second bowl's pieces: a body and a capsule.
        static GameObject PieceB()
        {
            GameObject template = KitchenKit.Prefab("PieceB");
            template.transform.position = new Vector3(-40.0f, 40.0f, 0.0f);
            var capsule = template.AddComponent<CapsuleCollider>();
            capsule.radius = 0.5f;
            capsule.height = 1.0f;
            template.AddComponent<Rigidbody>().useGravity = false;
            // Presses pass through the pieces to the bowl they surround; the tapping tests their capsules itself.
            template.layer = 2;
            return template;
        }

        public StepSceneFixture(int fallingPieces, bool withPainter = false)
        {
            root = KitchenKit.Make(GameNamesSteps.Objects.Controller, Vector3.zero);
            panel0 = Panel(GameNamesSteps.Objects.Panel0, root, 2.0f);
            panel1 = Panel(GameNamesSteps.Objects.Panel1, root, 2.0f);
            panel2 = Panel(GameNamesSteps.Objects.Panel2, root, 2.0f);
            character = KitchenKit.Make(GameNamesSteps.Objects.Character, new Vector3(3.0f, 3.0f, 0.0f), root);
            StepKit.Animated(character, GameNamesFoundations.Clips.CharacterIdle, GameNamesFoundations.Clips.CharacterFirstReaction,
                             GameNamesFoundations.Clips.CharacterSecondReaction);
            character.AddComponent<CharacterAnimator>();
            hand = KitchenKit.Make(GameNamesSteps.Objects.Hand, new Vector3(2.5f, 2.5f, 0.0f), character);
            KitchenKit.Make(GameNamesSteps.Objects.Intro, Vector3.zero, root);
            painter = KitchenKit.Make(GameNamesSteps.Objects.Painter, Vector3.zero, root);
            if (withPainter)
                painter.AddComponent<TiltPainter>().enabled = false;
            KitchenKit.Make(GameNamesSteps.Objects.PaintCover, Vector3.zero, root);

            KitchenKit.Make(GameNamesSteps.Objects.TapFrame, new Vector3(0.0f, 4.0f, 0.0f));
            pourTarget = KitchenKit.Make(GameNamesSteps.Objects.PourTarget, Vector3.zero);
            KitchenKit.Box(pourTarget, new Vector2(2.0f, 2.0f)).center = new Vector3(0.0f, 0.0f, 0.5f);
            servingTarget = KitchenKit.Make(GameNamesSteps.Objects.ServingTarget, new Vector3(0.0f, 2.5f, 0.0f));
            KitchenKit.Box(servingTarget, new Vector2(2.0f, 1.5f)).center = new Vector3(0.0f, 0.0f, 0.5f);
            firstBowl = Bowl(GameNamesSteps.Objects.FirstBowl, FirstHome);
            secondBowl = Bowl(GameNamesSteps.Objects.SecondBowl, SecondHome);
            pot = KitchenKit.Make(GameNamesSteps.Objects.Pot, PotAt);
            pour1 = KitchenKit.Make(GameNamesSteps.Objects.PourEmitter1, PotAt).AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            pour2 = KitchenKit.Make(GameNamesSteps.Objects.PourEmitter2, PotAt).AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            GameObject figureHolder = KitchenKit.Make(GameNamesSteps.Objects.Figure, new Vector3(-3.0f, 3.0f, 0.0f));
            figure = StepKit.Animated(figureHolder, GameNamesFoundations.Clips.FirstClip, GameNamesFoundations.Clips.SecondClip);
            figureHolder.AddComponent<TwoClipAnimator>();
            tool = KitchenKit.Pressable(GameNamesSteps.Objects.Tool, new Vector3(-4.0f, 0.0f, -2.0f), new Vector2(1.0f, 1.0f));
            front = KitchenKit.Make(GameNamesSteps.Objects.Front, new Vector3(1.0f, 1.0f, 0.0f));
            firstFilling = Shown(GameNamesSteps.Objects.FirstFilling, new Vector3(-1.0f, 4.0f, 0.0f), false);
            secondFilling = Shown(GameNamesSteps.Objects.SecondFilling, new Vector3(1.0f, 4.0f, 0.0f), false);
            crankPivot = StepKit.Pivot(GameNamesSteps.Objects.CrankPivot, new Vector3(0.0f, 0.0f, 1.0f));
            crankHandle = KitchenKit.Make(GameNamesSteps.Objects.CrankHandle, new Vector3(0.0f, 4.0f, 0.5f));
            celebration = StepKit.Effect(new Vector3(0.0f, 0.0f, -3.0f)).particleEmitter;
            for (int i = 0; i < fallingPieces; ++i)
                StepKit.Piece(GameNamesSteps.Objects.FallingPiecePrefix + i, new Vector3(-2.0f + 4.0f * i, 1.0f, 0.0f)).rigidbody.isKinematic = true;

            controller = root.AddComponent<StepSceneController>();
            controller.piecePrefabA = PieceA();
            controller.piecePrefabB = PieceB();
        }

        // The crank assembly's prefab, asleep (inactive) as a template: the bag root with its mesh, stretcher
        // and bag, the stacker, the two marks, and the crank's pivot, followers and handle.
        public static GameObject AssemblyTemplate(Vector3 at)
        {
            GameObject root = KitchenKit.Make("CrankAssembly", at);
            root.SetActive(false);
            AssemblyParts(root, at);
            return root;
        }

        public static readonly Vector3 GateOffset = new Vector3(0.0f, 3.0f, -0.3f);

        // A fill slot's place on the sequence: a row below the lying assembly.
        public static Vector3 SlotOffset(int index)
        {
            return new Vector3(1.5f * (index - 1), -2.5f, -0.3f);
        }

        static void Look(GameObject target, float side)
        {
            KitchenKit.Quad(target, new Vector2(side, side));
            KitchenKit.Sprite(target, 1);
        }

        // The first step's slot sequence as a sleeping (inactive) template: the gate, a drop slot, above; the
        // fill slots in a row below, in the child order given; the crank assembly as its final piece, lying a
        // quarter turn back (the sequence's closing turn stands it up where the bare assembly stands), its
        // crank and stacker asleep.
        public static GameObject SlotsTemplate(Vector3 at, params int[] childOrder)
        {
            GameObject root = KitchenKit.Make("CrankSlots", at);
            root.SetActive(false);
            GameObject gate = KitchenKit.Pressable(GameNamesSlots.Children.GatePiece, at + GateOffset, new Vector2(1.0f, 1.0f), root);
            Look(gate, 1.0f);
            gate.AddComponent<RevealSprite>();
            Look(KitchenKit.Make(GameNamesSlots.Children.DropHint, gate.transform.position, gate), 0.5f);
            gate.AddComponent<DropSlot>();
            foreach (int index in childOrder)
            {
                GameObject slot = KitchenKit.Pressable("Slot" + index, at + SlotOffset(index), new Vector2(1.0f, 1.0f), root);
                Look(slot, 1.0f);
                KitchenKit.Quad(KitchenKit.Make(GameNamesSlots.Children.FilledLook, slot.transform.position, slot), new Vector2(1.0f, 1.0f));
                GameObject picture = KitchenKit.Make("Picture", slot.transform.position + new Vector3(0.0f, 0.0f, -0.1f), slot);
                Look(picture, 0.8f);
                picture.AddComponent<RevealSprite>();
                slot.AddComponent<FillSlot>().index = index;
            }
            GameObject final = KitchenKit.Make(GameNamesSlots.Children.FinalPiece, at, root);
            AssemblyParts(final, at);
            final.GetComponentsInChildren<DragRotator>(true)[0].enabled = false;
            final.GetComponentsInChildren<LayerStacker>(true)[0].enabled = false;
            final.transform.localRotation = Quaternion.Euler(0.0f, 0.0f, -90.0f);
            root.AddComponent<SlotSequence>();
            return root;
        }

        static void AssemblyParts(GameObject root, Vector3 at)
        {
            KitchenKit.Quad(root, new Vector2(1.0f, 3.0f));
            root.AddComponent<MeshStretcher>().stretchVertically = true;
            root.AddComponent<SqueezeBag>().reverseAtHalf = true;
            GameObject stacker = KitchenKit.Make("Stacker", at + new Vector3(2.0f, -2.0f, 0.0f), root);
            stacker.AddComponent<LayerStacker>().layerPrefab = KitchenKit.Make("Layer", new Vector3(30.0f, 30.0f, 0.0f));
            KitchenKit.Make(GameNamesSteps.Shared.FirstMark, at + new Vector3(-1.0f, 1.0f, -0.2f), root);
            KitchenKit.Make(GameNamesSteps.Shared.SecondMark, at + new Vector3(1.0f, 1.0f, -0.2f), root);
            StepKit.Pivot(GameNamesSteps.Shared.CrankPivot, at, root);
            KitchenKit.Make(GameNamesSteps.Shared.CrankFollowerA, at, root);
            KitchenKit.Make(GameNamesSteps.Shared.CrankFollowerB, at, root);
            KitchenKit.Pressable("Handle", at + new Vector3(0.0f, 4.0f, -0.5f), new Vector2(1.0f, 1.0f), root).AddComponent<DragRotator>();
        }

        // The step-1 activity with the slot sequence's template and the two pieces it sends.
        public StepCrankActivity SlotActivity(Vector3 assemblyAt, params int[] childOrder)
        {
            return Activity(assemblyAt, SlotsTemplate(assemblyAt, childOrder));
        }

        // The step-1 activity with the assembly's template and the two pieces it sends.
        public StepCrankActivity Activity(Vector3 assemblyAt, GameObject template = null)
        {
            KitchenKit.Make(GameNamesSteps.Shared.LayerReceiver, new Vector3(0.0f, -4.0f, 0.0f));
            KitchenKit.Make(GameNamesSteps.Objects.FirstMover, new Vector3(-4.0f, -4.0f, -0.2f)).AddComponent<FirstMover>();
            GameObject second = KitchenKit.Pressable(GameNamesSteps.Objects.SecondMover, new Vector3(4.0f, -4.0f, -0.2f), new Vector2(0.8f, 0.8f));
            second.AddComponent<AudioSource>();
            StepKit.Animated(second, "Squeeze");
            second.AddComponent<SecondMover>().pressClip = SceneClips.Clip("Press", 0.25f);
            var activity = KitchenKit.Make(GameNamesSteps.Objects.CrankActivity, Vector3.zero).AddComponent<StepCrankActivity>();
            activity.crank = template != null ? template : AssemblyTemplate(assemblyAt);
            return activity;
        }

        // The first frame: the introduction has run and the scene waits in step 1.
        public void Begin()
        {
            Stepper.Step(1);
        }

        // Straight to a step, as the one before would have left it.
        public void Enter(int step)
        {
            controller.Step = step;
            Stepper.Step(1);
        }

        public static Vector2 Pixel(Vector3 world)
        {
            return KitchenKit.Pixel(world);
        }

        // A press on the object, dragged to the point, released there.
        public static void Drag(GameObject held, Vector3 to)
        {
            Vector2 from = Pixel(held.transform.position);
            SceneFinger.Down(from);
            Vector2 step = (Pixel(to) - from) / 4.0f;
            for (int i = 1; i <= 4; ++i)
                SceneFinger.Move(from + step * i);
            SceneFinger.Up(Pixel(to));
        }
    }
}
