// The literal names of the start-up manager, the promotion banner, the launcher and menu scripts and the
// collection screen, shared by their scripts, their builders and their cases.
public static class GameNamesLauncher
{
    // The game's configuration server and the request's parameters.
    public static class Server
    {
        public const string FirstBase = "http://config.halvo-games.example/eatery/startup";
        public const string SecondBase = "http://config2.halvo-games.example/eatery/startup";
        public const string VersionParameter = "?version=";
        public const string DeviceParameter = "&device=";
        public const string LanguageParameter = "&language=";
        public const string AppParameter = "&app=";
        public const string ServerIdParameter = "&id=";
        public const string AddFlag = "&first=1";
        public const string PlaySecondsParameter = "&played=";
        // Taken out of the device tag: the server reads the tag as one word.
        public const string DeviceTagRemoved = " ";
        public const string DevicePrefix = "ios-";
        public const string OtherDevicePrefix = "android-";
        public const string MarkedDevicePrefix = "test-";
        // Text resources: the marker of a test build, and the app identifier of each store.
        public const string MarkerResource = "StartupMarker";
        public const string DeviceAppResource = "AppIdentifierIos";
        public const string OtherAppResource = "AppIdentifierAndroid";
        public const string SuccessStatus = "OK";
    }

    // Player preference keys; the server identifier's and links 3 and 4 are also response element names.
    public static class Preferences
    {
        public const string ServerId = "serverId";
        public const string PlaySeconds = "playSeconds";
        public const string PlaySecondsReport = "reportPlaySeconds";
        public const string Link1 = "serverLink1";
        public const string Link2 = "serverLink2";
        public const string Link3 = "serverLink3";
        public const string Link4 = "serverLink4";
    }

    // The configuration response's elements.
    public static class Response
    {
        public const string Root = "config";
        public const string ImageBlock = "image";
        public const string LinkBlock = "link";
        public const string ImageAddress = "imageUrl";
        public const string LinkAddress = "linkUrl";
        public const string BannerTexts = "texts";
    }

    // The schemes an address may have to be handed to the system: the web's and the store's.
    public static class Links
    {
        public const string Http = "http";
        public const string Https = "https";
        public const string StoreScheme = "itms-apps";
        public const string SecondFallback = "http://www.halvo-games.example/more";
    }

    // Children and objects found by name.
    public static class Children
    {
        // The banner's loading sprite and picture: the banner's own name followed by these.
        public const string LoadingSuffix = "Loading";
        public const string PictureSuffix = "Picture";
        public const string Banner = "Banner";
        // The toggle's parts.
        public const string ToggleBackground = "Background";
        public const string ToggleLabel = "Label";
        public const string ToggleKnob = "Knob";
        public const string ToggleOnPoint = "OnPoint";
        // The object carrying the option toggle of the parents' scene.
        public const string SettingToggle = "SettingToggle";
        // The menu panel's three fields, its open button.
        public const string PanelFieldA = "FieldA";
        public const string PanelFieldB = "FieldB";
        public const string PanelFieldC = "FieldC";
        public const string MenuPanel = "MenuPanel";
        public const string PanelOpenButton = "PanelOpenButton";
        // The jukebox's button (its own child) and its display and effect (siblings under its parent).
        public const string Jukebox = "Jukebox";
        public const string JukeboxButton = "JukeboxButton";
        public const string JukeboxDisplay = "JukeboxDisplay";
        public const string JukeboxEffect = "JukeboxEffect";
        // The collection screen's parts.
        public const string Collection = "CollectionScreen";
        public const string CloseMarker = "CloseMarker";
        public const string Basket = "Basket";
        public const string CloseTarget = "Close";
        public const string OfferArea = "Offer";
        public const string Sparkles = "Sparkles";
    }

    // Legacy clips the menus play.
    public static class Clips
    {
        public const string PanelOpen = "PanelOpen";
        public const string PanelClose = "PanelClose";
        public const string JukeboxWake = "JukeboxWake";
        public const string JukeboxDance = "JukeboxDance";
        public const string CollectionOpen = "CollectionOpen";
        public const string CollectionClose = "CollectionClose";
        public const string MainMenuIntro = "MainMenuIntro";
        public const string BannerShow = "BannerShow";
        public const string AnimationButton = "Wiggle";
    }

    // Sprite names and animations of the menus.
    public static class Sprites
    {
        // The toggle's background sprites: the prefix followed by a suffix.
        public const string TogglePrefix = "toggle";
        public const string ToggleOnSuffix = "On";
        public const string ToggleOffSuffix = "Off";
        // The effect animation whose end starts the jukebox's dance.
        public const string JukeboxEffectEnd = "Play";
    }

    // Messages and methods reached by name.
    public static class Messages
    {
        public const string OnToggleChanged = "OnToggleChanged";
        public const string RefreshVisuals = "RefreshVisuals";
        public const string OnOpened = "OnOpened";
        public const string OnClosed = "OnClosed";
        public const string EmitSparkles = "EmitSparkles";
        public const string DestroyScreen = "DestroyScreen";
    }

    // Localisation keys of the toggle's texts.
    public static class Texts
    {
        public const string ToggleOn = "toggle_on";
        public const string ToggleOff = "toggle_off";
    }

    // Log texts.
    public static class Logs
    {
        public const string SecondManager = "StartupManager: another start-up manager runs, removing this one";
        public const string RequestStarting = "StartupManager: the scene has a banner, asking the server";
        public const string NoBanner = "StartupManager: no banner in the scene, no request";
        public const string AppIdentifier = "StartupManager: app identifier ";
        public const string Device = "StartupManager: device ";
        public const string ServerId = "StartupManager: server identifier ";
        public const string RequestUrl = "StartupManager: request ";
        public const string FirstPause = "StartupManager: first pause message";
        public const string Link = "StartupManager: link ";
        public const string Addresses = "StartupManager: picture, banner link, second link: ";
        public const string NotWellFormed = "StartupManager: the configuration is no well-formed XML, nothing taken: ";
        public const string UnknownLanguage = "StartupManager: skipped a banner text of an unknown language: ";
        public const string RepeatedLanguage = "StartupManager: skipped a second banner text of ";
        public const string ShortBannerText = "StartupManager: skipped a banner text without its three parts";
        public const string ResponseFailed = "StartupManager: reading the configuration failed: ";
        public const string Refused = "Refused to open an address of another scheme: ";
        public const string Opening = "Opening ";
        public const string LoadingOn = "PromoBanner: loading sprite on";
        public const string LoadingOff = "PromoBanner: loading sprite off";
        public const string ToggleChanged = "MenuToggle: telling ";
        public const string SettingChanged = "MainMenuScreen: toggle changed ";
        public const string Voice = "AnimalVoicePlayer: ";
    }
}
