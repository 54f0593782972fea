using System.Collections.Generic;
using System.IO;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // Decorate and bake played to its end through the pointer from a saved floor: the seated customer's game
    // comes through the loader; each item, once landed, rubbed over in rows until decorated, cooked where it
    // lies, then dragged to the receiver; after the last the loader is on its way to the floor and the save
    // file is as it was.
    public class DecorateDrive : GameDrive, IGameDrive
    {
        const int Seed = 20662;
        const int FloorFrames = 200;
        const int TransitionFrames = 400;
        const int ServedId = 3;
        const int ServedChair = 1;
        const int OtherId = 4;
        const int OtherChair = 2;
        const Game ServedGame = Game.MiniDecorate;
        const int HoldFrames = 2;
        const float RowSpacing = 0.92f;

        PlacementSceneDirector m_Director;
        BoundsPlacementGame m_Item;
        readonly List<Vector3> m_Points = new List<Vector3>();
        int m_Next;
        int m_Moved;
        Vector3 m_Last;
        string m_Saved;

        // Each rubbing frame of an item, before the next rub; a timing drive that answers true rubs on its
        // own, and the drive waits.
        protected virtual bool RubFrame(BoundsPlacementGame item)
        {
            return false;
        }

        // The frames such rubbing adds to an item's.
        protected virtual int ExtraRubFrames { get { return 0; } }

        // After the last step's checks.
        protected virtual void Done()
        {
        }

        void Plan()
        {
            m_Points.Clear();
            m_Next = 0;
            Vector3 centre = m_Item.transform.position;
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 5; ++column)
                    m_Points.Add(centre + new Vector3(-1.84f + RowSpacing * (row % 2 == 0 ? column : 4 - column), -1.84f + RowSpacing * row, 0.0f));
        }

        static string SaveText()
        {
            return File.Exists(GameSaveFile.FilePath) ? File.ReadAllText(GameSaveFile.FilePath) : null;
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            MiniGameDriveSave.Write(MiniGameDriveSave.Seated(0, Animal.Cat, ServedGame, ServedId, ServedChair),
                                    MiniGameDriveSave.Seated(1, Animal.Dog, Game.MiniPizza, OtherId, OtherChair));
            // What the floor's tap on the seated customer records, then its scene change.
            Step("the floor is up", FloorFrames, () => Arrived(GameNames.Scenes.Floor), () =>
            {
                m_Saved = SaveText();
                MiniGameDriveSave.Serve(ServedGame, Animal.Cat, ServedId, ServedChair);
            });
            PlayGame();
            Step("nothing saved", 1, () => true, () =>
            {
                Count(SaveText() == m_Saved, "the save file as it was");
                Count(MiniGameDriveSave.SeatedIds().Contains(ServedId), "the customer still seated");
            });
            Step("the floor again", TransitionFrames, () => Arrived(GameNames.Scenes.Floor), Done);
        }

        public void PlayGame()
        {
            Step("the game is up", TransitionFrames, () =>
            {
                if (!Arrived(ServedGame.ToString()))
                    return false;
                m_Director = (PlacementSceneDirector)Object.FindObjectOfType(typeof(PlacementSceneDirector));
                return m_Director != null && m_Director.items != null;
            }, () => Equal(MiniDecorateScene.Items, m_Director.itemCount, "every item found"));
            for (int i = 0; i < MiniDecorateScene.Items; ++i)
            {
                string name = "item " + (i + 1);
                Step(name + ": lands", 400, () => m_Director.step == PlacementStep.WaitDecorated, () =>
                {
                    m_Item = m_Director.items[m_Director.currentIndex];
                    Plan();
                    Press(OnScreen(m_Item.transform.position));
                });
                After(name + ": pressed", HoldFrames, null);
                Step(name + ": rubbed", 200 + ExtraRubFrames, () =>
                {
                    if (m_Director.step != PlacementStep.WaitDecorated || m_Next >= m_Points.Count)
                        return true;
                    if (RubFrame(m_Item))
                        return false;
                    m_Last = OnScreen(m_Points[m_Next++]);
                    Move(m_Last);
                    return false;
                }, () => Release(m_Last));
                Step(name + ": cooked", 400, () => m_Director.step == PlacementStep.Delivering, () =>
                {
                    Count(m_Item.cooked, name + ": every decoration cooked");
                    Press(OnScreen(m_Item.transform.position));
                    m_Moved = 0;
                });
                After(name + ": taken up", HoldFrames, null);
                Step(name + ": dragged to the receiver", 30, () =>
                {
                    if (m_Item == null || m_Item.state == BoundsPlacementGame.Delivered)
                        return true;
                    ++m_Moved;
                    Vector3 at = m_Item.transform.position;
                    m_Last = OnScreen(new Vector3(at.x - 0.4f, at.y, at.z));
                    Move(m_Last);
                    return false;
                }, () => Release(m_Last));
            }
            Step("the game ends", 400, () => SceneLoader.NextScene == GameNames.Scenes.Floor && !SceneLoader.IsIdle, null);
        }
    }
}
