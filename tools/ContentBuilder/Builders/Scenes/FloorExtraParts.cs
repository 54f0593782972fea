using System;
using System.Collections.Generic;
using HalvoEngine;

// The floor's extras on the floor scene's root: the host figure, the picture, the parents' button and the
// page button to the away area on the home page; the lamp, the drop zone and the toy on the second page; the
// bell, the switch-on shelf, the game-type picker and the way home on the third (the away area); the
// title group over the intro, and the parents-only gate riding on the main camera. Fails on content a flow
// cannot finish.
public static class FloorExtraParts
{
    const float Page = FloorCoreParts.PageHeight;
    // Where the title group waits when no intro shows: beside the pages, out of every view.
    const float TitleParkedX = 12.0f;
    static readonly Vector3 Parked = new Vector3(-TitleParkedX, 0.0f, 0.0f);
    const float TitleCloseSeconds = 1.5f;
    const int HostCell = 33;
    const int PictureCell = 60;
    const int ButtonCell = 50;
    const int LampCell = 45;
    const int LightCell = 49;
    const int BellCell = 47;
    const int CountCell = 52;
    const int ZoneCell = 36;
    const int ItemCell = 56;
    const int ToyCell = 41;
    const int ShelfCell = 46;
    const int TitleCell = 1;
    const int GateCell = 62;

    static AudioClip Sound(string name, float frequency)
    {
        return HalvoContentAuthoring.MakeClip(name, "sine", frequency, 0.15f);
    }

    static GameObject Button(SceneBuild s, GameObject parent, string name, int cell, Vector3 at, Vector2 size)
    {
        GameObject button = s.AtlasSprite(parent, name, cell, at, size, true);
        s.Add<InputDispatcher>(button);
        return button;
    }

    // A legacy particle emitter, its animator and renderer on the object itself; it emits on request only.
    static void EmitterOn(SceneBuild s, GameObject target)
    {
        ParticleEmitter emitter = target.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
        if (emitter == null)
            throw new ContentBuildException(s.Name + ": no particle emitter on \"" + target.name + "\"");
        emitter.emit = false;
        s.Add<ParticleAnimator>(target);
        Renderer shown = target.AddComponent("ParticleRenderer") as Renderer;
        if (shown == null)
            throw new ContentBuildException(s.Name + ": no particle renderer on \"" + target.name + "\"");
        shown.sharedMaterial = ContentAssets.AtlasMaterial;
    }

    static CompositeSpriteControl Sprite(SceneBuild s, GameObject parent, string name, Vector3 at, Vector2 size,
                                         params int[][] animations)
    {
        var names = new string[animations.Length];
        for (int i = 0; i < animations.Length; ++i)
            names[i] = name + i;
        return FloorCoreParts.StillSprite(s, parent, name, at, size, names, animations);
    }

    public static void Build(SceneBuild s, GameObject root)
    {
        if (root.GetComponent<ItemDragger>() == null)
            throw new ContentBuildException(s.Name + ": the floor's root has no scroller for the page buttons");
        SecondMusic(s, root);
        Host(s, root);
        HomePage(s, root);
        SecondPage(s, root);
        AwayPage(s, root);
        Intro(s, root);
        Gate(s);
    }

    // The away area's music beside the floor's own, in the sound player's list.
    static void SecondMusic(SceneBuild s, GameObject root)
    {
        Transform sounds = root.transform.FindChild(GameNames.Children.Sounds);
        SoundBehavior player = sounds != null ? sounds.GetComponent<SoundBehavior>() : null;
        if (player == null)
            throw new ContentBuildException(s.Name + ": the floor has no sound player for the page buttons' music");
        int musicId = GameNames.Sounds.Music[1];
        AudioClip away = HalvoContentAuthoring.MakeClip(GameNames.Sounds.Name(musicId), "sine", ContentSounds.Frequency(musicId),
                                                        ContentSounds.MusicSeconds);
        var clips = new List<AudioClip>(player.clips ?? new AudioClip[0]);
        clips.Add(away);
        s.Set(player, "clips", clips.ToArray());
    }

