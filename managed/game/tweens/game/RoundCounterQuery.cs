// Asks whether the serving scene has been finished exactly once in this run.
public class RoundCounterQuery
{
    static RoundCounterQuery instance;

    public static RoundCounterQuery Instance
    {
        get
        {
            if (instance == null)
                instance = new RoundCounterQuery();
            return instance;
        }
    }

    public bool HasFinishedOnce()
    {
        return EatingGameController.roundsPlayed == 1;
    }
}
