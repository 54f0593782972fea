using System;
using HalvoEngine;

// The paint, cut and serve game: the controller on the scene's root; the character holding the tool (its tip
// the painter's brush centre) in its hand; the paint target, a quad whose material carries the painted
// texture, the mask of its round paintable area and the brush; the knife, the sparkles, the pieces' spawn
// point and the two decorations; the cut guide, the mark and five cut steps over the target; the drop target
// (a plate with a collider) and the piece template the game copies ten times; the sound player. Fails on
// painter textures the game could not paint or finish.
[ContentScene(GameNames.GameTypes.MiniPaintCut)]
public sealed class MiniPaintCutScene : ContentBuilder
{
    public const int PaintSide = 128;
    public const int BrushSide = 24;
    // The paintable disc's radius in pixels of the painted texture.
    public const float AreaRadius = 60.0f;
    public static readonly Vector3 TargetAt = new Vector3(0.0f, 0.6f, -0.2f);
    public const float TargetSide = 3.2f;
    public static readonly Vector3 SpawnAt = new Vector3(-1.6f, -2.1f, -0.2f);
    public static readonly Vector3 DropAt = new Vector3(1.7f, -2.2f, -0.1f);
    public static readonly Vector2 DropSize = new Vector2(2.4f, 1.6f);
    public const float GuideWidth = 2.8f;
    // The cut steps run down the target, from its top.
    public const float FirstStepY = 1.6f;
    public const float StepApart = 0.5f;
    public const int Steps = 5;
    const float OutOfSight = 100.0f;

    const int CharacterCell = 33;
    const int ToolCell = 58;
    const int KnifeCell = 49;
    const int DecorBeforeCell = 59;
    const int DecorAfterCell = 62;
    const int GuideCell = 48;
    const int MarkCell = 51;
    const int StepCell = 47;
    const int PieceCell = 23;
    const int PlateCell = 44;

    // The effects this scene asks for: the character's reactions, a pick, a landing, the painting, a cut
    // step, a finish; the transition's sound.
    static readonly int[] SceneSounds = { 0, 1, 4, 5, 11, 13, 15, 86 };

