// The literal names the game's scenes, prefabs, resources and scripts share: the content builder writes
// the data under them and the game's scripts look the data up by them. One table, so both sides agree.
// The kits' own names (messages, object names) are in KitNames; the messages here are the game's.
public static class GameNames
{
    // Scene names; the build lists them in the order of Scenes.List.
    public static class Scenes
    {
        public const string Splash = "Splash";
        public const string Floor = "Floor";
        public const string Loader = "Loader";
        public const string Empty = "Empty";
        public const string Overlay = "Overlay";
        public const string Serving = "Serving";
        public const string Parents = "Parents";

        // The scenes before the mini-games, in build order; the splash is level 0.
        public static readonly string[] Fixed = { Splash, Floor, Loader, Empty, Overlay, Serving, Parents };

        // Every scene in build order: the fixed scenes, then one per game type in value order, named like it.
        public static readonly string[] List = Concat(Fixed, GameTypes.Members);

        // The build index of a scene name, -1 when it is none.
        public static int IndexOf(string name)
        {
            for (int i = 0; i < List.Length; ++i)
                if (List[i] == name)
                    return i;
            return -1;
        }
    }

    // The customer game type's members in value order; each is also the name of its mini-game scene and
    // of the order bubble's icon animation.
    public static class GameTypes
    {
        public const string Prefix = "Mini";
        public const string MiniPizza = "MiniPizza";
        public const string MiniPaintCut = "MiniPaintCut";
        public const string MiniKitchen = "MiniKitchen";
        public const string MiniChocolate = "MiniChocolate";
        public const string MiniCooking = "MiniCooking";
        public const string MiniDecorate = "MiniDecorate";
        public const string MiniSteps = "MiniSteps";
        public const string MiniStations = "MiniStations";
        public const string MiniStirServe = "MiniStirServe";
        public const string MiniCookieBox = "MiniCookieBox";
        public const string MiniPlacement = "MiniPlacement";
        public const string MiniFalling = "MiniFalling";
        public const string MiniLeverSpread = "MiniLeverSpread";
        public const string MiniDeliverStir = "MiniDeliverStir";
        public const string MiniTwoPhase = "MiniTwoPhase";

        public static readonly string[] Members = {
            MiniPizza,
            MiniPaintCut,
            MiniKitchen,
            MiniChocolate,
            MiniCooking,
            MiniDecorate,
            MiniSteps,
            MiniStations,
            MiniStirServe,
            MiniCookieBox,
            MiniPlacement,
            MiniFalling,
            MiniLeverSpread,
            MiniDeliverStir,
            MiniTwoPhase,
        };
    }

    // The customer animal kinds in value order; the names are parts of resource paths and saved games.
    public static class Animals
    {
        public static readonly string[] Members = { "Bear", "Bunny", "Cat", "Dog", "Fox", "Lion", "Panda", "Pig" };
    }

    // Resource paths: prefix + member name + suffix.
    public static class Resources
    {
        public const string StandingCustomerPrefix = "Customers/";
        public const string StandingCustomerSuffix = "Standing";
        public const string SeatedCustomerPrefix = "Customers/";
        public const string SeatedCustomerSuffix = "Seated";
        public const string EatingCharacterPrefix = "Eating/";
        public const string EatingCharacterSuffix = "Character";
        public const string DishPrefix = "Dishes/";
        // The second dish prefix: the cooking game's dishes, one per result.
        public const string CookedDishPrefix = "Dishes/Cooked/";
        public const string HolderPrefix = "Holders/";
        public const string VoicePrefix = "Voices/";
        public const string VoiceSeparator = "_";
        public const string SoundPrefix = "Sounds/";
        public const string TextTablePrefix = "Texts/";
        public const string PicturePrefix = "Pictures/";
        public const string AtlasPath = "Atlas/Content";
        public const string FontPath = "Fonts/Content";

