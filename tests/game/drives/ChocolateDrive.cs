using System.Collections.Generic;
using System.Xml;
using HalvoEngine;

namespace HalvoDrives
{
    // The chocolate game from a tapped customer to the serving scene: each skewer tapped, filled with four
    // pieces dragged onto it and dragged into the open hand; a chunk dropped into the melting pot and the
    // spoon stirred around the mixture until it melts; both skewers dipped into the chocolate and brought to
    // the dipping hand. The saved floor has lost its customer and shows a plate on its chair.
    public class ChocolateDrive : GameDrive, IGameDrive
    {
        const int Seed = 20264;
        const int FloorFrames = 200;
        const int TransitionFrames = 200;
        const int ServedId = 4;
        const int ServedChair = 2;
        const GastrovellClientBehaviour.GameType ServedGame = GastrovellClientBehaviour.GameType.MiniChocolate;
        // Pieces nearest the filling point first, four per skewer.
        static readonly int[] PieceOrder = { 4, 5, 3, 6, 2, 7, 1, 8 };
        // Frames each skewer spends moving about in the chocolate.
        protected const int DipFrames = 120;

        SkewerStageDirector m_First;
        DippingStageDirector m_Dipping;
        ChocolateSpoon m_Spoon;
        Vector3 m_Pointer;
        float m_Angle;

        static GameObject Find(string name)
        {
            return GameObject.Find(name);
        }

        // Hooks for a timing drive: every stirring frame, every frame of a skewer dragged through the
        // chocolate, and the end.
        protected virtual void StirFrame()
        {
        }

        protected virtual void DipFrame()
        {
        }

        protected virtual void Done()
        {
        }

        // A press at the world point, held while the pointer goes to the target in that many frames.
        void Drag(string name, System.Func<Vector3> from, System.Func<Vector3> to, int frames)
        {
            After(name + ": pressed", 1, () =>
            {
                m_Pointer = OnScreen(from());
                Press(m_Pointer);
            });
            // A press needs a frame of its own before the pointer moves, or the move takes its place.
            After(name + ": held", 1, () => Move(m_Pointer));
            for (int i = 1; i <= frames; ++i)
            {
                int step = i;
                After(name + ": moving " + i, 0, () =>
                {
                    Vector3 target = OnScreen(to());
                    Move(Vector3.Lerp(m_Pointer, target, (float)step / frames));
                });
            }
        }

        void Lift(string name)
        {
            After(name + ": lifted", 1, () => Release(OnScreen(Camera.main.ScreenToWorldPoint(m_Pointer))));
        }

        void FillSkewer(int skewer)
        {
            string skewerName = GameNamesChocolate.Children.SkewerPrefix + skewer;
            Step("character " + skewer + " holds out its skewer", 200, () => m_First.nextCharacter >= skewer, null);
            After("skewer " + skewer + " tapped", 2, () =>
            {
                m_Pointer = OnScreen(Find(skewerName).transform.position);
                Press(m_Pointer);
            });
            After("skewer " + skewer + " tap lifted", 1, () => Release(m_Pointer));
            Step("skewer " + skewer + " at the filling point", 100, () =>
                Find(skewerName).GetComponentsInChildren<SkewerCatchZone>()[0].collider.enabled, null);
            for (int p = 0; p < 4; ++p)
            {
                string piece = GameNamesChocolate.Children.PiecePrefix + PieceOrder[(skewer - 1) * 4 + p];
                Drag(piece, () => Find(piece).transform.position, () => Find(skewerName).transform.position + new Vector3(0.0f, -1.0f, 0.0f), 8);
                Lift(piece);
                Step(piece + " settles", 100, () => Find(piece).GetComponent<ChocolateDropItem>().settled, null);
            }
            Step("skewer " + skewer + " is full", 10, () => Find(skewerName).GetComponent<ChocolateSkewer>().full, () =>
                Equal(4, Find(skewerName).GetComponentsInChildren<ChocolateDropItem>().Length, "skewer " + skewer + " holds four pieces"));
            string hand = GameNamesChocolate.Children.HandPrefix + 1;
            Drag("skewer " + skewer + " to the hand", () => Find(skewerName).collider.bounds.center,
                 () => Find(hand).transform.position, 30);
            Step("the hand takes skewer " + skewer, 60, () => Find(skewerName).transform.parent != null &&
                                                              Find(skewerName).transform.parent.GetComponent<TakingHandTrigger>() != null, null);
            Lift("skewer " + skewer + " in the hand");
            Step("skewer " + skewer + " handed over", 100, () => m_First.filledSkewers.Count == skewer, null);
        }