    public override void Build(SceneBuild s)
    {
        GameObject root = s.Skeleton(new Color(0.4f, 0.38f, 0.6f, 1.0f));
        Component game = s.AddGameScript(root, "DragToTargetGame");

        GameObject character = s.AtlasSprite(root, GameNamesPaintCut.Children.Character, CharacterCell,
                                             new Vector3(-2.4f, 3.1f, -0.4f), new Vector2(1.6f, 1.6f), false);
        s.Clips(character, s.EventClip(GameNamesFoundations.Clips.CharacterIdle, 0.5f),
                s.EventClip(GameNamesFoundations.Clips.CharacterFirstReaction, 0.5f),
                s.EventClip(GameNamesFoundations.Clips.CharacterSecondReaction, 0.5f));
        s.AddGameScript(character, "CharacterAnimator");
        s.Child(character, GameNamesPaintCut.Children.Hand, new Vector3(0.9f, -0.3f, -0.2f));

        // The tool starts beside the character; the game puts it in the hand on its first frame. Its collider
        // covers the tip, so a release over the tip ends the drag.
        GameObject tool = s.AtlasSprite(root, GameNamesPaintCut.Children.Tool, ToolCell, new Vector3(-1.5f, 2.6f, -0.6f),
                                        new Vector2(0.8f, 1.4f), true);
        s.Add<InputDispatcher>(tool);
        s.Child(tool, GameNamesPaintCut.Children.ToolTip, new Vector3(0.0f, -0.5f, 0.0f));

        GameObject target = s.Child(root, GameNamesPaintCut.Children.PaintTarget, TargetAt);
        s.Add<MeshFilter>(target).sharedMesh = FullQuad(TargetSide);
        s.Add<MeshRenderer>(target).sharedMaterial = PainterMaterial(s);
        Component painter = s.AddGameScript(target, "TexturePainter");
        if (painter != null)
            s.Set(painter, "brushObjectName", GameNamesPaintCut.Children.ToolTip);

        s.AtlasSprite(root, GameNamesPaintCut.Children.Knife, KnifeCell, new Vector3(2.6f, 0.6f, -0.3f), new Vector2(0.4f, 1.8f), false);
        s.Emitter(root, GameNamesPaintCut.Children.Sparkles, new Vector3(0.0f, 0.6f, -0.8f));
        s.Child(root, GameNamesPaintCut.Children.PieceSpawn, SpawnAt);
        s.AtlasSprite(root, GameNamesPaintCut.Children.DecorBefore, DecorBeforeCell, new Vector3(2.6f, 3.4f, 0.1f),
                      new Vector2(1.2f, 1.2f), false);
        s.AtlasSprite(root, GameNamesPaintCut.Children.DecorAfter, DecorAfterCell, new Vector3(2.6f, 3.4f, 0.1f),
                      new Vector2(1.2f, 1.2f), false);

        // The guide and the mark wait out of sight until the cutting shows them at a step.
        s.AtlasSprite(root, GameNamesPaintCut.Children.CutGuide, GuideCell, new Vector3(0.0f, 0.0f, OutOfSight),
                      new Vector2(GuideWidth, 0.12f), false);
        Sprite(s, root, GameNamesPaintCut.Children.CutMark, new Vector3(0.0f, 0.0f, OutOfSight), new Vector2(GuideWidth, 0.2f),
               new[] { MarkCell, GuideCell, MarkCell }, 12.0f);
        for (int step = 1; step <= Steps; ++step)
            Sprite(s, root, GameNamesPaintCut.Children.CutStepPrefix + step, StepAt(step), new Vector2(GuideWidth, 0.08f),
                   new[] { StepCell }, 0.0f);

        s.AtlasSprite(root, GameNamesPaintCut.Children.DropTarget, PlateCell, DropAt, DropSize, true);
        // Far off to the side: the game copies it to the spawn point.
        GameObject piece = s.AtlasSprite(root, "PieceTemplate", PieceCell, new Vector3(30.0f, 0.0f, 0.0f), new Vector2(0.9f, 0.9f), true);
        s.Add<InputDispatcher>(piece);
        if (game != null)
            s.Set(game, "piecePrefab", piece);

        GameObject sounds = s.Child(root, GameNames.Children.Sounds, Vector3.zero);
        s.Add<AudioSource>(sounds).playOnAwake = false;
        // The sound player's music source is its first child.
        GameObject music = s.Child(sounds, "Music", Vector3.zero);
        s.Add<AudioSource>(music).playOnAwake = false;
        Component player = s.AddGameScript(sounds, "SoundBehavior");
        if (player != null)
        {
            var clips = new AudioClip[SceneSounds.Length];
            for (int i = 0; i < SceneSounds.Length; ++i)
                clips[i] = HalvoContentAuthoring.MakeClip(GameNames.Sounds.Name(SceneSounds[i]), ContentSounds.Kind(SceneSounds[i]),
                                                          ContentSounds.Frequency(SceneSounds[i]), ContentSounds.EffectSeconds);
            s.Set(player, "clips", clips);
        }
    }

    public static Vector3 StepAt(int step)
    {
        return new Vector3(TargetAt.x, FirstStepY - StepApart * (step - 1), -0.5f);
    }

    // The paintable area: a disc in the middle of the painted texture.
    public static bool InArea(int x, int y)
    {
        float dx = x + 0.5f - PaintSide * 0.5f;
        float dy = y + 0.5f - PaintSide * 0.5f;
        return dx * dx + dy * dy <= AreaRadius * AreaRadius;
    }

    static bool InBrush(int x, int y)
    {
        float dx = x + 0.5f - BrushSide * 0.5f;
        float dy = y + 0.5f - BrushSide * 0.5f;
        return dx * dx + dy * dy <= BrushSide * BrushSide * 0.25f;
    }

    Material PainterMaterial(SceneBuild s)
    {
        Texture2D paint = SceneBuild.Texture("PaintCut Paint", PaintSide, (x, y) => Color.white);
        Texture2D mask = SceneBuild.Texture("PaintCut Mask", PaintSide, (x, y) => new Color(1.0f, 1.0f, 1.0f, InArea(x, y) ? 1.0f : 0.0f));
        Texture2D brush = SceneBuild.Texture("PaintCut Brush", BrushSide, (x, y) => InBrush(x, y) ? Color.white : new Color(1.0f, 1.0f, 0.0f, 0.0f));
        CheckPainterTextures(s, paint, mask, brush);
        Material material = HalvoContentAuthoring.MakeMaterial("PaintCut Painted", GameNamesPaintCut.Textures.Shader, paint);
        if (material == null)
            throw new ContentBuildException(s.Name + ": the painted material could not be made");
        HalvoContentAuthoring.SetMaterialTexture(material, GameNamesPaintCut.Textures.Mask, mask);
        HalvoContentAuthoring.SetMaterialTexture(material, GameNamesPaintCut.Textures.Brush, brush);
        return material;
    }