        public static string StandingCustomer(string animal) { return StandingCustomerPrefix + animal + StandingCustomerSuffix; }
        public static string SeatedCustomer(string animal) { return SeatedCustomerPrefix + animal + SeatedCustomerSuffix; }
    }

    // The sound identifiers the scripts pass and the names of the clips that serve them (the sound
    // player's identifier members are these names).
    public static class Sounds
    {
        public static readonly int[] Effects = {
            0, 1, 2, 3, 4, 5, 7, 8, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 29, 30, 33, 34, 37, 38, 40,
            41, 42, 43, 44, 45, 46, 47, 48, 50, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 69, 80, 81, 82, 86 };
        public static readonly int[] Music = { 112, 114 };

        public static string Name(int identifier)
        {
            return (System.Array.IndexOf(Music, identifier) >= 0 ? "Music" : "Sound") + identifier;
        }
    }

    // The text tables: one per language, and the common one whose entries every language shares.
    public static class Texts
    {
        public const string English = "English";
        public const string Common = "Common";
    }

    // The serving scene's dishes: each game type's dish name (its resource path is a dish prefix followed by
    // it) and the two holders the dishes sit in.
    public static class Dishes
    {
        // The special dish (game type 3) and the cookie-box dish (game type 9), which the food also tests.
        public const string Special = "Chocolate";
        public const string CookieBox = "CookieBox";
        // The holder under most dishes, and the one under the special dishes (game types 3 and 4).
        public const string HolderA = "Plate";
        public const string HolderB = "Tray";
        // The cooking game's dish names by its result (0, 1, 2), under the cooked dish prefix.
        public static readonly string[] Cooked = { "CookedLight", "CookedGreen", "CookedRed" };
        // Game types with a dish of their own under the first prefix, and its name; the others (5, 10, 11
        // and any other value) get the dish of game type 7, and game type 4 takes its dish by result.
        public static readonly int[] OwnGameTypes = { 0, 1, 2, 3, 6, 7, 8, 9, 12, 13 };
        static readonly string[] OwnNames = { "Pizza", "PaintCut", "Kitchen", Special, "Steps", "Stations",
                                              "StirServe", CookieBox, "LeverSpread", "DeliverStir" };

        // The dish name of a game type under the first prefix (game type 4 aside).
        public static string Name(int gameType)
        {
            for (int i = 0; i < OwnGameTypes.Length; ++i)
                if (OwnGameTypes[i] == gameType)
                    return OwnNames[i];
            return Name(7);
        }

        // The cooking game's dish name for a result; the empty string for any other value.
        public static string CookedName(int result)
        {
            return result >= 0 && result < Cooked.Length ? Cooked[result] : "";
        }
    }

