using System;
using System.Collections.Generic;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // A drive over the game's own scenes, which change through the scene loader.
    public abstract class GameDrive : SceneDrive
    {
        int m_TapPhase;
        Vector3 m_TapAt;

        // No tap under way: a step may end here or pick its next target.
        protected bool TapIdle
        {
            get { return m_TapPhase == 0; }
        }

        // A press at the point, held a frame (a touch reaches the game a frame after the call), then released;
        // true at the release. The point is read only when the press begins.
        protected bool Tapped(Vector3 world)
        {
            if (m_TapPhase == 0)
            {
                m_TapAt = OnScreen(world);
                Press(m_TapAt);
                m_TapPhase = 1;
                return false;
            }
            if (m_TapPhase == 1)
            {
                m_TapPhase = 2;
                return false;
            }
            Release(m_TapAt);
            m_TapPhase = 0;
            return true;
        }

        // The same on an object, once its collider is on.
        protected bool Tapped(Collider target)
        {
            if (m_TapPhase == 0 && (target == null || !target.enabled))
                return false;
            return Tapped(m_TapPhase == 0 ? target.transform.position : Vector3.zero);
        }

        // Pressed where it is once it is there with its collider on, carried in four moves to the point, let go there.
        protected void Carry(string name, Func<GameObject> item, Func<Vector3> to)
        {
            Vector3 from = Vector3.zero;
            Vector3 target = Vector3.zero;
            Step(name + ": pressed", 20, () => item() != null && (item().collider == null || item().collider.enabled), () =>
            {
                from = item().transform.position;
                target = to();
                Press(OnScreen(from));
            });
            for (int i = 1; i <= 4; ++i)
            {
                float t = i / 4.0f;
                After(name + ": carried " + i, 1, () => Move(OnScreen(from + (target - from) * t)));
            }
            After(name + ": let go", 1, () => Release(OnScreen(target)));
        }

        // The scene is the loaded one and neither the loader nor a level load is under way.
        protected static bool Arrived(string scene)
        {
            return Application.loadedLevelName == scene && SceneLoader.IsIdle && !Application.isLoadingLevel;
        }

        const int SavedFloorFrames = 200;

        // A customer game played from a saved floor of two seated customers: the floor's tap on the served one
        // (what it records, then its scene change), the game to the serving scene, then the save as the game
        // left it: the served customer gone, a plate on its chair, the other one still seated.
        protected void PlayFromSavedFloor(Game game, Animal animal, int served, int chair, Animal otherAnimal, Game otherGame,
                                          int other, int otherChair, Action done)
        {
            MiniGameDriveSave.Write(MiniGameDriveSave.Seated(0, animal, game, served, chair),
                                    MiniGameDriveSave.Seated(1, otherAnimal, otherGame, other, otherChair));
            Step("the floor is up", SavedFloorFrames, () => Arrived(GameNames.Scenes.Floor), () =>
                MiniGameDriveSave.Serve(game, animal, served, chair));
            ((IGameDrive)this).PlayGame();
            Step("the save is patched", 1, () => true, () =>
            {
                CheckServed(served, chair, other, otherChair);
                if (done != null)
                    done();
            });
        }

        // The saved floor after a served customer's game: it has gone and left a plate, the other one sits on.
        protected void CheckServed(int served, int chair, int other, int otherChair)
        {
            Count(GameSaveFile.Create().Exists(), "the save file is there");
            List<int> seated = MiniGameDriveSave.SeatedIds(), plates = MiniGameDriveSave.PlateChairs();
            Count(!seated.Contains(served), "the served customer has gone from its chair");
            Count(seated.Contains(other), "the other customer still sits");
            Count(plates.Contains(chair), "a dirty plate on its chair");
            Count(!plates.Contains(otherChair), "none on the other's");
        }
    }

    // A mini-game's drive that can play its game inside a longer drive: from the scene change a seated
    // customer's tap starts to the game's end (the loader on its way to the serving scene, or the floor).
    public interface IGameDrive
    {
        void PlayGame();
    }
}