        void DipSkewer(int skewer)
        {
            string skewerName = GameNamesChocolate.Children.SkewerPrefix + skewer;
            string hand = GameNamesChocolate.Children.HandPrefix + 2;
            Step("holder " + skewer + " offers its skewer", 300, () => m_Dipping.nextHolder >= skewer, null);
            Vector3 deep = new Vector3(MiniChocolateScene.ServingX, MiniChocolateScene.SurfaceY - 2.0f, 0.0f);
            Drag("skewer " + skewer + " into the chocolate", () => Find(skewerName).collider.bounds.center, () => deep, 30);
            // Stirred about in the chocolate for a while, a little each frame.
            int inside = 0;
            Step("skewer " + skewer + " deep in", DipFrames + 2, () =>
            {
                if (inside >= DipFrames)
                    return true;
                DipFrame();
                float wiggle = 0.3f * Mathf.Sin(++inside * 0.4f);
                Move(OnScreen(deep + new Vector3(wiggle, 0.5f * wiggle, 0.0f)));
                return false;
            }, () => Count(Find(skewerName).GetComponent<ChocolateSkewer>().dipRatio > 0.0f, "skewer " + skewer + " coated"));
            for (int i = 1; i <= 40; ++i)
            {
                int step = i;
                After("skewer " + skewer + " to the dipping hand " + i, 0, () =>
                {
                    Move(Vector3.Lerp(OnScreen(deep), OnScreen(Find(hand).transform.position), step / 40.0f));
                });
            }
            Step("the dipping hand takes skewer " + skewer, 60, () => Find(skewerName).transform.parent != null &&
                                                                      Find(skewerName).transform.parent.GetComponent<TakingHandTrigger>() != null, () =>
            {
                m_Pointer = OnScreen(Find(hand).transform.position);
                Release(m_Pointer);
            });
            Step("skewer " + skewer + " dipped", 100, () => m_Dipping.dippedSkewers.Count == skewer, null);
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor, () =>
            {
                MiniGameDriveSave.Write(MiniGameDriveSave.Seated(0, MiniGameAnimalType.Bear, ServedGame, ServedId, ServedChair));
                MiniGameDriveSave.Serve(ServedGame, MiniGameAnimalType.Bear, ServedId, ServedChair);
            });
            PlayGame();
            Step("the save is patched", 1, () => true, () =>
            {
                Equal(0, MiniGameDriveSave.SeatedIds().Count, "the served customer left the saved floor");
                List<int> plates = MiniGameDriveSave.PlateChairs();
                Count(plates.Count == 1 && plates[0] == ServedChair, "a plate on the served customer's chair");
                Done();
            });
        }

        public void PlayGame()
        {
            Step("the chocolate scene is up", TransitionFrames, () =>
                SceneLoader.IsIdle && Application.loadedLevelName == GameNames.GameTypes.MiniChocolate, () =>
            {
                m_First = (SkewerStageDirector)Object.FindObjectOfType(typeof(SkewerStageDirector));
                m_Dipping = (DippingStageDirector)Object.FindObjectOfType(typeof(DippingStageDirector));
                m_Spoon = (ChocolateSpoon)Object.FindObjectOfType(typeof(ChocolateSpoon));
                Count(m_First != null && m_Dipping != null && m_Spoon != null, "the directors and the spoon");
            });
            FillSkewer(1);
            FillSkewer(2);
            Step("the view is at the melting pot", 300, () =>
                (Camera.main.transform.position - new Vector3(MiniChocolateScene.MeltingX, 0.0f, -10.0f)).magnitude < 0.01f, null);
            string chunk = GameNamesChocolate.Children.ChunkPrefix + 1;
            Drag(chunk, () => Find(chunk).transform.position, () => Find(GameNamesChocolate.Children.MeltingPot).transform.position, 10);
            Lift(chunk);
            Step("the spoon can be stirred", 10, () => m_Spoon.collider.enabled, null);
            After("the spoon pressed", 1, () =>
            {
                m_Angle = 0.0f;
                m_Pointer = OnScreen(m_Spoon.transform.position);
                Press(m_Pointer);
            });
            After("the spoon held", 1, () => Move(m_Pointer));
            Step("stirring until it melts", 400, () =>
            {
                if (m_Spoon.melted)
                    return true;
                StirFrame();
                m_Angle += 4.0f;
                Vector3 c = m_Spoon.mixture.transform.position;
                float r = m_Angle * 0.017453292f;
                m_Pointer = OnScreen(new Vector3(c.x + 3.0f * Mathf.Cos(r), c.y + 3.0f * Mathf.Sin(r), 0.0f));
                Move(m_Pointer);
                return false;
            }, () => Release(m_Pointer));
            Step("the view is at the dipping pot", 300, () =>
                (Camera.main.transform.position - new Vector3(MiniChocolateScene.ServingX, 0.0f, -10.0f)).magnitude < 0.01f, null);
            DipSkewer(1);
            DipSkewer(2);
            Step("the serving scene is up", 400, () => Arrived(GameNames.Scenes.Serving), null);
        }
    }
}