    // Names of children that scripts find by name.
    public static class Children
    {
        public const string OrderBubble = "OrderBubble";
        public const string Icon = "Icon";
        public const string Title = "Title";
        public const string Label = "Label";
        public const string Dispatcher = "Dispatcher";
        public const string Camera = "Main Camera";
        public const string Body = "Body";
        // The floor's arrival gate, the point inside it where a customer waits, the parts that light up.
        public const string Gate = "Gate";
        public const string GateInside = "Inside";
        public const string GateLights = "Lights";
        // What follows a dish's name in the name of its food object.
        public const string FoodSuffix = "Food";
        // The serving scene's table, the point the food is eaten at, the crumb emitter the food carries, the
        // crumb burst, the celebration's emitters and the sound player.
        public const string Table = "Table";
        public const string MouthPoint = "MouthPoint";
        public const string CrumbEmitter = "CrumbEmitter";
        public const string CrumbBurst = "CrumbBurst";
        public const string Celebration = "Celebration";
        public const string Sounds = "Sounds";
        // The eating character's two sprite objects.
        public const string Face = "Face";
        public const string Eyes = "Eyes";
        // The floor's waiting spots: children of "Spots" named the prefix and their id, numbered from 1.
        public const string Spots = "Spots";
        public const string SpotPrefix = "Spot";
        public const int FirstSpotId = 1;
        // The cookie box scene: the cookies' and trays' stop points, the big cookies (direct children of the
        // root, their topping spots their direct children) and the trays (their toppings direct children),
        // named the prefix and the pair's number from 1.
        public const string CookieStop = "CookieStop";
        public const string TrayStop = "TrayStop";
        public const string BigCookiePrefix = "Cookie";
        public const string TrayPrefix = "Tray";
        public const string ToppingSpotPrefix = "Spot";
        public const string ToppingPrefix = "Topping";
        // The area a spreading tool leaves its blobs on.
        public const string SpreadArea = "SpreadArea";
        // The overlay: its camera, and the result countdown's parts (its object, the machine and the running
        // light under it, the start button, the timer, the dish display whose children are named after the
        // variants' dishes, the steam).
        public const string OverlayCamera = "OverlayCamera";
        public const string Result = "Result";
        public const string Machine = "Machine";
        public const string RunningLight = "RunningLight";
        public const string StartButton = "StartButton";
        public const string Timer = "Timer";
        public const string DishDisplay = "DishDisplay";
        public const string Steam = "Steam";
        // The loader's curtain, which its clips lower over the old scene and raise off the new one.
        public const string Curtain = "Curtain";
        // The falling game: the items' group, the items (named the prefix and a number from 1), the baskets
        // (the prefix and their id, 1 to 4) with their spawn point and idle and active looks, the finishing
        // effect, the ground line and the ground.
        public const string FallingItems = "Items";
        public const string FallingItemPrefix = "Item";
        public const string BasketPrefix = "Basket";
        public const string SpawnPoint = "SpawnPoint";
        public const string IdleLook = "Idle";
        public const string ActiveLook = "Active";
        public const string FinishEffect = "Finish";
        public const string GroundLine = "GroundLine";
        public const string Ground = "Ground";
        // The floor's intro, whose closing clip starts the floor.
        public const string Intro = "Intro";
    }

    // Legacy clip names of the flows whose clips carry events.
    public static class Clips
    {
        public const string GateArrive = "GateArrive";
        public const string GateLeave = "GateLeave";
        public const string IntroClose = "IntroClose";
        public const string SplashIntro = "SplashIntro";
        public const string LoaderClose = "LoaderClose";
        public const string LoaderOpen = "LoaderOpen";
    }

    // Messages the game's scripts send by name (the kits' own are in KitNames).
    public static class Messages
    {
        public const string EndGame = "EndGame";
        public const string LeaveScene = "LeaveScene";
        public const string OnArrived = "OnArrived";
        public const string EnablePress = "EnablePress";
        public const string OnPoured = "OnPoured";
        public const string OnTurned = "OnTurned";
        public const string OnLifted = "OnLifted";
        public const string NextCharacter = "NextCharacter";
        public const string OpenGate = "OpenGate";
        public const string SetReady = "SetReady";
        public const string FinishIntro = "FinishIntro";
        public const string StartCustomers = "StartCustomers";
    }

    // Player preference keys.
    public static class Preferences
    {
        public const string Music = "Music";
        public const string Sound = "Sound";
        public const string Language = "Language";
        public const string IntroShown = "IntroShown";
    }

    // Element and attribute names of the saved game's XML file.
    public static class SaveFile
    {
        public const string FileName = "game.xml";
        public const string Root = "Game";
        public const string Customer = "Customer";
        public const string Animal = "animal";
        public const string GameType = "gameType";
        public const string CustomerId = "id";
        public const string SpotId = "spot";
        public const string ChairId = "chair";
    }

    // Layers the game's cameras and scripts use besides the built-in ones.
    public static class Layers
    {
        public const int Game = 8;
        public const int Overlay = 31;
    }

    static string[] Concat(string[] a, string[] b)
    {
        string[] all = new string[a.Length + b.Length];
        a.CopyTo(all, 0);
        b.CopyTo(all, a.Length);
        return all;
    }
}
