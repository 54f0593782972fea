using System;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;
using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoDrives
{
    // The two-stage kitchen played to its end from a saved floor: the seated customer's game comes through
    // the loader; the button pressed through three items (the third's cover and steps tapped first); then
    // the first ingredient poured, both bowls tipped over the pot, the spoon stirred, the last ingredient
    // poured; then the serving scene, with the save patched: the customer gone, a dirty plate on its chair.
    public sealed class KitchenDrive : GameDrive, IGameDrive
    {
        const int Seed = 20464;
        const int TransitionFrames = 400;
        // An item: the tools' 1.5 s move, then 17 presses of three frames each.
        const int ItemFrames = 300;
        const int PreparationFrames = 200;
        const int StageChangeFrames = 320;
        const int PourFrames = 200;
        const int StirFrames = 500;
        const int ServedId = 5;
        const int ServedChair = 3;
        const int OtherId = 6;
        const int OtherChair = 4;
        const Game ServedGame = Game.MiniKitchen;

        TwoStageController m_Controller;

        // The button pressed again and again, once the blade is there, until the item is gone.
        void CutUntilGone(string name, Func<GameObject> item)
        {
            Step(name + " is cut up", ItemFrames, () =>
            {
                SlicerButton button = m_Controller.slicingStage.button;
                if (TapIdle && item() == null)
                    return true;
                if (TapIdle && !button.blade.arrived)
                    return false;
                Tapped(button.collider);
                return false;
            }, null);
        }

        static CookingPot Pot()
        {
            return (CookingPot)Object.FindObjectOfType(typeof(CookingPot));
        }

        // Where the item goes so that its spout is over the pot's middle.
        static Vector3 SpoutOverPot(GameObject item)
        {
            Transform spout = item.transform.FindChild(GameNamesKitchen.Children.Spout);
            return Pot().transform.position - (spout.position - item.transform.position);
        }


        PrepTapStep OfferedStep()
        {
            GameObject item = m_Controller.slicingStage.thirdItem;
            if (item == null)
                return null;
            foreach (PrepTapStep step in item.GetComponentsInChildren<PrepTapStep>())
                if (!step.done && step.collider.enabled)
                    return step;
            return null;
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            PlayFromSavedFloor(ServedGame, Animal.Cat, ServedId, ServedChair, Animal.Dog, Game.MiniPizza, OtherId, OtherChair, null);
        }

        public void PlayGame()
        {
            Step("the kitchen arrives", TransitionFrames, () => Arrived(ServedGame.ToString()) &&
                                                             Object.FindObjectOfType(typeof(TwoStageController)) != null, () =>
            {
                m_Controller = (TwoStageController)Object.FindObjectOfType(typeof(TwoStageController));
                Count(m_Controller.slicingStage != null && m_Controller.potStage != null, "both stages are there");
            });
            Step("the first item comes", 20, () => m_Controller.slicingStage.state == 1, null);
            CutUntilGone("the first item", () => m_Controller.slicingStage.firstItem);
            Step("the second item comes", 20, () => m_Controller.slicingStage.state == 3, null);
            CutUntilGone("the second item", () => m_Controller.slicingStage.secondItem);
            Step("the third item comes", 20, () => m_Controller.slicingStage.state == 5, null);
            Step("its cover is tapped away", PreparationFrames, () =>
            {
                GameObject item = m_Controller.slicingStage.thirdItem;
                Transform cover = item.transform.FindChild(GameNamesKitchen.Children.Cover);
                if (TapIdle && cover == null)
                    return true;
                if (cover != null)
                    Tapped(cover.collider);
                else
                    Tapped(null);
                return false;
            }, null);
            Step("its steps are tapped in turn", PreparationFrames, () =>
            {
                if (TapIdle && m_Controller.slicingStage.thirdItem.GetComponent<ItemPreparation>().state == 3)
                    return true;
                PrepTapStep step = OfferedStep();
                if (!TapIdle || step != null)
                    Tapped(step != null ? step.collider : null);
                return false;
            }, null);
            Step("the third item is turned and the tools come", PreparationFrames, () => m_Controller.slicingStage.state == 6, null);
            CutUntilGone("the third item", () => m_Controller.slicingStage.thirdItem);
            Step("the slicing stage is done", 20, () => m_Controller.slicingStage.IsDone(), () =>
                Equal(4, SliceableItem.itemNumber, "three items used up"));
            Step("the pot stage comes", StageChangeFrames, () => m_Controller.state == 3 && m_Controller.potStage.state == 1, () =>
                Count(InputDispatcher.RayCamera == m_Controller.secondStageCamera.camera, "presses through the pot's camera"));

            Carry("the first ingredient", () => m_Controller.potStage.dropIngredient.gameObject,
                  () => SpoutOverPot(m_Controller.potStage.dropIngredient.gameObject));
            Step("the first ingredient is poured", PourFrames, () => m_Controller.potStage.dropIngredient == null, null);
            for (int b = 0; b < 2; ++b)
            {
                int index = b;
                Carry("bowl " + (b + 1), () => m_Controller.potStage.bowls[index] != null ? m_Controller.potStage.bowls[index].gameObject : null,
                      () => Pot().transform.position);
                Step("bowl " + (b + 1) + " is tipped", PourFrames, () => m_Controller.potStage.bowls[index] == null, null);
            }
            Step("the bowls are emptied", 20, () => m_Controller.potStage.state == 5, () =>
                Count(Pot().GetComponentsInChildren<PotPiece>().Length == Object.FindObjectsOfType(typeof(PotPiece)).Length &&
                      Object.FindObjectsOfType(typeof(PotPiece)).Length > 0, "every piece is in the pot"));

            Vector3 centre = Vector3.zero;
            int stirs = 0;
            Step("the spoon is taken", 20, () => m_Controller.potStage.stirringTool != null, () =>
            {
                centre = Pot().transform.position;
                Press(OnScreen(m_Controller.potStage.stirringTool.transform.position));
            });
            After("the spoon is held", 1, null);
            Step("the pot is stirred", StirFrames, () =>
            {
                if (m_Controller.potStage.stirringTool == null)
                    return true;
                Move(OnScreen(centre + new Vector3(stirs++ % 2 == 0 ? 0.5f : -0.5f, 0.0f, 0.0f)));
                return false;
            }, () => Release(OnScreen(centre)));
            Step("the third cook hands the last ingredient", 20, () => m_Controller.potStage.state == 7, null);
            Carry("the last ingredient", () => m_Controller.potStage.dropIngredientCopy.gameObject,
                  () => SpoutOverPot(m_Controller.potStage.dropIngredientCopy.gameObject));
            Step("the pot stage is done", PourFrames, () => m_Controller.potStage.IsDone(), null);
            Step("the serving scene", StageChangeFrames + TransitionFrames, () => Arrived(GameNames.Scenes.Serving), null);
        }
    }
}
