using System;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The deliver-and-stir game played to its end from a saved floor: the seated customer's game comes
    // through the loader; the delivery plays by itself; then each tool is taken from its character's hand,
    // carried into the pot and held there while it spins, a decoration is popped out between them; then the
    // serving scene, with the save patched: the customer gone, a dirty plate on its chair.
    public sealed class DeliverStirDrive : GameDrive, IGameDrive
    {
        const int Seed = 20467;
        const int TransitionFrames = 400;
        // The mover's 1.5 s, the reaction, then 2 s more.
        const int DeliveryFrames = 360;
        // A second before the first step, then about 30 growths of three turns each.
        const int StirFrames = 500;
        const int PopFrames = 60;
        const int LeaveFrames = 320;
        const int ServedId = 8;
        const int ServedChair = 2;
        const int OtherId = 9;
        const int OtherChair = 5;
        const Game ServedGame = Game.MiniDeliverStir;
        public const string DeliveryShot = "DeliverStirDelivery.png";
        public const string StirringShot = "DeliverStirStirring.png";

        DeliverAndStirDirector m_Director;

        static Vector3 PotAt()
        {
            return GameObject.Find(GameNamesDeliverStir.Objects.Pot).transform.position;
        }

        // The tool in play pressed in its character's hand, carried in a few moves to the pot and held there
        // until it has spun the pot's contents to their limit and is gone.
        void Stir(string name, int turn)
        {
            SpinningStirTool tool = null;
            Vector3 from = Vector3.zero;
            Step(name + " is presented", 40, () => m_Director.tools.current == turn &&
                                                  m_Director.tools.step == ToolSequencer.ToolStep.AwaitingPlacement, () =>
            {
                tool = m_Director.tools.CurrentTool();
                from = tool.transform.position;
                Press(OnScreen(from));
            });
            for (int i = 1; i <= 4; ++i)
            {
                float t = i / 4.0f;
                After(name + ": carried " + i, 1, () => Move(OnScreen(from + (PotAt() - from) * t)));
            }
            Step(name + " sits in the pot", 10, () => tool.inPlace, () =>
            {
                Count(tool.transform.parent == null || tool.transform.parent.GetComponent<CharacterAnimator>() == null,
                      name + " left its character's hand");
                Count(Mathf.Abs(tool.transform.position.x - PotAt().x) < 1e-4f, name + " snapped to the pot");
            });
            if (turn == 1)
                After(name + " has spun a while", 90, () => Screenshot(StirringShot));
            Step(name + " spins until it is gone", StirFrames, () => tool == null, () => Release(OnScreen(PotAt())));
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            PlayFromSavedFloor(ServedGame, Animal.Fox, ServedId, ServedChair, Animal.Pig, Game.MiniKitchen, OtherId, OtherChair, null);
        }

        public void PlayGame()
        {
            Step("the deliver-and-stir game arrives", TransitionFrames, () => Arrived(ServedGame.ToString()) &&
                                                                       Object.FindObjectOfType(typeof(DeliverAndStirDirector)) != null, () =>
            {
                m_Director = (DeliverAndStirDirector)Object.FindObjectOfType(typeof(DeliverAndStirDirector));
                Count(m_Director.delivery != null && m_Director.tools != null, "the delivery and the tools are there");
                Count(!m_Director.tools.enabled, "the tools wait");
            });
            Step("the mover arrives and the character reacts", DeliveryFrames, () => m_Director.delivery.reactor.reacted, () =>
            {
                Count(m_Director.delivery.mover.arrived, "the reaction follows the arrival");
                Screenshot(DeliveryShot);
            });
            Step("the delivery is done and the stirring shows", DeliveryFrames, () => m_Director.step == DeliverAndStirDirector.DeliverAndStirStep.Stirring, () =>
            {
                Count(GameObject.Find(GameNamesDeliverStir.Objects.Delivered + "(Clone)") != null, "the delivered object is there");
                Count(InputDispatcher.RayCamera == m_Director.stirCamera.camera, "presses through the stirring camera");
                Count(Camera.main == m_Director.stirCamera.camera, "the stirring camera is the main one");
            });
            Stir("the first tool", 1);

            PopOutDecoration decoration = null;
            Step("a decoration is pressed", 10, () => true, () =>
            {
                decoration = GameObject.Find(GameNamesDeliverStir.Objects.DecorationPrefix + 1).GetComponent<PopOutDecoration>();
                Press(OnScreen(decoration.transform.position));
            });
            After("it is held", 1, () => Release(OnScreen(decoration.transform.position)));
            Step("it pops out", 5, () => decoration.busy, null);
            Step("and comes back", PopFrames, () => !decoration.busy, null);

            Stir("the second tool", 2);
            Step("both tools are done", 20, () => m_Director.tools.done, null);
            Step("the serving scene", LeaveFrames + TransitionFrames, () => Arrived(GameNames.Scenes.Serving), null);
        }
    }
}
