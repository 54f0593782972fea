using HalvoEngine;

namespace HalvoCases.Floor
{
    // A customer's own parts: its decoration, its bubble's icon, its reactions.
    public static class FloorCustomers
    {
        static GastrovellClientBehaviour Make(string game, GameObject decoration)
        {
            var prefab = (GameObject)Resources.Load(GameNames.Resources.StandingCustomer("Cat"));
            prefab.SetActive(false);
            var made = (GameObject)Object.Instantiate(prefab);
            prefab.SetActive(true);
            FloorKit.made.Add(made);
            var customer = made.GetComponent<GastrovellClientBehaviour>();
            customer.gameType = (GastrovellClientBehaviour.GameType)System.Enum.Parse(typeof(GastrovellClientBehaviour.GameType), game);
            customer.decorationPrefab = decoration;
            made.SetActive(true);
            Stepper.Step(1);
            return customer;
        }

        [Case]
        static void TheBubbleShowsTheGameTypesIconOrNothingLogged()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture.Make();
            FloorKit.TakeLog();
            GastrovellClientBehaviour customer = Make("MiniCooking", null);
            Check.Equal("", FloorKit.TakeLog(), "no decoration, nothing logged");
            var bubble = customer.GetComponentInChildren<OrderBubble>();
            Check.That(ReferenceEquals(customer, bubble.customer), "the bubble's customer");
            Check.Equal("MiniCooking", bubble.icon.CurrentAnimation.name, "the icon of its game type");
            customer = Make(FloorControllerFixture.NoIconGame, null);
            string log = FloorKit.TakeLog();
            Check.That(customer.GetComponentInChildren<OrderBubble>().icon.CurrentAnimation == null, "no icon animation: nothing plays");
            Check.Equal(1, FloorKit.Count(log, FloorControllerFixture.NoIconGame), "one error naming it: " + log);
            bubble.Hide();
            foreach (Renderer each in bubble.GetComponentsInChildren<Renderer>())
                Check.That(!each.enabled, "hidden");
            bubble.Show();
            foreach (Renderer each in bubble.GetComponentsInChildren<Renderer>())
                Check.That(each.enabled, "shown");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void ADecorationStaysWhereItWasMadeUnderTheCustomer()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture.Make();
            GameObject decoration = FloorKit.Make("Hat");
            decoration.transform.position = new Vector3(7F, 8F, 9F);
            GastrovellClientBehaviour customer = Make("MiniPizza", decoration);
            Transform hat = customer.transform.FindChild("Hat(Clone)");
            Check.That(hat != null, "the decoration under the customer");
            Check.Near(0F, Vector3.Distance(new Vector3(7F, 8F, 9F), hat.position), 1e-4, "its world placement kept");
            FloorControllerFixture.Clear();
        }
    }
}
