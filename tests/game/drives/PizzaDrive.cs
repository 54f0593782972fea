using System.Collections.Generic;
using HalvoEngine;

namespace HalvoDrives
{
    // The pizza played to its end through the pointer: the tool taken from the character and rubbed over the
    // inner area in rows until it is full, each ingredient dragged from its bowl onto the pizza, then the
    // result overlay (the game's camera off) and its countdown started by its button; when the countdown
    // ends the customer has left the save with a plate on its chair and the loader is on its way to the
    // serving scene.
    public sealed class PizzaDrive : GameDrive, IGameDrive
    {
        const int Seed = 20631;
        const int FloorFrames = 200;
        const int TransitionFrames = 160;
        const int Customer = 4;
        const int Chair = 2;
        const int PizzaGameType = 0;
        const float RowSpacing = 0.21f;
        const int DragFrames = 3;
        // The press reaches the game a frame after it is queued: it lands before a drag begins.
        const int HoldFrames = 2;

        PizzaGameController m_Game;
        PizzaDragItem m_Tool;
        readonly List<Vector3> m_Rows = new List<Vector3>();
        int m_Next;
        Vector3 m_TipOffset;
        Vector3 m_Last;
        PizzaIngredientBehaviour m_Ingredient;
        int m_Moved;

        // Tip points 0.21 apart in rows over the inner area, each row back the way the last came.
        void PlanRows()
        {
            Bounds area = m_Game.pizza.innerArea.gameObject.collider.bounds;
            int across = (int)((area.size.x - 0.1f) / RowSpacing) + 1;
            int up = (int)((area.size.y - 0.1f) / RowSpacing) + 1;
            for (int row = 0; row < up; ++row)
                for (int column = 0; column < across; ++column)
                    m_Rows.Add(new Vector3(area.min.x + 0.05f + RowSpacing * (row % 2 == 0 ? column : across - 1 - column),
                                           area.min.y + 0.05f + RowSpacing * row, 0.0f));
        }

        PizzaIngredientBehaviour NextIngredient()
        {
            foreach (Object each in Object.FindObjectsOfType(typeof(PizzaIngredientBehaviour)))
            {
                var ingredient = (PizzaIngredientBehaviour)each;
                if (!ingredient.placed)
                    return ingredient;
            }
            return null;
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            // From the floor by the scene loader, as a tapped customer leads there.
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor, () =>
            {
                var game = (GastrovellClientBehaviour.GameType)PizzaGameType;
                MiniGameDriveSave.Write(MiniGameDriveSave.Seated(0, MiniGameAnimalType.Cat, game, Customer, Chair));
                MiniGameDriveSave.Record(game, MiniGameAnimalType.Cat, Customer, Chair);
                SceneLoader.NextScene = GameNames.GameTypes.MiniPizza;
                Application.LoadLevelAdditive(GameNames.Scenes.Loader);
            });
            PlayGame();
            Step("the save is patched", 1, () => true, () =>
            {
                Count(!MiniGameDriveSave.SeatedIds().Contains(Customer), "the served customer left the save");
                Count(MiniGameDriveSave.PlateChairs().Contains(Chair), "a plate on its chair");
            });
        }

        public void PlayGame()
        {
            Step("the loader brings the pizza", TransitionFrames, () => !SceneLoader.IsIdle, null);
            Step("the loader is done", TransitionFrames, () => SceneLoader.IsIdle, () =>
            {
                Equal(GameNames.GameTypes.MiniPizza, Application.loadedLevelName, "the pizza loaded");
                Equal(1, Object.FindObjectsOfType(typeof(ResultOverlay)).Length, "one overlay over the game");
            });
            Step("the pizza is up", 60, () =>
            {
                m_Game = (PizzaGameController)Object.FindObjectOfType(typeof(PizzaGameController));
                m_Tool = (PizzaDragItem)Object.FindObjectOfType(typeof(PizzaDragItem));
                return m_Game != null && m_Tool != null && m_Tool.tip != null && m_Game.pizza != null && m_Game.pizza.innerArea != null;
            }, () =>
            {
                PlanRows();
                m_TipOffset = m_Tool.tip.position - m_Tool.transform.position;
                Press(OnScreen(m_Tool.transform.position));
            });
            After("the tool is taken", HoldFrames, () => Count(m_Tool.detached && m_Tool.dragging, "the tool out of the character's hand"));
            Step("the spread is rubbed in", 420, () =>
            {
                if (m_Tool == null || m_Tool.full || m_Next >= m_Rows.Count)
                    return true;
                m_Last = OnScreen(m_Rows[m_Next++] - m_TipOffset);
                Move(m_Last);
                return false;
            }, () =>
            {
                Release(m_Last);
                Count(m_Tool == null || m_Tool.full, "the tool filled up, " + m_Next + " strokes");
            });
            Step("the spread is done", 10, () => m_Game.state >= PizzaGameController.Toppings, null);
            for (int i = 0; i < MiniPizzaScene.Ingredients; ++i)
            {
                string name = "ingredient " + (i + 1);
                int each = i;
                After(name + ": pressed in its bowl", 1, () =>
                {
                    m_Ingredient = NextIngredient();
                    if (Count(m_Ingredient != null, name + ": one left to place"))
                        Press(OnScreen(m_Ingredient.transform.position));
                    m_Moved = 0;
                });
                // Ingredients may lie over each other in a bowl: the one the finger took is the one dragged.
                After(name + ": held", HoldFrames, () =>
                {
                    m_Ingredient = null;
                    foreach (Object found in Object.FindObjectsOfType(typeof(PizzaIngredientBehaviour)))
                        if (((PizzaIngredientBehaviour)found).dragging && !((PizzaIngredientBehaviour)found).placed)
                            m_Ingredient = (PizzaIngredientBehaviour)found;
                    Count(m_Ingredient != null, name + ": picked up");
                });
                Vector3 onPizza = new Vector3(-1.0f + 0.7f * each, 0.2f + 0.4f * (each % 2), 0.0f);
                Step(name + ": dragged onto the pizza", DragFrames + 2, () =>
                {
                    m_Last = OnScreen(m_Game.transform.position + onPizza);
                    Move(m_Last);
                    return ++m_Moved >= DragFrames;
                }, () => Release(m_Last));
                After(name + ": placed", 2, () => Count(m_Ingredient != null && m_Ingredient.placed, name + ": on the pizza"));
            }
            ResultOverlay overlay = null;
            Step("the overlay takes over", 260, () =>
            {
                overlay = m_Game.overlay;
                return overlay != null && overlay.overlayCamera != null && overlay.overlayCamera.GetComponent<Camera>().enabled;
            }, () =>
            {
                Count(!m_Game.gameCamera.GetComponent<Camera>().enabled, "the game's camera off");
                Count(InputDispatcher.RayCamera == overlay.overlayCamera.GetComponent<Camera>(), "presses through the overlay's view");
                Equal(1, overlay.resultBehaviour.resultVariant, "the overlay's variant");
                Transform button = overlay.transform.Find(GameNames.Children.StartButton);
                if (Count(button != null, "the overlay's start button"))
                    Press(overlay.overlayCamera.GetComponent<Camera>().WorldToScreenPoint(button.position));
            });
            After("the start button is let go", HoldFrames, () => Release(Vector3.zero));
            Step("the countdown's end", 900, () => SceneLoader.NextScene == GameNames.Scenes.Serving && !SceneLoader.IsIdle, null);
        }
    }
}
