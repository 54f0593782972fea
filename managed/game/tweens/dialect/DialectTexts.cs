// The literals of the scene scripts, one name each.
public class DialectTexts
{
    // The optional scene object that marks where a character starts.
    public const string spawnPointName = "SpawnPoint";
    // The message other scene scripts send to end a mover's controls.
    public const string StopControlsMessage = "StopControls";
    public const string MessageQueryMark = "?";
    public const string ParameterSeparator = "&";
    public const string KeyValueMark = "=";
    public const string WebMediatorObjectName = "WebMediator";

    public virtual void Main()
    {
    }
}
