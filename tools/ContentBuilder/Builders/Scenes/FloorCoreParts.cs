using System.Collections.Generic;
using HalvoEngine;

// The floor's core on the floor scene's root: the chairs (four on the first page, two on the second,
// numbered from 1), a plate per chair and two washing places under the plate registry, the waiting spots'
// records, the gate's script with its lights and third clip, the three special doors on the second page,
// and the controller's sound. Fails on a floor a customer's flow cannot finish.
public static class FloorCoreParts
{
    public const int FirstPageChairs = 4;
    public const int SecondPageChairs = 2;
    // Washing places on each page with chairs.
    public const int WashPlaces = 2;
    public const int ChairPages = 2;
    public const float PageHeight = 10.0f;
    const int ChairCell = 46;
    const int CleanPlateCell = 44;
    const int DirtyPlateCell = 59;
    const int FirstCountCell = 52;
    const int CountFrames = 4;
    const int HighlightCell = 49;
    const int LightCell = 50;

    static readonly Vector3 SeatPoint = new Vector3(0.0f, 0.2f, -0.5f);

    // A sound of the floor's own, a tenth of a second or so.
    static AudioClip Sound(string name, float frequency)
    {
        return HalvoContentAuthoring.MakeClip(name, "sine", frequency, 0.15f);
    }

    // A sprite control showing atlas cells as the stills of its animations (each name with its cells),
    // the first cell its static frame; its mesh is built when it wakes.
    public static CompositeSpriteControl StillSprite(SceneBuild s, GameObject parent, string name, Vector3 localPosition,
                                                     Vector2 size, string[] animations, int[][] cells)
    {
        GameObject holder = s.Child(parent, name, localPosition);
        s.Add<MeshFilter>(holder);
        s.Add<MeshRenderer>(holder).sharedMaterial = ContentAssets.AtlasMaterial;
        CompositeSpriteControl sprite = s.Add<CompositeSpriteControl>(holder);
        var definitions = new AnimationDefinition[animations.Length];
        for (int a = 0; a < animations.Length; ++a)
        {
            var definition = new AnimationDefinition(animations[a]);
            definition.frameRate = 0.0f;
            definition.texturePaths = new string[cells[a].Length];
            definition.frameRecords = new SpriteFrameRecord[cells[a].Length];
            for (int i = 0; i < cells[a].Length; ++i)
            {
                definition.texturePaths[i] = animations[a] + "/" + i;
                definition.frameRecords[i] = SceneBuild.Frame(cells[a][i]);
            }
            definitions[a] = definition;
        }
        sprite.definitions = definitions;
        sprite.staticFrameRecord = SceneBuild.Frame(cells.Length > 0 && cells[0].Length > 0 ? cells[0][0] : 0);
        sprite.width = size.x;
        sprite.height = size.y;
        return sprite;
    }

    public static CompositeSpriteControl StillSprite(SceneBuild s, GameObject parent, string name, Vector3 localPosition,
                                                     Vector2 size, string animation, params int[] cells)
    {
        return StillSprite(s, parent, name, localPosition, size, new[] { animation }, new[] { cells });
    }

