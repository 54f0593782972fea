using HalvoCases;

namespace HalvoCases.Game
{
    public static class RoundCounter
    {
        [Case]
        static void FinishedOnceOnlyAtOneRound()
        {
            Check.That(ReferenceEquals(RoundCounterQuery.Instance, RoundCounterQuery.Instance), "one instance");
            int kept = EatingGameController.roundsPlayed;
            int[] rounds = {0, 1, 2, 3, -1};
            foreach (int played in rounds)
            {
                EatingGameController.roundsPlayed = played;
                Check.Equal(played == 1, RoundCounterQuery.Instance.HasFinishedOnce(), played + " rounds");
            }
            EatingGameController.roundsPlayed = kept;
        }
    }
}
