// The literal names of the falling items game and of the small scene scripts (drifting objects, random-frame
// sprites, empty-parent notifiers), shared by their scripts, their builders and their cases. The falling
// scene's children are in GameNames.Children.
public static class GameNamesFalling
{
    // The falling scene: the walls that keep the items on a narrow screen and turn into triggers on a wide
    // one, the decorations of the baskets, the hidden copies the baskets show, the controller's end call.
    public static class Children
    {
        public const string ColliderGroup = "Walls";
        public const string LeftWall = "LeftWall";
        public const string RightWall = "RightWall";
        public const string Decoration = "Decoration";
        public const string Templates = "Templates";
        public const string CopyPrefix = "Copy";
    }

    public static class Messages
    {
        // Invoked on the controller three seconds after the last item is in.
        public const string LoadFloor = "LoadFloor";
    }

    // The widest screen on which the walls stay solid, in pixels.
    public const float WideScreenWidth = 1024.0f;

    // Where the small scene scripts look: the area a drifting object lives in, the object an empty-parent
    // notifier tells, and what it tells it.
    public static class SceneScripts
    {
        public const string DriftArea = "DriftArea";
        public const string NotifierReceiver = "ToolCharacter";
        public const string NotifierMessage = "ReactAndResumeIdle";
    }

    public static class Logs
    {
        public const string ScreenWidth = "FallingItemController: screen width ";
        public const string WideScreen = "FallingItemController: wide screen, the walls let the items through";
        public const string NoColliderGroup = "FallingItemController: no collider group named ";
        public const string Reaction = "ItemBasket: reaction ";
        public const string NoBasket = "FallingItem: no basket with the id ";
        public const string NoDriftArea = "DriftingObject: no area object named ";
        public const string ContactNormalX = "DriftingObject: contact normal x ";
        public const string ContactNormalY = "DriftingObject: contact normal y ";
    }
}
