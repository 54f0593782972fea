// A customer's animal kind; the member names are parts of the customers' resource paths and are kept in
// the saved game.
public enum MiniGameAnimalType
{
    Bear,
    Bunny,
    Cat,
    Dog,
    Fox,
    Lion,
    Panda,
    Pig,
}