    public static void Build(SceneBuild s, GameObject root)
    {
        FloorController floor = root.GetComponent<FloorController>();
        if (floor == null)
            throw new ContentBuildException(s.Name + ": the floor's root has no FloorController");
        s.Add<AudioSource>(root).playOnAwake = false;
        s.Set(floor, "tapSound", Sound("FloorTap", 660.0f));

        var chairs = new List<ChairBehaviour>();
        GameObject chairGroup = s.Child(root, GameNamesFloorCore.Children.Chairs, Vector3.zero);
        for (int i = 0; i < FirstPageChairs + SecondPageChairs; ++i)
        {
            bool first = i < FirstPageChairs;
            int page = first ? 0 : 1;
            float x = first ? -2.7f + 1.8f * i : -1.5f + 3.0f * (i - FirstPageChairs);
            int id = GameNamesFloorCore.Children.FirstChairId + i;
            GameObject chair = s.Child(chairGroup, GameNamesFloorCore.Children.ChairPrefix + id,
                                       new Vector3(x, 2.6f + PageHeight * page, -0.2f));
            ChairBehaviour record = s.Add<ChairBehaviour>(chair);
            record.id = id;
            record.page = page;
            s.Child(chair, GameNamesFoundations.Children.SeatPoint, SeatPoint);
            s.AtlasSprite(chair, "Seat", ChairCell, new Vector3(0.0f, -0.5f, 0.3f), new Vector2(1.4f, 0.3f), false);
            chairs.Add(record);
        }

        // The plates sit in front of their chairs; the washing places below the spots.
        GameObject plateGroup = s.Child(root, GameNamesFloorCore.Children.Plates, Vector3.zero);
        AudioClip clear = Sound("PlateClear", 880.0f);
        foreach (ChairBehaviour chair in chairs)
        {
            Vector3 at = chair.transform.localPosition + new Vector3(0.0f, -1.0f, -0.3f);
            CompositeSpriteControl sprite = StillSprite(s, plateGroup, GameNamesFloorCore.Children.PlatePrefix + chair.id, at,
                                                        new Vector2(0.8f, 0.5f), GameNamesFloorCore.Animations.Plate,
                                                        CleanPlateCell, DirtyPlateCell);
            s.Pressable(sprite.gameObject, new Vector2(0.8f, 0.5f));
            s.Add<AudioSource>(sprite.gameObject).playOnAwake = false;
            DirtyPlateBehaviour plate = s.Add<DirtyPlateBehaviour>(sprite.gameObject);
            plate.chairId = chair.id;
            s.Set(plate, "clearSound", clear);
        }
        var count = new int[CountFrames];
        for (int i = 0; i < CountFrames; ++i)
            count[i] = FirstCountCell + i;
        // A held plate stops the scroller, so each page with chairs has its own washing places.
        for (int i = 0; i < WashPlaces * ChairPages; ++i)
        {
            int page = i / WashPlaces;
            CompositeSpriteControl sprite = StillSprite(s, plateGroup, GameNamesFloorCore.Children.WashPlacePrefix + (i + 1),
                                                        new Vector3(-2.6f + 5.2f * (i % WashPlaces), -4.3f + PageHeight * page, -0.3f),
                                                        new Vector2(1.0f, 0.8f),
                                                        GameNamesFloorCore.Animations.WashCount, count);
            s.Pressable(sprite.gameObject, new Vector2(1.0f, 0.8f));
            s.Add<PlateWashPlace>(sprite.gameObject);
            GameObject highlight = s.AtlasSprite(sprite.gameObject, GameNamesFloorCore.Children.WashHighlight, HighlightCell,
                                                 new Vector3(0.0f, 0.0f, 0.05f), new Vector2(1.3f, 1.1f), false);
            highlight.GetComponent<MeshRenderer>().enabled = false;
        }
        s.Add<DirtyPlateSet>(plateGroup);

        // The spots the floor builder placed get their records, their ids from their names.
        Transform spotGroup = root.transform.FindChild(GameNames.Children.Spots);
        if (spotGroup == null)
            throw new ContentBuildException(s.Name + ": the floor has no \"" + GameNames.Children.Spots + "\"");
        var spotIds = new List<int>();
        foreach (Transform spot in spotGroup)
        {
            int id;
            string name = spot.name;
            if (!name.StartsWith(GameNames.Children.SpotPrefix) ||
                !int.TryParse(name.Substring(GameNames.Children.SpotPrefix.Length), out id))
                throw new ContentBuildException(s.Name + ": the spot \"" + name + "\" is not numbered");
            s.Add<WaitingSpot>(spot.gameObject).id = id;
            spotIds.Add(id);
        }

        CompleteGate(s, root);
        Door(s, root, GameNamesFloorCore.Children.FallingDoor, -2.5f, FloorController.FallingGame).AddComponent<FloorMarkerA>();
        GameObject decorate = Door(s, root, GameNamesFloorCore.Children.DecorateDoor, 0.0f, FloorController.DecorateGame);
        s.Add<FloorMarkerB>(decorate);
        s.Add<DecorateStation>(decorate);
        GameObject placement = Door(s, root, GameNamesFloorCore.Children.PlacementDoor, 2.5f, FloorController.PlacementGame);
        s.Add<FloorMarkerB>(placement);
        s.Add<PlacementStation>(placement);

        Check(s, chairs, spotIds, plateGroup);
    }