    // The host figure beside the title, with its idle clip and its greeting; the clips' ends switch its parts.
    static void Host(SceneBuild s, GameObject root)
    {
        GameObject host = s.Child(root, "Host", new Vector3(3.3f, 4.4f, -0.4f));
        s.Clips(host,
                s.EventClip(GameNamesFloorExtras.Clips.HostIdle, 1.0f, GameNamesFloorExtras.Messages.ShowFront,
                            GameNamesFloorExtras.Messages.GroupFirst, GameNamesFloorExtras.Messages.PoseFirst,
                            GameNamesFloorExtras.Messages.RefreshPose),
                s.EventClip(GameNamesFloorExtras.Clips.HostGreeting, 1.0f, GameNamesFloorExtras.Messages.ShowBack,
                            GameNamesFloorExtras.Messages.GroupSecond, GameNamesFloorExtras.Messages.PoseSecond,
                            GameNamesFloorExtras.Messages.HideBack));
        s.AtlasSprite(host, GameNamesFloorExtras.Children.HostFront, HostCell, new Vector3(0.0f, 0.0f, -0.02f), new Vector2(0.8f, 1.0f), false);
        s.AtlasSprite(host, GameNamesFloorExtras.Children.HostBack, HostCell + 1, new Vector3(0.0f, 0.0f, 0.02f), new Vector2(0.8f, 1.0f), false);
        GameObject figure = s.Child(host, GameNamesFloorExtras.Children.HostFigure, Vector3.zero);
        Sprite(s, figure, GameNamesFloorExtras.Children.HostPose, new Vector3(0.0f, 0.1f, -0.04f), new Vector2(0.5f, 0.5f),
               new[] { HostCell + 2 }, new[] { HostCell + 3 });
        GameObject group = s.Child(figure, GameNamesFloorExtras.Children.HostSprites, new Vector3(0.0f, 0.3f, -0.06f));
        Sprite(s, group, "Eyes", Vector3.zero, new Vector2(0.4f, 0.15f), new[] { LightCell }, new[] { LightCell + 1 });
        s.Add<FloorHost>(host);
    }

    // The home page: the picture, the parents' button and the way to the away area.
    static void HomePage(SceneBuild s, GameObject root)
    {
        CompositeSpriteControl picture = Sprite(s, root, "Picture", new Vector3(3.2f, 0.7f, -0.4f), new Vector2(0.7f, 0.7f),
                                                new[] { PictureCell, PictureCell + 1, PictureCell + 2 });
        s.Pressable(picture.gameObject, new Vector2(0.7f, 0.7f));
        AudioSource flip = s.Add<AudioSource>(picture.gameObject);
        flip.playOnAwake = false;
        flip.clip = Sound("PictureFlip", 740.0f);
        s.Add<PictureCycler>(picture.gameObject);

        GameObject parents = Button(s, root, "ParentsButton", ButtonCell, new Vector3(-2.4f, 4.7f, -0.4f), new Vector2(0.6f, 0.6f));
        s.Add<ParentsButton>(parents);
        // Beside the banner, which lies in front of whatever it covers.
        GameObject away = Button(s, root, "AwayButton", ButtonCell, new Vector3(2.8f, 4.6f, -0.4f), new Vector2(0.6f, 0.6f));
        s.Add<AwayPageButton>(away);
        s.Child(root, GameNamesFloorExtras.Children.HomeMarker, Vector3.zero);
        s.Child(root, GameNamesFloorExtras.Children.AwayMarker, new Vector3(0.0f, 2.0f * Page, 0.0f));
    }

