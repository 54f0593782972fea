using HalvoEngine;

namespace HalvoCases.Pizza
{
    // Ingredients: from their bowls at start, onto the pizza (stacked toward the camera in the order placed)
    // or back to the bowl, and never moved again once placed.
    public static class PizzaIngredients
    {
        static bool NearBowl(PizzaIngredientBehaviour ingredient, IngredientBowl bowl)
        {
            Vector3 at = ingredient.transform.position;
            Vector3 centre = bowl.transform.position;
            float reach = bowl.collider.bounds.extents.magnitude;
            return ingredient.transform.parent == bowl.transform &&
                   new Vector2(at.x - centre.x, at.y - centre.y).magnitude <= reach + 1e-4F;
        }

        [Case]
        static void IngredientsGoOnThePizzaOrBackToTheirBowl()
        {
            PizzaKit.Clear(66);
            var f = new PizzaFixture(1, 2, 1, 3);
            PizzaIngredientBehaviour first = f.ingredients[0], second = f.ingredients[1], third = f.ingredients[2],
                                     strange = f.ingredients[3];
            Check.Equal(4, f.controller.remaining.Count, "every ingredient to place");
            Check.That(NearBowl(first, f.bowls[0]) && NearBowl(third, f.bowls[0]), "kind 1 in the first bowl");
            Check.That(NearBowl(second, f.bowls[1]), "kind 2 in the second bowl");
            Check.That(strange.transform.parent == null && strange.transform.position == new Vector3(2F, 4F, -0.5F),
                       "a kind without a bowl stays where it is");
            Check.Near(-0.5, first.transform.position.z, 1e-5, "an ingredient keeps its z in the bowl");

            var drops = new[] {
                // who, where (z aside), placed, the z it gets, the sounds
                new { who = first, to = new Vector3(0.5F, 1F, 0F), placed = true, z = -0.1F, sounds = "Sound4,Sound15" },
                new { who = second, to = new Vector3(3.5F, 0F, 0F), placed = false, z = 0F, sounds = "Sound4,Sound5" },
                new { who = third, to = new Vector3(-1.9F, -1.9F, 0F), placed = true, z = -0.2F, sounds = "Sound4,Sound15" },
                new { who = second, to = new Vector3(1F, -1F, 0F), placed = true, z = -0.3F, sounds = "Sound4,Sound15" },
                new { who = strange, to = new Vector3(3F, 2.5F, 0F), placed = false, z = 0F, sounds = "Sound4,Sound5" },
            };
            foreach (var drop in drops)
            {
                string label = drop.who.name + " to " + drop.to + ": ";
                // Far from the pizza's plane: only x and y decide.
                drop.who.transform.position = new Vector3(drop.who.transform.position.x, drop.who.transform.position.y, -4F);
                PizzaKit.TakeLog();
                f.DragIngredient(drop.who, drop.to);
                Check.Equal(drop.sounds, PizzaKit.RequestOrder(PizzaKit.TakeLog()), label + "sounds");
                Check.Equal(drop.placed, drop.who.placed, label + "placed");
                if (drop.placed)
                {
                    Vector3 at = drop.who.transform.position;
                    Check.Near(drop.z, at.z, 1e-5, label + "stacked toward the camera");
                    Check.That(drop.who.transform.parent == f.pizza.transform, label + "on the pizza");
                    Check.That(!f.controller.remaining.Contains(drop.who), label + "counted");
                    GameObject effect = GameObject.Find(f.effectPrefab.name + "(Clone)");
                    Check.That(effect != null && effect.transform.position == at + new Vector3(0F, 0F, -1F),
                               label + "the effect in front of it");
                    if (effect != null)
                        Object.DestroyImmediate(effect);
                }
                else if (drop.who == second)
                {
                    Check.That(NearBowl(second, f.bowls[1]), label + "back in its bowl");
                }
                else
                {
                    Vector3 at = drop.who.transform.position;
                    Check.That(new Vector2(at.x - drop.to.x, at.y - drop.to.y).magnitude < 0.02F, label + "left where it was dropped");
                }
            }
            Check.Equal(1, f.controller.remaining.Count, "the one without a bowl left");
            Check.Equal(PizzaGameController.Spreading, f.controller.state, "placing never ends the spreading");

            // A placed ingredient answers a press with its sound but never moves.
            Vector3 resting = first.transform.position;
            PizzaKit.TakeLog();
            SceneFinger.Down(SceneFinger.PixelOf(resting));
            SceneFinger.Move(SceneFinger.PixelOf(new Vector3(-3F, 3F, 0F)));
            SceneFinger.Up(SceneFinger.PixelOf(new Vector3(-3F, 3F, 0F)));
            Check.Equal("Sound4", PizzaKit.RequestOrder(PizzaKit.TakeLog()), "the press's sound alone");
            Check.That(first.transform.position == resting && first.placed, "placed for good");
            PizzaKit.Clear(66);
        }
    }
}