    // The painter reads and writes its textures pixel by pixel and is done only once all but 2 percent of
    // the mask's area is painted: each texture must be readable, the mask must cover the painted texture,
    // and it must hold paintable pixels (a clear mask never finishes) that the brush can reach.
    internal static void CheckPainterTextures(SceneBuild s, Texture2D paint, Texture2D mask, Texture2D brush)
    {
        foreach (Texture2D texture in new[] { paint, mask, brush })
        {
            bool readable = texture != null && texture.width > 0 && texture.height > 0;
            try
            {
                if (readable)
                    texture.GetPixel(0, 0);
            }
            catch (HalvoException)
            {
                readable = false;
            }
            if (!readable)
                throw new ContentBuildException(s.Name + ": the painter's texture \"" + (texture != null ? texture.name : "none") +
                                                "\" is not readable");
        }
        if (mask.width < paint.width || mask.height < paint.height)
            throw new ContentBuildException(s.Name + ": the painter's mask is smaller than the painted texture");
        int paintable = 0;
        Color[] alpha = mask.GetPixels(0, 0, paint.width, paint.height);
        for (int i = 0; i < alpha.Length; ++i)
            if (alpha[i].a != 0.0f)
                ++paintable;
        if (paintable == 0)
            throw new ContentBuildException(s.Name + ": the painter's mask has no paintable pixel, so the painting could never finish");
        bool paints = false;
        Color[] shape = brush.GetPixels(0, 0, brush.width, brush.height);
        for (int i = 0; i < shape.Length && !paints; ++i)
            paints = shape[i].b > 0.0f;
        if (!paints || brush.width < 2 || brush.height < 2)
            throw new ContentBuildException(s.Name + ": the painter's brush paints nothing");
    }

    // A quad of the side showing a whole texture.
    static Mesh FullQuad(float side)
    {
        var quad = new Mesh();
        quad.name = "PaintCut Target";
        float h = side * 0.5f;
        quad.vertices = new[] { new Vector3(-h, -h, 0.0f), new Vector3(h, -h, 0.0f), new Vector3(h, h, 0.0f), new Vector3(-h, h, 0.0f) };
        quad.uv = new[] { new Vector2(0.0f, 0.0f), new Vector2(1.0f, 0.0f), new Vector2(1.0f, 1.0f), new Vector2(0.0f, 1.0f) };
        quad.normals = new[] { -Vector3.forward, -Vector3.forward, -Vector3.forward, -Vector3.forward };
        quad.triangles = new[] { 0, 3, 2, 0, 2, 1 };
        quad.RecalculateBounds();
        return quad;
    }

    // A sprite control over atlas cells, its one animation playing them at the rate (0: stills), hidden until
    // the game shows it.
    static void Sprite(SceneBuild s, GameObject parent, string name, Vector3 localPosition, Vector2 size, int[] cells, float rate)
    {
        GameObject holder = s.Child(parent, name, localPosition);
        s.Add<MeshFilter>(holder);
        s.Add<MeshRenderer>(holder).sharedMaterial = ContentAssets.AtlasMaterial;
        CompositeSpriteControl sprite = s.Add<CompositeSpriteControl>(holder);
        var definition = new AnimationDefinition(name);
        definition.frameRate = rate;
        definition.texturePaths = new string[cells.Length];
        definition.frameRecords = new SpriteFrameRecord[cells.Length];
        for (int i = 0; i < cells.Length; ++i)
        {
            definition.texturePaths[i] = name + "/" + i;
            definition.frameRecords[i] = SceneBuild.Frame(cells[i]);
        }
        sprite.definitions = new[] { definition };
        sprite.staticFrameRecord = SceneBuild.Frame(cells[0]);
        sprite.width = size.x;
        sprite.height = size.y;
        sprite.hideAtStart = true;
    }
}
