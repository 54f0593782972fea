using HalvoEngine;

// The holder the poured pieces lie under in the station.
public class StationContents : MonoBehaviour
{
    static readonly IngredientPiece[] None = new IngredientPiece[0];

    public int kind;

    // The kind follows the first piece; with no piece below the holder the configured kind stays.
    public IngredientPiece[] GetPieces()
    {
        IngredientPiece[] pieces = GetComponentsInChildren<IngredientPiece>();
        if (pieces == null || pieces.Length == 0)
            return None;
        kind = pieces[0].kind;
        return pieces;
    }

    public int GetKind()
    {
        return kind;
    }

    public void AnimatePieces()
    {
        foreach (IngredientPiece piece in GetPieces())
            piece.StartLoopAnimation();
    }

    public void DestroyPieces()
    {
        foreach (IngredientPiece piece in GetPieces())
            Object.Destroy(piece.gameObject);
    }
}
