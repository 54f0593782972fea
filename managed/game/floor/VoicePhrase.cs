// The phrases an animal voice says; each member's name ends the name of its clip resource.
public enum VoicePhrase
{
    Hello = 0,
    Thanks = 1,
    Yummy = 2,
}
