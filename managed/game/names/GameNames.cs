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
            0, 1, 2, 3, 4, 5, 7, 8, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 27, 29, 30, 33, 34, 37, 38, 40,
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
        public const string Mouth = "Mouth";
    }

    // Legacy clip names of the flows whose clips carry events.
    public static class Clips
    {
        public const string GateArrive = "GateArrive";
        public const string GateLeave = "GateLeave";
        public const string IntroClose = "IntroClose";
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