    // The gate's own parts: its script and sounds, the lights that play while a customer arrives, the third
    // clip. The floor builder made the gate, its arrival and leaving clips and its inner point.
    static void CompleteGate(SceneBuild s, GameObject root)
    {
        Transform gate = root.transform.FindChild(GameNames.Children.Gate);
        if (gate == null)
            throw new ContentBuildException(s.Name + ": the floor has no gate");
        Animation clips = gate.GetComponent<Animation>();
        AnimationClip arrive = clips != null ? clips.GetClip(GameNames.Clips.GateArrive) : null;
        if (arrive == null || clips.GetClip(GameNames.Clips.GateLeave) == null)
            throw new ContentBuildException(s.Name + ": the gate lacks its arrival or leaving clip");
        if (gate.FindChild(GameNames.Children.GateInside) == null)
            throw new ContentBuildException(s.Name + ": the gate has no \"" + GameNames.Children.GateInside + "\"");
        Transform lights = gate.FindChild(GameNames.Children.GateLights);
        if (lights == null)
            throw new ContentBuildException(s.Name + ": the gate has no \"" + GameNames.Children.GateLights + "\"");
        // The lights start with the arrival; opening and readiness stop them.
        HalvoContentAuthoring.AddClipEvent(arrive, GameNamesFloorCore.Messages.PlayLights, 0.0f);
        AnimationClip third = s.EventClip(GameNamesFloorCore.Clips.GateThird, 1.0f);
        clips.AddClip(third, third.name);
        for (int i = 0; i < 2; ++i)
        {
            GameObject light = s.AtlasSprite(lights.gameObject, "Light" + (i + 1), LightCell,
                                             new Vector3(-0.4f + 0.8f * i, 0.0f, 0.0f), new Vector2(0.3f, 0.3f), false);
            s.Clips(light, s.EventClip(GameNamesFloorCore.Clips.GateLight, 0.5f));
        }
        // Its taps come through the dispatcher, like every floor object's.
        if (gate.GetComponent<InputDispatcher>() == null)
            s.Add<InputDispatcher>(gate.gameObject);
        ArrivalGate script = s.Add<ArrivalGate>(gate.gameObject);
        s.Set(script, "showSound", Sound("GateShow", 520.0f));
        s.Set(script, "openSound", Sound("GateOpen", 440.0f));
        s.Set(script, "releaseSound", Sound("GateRelease", 600.0f));
    }

    // A special door on the second page, on its mini-game's title cell.
    static GameObject Door(SceneBuild s, GameObject root, string name, float x, GastrovellClientBehaviour.GameType game)
    {
        int cell = ContentAssets.SceneCell(GameNames.Scenes.IndexOf(game.ToString()));
        GameObject door = s.AtlasSprite(root, name, cell, new Vector3(x, PageHeight + 6.0f, -0.2f), new Vector2(1.2f, 1.2f), true);
        s.Add<InputDispatcher>(door);
        return door;
    }

    static void Check(SceneBuild s, List<ChairBehaviour> chairs, List<int> spotIds, GameObject plateGroup)
    {
        var chairIds = new List<int>();
        foreach (ChairBehaviour chair in chairs)
            chairIds.Add(chair.id);
        CheckIds(s, "chair", chairIds, FirstPageChairs);
        CheckIds(s, "spot", spotIds, 4);
        foreach (int id in chairIds)
        {
            int plates = 0;
            foreach (DirtyPlateBehaviour plate in plateGroup.GetComponentsInChildren<DirtyPlateBehaviour>(true))
                if (plate.chairId == id)
                    ++plates;
            if (plates != 1)
                throw new ContentBuildException(s.Name + ": chair " + id + " has " + plates + " plates, not one");
        }
        // A dirty plate can only be carried within its page: the scroller stands still while one is held.
        foreach (ChairBehaviour chair in chairs)
        {
            bool reachable = false;
            foreach (PlateWashPlace place in plateGroup.GetComponentsInChildren<PlateWashPlace>(true))
                reachable |= Mathf.RoundToInt(place.transform.localPosition.y / PageHeight) == chair.page;
            if (!reachable)
                throw new ContentBuildException(s.Name + ": no washing place takes the plates of page " + chair.page);
        }
        // Every customer a spawn can make must be able to stand, sit and be placed.
        foreach (string animal in GameNames.Animals.Members)
        {
            foreach (string path in new[] { GameNames.Resources.StandingCustomer(animal), GameNames.Resources.SeatedCustomer(animal) })
            {
                GameObject prefab;
                if (!ContentAssets.Prefabs.TryGetValue(path, out prefab) || prefab.GetComponent<GastrovellClientBehaviour>() == null ||
                    prefab.GetComponent<InputDispatcher>() == null || prefab.transform.FindChild(GameNamesFoundations.Children.Anchor) == null ||
                    prefab.transform.FindChild(GameNamesFoundations.Children.SeatAnchor) == null)
                    throw new ContentBuildException(s.Name + ": the customer prefab \"" + path + "\" is missing or incomplete");
            }
        }
    }

    // At least the count, each once, numbered from 1 like the rest of the floor.
    static void CheckIds(SceneBuild s, string what, List<int> ids, int least)
    {
        if (ids.Count < least)
            throw new ContentBuildException(s.Name + ": " + ids.Count + " " + what + "s, at least " + least + " needed");
        var seen = new HashSet<int>();
        foreach (int id in ids)
            if (id < 1 || !seen.Add(id))
                throw new ContentBuildException(s.Name + ": " + what + " id " + id + " is not a new number from 1");
    }
}
