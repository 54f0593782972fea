using System;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The step scene played to its end from a saved floor: the seated customer's game comes through the
    // loader; the slots' gate pressed away and the slots filled in index order; once the sequence's turn has
    // woken the assembly, its crank turned and its bag squeezed 17 times; the falling pieces tapped away; the
    // shape painted by dragging the brush; the first bowl poured into the pot; the pot stirred with the tool
    // from the character's hand; both bowls delivered; the bowls' crank turned; then the serving scene, with
    // the save patched: the customer gone, a dirty plate on its chair.
    public class StepsDrive : GameDrive, IGameDrive
    {
        const int Seed = 20465;
        const int TransitionFrames = 400;
        const int CrankFrames = 360;
        const int GateFrames = 90;
        // Every slot's press, held and let go, with a frame to show the next.
        const int SlotFrames = 60;
        const int TurnFrames = 90;
        const int MoverFrames = 140;
        const int SqueezeFrames = 17 * 3 + 30;
        const int TapFrames = 200;
        const int PaintFrames = 1600;
        const int StirFrames = 500;
        const int ServedId = 8;
        const int ServedChair = 2;
        const int OtherId = 9;
        const int OtherChair = 5;
        const Game ServedGame = Game.MiniSteps;

        StepSceneController m_Scene;
        StepCrankActivity m_Activity;
        DragRotator m_Crank;
        SlotSequence m_Slots;
        int m_Moves;

        // Hooks for a timing drive: each frame of the assembly's crank, of painting, of a wait in the delivering
        // step before the first bowl is carried (no wait here) and of the bowls' crank; then the end.
        protected virtual void CrankFrame()
        {
        }

        protected virtual void PaintFrame()
        {
        }

        protected virtual int DeliverWait
        {
            get { return 0; }
        }

        protected virtual void DeliverFrame()
        {
        }

        protected virtual void BowlCrankFrame()
        {
        }

        protected virtual void Done()
        {
        }

        static GameObject Named(string name)
        {
            return GameObject.Find(name);
        }

        // Back and forth in rows over the painter, a quarter unit a frame.
        Vector3 PaintPoint(int move)
        {
            const int PerRow = 18;
            const int Rows = 9;
            int row = (move / PerRow) % Rows;
            int along = move % PerRow;
            float x = -2.2f + along * 0.25f;
            if (row % 2 == 1)
                x = -x;
            return Named(GameNamesSteps.Objects.Painter).transform.position + new Vector3(x, -2.2f + row * 0.55f, 0.0f);
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            PlayFromSavedFloor(ServedGame, Animal.Bunny, ServedId, ServedChair, Animal.Dog, Game.MiniPizza, OtherId, OtherChair, Done);
        }

        // From the scene change a seated customer's tap starts to the serving scene.
        public void PlayGame()
        {
            Step("the step scene arrives", TransitionFrames, () => Arrived(ServedGame.ToString()) &&
                                                                Object.FindObjectOfType(typeof(StepSceneController)) != null, () =>
            {
                m_Scene = (StepSceneController)Object.FindObjectOfType(typeof(StepSceneController));
                m_Activity = (StepCrankActivity)Object.FindObjectOfType(typeof(StepCrankActivity));
            });
            Step("the slots are put in", 20, () => m_Scene.Step == 1 && m_Activity.state == 1 && m_Activity.crank != null &&
                                                   m_Activity.crank.GetComponent<SlotSequence>() != null, () =>
            {
                m_Slots = m_Activity.crank.GetComponent<SlotSequence>();
                m_Crank = m_Activity.crank.GetComponentInChildren<DragRotator>();
                Count(m_Crank != null && !m_Crank.enabled, "the crank sleeps behind the slots");
            });
            Step("the gate is pressed", 10, () => m_Slots.gatePiece != null && Tapped(m_Slots.gatePiece.position), null);
            Step("the gate floats away", GateFrames, () => m_Slots.IsGateGone() && m_Slots.state == SlotSequence.WaitingForFill, null);
            int filled = 0;
            bool inOrder = true;
            Vector3 shown = Vector3.zero;
            Step("the slots are filled in index order", SlotFrames, () =>
            {
                if (TapIdle && m_Slots.state == SlotSequence.WaitingForFinal)
                    return true;
                if (TapIdle)
                {
                    if (m_Slots.state != SlotSequence.WaitingForFill)
                        return false;
                    inOrder &= m_Slots.currentSlot.index == filled;
                    shown = m_Slots.currentSlot.transform.position;
                }
                if (Tapped(shown))
                    ++filled;
                return false;
            }, () =>
            {
                Equal(m_Slots.slots.Length, filled, "one press a slot");
                Count(inOrder, "the slots shown in index order");
                Count(!m_Crank.enabled && m_Crank.progress == DragRotator.StartProgress, "the crank still asleep as the turn begins");
            });
            Step("the turn wakes the crank", TurnFrames, () => m_Slots.IsCompleted(), () =>
            {
                Count(m_Crank.enabled, "the crank awake");
                Press(OnScreen(m_Crank.transform.position));
            });
            Step("its crank is turned", CrankFrames, () =>
            {
                CrankFrame();
                return m_Crank.done;
            }, () =>
            {
                Release(OnScreen(m_Crank.transform.position));
                Count(m_Crank.progress > 1.0f, "the crank's progress passed 1");
            });
            SecondMover second = null;
            Step("the pieces reach the marks", MoverFrames, () =>
            {
                second = (SecondMover)Object.FindObjectOfType(typeof(SecondMover));
                FirstMover first = (FirstMover)Object.FindObjectOfType(typeof(FirstMover));
                return m_Activity.state == 2 && second != null && second.collider.enabled && first.HasArrived();
            }, null);
            int squeezes = 0;
            Step("the bag is squeezed empty", SqueezeFrames, () =>
            {
                if (TapIdle && m_Activity.IsGone())
                    return true;
                if (TapIdle && second == null)
                    return false;
                if (Tapped(TapIdle ? second.transform.position : Vector3.zero))
                    ++squeezes;
                return false;
            }, () => Equal(17, squeezes, "17 squeezes empty the bag"));
            Step("the scene goes on to tapping", 10, () => m_Scene.Step == 2 && m_Activity.IsDone(), () =>
            {
                Count(m_Slots == null, "the sequence went with its assembly");
                Count(Physics.gravity.y > -10.0f, "normal gravity until tapping begins");
            });
            Step("the pieces are tapped away", TapFrames, () =>
            {
                if (TapIdle && m_Scene.Step >= 3)
                    return true;
                Vector3 at = new Vector3(3.2f, 4.5f, 0.0f);
                if (TapIdle && m_Scene.ringB != null && m_Scene.ringB.Count > 0)
                    at = m_Scene.ringB[0].transform.position;
                Tapped(at);
                return false;
            }, () => Count(Physics.gravity.y < -90.0f, "ten times gravity while the copies fall"));
            Step("painting begins a second later", 80, () => m_Scene.Step == 4, () =>
                Count(Mathf.Abs(Physics.gravity.y + 9.81f) < 1e-3f, "normal gravity again"));
            Step("the shape is painted by dragging", PaintFrames, () =>
            {
                if (m_Scene.Step != 4)
                    return true;
                PaintFrame();
                if (m_Moves == 0)
                    Press(OnScreen(PaintPoint(0)));
                else
                    Move(OnScreen(PaintPoint(m_Moves)));
                ++m_Moves;
                return false;
            }, () =>
            {
                Release(OnScreen(PaintPoint(m_Moves)));
                GameObject painter = Named(GameNamesSteps.Objects.Painter);
                Count(painter != null && painter.GetComponent<TiltPainter>() == null, "the painter's component went, its object stays");
            });
            After("the finger is up", 2, null);
            Carry("the first bowl", () => Named(GameNamesSteps.Objects.FirstBowl), () => Vector3.zero);
            Step("it pours", 10, () => m_Scene.Step == 6, () =>
                Count(m_Scene.ringA.Count == StepSceneController.RingCount &&
                      m_Scene.ringA[0].transform.parent == Named(GameNamesSteps.Objects.Pot).transform, "its ring in the pot"));
            Vector3 stirAt = Vector3.zero;
            int stirs = 0;
            Step("the tool is taken from the hand", 20, () => m_Scene.tool != null &&
                 m_Scene.tool.transform.parent != null && m_Scene.tool.transform.parent.name == GameNamesSteps.Objects.Hand, () =>
            {
                stirAt = Named(GameNamesSteps.Objects.Pot).transform.position;
                Press(OnScreen(m_Scene.tool.transform.position));
            });
            After("the tool is held", 1, null);
            Step("the pot is stirred", StirFrames, () =>
            {
                if (m_Scene.Step != 6)
                    return true;
                Move(OnScreen(stirAt + new Vector3(stirs++ % 2 == 0 ? 0.5f : -0.5f, 0.0f, 0.0f)));
                return false;
            }, () => Release(OnScreen(stirAt)));
            Step("delivering begins 2 s later", 160, () => m_Scene.Step == 8, null);
            int waited = 0;
            Step("the rings wait around the bowls", DeliverWait + 2, () =>
            {
                if (waited++ >= DeliverWait)
                    return true;
                DeliverFrame();
                return false;
            }, null);
            Vector3 serving = new Vector3(0.0f, 2.5f, 0.0f);
            Carry("the first bowl to the serving target", () => Named(GameNamesSteps.Objects.FirstBowl), () => serving);
            Step("it is delivered", 10, () => m_Scene.delivered == 1, () =>
                Count(Named(GameNamesSteps.Objects.FirstFilling).renderer.enabled, "the first filling shows"));
            After("the finger is up again", 2, null);
            Carry("the second bowl to the serving target", () => Named(GameNamesSteps.Objects.SecondBowl), () => serving);
            Step("both delivered: the crank", 10, () => m_Scene.Step == 9 && m_Scene.delivered == 2, null);
            Vector3 crankAt = Vector3.zero;
            After("the crank is held", 2, () =>
            {
                crankAt = Named(GameNamesSteps.Objects.CrankPivot).transform.position + new Vector3(2.0f, 0.5f, 0.0f);
                Press(OnScreen(crankAt));
            });
            Step("the bowls' crank is turned", CrankFrames, () =>
            {
                BowlCrankFrame();
                return m_Scene.Step >= 10;
            }, () =>
            {
                Release(OnScreen(crankAt));
                Count(Mathf.Abs(Physics.gravity.y + 9.81f) < 1e-3f, "normal gravity on leaving: " + Physics.gravity);
            });
            Step("the serving scene", 200 + TransitionFrames, () => Arrived(GameNames.Scenes.Serving), null);
        }
    }
}
