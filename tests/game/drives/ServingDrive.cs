using HalvoEngine;

namespace HalvoDrives
{
    // The served customer's meal: from the floor to the serving scene by the loader, the food dragged from
    // the table to the animal's mouth, the chewing and the celebration, and back on the floor with one
    // more round played and the standard gravity again.
    public sealed class ServingDrive : GameDrive
    {
        const int Seed = 20265;
        const int FloorFrames = 200;
        const int TransitionFrames = 200;
        const int DragFrames = 12;
        const int HoldFrames = 30;
        // 70 chewing frames, then 4 s (256 frames) to the leave, then the loader back.
        const int ChewFrames = 90;
        const int LeaveFrames = 256 + TransitionFrames;

        FoodItem m_Food;
        EatingCharacter m_Character;
        Vector3 m_From;
        Vector3 m_To;
        int m_Rounds;
        string m_Dish;

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor, () =>
            {
                m_Dish = GameNames.Dishes.Name(0) + GameNames.Children.FoodSuffix;
                SavedGameState served = SavedGameState.Instance;
                served.GameType = GastrovellClientBehaviour.GameType.MiniPizza;
                served.AnimalType = MiniGameAnimalType.Bear;
                served.MiniGameResult = 0;
                SceneLoader.NextScene = GameNames.Scenes.Serving;
                Application.LoadLevelAdditive(GameNames.Scenes.Loader);
            });
            PlayServing();
        }

        // The meal from the serving scene's load to the floor again; a drive that led here itself checks
        // the dish when it knows it.
        public void PlayServing()
        {
            Step("the meal is coming", 1, () => true, () => m_Rounds = EatingGameController.roundsPlayed);
            Step("the serving scene is up", TransitionFrames, () =>
                SceneLoader.IsIdle && Application.loadedLevelName == GameNames.Scenes.Serving &&
                Object.FindObjectOfType(typeof(FoodItem)) != null && Object.FindObjectOfType(typeof(EatingCharacter)) != null, () =>
            {
                m_Food = (FoodItem)Object.FindObjectOfType(typeof(FoodItem));
                m_Character = (EatingCharacter)Object.FindObjectOfType(typeof(EatingCharacter));
                Equal(-40.0f, Physics.gravity.y, "the serving scene's gravity");
                if (m_Dish != null)
                    Equal(m_Dish, m_Food.name, "the pizza's food");
            });
            After("the food settles on the table", 40, () =>
            {
                Count(m_Food.transform.position.y < m_Character.face.transform.position.y - 2.0f, "the food lies below the face");
                m_From = Camera.main.WorldToScreenPoint(m_Food.transform.position);
                m_To = Camera.main.WorldToScreenPoint(m_Character.face.transform.position);
                Press(m_From);
            });
            Step("the food is grabbed", 4, () => m_Food.dragging, null);
            for (int i = 1; i <= DragFrames; ++i)
            {
                float share = i / (float)DragFrames;
                After("dragging " + i, 0, () => Move(Vector3.Lerp(m_From, m_To, share)));
            }
            for (int i = 0; i < HoldFrames; ++i)
                After("held at the mouth " + i, 0, () => Move(m_To));
            After("released at the mouth", 0, () => Release(m_To));
            Step("the animal eats", 10, () => m_Character.IsHit(), () => Count(m_Food.eaten, "the food is eaten"));
            Step("the chewing ends", ChewFrames, () => m_Character.IsFinished(), null);
            Step("back on the floor", LeaveFrames, () => SceneLoader.IsIdle && Application.loadedLevelName == GameNames.Scenes.Floor, () =>
            {
                Equal(m_Rounds + 1, EatingGameController.roundsPlayed, "one more round played");
                Equal(-9.81f, Physics.gravity.y, "the standard gravity again");
                Exists(GameNames.Scenes.Floor, "the floor's root");
            });
        }
    }
}
