using System.Collections.Generic;
using HalvoEngine;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoCases.Floor
{
    // When the floor lets a new customer in, and what it gets: ids, animals and game types.
    public static class FloorControllerSpawns
    {
        [Case]
        static void ANewCustomerGoesIntoTheGateOnlyWhenAllowed()
        {
            // Each row sets up one state, then one tick: whether it made a customer.
            var rows = new[] {
                new { what = "spots and chairs free, gate ready", setUp = (System.Action<FloorControllerFixture>)(f => { }), made = true },
                new { what = "the list as long as the chairs", setUp = (System.Action<FloorControllerFixture>)(f => {
                    for (int i = 0; i < 4; ++i) f.floor.customers.Add(Standing(f, i, 1 + i % 4)); }), made = false },
                new { what = "a customer still in the gate", setUp = (System.Action<FloorControllerFixture>)(f => {
                    f.floor.customers.Add(Standing(f, 0, -1)); }), made = false },
                new { what = "the gate not ready", setUp = (System.Action<FloorControllerFixture>)(f => { f.gate.ready = false; }), made = false },
                new { what = "no free spot", setUp = (System.Action<FloorControllerFixture>)(f => {
                    foreach (WaitingSpot spot in f.spots) spot.occupied = true; }), made = false },
            };
            foreach (var row in rows)
            {
                FloorControllerFixture.Clear();
                FloorControllerFixture f = FloorControllerFixture.Make();
                row.setUp(f);
                int before = f.floor.customers.Count;
                f.floor.SpawnTick();
                Check.Equal(row.made, f.floor.customers.Count == before + 1, row.what);
                if (row.made)
                {
                    GastrovellClientBehaviour made = f.Customers()[before];
                    Check.That(ReferenceEquals(made, f.gate.customer), row.what + ": handed to the gate");
                    Check.That(made.transform.parent == f.gate.transform && !made.IsShown() && !made.collider.enabled,
                               row.what + ": hidden inside, not pressable");
                    Check.Equal(-1, made.SpotId, row.what + ": arriving");
                    Check.That(!f.gate.IsReady(), row.what + ": the gate busy");
                    Check.That(GameSaveFile.Create().Exists(), row.what + ": saved");
                }
            }
            FloorControllerFixture.Clear();
        }

        static GameObject Standing(FloorControllerFixture f, int id, int spot)
        {
            GameObject made = (GameObject)Object.Instantiate(Resources.Load(GameNames.Resources.StandingCustomer("Bear")));
            FloorKit.made.Add(made);
            var customer = made.GetComponent<GastrovellClientBehaviour>();
            customer.CustomerId = id;
            customer.SpotId = spot;
            customer.gameType = Game.MiniPizza;
            return made;
        }

        [Case]
        static void IdsAreReusedFromZero()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            f.floor.customers.Add(Standing(f, 1, 1));
            f.floor.customers.Add(Standing(f, 2, 2));
            f.floor.SpawnTick();
            f.floor.CancelInvoke(GameNamesFloorCore.Messages.SpawnTick);
            Check.Equal(0, f.gate.customer.CustomerId, "customer 0 gone: the next is 0 again");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void FloorCustomersNeverShareAnAnimalOrGameType()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            var animals = new HashSet<MiniGameAnimalType>();
            var games = new HashSet<Game>();
            for (int i = 0; i < 4; ++i)
            {
                GastrovellClientBehaviour arrived = f.Arrive();
                Check.That(arrived != null, "customer " + i + " came");
                if (arrived == null)
                    break;
                Check.Equal(i + 1, arrived.SpotId, "customer " + i + " at the next free spot");
                Check.That(animals.Add(arrived.AnimalType), "a new animal: " + arrived.AnimalType);
                Check.That(games.Add(arrived.gameType), "a new game type: " + arrived.gameType);
                Check.That((int)arrived.gameType != 5 && (int)arrived.gameType != 10 && (int)arrived.gameType != 11,
                           "never 5, 10 or 11: " + arrived.gameType);
            }
            Check.Equal(8 - 4, FloorController.animalPool.Count, "the animals taken from the pool");
            Check.Equal(12 - 4, FloorController.gameTypePool.Count, "the game types taken from the pool");
            // The spots are full: the next tick lets nobody in.
            Check.That(f.Arrive() == null, "no free spot, no customer");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void APoolRefillsWithoutWhatIsOnTheFloor()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            GastrovellClientBehaviour first = f.Arrive();
            FloorController.animalPool.Clear();
            FloorController.gameTypePool.Clear();
            GastrovellClientBehaviour second = f.Arrive();
            Check.That(second != null && second.AnimalType != first.AnimalType && second.gameType != first.gameType,
                       "the refills leave out the customer on the floor");
            Check.Equal(8 - 2, FloorController.animalPool.Count, "all animals but the two");
            FloorControllerFixture.Clear();
        }
    }
}