    // The second page: the lamp whose lights wake the page, the drop zone and the toy on its shelf.
    static void SecondPage(SceneBuild s, GameObject root)
    {
        CompositeSpriteControl lamp = Sprite(s, root, "Lamp", new Vector3(-3.2f, Page + 2.0f, -0.4f), new Vector2(0.8f, 1.0f),
                                             new[] { LampCell });
        s.Pressable(lamp.gameObject, new Vector2(0.8f, 1.0f));
        s.Add<AudioSource>(lamp.gameObject).playOnAwake = false;
        for (int i = 0; i < 2; ++i)
        {
            CompositeSpriteControl light = Sprite(s, lamp.gameObject, "Light" + (i + 1), new Vector3(-0.25f + 0.5f * i, 0.7f, -0.05f),
                                                  new Vector2(0.3f, 0.3f), new[] { LightCell });
            light.GetComponent<MeshRenderer>().enabled = false;
        }
        s.Set(s.Add<SpriteGroupToggle>(lamp.gameObject), "switchSound", Sound("LampOn", 990.0f));

        GameObject zone = s.Child(root, "DropZone", new Vector3(0.0f, Page - 2.5f, -0.3f));
        AudioSource zoneSounds = s.Add<AudioSource>(zone);
        zoneSounds.playOnAwake = false;
        GameObject area = s.Child(zone, GameNamesFloorExtras.Children.ZoneArea, Vector3.zero);
        s.Add<BoxCollider>(area).size = new Vector3(4.5f, 1.6f, 0.2f);
        // The items lie over the area: rays pass it by.
        area.layer = 2;
        Sprite(s, zone, GameNamesFloorExtras.Children.ZoneCharacter, new Vector3(3.0f, 0.8f, 0.0f), new Vector2(1.0f, 1.2f),
               new[] { ZoneCell, ZoneCell + 1 }, new[] { ZoneCell + 2, ZoneCell + 3 });
        // The zone's item and the toy's spark are templates beside the pages, out of every view and reach.
        CompositeSpriteControl item = Sprite(s, root, "ZoneItem", Parked, new Vector2(0.5f, 0.5f), new[] { ItemCell });
        s.Pressable(item.gameObject, new Vector2(0.5f, 0.5f));
        s.Add<RandomDropItem>(item.gameObject);
        RandomDropZone script = s.Add<RandomDropZone>(zone);
        script.itemPrefab = item.gameObject;
        script.page = 1;
        script.style = 0;
        s.Set(script, "tapSoundA", Sound("ZoneTapA", 500.0f));
        s.Set(script, "tapSoundB", Sound("ZoneTapB", 540.0f));
        s.Set(script, "fourthTapSoundA", Sound("ZoneFourthA", 700.0f));
        s.Set(script, "fourthTapSoundB", Sound("ZoneFourthB", 760.0f));

        GameObject shelf = s.AtlasSprite(root, "ToyShelf", ShelfCell, new Vector3(3.1f, Page + 1.2f, -0.3f), new Vector2(1.2f, 0.3f), true);
        shelf.layer = 2;
        CompositeSpriteControl toy = Sprite(s, root, "Toy", new Vector3(3.1f, Page + 1.8f, -0.3f), new Vector2(0.6f, 0.6f),
                                            new[] { ToyCell, ToyCell + 1, ToyCell + 2 });
        s.Pressable(toy.gameObject, new Vector2(0.6f, 0.6f));
        Rigidbody body = s.Add<Rigidbody>(toy.gameObject);
        body.constraints = RigidbodyConstraints.FreezePositionZ | RigidbodyConstraints.FreezeRotation;
        s.Add<AudioSource>(toy.gameObject).playOnAwake = false;
        GameObject spark = s.AtlasSprite(root, "ToySpark", LightCell, Parked + Vector3.up, new Vector2(0.3f, 0.3f), false);
        FloorToy toyScript = s.Add<FloorToy>(toy.gameObject);
        toyScript.spawnPrefab = spark;
        s.Set(toyScript, "grabSound", Sound("ToyGrab", 620.0f));
    }

