using System;
using System.Xml;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The game-type picker over the floor core's fixture floor: a pressed item sends every seated customer
    // tapped afterwards to that item's mini-game, while the save file keeps the customer's own type.
    public static class FloorPicker
    {
        // A picker with an item per game type, each text the member's name without the common prefix, in
        // a column left of the floor, on the main camera's near side.
        static GameTypePicker MakePicker(out GameObject[] items)
        {
            GameObject root = FloorKit.Make("Picker");
            root.SetActive(false);
            string[] members = Enum.GetNames(typeof(GastrovellClientBehaviour.GameType));
            items = new GameObject[members.Length];
            for (int i = 0; i < members.Length; ++i)
            {
                GameObject item = ExtrasKit.Target("Item" + i, root, new Vector3(-3.4F, 4.6F - 0.6F * i, -3F), 0.5F);
                var text = item.AddComponent("TextMesh") as TextMesh;
                text.text = members[i].Substring(GameNames.GameTypes.Prefix.Length);
                items[i] = item;
            }
            var picker = root.AddComponent<GameTypePicker>();
            root.SetActive(true);
            Stepper.Step(1);
            return picker;
        }

        [Case]
        static void APickedItemLeadsEverySeatedTapOfTheVisit()
        {
            FloorControllerFixture.Clear();
            FloorControllerFixture f = FloorControllerFixture.Make();
            GameObject[] items;
            MakePicker(out items);
            GastrovellClientBehaviour seated = f.Seat(f.Arrive());
            string own = seated.gameType.ToString();
            int pick = own == GameNames.GameTypes.MiniKitchen ? 0 : 2;
            string picked = Enum.GetNames(typeof(GastrovellClientBehaviour.GameType))[pick];
            FloorKit.TakeLog();
            FloorControllerFixture.Tap(items[pick]);
            Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesFloorCore.Logs.ForcedGameType +
                                          picked.Substring(GameNames.GameTypes.Prefix.Length)), "the picked suffix logged");
            Check.Equal(picked.Substring(GameNames.GameTypes.Prefix.Length), FloorController.forcedGameType, "kept for the visit");
            FloorControllerFixture.Tap(seated.gameObject);
            Check.Equal(picked, SceneLoader.NextScene, "the picked scene");
            XmlElement saved = (XmlElement)SaveFixture.SavedRoot().ChildNodes[2].ChildNodes[0];
            Check.Equal(own, saved.GetAttribute(GameNames.SaveFile.GameType), "the file keeps the customer's own type");
            FloorControllerFixture.Clear();
        }

        // Every item passes its own text; a press on the picker's root is none of its items.
        [Case]
        static void EachItemPassesItsText()
        {
            FloorControllerFixture.Clear();
            FloorKit.MakeCamera();
            GameObject[] items;
            GameTypePicker picker = MakePicker(out items);
            picker.gameObject.AddComponent<InputDispatcher>();
            picker.gameObject.AddComponent<BoxCollider>().size = new Vector3(0.2F, 0.2F, 0.2F);
            picker.transform.position = new Vector3(3F, -4F, -3F);
            Stepper.Step(1);
            foreach (GameObject item in items)
            {
                FloorController.SetForcedGameType("");
                FloorControllerFixture.Tap(item);
                Check.Equal(item.GetComponent<TextMesh>().text, FloorController.forcedGameType, item.name + " passes its text");
            }
            FloorController.SetForcedGameType("");
            FloorControllerFixture.Tap(picker.gameObject);
            Check.Equal("", FloorController.forcedGameType, "the root is no item");
            FloorControllerFixture.Clear();
        }
    }
}
