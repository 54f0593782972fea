// A scene component that builds meshes from a sprite sheet, so tools can rebuild it when the sheet changes.
public interface ISpriteSheetUser
{
    bool UsesSpriteSheet(SpriteSheet2D sheet);
    void ForceBuild();
}
