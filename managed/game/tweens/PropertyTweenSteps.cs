using HalvoEngine;

// The per-frame half of every kind but value: each step eases the set-up's start toward its goal by the
// progress and writes the result to the object. The goal steps land on the goal itself at progress 1.
public partial class PropertyTween
{
    // The component's own transform, asked for once: it lives as long as the component.
    Transform ownTransform;

    Transform Own()
    {
        if ((object)ownTransform == null)
            ownTransform = transform;
        return ownTransform;
    }

    // The colour slot's property name, made once: an enumeration's name is a new string every time.
    string colorProperty;

    string ColorProperty()
    {
        if (colorProperty == null)
            colorProperty = colorSlot.ToString();
        return colorProperty;
    }

    void StepColor()
    {
        int rows = colorValues.GetLength(0);
        for (int i = 0; i < rows; ++i)
        {
            Color a = colorValues[i, 0];
            Color b = colorValues[i, 1];
            colorValues[i, 2] = new Color(ease(a.r, b.r, progress), ease(a.g, b.g, progress), ease(a.b, b.b, progress),
                                          ease(a.a, b.a, progress));
        }
        WriteColors(2);
        if (progress == 1F)
            WriteColors(1);
    }

    // One column of the rows to the first colour target present; a renderer's material list is read once.
    void WriteColors(int column)
    {
        GUITexture texture = GetComponent(typeof(GUITexture)) as GUITexture;
        if (texture != null)
        {
            texture.color = colorValues[0, column];
            return;
        }
        GUIText text = GetComponent(typeof(GUIText)) as GUIText;
        if (text != null)
        {
            text.material.color = colorValues[0, column];
            return;
        }
        Renderer shown = renderer;
        if (shown != null)
        {
            Material[] materials = shown.materials;
            int rows = colorValues.GetLength(0);
            string property = ColorProperty();
            for (int i = 0; i < rows && i < materials.Length; ++i)
                materials[i].SetColor(property, colorValues[i, column]);
            return;
        }
        Light lamp = light;
        if (lamp != null)
            lamp.color = colorValues[0, column];
    }

    void StepAudio()
    {
        Vector2 a = vector2Values[0];
        Vector2 b = vector2Values[1];
        vector2Values[2] = new Vector2(ease(a.x, b.x, progress), ease(a.y, b.y, progress));
        Vector2 now = progress == 1F ? b : vector2Values[2];
        // A destroyed source fails here; the tween is dropped with one error instead of failing every frame.
        if (source == null)
            throw new System.NullReferenceException(TweenTexts.AudioSourceGoneText);
        source.volume = now.x;
        source.pitch = now.y;
    }

    // The clip was played when the tween started.
    void StepSound()
    {
    }

    Vector3 EaseVector(Vector3 start, Vector3 goal)
    {
        EaseCurve curve = ease;
        float at = progress;
        return new Vector3(curve(start.x, goal.x, at), curve(start.y, goal.y, at), curve(start.z, goal.z, at));
    }

    void PutPosition(Vector3 position)
    {
        if (useLocal)
            Own().localPosition = position;
        else
            Own().position = position;
    }

    void PutRotation(Vector3 angles)
    {
        if (useLocal)
            Own().localRotation = Quaternion.Euler(angles);
        else
            Own().rotation = Quaternion.Euler(angles);
    }

    // On a rigid body the transform goes back where the step found it and the body is moved there instead.
    // The steps read beforeStep and afterStep on a body only: they serve the hand-over alone.
    void HandOverPosition()
    {
        if (!usesBody)
            return;
        Rigidbody body = rigidbody;
        if (body == null)
            return;
        Own().position = beforeStep;
        body.MovePosition(afterStep);
    }

    void HandOverRotation()
    {
        if (!usesBody)
            return;
        Rigidbody body = rigidbody;
        if (body == null)
            return;
        Own().eulerAngles = beforeStep;
        body.MoveRotation(Quaternion.Euler(afterStep));
    }