    // The away area: the bell on its stand, the shelf whose lights switch on, the picker and the way home.
    static void AwayPage(SceneBuild s, GameObject root)
    {
        float top = 2.0f * Page;
        GameObject stand = s.Child(root, "BellStand", new Vector3(2.8f, top + 1.5f, -0.4f));
        s.Clips(stand, s.EventClip(GameNamesFloorExtras.Clips.BellWake, 0.5f), s.EventClip(GameNamesFloorExtras.Clips.BellRest, 0.5f));
        CompositeSpriteControl counter = Sprite(s, stand, "Bell", Vector3.zero, new Vector2(0.9f, 0.9f), new[] { CountCell },
                                                new[] { CountCell + 1 }, new[] { CountCell + 2 });
        s.Pressable(counter.gameObject, new Vector2(0.9f, 0.9f));
        s.Add<AudioSource>(counter.gameObject).playOnAwake = false;
        s.Set(s.Add<ServiceBell>(counter.gameObject), "ringSound", Sound("BellRing", 1320.0f));
        Sprite(s, stand, GameNamesFloorExtras.Children.BellLight, new Vector3(0.0f, 0.7f, -0.05f), new Vector2(0.3f, 0.3f),
               new[] { LightCell });
        CompositeSpriteControl effect = Sprite(s, stand, GameNamesFloorExtras.Children.BellEffect, new Vector3(0.0f, 0.0f, -0.1f),
                                               new Vector2(1.3f, 1.3f), new[] { BellCell, BellCell + 2 });
        effect.hideAtStart = true;

        s.AtlasSprite(root, "Shelf", ShelfCell, new Vector3(-2.8f, top + 1.5f, -0.2f), new Vector2(1.4f, 1.4f), false);
        GameObject lights = s.Child(root, "ShelfLights", new Vector3(-2.8f, top + 1.5f, -0.4f));
        s.Pressable(lights, new Vector2(1.4f, 1.4f));
        s.Add<AudioSource>(lights).playOnAwake = false;
        for (int i = 0; i < 3; ++i)
            s.AtlasSprite(lights, "ShelfLight" + (i + 1), LightCell, new Vector3(-0.45f + 0.45f * i, 0.5f, -0.05f), new Vector2(0.3f, 0.3f), false);
        s.Set(s.Add<RendererGroupToggle>(lights), "switchSound", Sound("ShelfOn", 880.0f));

        Picker(s, root, new Vector3(0.0f, top + 3.6f, -0.4f));
        GameObject home = Button(s, root, "HomeButton", ButtonCell, new Vector3(2.8f, top + 4.4f, -0.4f), new Vector2(0.7f, 0.7f));
        s.Add<HomePageButton>(home);
    }

    // An item per game type, each the member's name after the common prefix, in a column; the builder
    // refuses a picker that leaves a member out, names one twice or names none.
    static void Picker(SceneBuild s, GameObject root, Vector3 at)
    {
        GameObject picker = s.Child(root, "GameTypePicker", at);
        string[] members = Enum.GetNames(typeof(GastrovellClientBehaviour.GameType));
        var items = new List<TextMesh>();
        for (int i = 0; i < members.Length; ++i)
        {
            if (!members[i].StartsWith(GameNames.GameTypes.Prefix))
                throw new ContentBuildException(s.Name + ": the game type " + members[i] + " lacks the prefix \"" +
                                                GameNames.GameTypes.Prefix + "\"");
            GameObject item = s.Child(picker, "Pick" + members[i], new Vector3(0.0f, -0.45f * i, 0.0f));
            TextMesh text = s.Add<TextMesh>(item);
            text.text = members[i].Substring(GameNames.GameTypes.Prefix.Length);
            s.Add<MeshRenderer>(item).sharedMaterial = ContentAssets.BuiltinFontMaterial;
            s.Pressable(item, new Vector2(2.4f, 0.4f));
            items.Add(text);
        }
        s.Add<GameTypePicker>(picker);
        CheckPicker(s, items, members);
    }

    static void CheckPicker(SceneBuild s, List<TextMesh> items, string[] members)
    {
        var named = new HashSet<string>();
        foreach (TextMesh item in items)
        {
            string member = GameNames.GameTypes.Prefix + item.text;
            if (Array.IndexOf(members, member) < 0)
                throw new ContentBuildException(s.Name + ": the picker's item \"" + item.text + "\" names no game type");
            if (!named.Add(member))
                throw new ContentBuildException(s.Name + ": the picker names " + member + " twice");
        }
        foreach (string member in members)
            if (!named.Contains(member))
                throw new ContentBuildException(s.Name + ": the picker has no item for " + member);
    }

