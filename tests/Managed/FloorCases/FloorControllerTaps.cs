using System.Xml;
using HalvoEngine;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoCases.Floor
{
    // Taps on the floor: a waiting customer walks to a chair and sits, a seated one leads into its
    // mini-game, the special doors lead into theirs, and taps are ignored while the floor is not free.
    public static class FloorControllerTaps
    {
        [Case]
        static void AWaitingCustomerWalksToAChairAndSits()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            GastrovellClientBehaviour waiting = f.Arrive();
            int spot = waiting.SpotId;
            Check.That(f.spots[spot - 1].occupied, "its spot taken");
            Vector3 feet = waiting.transform.position + waiting.GetAnchorOffset();
            Check.Near(0F, Vector3.Distance(feet, f.spots[spot - 1].transform.position), 1e-4, "its feet on the spot");
            float ownZ = waiting.transform.position.z;

            FloorControllerFixture.Tap(waiting.gameObject);
            Check.That(!f.spots[spot - 1].occupied, "the spot freed");
            Check.That(!waiting.collider.enabled, "not pressable while walking");
            ChairBehaviour chair = null;
            foreach (ChairBehaviour each in f.chairs)
                if (each.IsOccupied())
                    chair = each;
            Check.That(chair != null, "a chair taken");
            Vector3 seat = chair.transform.FindChild(GameNamesFoundations.Children.SeatPoint).position;
            Vector3 walkEnd = new Vector3(seat.x, seat.y, ownZ) - waiting.GetAnchorOffset();
            FloorControllerFixture.Run(0.9F);
            Check.That(waiting != null, "still standing before the second is up");
            FloorControllerFixture.Run(0.2F);
            Check.That(waiting == null, "the standing form gone");
            GastrovellClientBehaviour seated = f.Customers()[f.Customers().Count - 1];
            Check.Equal(chair.id, seated.ChairId, "seated on the chair");
            Check.Equal(spot, seated.SpotId, "keeps the spot it left");
            Check.Equal(1, f.floor.customers.Count, "replaced in the list");
            Check.That(seated.transform.parent == chair.transform, "under the chair");
            Vector3 expected = seat - seated.GetSeatAnchorOffset();
            Check.Near(0F, Vector3.Distance(new Vector3(expected.x, expected.y, seat.z), seated.transform.position), 1e-4,
                       "seat point minus its seat anchor, at the seat point's z");
            Check.That(walkEnd.z != seat.z, "the walk kept the customer's own z (the seat rule takes the seat's)");
            var pose = seated.transform.FindChild(GameNamesFloorCore.Children.PoseHolder).GetComponentInChildren<SpriteControl>();
            Check.That(pose.CurrentAnimation != null && pose.CurrentAnimation.index == 0, "it reacts: the pose plays");
            XmlElement root = SaveFixture.SavedRoot();
            Check.Equal(1, root.ChildNodes[2].ChildNodes.Count, "saved seated");
            Check.Equal(0, root.ChildNodes[1].ChildNodes.Count, "no longer waiting");
            FloorControllerFixture.Clear();
        }

        // A drag stops every tween, the walk's too: the customer still sits, rather than standing for good
        // between its spot and a taken chair without a collider.
        [Case]
        static void AWalkStoppedByAScrollerDragStillSeats()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            GastrovellClientBehaviour waiting = f.Arrive();
            int id = waiting.CustomerId;
            FloorControllerFixture.Tap(waiting.gameObject);
            FloorControllerFixture.Run(0.3F);
            var at = new Vector2(384F, 300F);
            SceneFinger.Down(at);
            SceneFinger.Move(new Vector2(384F, 340F));
            SceneFinger.Move(new Vector2(384F, 380F));
            Check.That(f.scroller.IsDragging(), "a drag");
            SceneFinger.Up(new Vector2(384F, 380F));
            FloorControllerFixture.Run(1.2F);
            GastrovellClientBehaviour seated = f.Customers()[0];
            Check.That(seated.CustomerId == id && seated.ChairId > 0, "seated all the same");
            Check.That(seated.collider.enabled && seated.transform.parent.GetComponent<ChairBehaviour>() != null, "on its chair, pressable");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void AWaitingCustomerWithoutAFreeChairStays()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            GastrovellClientBehaviour waiting = f.Arrive();
            foreach (ChairBehaviour chair in f.chairs)
                chair.SetOccupied(true);
            Vector3 at = waiting.transform.position;
            FloorControllerFixture.Tap(waiting.gameObject);
            FloorControllerFixture.Run(1.2F);
            Check.That(waiting != null && waiting.transform.position == at && waiting.collider.enabled, "stays where it is");
            Check.That(f.spots[waiting.SpotId - 1].occupied, "keeps its spot");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void ASeatedCustomerLeadsIntoItsMiniGame()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            GastrovellClientBehaviour seated = f.Seat(f.Arrive());
            FloorControllerFixture.Tap(seated.gameObject);
            Check.That(f.floor.busy, "busy");
            Check.Equal(seated.gameType.ToString(), SceneLoader.NextScene, "the scene named after its game type");
            SavedGameState state = SavedGameState.Instance;
            Check.That(state.GameType == seated.gameType && state.AnimalType == seated.AnimalType && state.CustomerId == seated.CustomerId
                       && state.ChairId == seated.ChairId, "the record holds its type, animal, id and chair");
            XmlElement root = SaveFixture.SavedRoot();
            Check.Equal(1, root.ChildNodes[2].ChildNodes.Count, "the snapshot saved with it seated");
            // Chosen: later taps do nothing.
            SceneLoader.NextScene = "";
            FloorControllerFixture.Tap(seated.gameObject);
            Check.Equal("", SceneLoader.NextScene, "a tap after the choice is ignored");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void ThePickedGameTypeLeadsButTheFileKeepsTheCustomers()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            GastrovellClientBehaviour seated = f.Seat(f.Arrive());
            string own = seated.gameType.ToString();
            string picked = own == "MiniPizza" ? "Kitchen" : "Pizza";
            FloorController.SetForcedGameType(picked);
            FloorControllerFixture.Tap(seated.gameObject);
            Check.Equal(GameNames.GameTypes.Prefix + picked, SceneLoader.NextScene, "the picked scene");
            XmlElement saved = (XmlElement)SaveFixture.SavedRoot().ChildNodes[2].ChildNodes[0];
            Check.Equal(own, saved.GetAttribute(GameNames.SaveFile.GameType), "the file keeps its own type");
            FloorControllerFixture.Clear();
        }

        [Case]
        static void AForcedNameNoGameTypeHasKeepsTheCustomersOwn()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            GastrovellClientBehaviour seated = f.Seat(f.Arrive());
            string own = seated.gameType.ToString();
            FloorController.SetForcedGameType("Nonsense");
            FloorKit.TakeLog();
            FloorControllerFixture.Tap(seated.gameObject);
            string log = FloorKit.TakeLog();
            Check.Equal(own, SceneLoader.NextScene, "its own scene");
            Check.Equal(1, FloorKit.Count(log, GameNamesFloorCore.Logs.UnknownForcedGameType + "MiniNonsense"), "logged: " + log);
            FloorControllerFixture.Clear();
        }

        [Case]
        static void TheSpecialDoorsLeadToTheirGames()
        {
            var rows = new[] { new { door = "falling", game = "MiniFalling" }, new { door = "decorate", game = "MiniDecorate" },
                               new { door = "placement", game = "MiniPlacement" } };
            foreach (var row in rows)
            {
                FloorControllerFixture.Clear();
                FloorControllerFixture f = FloorControllerFixture.Make();
                f.scroller.GoToPage(1);
                FloorControllerFixture.Run(1.1F);
                GameObject door = row.door == "falling" ? f.fallingDoor : row.door == "decorate" ? f.decorateDoor : f.placementDoor;
                FloorControllerFixture.Tap(door);
                Check.Equal(row.game, SceneLoader.NextScene, row.door + " door");
                Check.That(f.floor.busy, row.door + ": busy");
                Check.Equal(row.door == "placement", GameSaveFile.Create().Exists(), row.door + ": saved first only for placement");
            }
            FloorControllerFixture.Clear();
        }

        [Case]
        static void TapsAreIgnoredWhileTheFloorIsNotFree()
        {
            var rows = new[] { "transition", "scroller drag", "toy held", "busy" };
            foreach (string row in rows)
            {
                FloorControllerFixture.Clear();
                FloorControllerFixture f = FloorControllerFixture.Make();
                GastrovellClientBehaviour waiting = f.Arrive();
                GameObject loader = null;
                if (row == "transition")
                {
                    loader = FloorKit.Make("Loader");
                    SceneLoader.Instance = loader.AddComponent<SceneLoader>();
                }
                else if (row == "scroller drag")
                {
                    f.scroller.state = ItemDragger.Dragging;
                }
                else if (row == "toy held")
                {
                    FloorToy.anyHeld = true;
                }
                else
                {
                    f.floor.busy = true;
                }
                // The press goes straight to the handler, as the dispatcher sends it.
                var hit = new TouchHitEvent { dispatcher = waiting.GetComponent<InputDispatcher>() };
                f.floor.OnPressBegan(hit);
                Check.That(waiting.collider.enabled && f.spots[waiting.SpotId - 1].occupied, row + ": the tap is ignored");
                SceneLoader.Instance = null;
                FloorToy.anyHeld = false;
            }
            FloorControllerFixture.Clear();
        }

        [Case]
        static void ABubbleTapActsAsItsCustomer()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            GastrovellClientBehaviour waiting = f.Arrive();
            Transform bubble = waiting.transform.FindChild(GameNames.Children.OrderBubble);
            Check.Near(0F, Vector3.Distance(FloorControllerFixture.BubbleMarker, bubble.localPosition), 1e-5, "at the marker");
            FloorControllerFixture.Tap(bubble.gameObject);
            Check.That(!f.spots[0].occupied && !waiting.collider.enabled, "the customer walks");
            FloorControllerFixture.Clear();
        }
    }
}