    void StepMovePath()
    {
        Transform moved = Own();
        if (usesBody)
            beforeStep = moved.position;
        float t = Mathf.Clamp01(ease(0F, 1F, progress));
        PutPosition(pathCurve.PointAt(t));
        if (args.Contains("facepath") && (bool)args["facepath"])
        {
            float look = args.Contains("facelead") ? (float)args["facelead"] : TweenDefaults.lookAhead;
            float ahead = Mathf.Clamp01(ease(0F, 1F, Mathf.Min(1F, (float)((double)progress + look))));
            args["lookat"] = pathCurve.PointAt(ahead);
        }
        if (usesBody)
            afterStep = moved.position;
        HandOverPosition();
    }

    void StepMoveGoal()
    {
        Transform moved = Own();
        Vector3[] values = vectorValues;
        if (usesBody)
            beforeStep = moved.position;
        Vector3 now = EaseVector(values[0], values[1]);
        values[2] = now;
        if (progress == 1F)
            now = values[1];
        if (useLocal)
            moved.localPosition = now;
        else
            moved.position = now;
        if (usesBody)
        {
            afterStep = moved.position;
            HandOverPosition();
        }
    }

    // Only the change of the eased offset since the last frame is applied, so other moves stay.
    void StepMoveRelative()
    {
        Transform moved = Own();
        if (usesBody)
            beforeStep = moved.position;
        bool holdFacing = args.Contains("lookat");
        Vector3 facing = Vector3.zero;
        if (holdFacing)
        {
            facing = moved.eulerAngles;
            moved.eulerAngles = vectorValues[4];
        }
        vectorValues[2] = EaseVector(vectorValues[0], vectorValues[1]);
        moved.Translate(vectorValues[2] - vectorValues[3], spaceKind);
        vectorValues[3] = vectorValues[2];
        if (holdFacing)
            moved.eulerAngles = facing;
        if (usesBody)
            afterStep = moved.position;
        HandOverPosition();
    }

    void StepScale()
    {
        vectorValues[2] = EaseVector(vectorValues[0], vectorValues[1]);
        Own().localScale = progress == 1F ? vectorValues[1] : vectorValues[2];
    }

    void StepLook()
    {
        vectorValues[2] = EaseVector(vectorValues[0], vectorValues[1]);
        PutRotation(vectorValues[2]);
    }

    void StepRotateGoal()
    {
        Transform turned = Own();
        if (usesBody)
            beforeStep = turned.eulerAngles;
        vectorValues[2] = EaseVector(vectorValues[0], vectorValues[1]);
        PutRotation(progress == 1F ? vectorValues[1] : vectorValues[2]);
        if (usesBody)
            afterStep = turned.eulerAngles;
        HandOverRotation();
    }

    void StepRotateRelative()
    {
        Transform turned = Own();
        if (usesBody)
            beforeStep = turned.eulerAngles;
        vectorValues[2] = EaseVector(vectorValues[0], vectorValues[1]);
        turned.Rotate(vectorValues[2] - vectorValues[3], spaceKind);
        vectorValues[3] = vectorValues[2];
        if (usesBody)
            afterStep = turned.eulerAngles;
        HandOverRotation();
    }

    // Offsets within the amount times what is left of the run, drawn x, y, z.
    void DrawShake()
    {
        double fade = 1.0 - progress;
        Vector3 amount = vectorValues[1];
        float x = (float)(amount.x * fade);
        float y = (float)(amount.y * fade);
        float z = (float)(amount.z * fade);
        vectorValues[2] = new Vector3(Random.Range(-x, x), Random.Range(-y, y), Random.Range(-z, z));
    }

    // With a local tween the shake reads and writes the local position throughout; afterStep and the
    // hand-over stay in world space.
    void StepShakePosition()
    {
        Transform shaken = Own();
        if (useLocal)
        {
            if (usesBody)
                beforeStep = shaken.localPosition;
            Vector3 worldBefore = shaken.position;
            bool holdFacing = args.Contains("lookat");
            Vector3 facing = Vector3.zero;
            if (holdFacing)
            {
                facing = shaken.eulerAngles;
                shaken.eulerAngles = vectorValues[3];
            }
            DrawShake();
            shaken.localPosition = vectorValues[0] + vectorValues[2];
            if (holdFacing)
                shaken.eulerAngles = facing;
            if (usesBody)
                afterStep = shaken.position;
            if (usesBody && rigidbody != null)
            {
                shaken.position = worldBefore;
                rigidbody.MovePosition(afterStep);
            }
            return;
        }
        if (usesBody)
            beforeStep = shaken.position;
        bool hold = args.Contains("lookat");
        Vector3 held = Vector3.zero;
        if (hold)
        {
            held = shaken.eulerAngles;
            shaken.eulerAngles = vectorValues[3];
        }
        DrawShake();
        shaken.position = vectorValues[0] + vectorValues[2];
        if (hold)
            shaken.eulerAngles = held;
        if (usesBody)
            afterStep = shaken.position;
        HandOverPosition();
    }