    // The title over the floor while the intro plays, parked beside the pages otherwise; the closing clip
    // moves it off and, as the floor builder made it, ends releasing the floor and starting the customers.
    static void Intro(SceneBuild s, GameObject root)
    {
        Transform intro = root.transform.FindChild(GameNames.Children.Intro);
        if (intro == null)
            throw new ContentBuildException(s.Name + ": the floor has no \"" + GameNames.Children.Intro + "\"");
        Animation clips = intro.GetComponent<Animation>();
        AnimationClip close = clips != null ? clips.GetClip(GameNames.Clips.IntroClose) : null;
        if (close == null)
            throw new ContentBuildException(s.Name + ": the intro lacks its closing clip");
        if (!(close.length >= TitleCloseSeconds - 0.001f))
            throw new ContentBuildException(s.Name + ": the intro's closing clip is shorter than the title's move");
        var title = s.Child(intro.gameObject, GameNamesFloorExtras.Children.TitleGroup, new Vector3(TitleParkedX, 0.0f, -2.0f));
        GameObject backdrop = s.AtlasSprite(title, "TitleBackdrop", TitleCell, Vector3.zero, new Vector2(7.5f, 10.0f), true);
        s.AtlasSprite(title, "TitleLogo", GateCell, new Vector3(0.0f, 2.0f, -0.1f), new Vector2(4.0f, 2.0f), false);
        GameObject start = s.Child(title, GameNamesFloorExtras.Children.StartButton, new Vector3(0.0f, -2.5f, -0.2f));
        s.Pressable(start, new Vector2(2.4f, 1.2f));
        EmitterOn(s, start);
        s.AtlasSprite(start, "StartLook", ButtonCell, Vector3.zero, new Vector2(2.4f, 1.2f), false);

        // The intro holds the title over the floor until the start button is pressed.
        string path = GameNamesFloorExtras.Children.TitleGroup;
        AnimationClip hold = new AnimationClip();
        hold.name = GameNamesFloorExtras.Clips.Intro;
        SetTitleCurves(hold, path, AnimationCurve.Linear(0.0f, 0.0f, 1.0f, 0.0f));
        hold.wrapMode = WrapMode.ClampForever;
        HalvoContentAuthoring.AddClipEvent(hold, GameNamesFloorExtras.Messages.PlayBannerFromStart, 0.0f);
        clips.AddClip(hold, hold.name);
        clips.clip = hold;
        SetTitleCurves(close, path, AnimationCurve.Linear(0.0f, 0.0f, TitleCloseSeconds, TitleParkedX));
        HalvoContentAuthoring.AddClipEvent(close, GameNamesFloorExtras.Messages.EmitStartParticles, 0.0f);
        s.Add<FloorIntro>(intro.gameObject);
    }

    static void SetTitleCurves(AnimationClip clip, string path, AnimationCurve x)
    {
        clip.SetCurve(path, typeof(Transform), "localPosition.x", x);
        clip.SetCurve(path, typeof(Transform), "localPosition.y", AnimationCurve.Linear(0.0f, 0.0f, 1.0f, 0.0f));
        clip.SetCurve(path, typeof(Transform), "localPosition.z", AnimationCurve.Linear(0.0f, -2.0f, 1.0f, -2.0f));
    }

    // The parents-only gate in front of the main camera, wherever it looks: its backdrop stops presses
    // reaching the floor while it is up.
    static void Gate(SceneBuild s)
    {
        Transform camera = s.Holder.transform.FindChild(GameNames.Children.Camera);
        if (camera == null)
            throw new ContentBuildException(s.Name + ": the floor has no main camera for the parents' gate");
        GameObject gate = s.Child(camera.gameObject, "ParentLock", new Vector3(0.0f, 0.0f, 4.0f));
        s.Add<BoxCollider>(gate).size = new Vector3(7.5f, 10.0f, 0.2f);
        EmitterOn(s, gate);
        s.AtlasSprite(gate, "LockBackdrop", GateCell, new Vector3(0.0f, 0.0f, 0.1f), new Vector2(6.0f, 7.0f), false);
        Button(s, gate, GameNamesFloorExtras.Children.LockCancel, ButtonCell, new Vector3(2.4f, 2.9f, -0.1f), new Vector2(0.8f, 0.8f));
        Button(s, gate, GameNamesFloorExtras.Children.LockTap, LampCell, new Vector3(0.0f, -1.0f, -0.1f), new Vector2(2.5f, 2.5f));
        GameObject prompt = s.Child(gate, GameNamesFloorExtras.Children.LockPrompt, new Vector3(0.0f, 2.0f, -0.1f));
        GameObject text = s.Label(prompt, "PromptText", "", new Vector3(-2.0f, 0.3f, 0.0f));
        text.GetComponent<TextMesh2D>().maxGlyphs = 32;
        GameObject tapSound = s.Child(gate, GameNamesFloorExtras.Children.LockTapSound, Vector3.zero);
        AudioSource tap = s.Add<AudioSource>(tapSound);
        tap.playOnAwake = false;
        tap.clip = Sound("LockTap", 1040.0f);
        s.Add<ParentLock>(gate);
    }
}