    void StepShakeScale()
    {
        DrawShake();
        Own().localScale = vectorValues[0] + vectorValues[2];
    }

    void StepShakeRotation()
    {
        Transform turned = Own();
        if (usesBody)
            beforeStep = turned.eulerAngles;
        turned.eulerAngles = vectorValues[0];
        DrawShake();
        turned.Rotate(vectorValues[2], spaceKind);
        if (usesBody)
            afterStep = turned.eulerAngles;
        HandOverRotation();
    }

    // Each axis follows the decaying punch curve of its amount, negative amounts the other way; an axis
    // of no amount keeps its offset.
    void DrawPunch()
    {
        Vector3 amount = vectorValues[1];
        Vector3 offset = vectorValues[2];
        offset.x = PunchAxis(amount.x, offset.x);
        offset.y = PunchAxis(amount.y, offset.y);
        offset.z = PunchAxis(amount.z, offset.z);
        vectorValues[2] = offset;
    }

    float PunchAxis(float amount, float kept)
    {
        if (amount > 0F)
            return PunchCurve(amount, progress);
        if (amount < 0F)
            return -PunchCurve(-amount, progress);
        return kept;
    }

    void StepPunchPosition()
    {
        Transform moved = Own();
        if (usesBody)
            beforeStep = moved.position;
        bool holdFacing = args.Contains("lookat");
        Vector3 facing = Vector3.zero;
        if (holdFacing)
        {
            facing = moved.eulerAngles;
            moved.eulerAngles = vectorValues[4];
        }
        DrawPunch();
        moved.Translate(vectorValues[2] - vectorValues[3], spaceKind);
        vectorValues[3] = vectorValues[2];
        if (holdFacing)
            moved.eulerAngles = facing;
        if (usesBody)
            afterStep = moved.position;
        HandOverPosition();
    }

    void StepPunchRotation()
    {
        Transform turned = Own();
        if (usesBody)
            beforeStep = turned.eulerAngles;
        DrawPunch();
        turned.Rotate(vectorValues[2] - vectorValues[3], spaceKind);
        vectorValues[3] = vectorValues[2];
        if (usesBody)
            afterStep = turned.eulerAngles;
        HandOverRotation();
    }

    void StepPunchScale()
    {
        DrawPunch();
        Own().localScale = vectorValues[0] + vectorValues[2];
    }

    // A running move, shake or punch with a look target turns toward it after every frame's moves. The
    // object's facing component calls this from its late update; only tweens that may face a point (a look
    // target, or a path or move that faces its way) join it.
    internal void FacingUpdate()
    {
        if (!running || paused || args == null || !args.Contains("lookat"))
            return;
        if (kind != "move" && kind != "shake" && kind != "punch")
            return;
        DampLookAt(gameObject, args);
    }

    internal void JoinFacing()
    {
        if (kind != "move" && kind != "shake" && kind != "punch")
            return;
        bool facesPath = args.Contains("facepath") && args["facepath"] is bool && (bool)args["facepath"];
        if (!args.Contains("lookat") && !facesPath)
            return;
        PropertyTweenFacing facing = GetComponent(typeof(PropertyTweenFacing)) as PropertyTweenFacing;
        if (facing == null)
            facing = gameObject.AddComponent(typeof(PropertyTweenFacing)) as PropertyTweenFacing;
        if (facing == null)
        {
            Debug.LogError(TweenTexts.FacingAddFailedError + gameObject.name);
            return;
        }
        if (!facing.tweens.Contains(this))
            facing.tweens.Add(this);
    }
}
