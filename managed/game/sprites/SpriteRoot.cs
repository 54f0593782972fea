using System;
using HalvoEngine;

// The root of the mesh sprites: turns anchor, plane, winding, size, frame, insets, crops, clipping and
// colour into one textured quad written through the sprite's mesh object (its own mesh, or a quad of a
// shared-mesh builder for a managed sprite).
public abstract class SpriteRoot : MonoBehaviour, ICameraUser
{
    public SpriteMeshBuilder meshBuilder;
    protected internal ISpriteMesh spriteMesh;
    protected internal ITimedSprite previousTimed;
    protected internal ITimedSprite nextTimed;
    public Camera renderCamera;
    protected internal SpriteResizedCallback resizedCallbacks;
    protected internal ICameraUser screenPositioner;
    protected internal SpriteRootMirror mirror;
    protected internal Mesh originalMesh;
    protected internal SpriteMeshBuilder lastMeshBuilder;
    public bool managed;
    protected internal bool addedToBuilder;
    public int drawLayer;
    public bool persistent;
    public SpritePlane plane = SpritePlane.XY;
    public WindingOrder winding = WindingOrder.Clockwise;
    public float width;
    public float height;
    public Vector2 pixelInset = Vector2.zero;
    public AnchorMode anchor = AnchorMode.FrameOffsets;
    public bool pixelPerfect;
    public bool autoResize;
    protected internal Vector2 uvInset = Vector2.zero;
    protected internal Vector2 uvInsetSizeDelta = Vector2.zero;
    protected internal SPRITE_FRAME frameInfo = new SPRITE_FRAME(0.0f);
    protected internal Rect uvRect = new Rect(0.0f, 0.0f, 0.0f, 0.0f);
    protected internal Vector2 sizeFactor = new Vector2(0.5f, 0.5f);
    protected internal Vector2 topLeftFactor = new Vector2(-1.0f, 1.0f);
    protected internal Vector2 bottomRightFactor = new Vector2(1.0f, -1.0f);
    protected internal Vector3 topLeft = Vector3.zero;
    protected internal Vector3 bottomRight = Vector3.zero;
    protected internal Vector3 unclippedTopLeft = Vector3.zero;
    protected internal Vector3 unclippedBottomRight = Vector3.zero;
    protected internal float leftKeep = 1.0f;
    protected internal float topKeep = 1.0f;
    protected internal float rightKeep = 1.0f;
    protected internal float bottomKeep = 1.0f;
    protected internal bool cropped;
    protected internal Rect3D clippingRect;
    protected internal Rect localClipRect;
    protected internal float clipLeft = 1.0f;
    protected internal float clipRight = 1.0f;
    protected internal float clipTop = 1.0f;
    protected internal float clipBottom = 1.0f;
    protected internal bool clipped;
    protected internal bool keepOriginalMesh;
    protected internal bool uvsInitialized;
    protected internal bool started;
    protected internal bool deleted;
    public Vector3 offset = Vector3.zero;
    public Color color = Color.white;
    protected internal Vector2 screenSize = Vector2.zero;
    protected internal Vector2 sizePerUV = Vector2.zero;
    protected internal Vector2 textureSize = Vector2.zero;
    protected internal float worldUnitsPerPixel;
    public bool hideAtStart;
    protected internal bool hidden;
    public bool ignoreClipping;
    protected internal Vector2 scratchUV = Vector2.zero;

    // ITimedSprite links (the animated subclasses supply the step).
    public virtual ITimedSprite PreviousTimed
    {
        get { return previousTimed; }
        set { previousTimed = value; }
    }

    public virtual ITimedSprite NextTimed
    {
        get { return nextTimed; }
        set { nextTimed = value; }
    }

    public virtual void UpdateCamera()
    {
        SetCamera(renderCamera);
    }

    // Edit-time steps: the mirror notices changed settings only while the application is not playing.
    public virtual void OnDrawGizmosSelected()
    {
        DoMirror();
    }

    public virtual void OnDrawGizmos()
    {
        DoMirror();
    }

    public virtual void DoMirror()
    {
        if (Application.isPlaying)
            return;
        if (screenSize.x == 0.0f || screenSize.y == 0.0f)
            Start();
        if (mirror == null)
        {
            mirror = new SpriteRootMirror();
            mirror.Mirror(this);
        }
        mirror.Validate(this);
        if (mirror.DidChange(this))
        {
            Init();
            mirror.Mirror(this);
        }
    }

    public abstract void PlayAnimationByIndex(int index);
    public abstract int GetAnimationIndex(string name);
    public abstract Vector2 GetDefaultPixelSize(Func<string, string> pathFromGuid, Func<string, Texture2D> loadTexture);

    public virtual Rect3D ClippingRect
    {
        get { return clippingRect; }
        set
        {
            if (ignoreClipping)
                return;
            clippingRect = value;
            localClipRect = Rect3D.Multiply(value, transform.worldToLocalMatrix).GetRect();
            clipped = true;
            ResizeFromFrame();
            UpdateUVs();
        }
    }

    public virtual bool Clipped
    {
        get { return clipped; }
        set
        {
            if (ignoreClipping)
                return;
            if (value && !clipped)
            {
                clipped = true;
                ResizeFromFrame();
            }
            else if (!value && clipped)
            {
                Unclip();
            }
        }
    }

    public virtual void Hide(bool h)
    {
        if (spriteMesh != null)
            spriteMesh.Hidden = h;
        hidden = h;
    }

    public bool IsHidden()
    {
        return hidden;
    }

    public virtual void SetCamera(Camera c)
    {
        if (c == null || !started)
            return;
        if (Application.isPlaying)
        {
            renderCamera = c;
            screenSize = new Vector2(c.pixelWidth, c.pixelHeight);
            if (screenPositioner != null)
                screenPositioner.SetCamera(c);
            MeasureWorldUnitsPerPixel(c);
            ResizeFromFrame();
            return;
        }
        if ((screenSize.x == 0.0f || c != renderCamera) && c.pixelHeight > 100.0f)
            screenSize = new Vector2(c.pixelWidth, c.pixelHeight);
        if (screenSize.x == 0.0f)
            return;
        renderCamera = c;
        if (screenPositioner != null)
            screenPositioner.SetCamera(c);
        MeasureWorldUnitsPerPixel(c);
        if (!hideAtStart)
            ResizeFromFrame();
    }

    // The world distance one screen pixel covers at the sprite's depth.
    void MeasureWorldUnitsPerPixel(Camera c)
    {
        Transform view = c.transform;
        Plane cameraPlane = new Plane(view.forward, view.position);
        float depth = cameraPlane.GetDistanceToPoint(transform.position);
        worldUnitsPerPixel = Vector3.Distance(c.ScreenToWorldPoint(new Vector3(0.0f, 1.0f, depth)),
                                              c.ScreenToWorldPoint(new Vector3(0.0f, 0.0f, depth)));
    }

    public virtual Camera RenderCamera
    {
        get { return renderCamera; }
        set
        {
            renderCamera = value;
            SetCamera(value);
        }
    }

    public virtual void ApplyColor(Color c)
    {
        color = c;
        if (spriteMesh != null)
            spriteMesh.UpdateColors(c);
    }

    public void SetColor(Color c)
    {
        ApplyColor(c);
    }

    public Color GetColor()
    {
        return color;
    }

    public virtual void UpdateUVs()
    {
        Rect frame = frameInfo.uvRectangle;
        Vector2 i = uvInset;
        sizeFactor = frameInfo.sizeFactor;
        topLeftFactor = frameInfo.topLeftFactor;
        bottomRightFactor = frameInfo.bottomRightFactor;
        if (cropped)
        {
            float x = (frame.x + frame.width + i.x) - frame.width * leftKeep * clipLeft;
            float right = (frame.x - i.x) + frame.width * rightKeep * clipRight;
            float y = (frame.y + frame.height + i.y) - frame.height * bottomKeep * clipBottom;
            float top = (frame.y - i.y) + frame.height * topKeep * clipTop;
            uvRect = new Rect(x, y, right - x, top - y);
        }
        else if (clipped)
        {
            float x0 = frame.x + i.x;
            float x1 = frame.x + frame.width - i.x;
            float y0 = frame.y + i.y;
            float y1 = frame.y + frame.height - i.y;
            float x = Mathf.Lerp(x1, x0, clipLeft);
            float y = Mathf.Lerp(y1, y0, clipBottom);
            uvRect = new Rect(x, y, Mathf.Lerp(x0, x1, clipRight) - x, Mathf.Lerp(y0, y1, clipTop) - y);
        }
        if (spriteMesh == null)
            return;
        Vector2[] uvs = spriteMesh.UVs;
        uvs[0] = new Vector2(uvRect.x, uvRect.y + uvRect.height);
        uvs[1] = new Vector2(uvRect.x, uvRect.y);
        uvs[2] = new Vector2(uvRect.x + uvRect.width, uvRect.y);
        uvs[3] = new Vector2(uvRect.x + uvRect.width, uvRect.y + uvRect.height);
        spriteMesh.UpdateUVs();
    }

    public virtual void Unclip()
    {
        if (ignoreClipping)
            return;
        clipLeft = clipRight = clipTop = clipBottom = 1.0f;
        clipped = false;
        uvRect = frameInfo.uvRectangle;
        ApplyPixelInset();
        ResizeFromFrame();
    }

    public virtual void Uncrop()
    {
        leftKeep = topKeep = rightKeep = bottomKeep = 1.0f;
        cropped = false;
        uvRect = frameInfo.uvRectangle;
        ApplyPixelInset();
        ResizeFromFrame();
    }

    void AfterCrop()
    {
        if (leftKeep < 1.0f || rightKeep < 1.0f || topKeep < 1.0f || bottomKeep < 1.0f)
        {
            cropped = true;
            UpdateUVs();
            ResizeFromFrame();
        }
        else
        {
            Uncrop();
        }
    }

    public virtual void CropFromBottom(float share)
    {
        bottomKeep = Mathf.Clamp01(share);
        topKeep = 1.0f;
        AfterCrop();
    }

    public virtual void CropFromTop(float share)
    {
        topKeep = Mathf.Clamp01(share);
        bottomKeep = 1.0f;
        AfterCrop();
    }

    public virtual void CropFromLeft(float share)
    {
        leftKeep = Mathf.Clamp01(share);
        rightKeep = 1.0f;
        AfterCrop();
    }

    public virtual void CropFromRight(float share)
    {
        rightKeep = Mathf.Clamp01(share);
        leftKeep = 1.0f;
        AfterCrop();
    }

    public virtual void SetSize(float w, float h)
    {
        if (spriteMesh == null)
            return;
        width = w;
        height = h;
        ComputeSizePerUV();
        switch (plane)
        {
            case SpritePlane.XY:
                BuildVerticesXY();
                break;
            case SpritePlane.XZ:
                BuildVerticesXZ();
                break;
            case SpritePlane.YZ:
                BuildVerticesYZ();
                break;
        }
        if (resizedCallbacks != null)
            resizedCallbacks(width, height, this);
    }

    protected void BuildVerticesXY()
    {
        ComputeCorners();
        Vector3[] v = spriteMesh.Vertices;
        Vector3 o = offset;
        v[0] = new Vector3(o.x + topLeft.x, o.y + topLeft.y, o.z);
        v[1] = new Vector3(o.x + topLeft.x, o.y + bottomRight.y, o.z);
        v[2] = new Vector3(o.x + bottomRight.x, o.y + bottomRight.y, o.z);
        v[3] = new Vector3(o.x + bottomRight.x, o.y + topLeft.y, o.z);
        spriteMesh.UpdateVerts();
    }

    protected void BuildVerticesXZ()
    {
        ComputeCorners();
        Vector3[] v = spriteMesh.Vertices;
        Vector3 o = offset;
        v[0] = new Vector3(o.x + topLeft.x, o.y, o.z + topLeft.y);
        v[1] = new Vector3(o.x + topLeft.x, o.y, o.z + bottomRight.y);
        v[2] = new Vector3(o.x + bottomRight.x, o.y, o.z + bottomRight.y);
        v[3] = new Vector3(o.x + bottomRight.x, o.y, o.z + topLeft.y);
        spriteMesh.UpdateVerts();
    }

    protected void BuildVerticesYZ()
    {
        ComputeCorners();
        Vector3[] v = spriteMesh.Vertices;
        Vector3 o = offset;
        v[0] = new Vector3(o.x, o.y + topLeft.y, o.z + topLeft.x);
        v[1] = new Vector3(o.x, o.y + bottomRight.y, o.z + topLeft.x);
        v[2] = new Vector3(o.x, o.y + bottomRight.y, o.z + bottomRight.x);
        v[3] = new Vector3(o.x, o.y + topLeft.y, o.z + bottomRight.x);
        spriteMesh.UpdateVerts();
    }

    void SetCorners(float tx, float ty, float bx, float by)
    {
        topLeft.x = tx;
        topLeft.y = ty;
        bottomRight.x = bx;
        bottomRight.y = by;
    }

    protected void ComputeCorners()
    {
        float w = width;
        float h = height;
        switch (anchor)
        {
            case AnchorMode.UpperLeft: SetCorners(0.0f, 0.0f, w, -h); break;
            case AnchorMode.UpperCenter: SetCorners(-w / 2.0f, 0.0f, w / 2.0f, -h); break;
            case AnchorMode.UpperRight: SetCorners(-w, 0.0f, 0.0f, -h); break;
            case AnchorMode.MiddleLeft: SetCorners(0.0f, h / 2.0f, w, -h / 2.0f); break;
            case AnchorMode.MiddleCenter: SetCorners(-w / 2.0f, h / 2.0f, w / 2.0f, -h / 2.0f); break;
            case AnchorMode.MiddleRight: SetCorners(-w, h / 2.0f, 0.0f, -h / 2.0f); break;
            case AnchorMode.LowerLeft: SetCorners(0.0f, h, w, 0.0f); break;
            case AnchorMode.LowerCenter: SetCorners(-w / 2.0f, h, w / 2.0f, 0.0f); break;
            case AnchorMode.LowerRight: SetCorners(-w, h, 0.0f, 0.0f); break;
            case AnchorMode.FrameOffsets:
                SetCorners(w * sizeFactor.x * topLeftFactor.x, h * sizeFactor.y * topLeftFactor.y,
                           w * sizeFactor.x * bottomRightFactor.x, h * sizeFactor.y * bottomRightFactor.y);
                break;
        }
        unclippedTopLeft = topLeft + offset;
        unclippedBottomRight = bottomRight + offset;
        if (cropped)
        {
            topLeft.x = bottomRight.x - (bottomRight.x - topLeft.x) * leftKeep;
            topLeft.y = bottomRight.y - (bottomRight.y - topLeft.y) * topKeep;
            bottomRight.x = topLeft.x - (topLeft.x - bottomRight.x) * rightKeep;
            bottomRight.y = topLeft.y - (topLeft.y - bottomRight.y) * bottomKeep;
        }
        if (clipped && bottomRight.x - topLeft.x != 0.0f && topLeft.y - bottomRight.y != 0.0f)
            ClipCorners();
        if (winding == WindingOrder.CounterClockwise)
        {
            topLeft.x = -topLeft.x;
            bottomRight.x = -bottomRight.x;
        }
    }

    // NaN comparisons are false, so an edge with a NaN clips nothing.
    void ClipCorners()
    {
        Vector3 t0 = topLeft;
        Vector3 b0 = bottomRight;
        Rect r = new Rect(localClipRect.x - offset.x, localClipRect.y - offset.y, localClipRect.width, localClipRect.height);
        float left = r.x;
        if (left > topLeft.x)
        {
            clipLeft = 1.0f - (left - t0.x) / (b0.x - t0.x);
            topLeft.x = Mathf.Clamp(left, t0.x, b0.x);
            if (clipLeft <= 0.0f)
                topLeft.x = bottomRight.x = left;
        }
        else
        {
            clipLeft = 1.0f;
        }
        float right = r.x + r.width;
        if (right < bottomRight.x)
        {
            clipRight = (right - t0.x) / (b0.x - t0.x);
            bottomRight.x = Mathf.Clamp(right, t0.x, b0.x);
            if (clipRight <= 0.0f)
                topLeft.x = bottomRight.x = right;
        }
        else
        {
            clipRight = 1.0f;
        }
        float up = r.y + r.height;
        if (up < topLeft.y)
        {
            clipTop = (up - b0.y) / (t0.y - b0.y);
            topLeft.y = Mathf.Clamp(up, b0.y, t0.y);
            if (clipTop <= 0.0f)
                topLeft.y = bottomRight.y = up;
        }
        else
        {
            clipTop = 1.0f;
        }
        float down = r.y;
        if (down > bottomRight.y)
        {
            clipBottom = 1.0f - (down - b0.y) / (t0.y - b0.y);
            bottomRight.y = Mathf.Clamp(down, b0.y, t0.y);
            if (clipBottom <= 0.0f)
                topLeft.y = bottomRight.y = down;
        }
        else
        {
            clipBottom = 1.0f;
        }
    }

    public virtual void Delete()
    {
        OnDestroy();
    }

    public virtual void OnDisable()
    {
        if (managed && meshBuilder != null)
        {
            lastMeshBuilder = meshBuilder;
            meshBuilder.RemoveSprite(this);
        }
    }

    public virtual void OnEnable()
    {
        if (managed && meshBuilder != null && started)
        {
            SPRITE_FRAME kept = frameInfo;
            meshBuilder.AddSprite(this);
            frameInfo = kept;
            uvRect = frameInfo.uvRectangle;
            ApplyPixelInset();
        }
        else if (lastMeshBuilder != null)
        {
            lastMeshBuilder.AddSprite(this);
        }
    }

    public virtual void OnDestroy()
    {
        deleted = true;
        if (managed || !Application.isPlaying)
            return;
        StandaloneSpriteMesh own = spriteMesh as StandaloneSpriteMesh;
        if (own == null)
            return;
        // The mesh as it stands: reading Mesh would make a new one on the way out.
        Mesh mesh = own.CurrentMesh;
        if (mesh != null)
            Destroy(mesh);
        own.Mesh = null;
    }

    public virtual void InitUVs()
    {
        uvRect = frameInfo.uvRectangle;
    }

    public virtual void CopyFrom(SpriteRoot s)
    {
        if (s == null)
            return;
        if (!managed)
        {
            StandaloneSpriteMesh own = spriteMesh as StandaloneSpriteMesh;
            if (spriteMesh != null && s.spriteMesh != null)
            {
                if (own != null)
                    own.SetMaterial(s.spriteMesh.Material);
            }
            else if (!s.managed && renderer != null && s.renderer != null)
            {
                renderer.sharedMaterial = s.renderer.sharedMaterial;
            }
        }
        drawLayer = s.drawLayer;
        if (s.renderCamera != null)
            SetCamera(s.renderCamera);
        if (renderCamera == null)
            renderCamera = Camera.main;
        if (spriteMesh != null)
        {
            StandaloneSpriteMesh own = spriteMesh as StandaloneSpriteMesh;
            if (spriteMesh.Texture != null)
                UseTextureSize(spriteMesh.Texture);
            else if (!managed && own != null && renderer != null)
            {
                own.SetMaterial(renderer.sharedMaterial);
                UseTextureSize(spriteMesh.Texture);
            }
        }
        plane = s.plane;
        winding = s.winding;
        offset = s.offset;
        anchor = s.anchor;
        pixelInset = s.pixelInset;
        autoResize = s.autoResize;
        pixelPerfect = s.pixelPerfect;
        ignoreClipping = s.ignoreClipping;
        uvRect = s.uvRect;
        sizeFactor = s.sizeFactor;
        topLeftFactor = s.topLeftFactor;
        bottomRightFactor = s.bottomRightFactor;
        width = s.width;
        height = s.height;
        ApplyColor(s.color);
    }

    public virtual void Clear()
    {
        ApplyColor(Color.white);
        offset = Vector3.zero;
    }

    public virtual void Init()
    {
        screenPositioner = GetComponent("ScreenPositioner") as ICameraUser;
        if (screenPositioner != null)
            screenPositioner.SetCamera(renderCamera);
        if (spriteMesh != null)
        {
            StandaloneSpriteMesh own = spriteMesh as StandaloneSpriteMesh;
            if (persistent && !managed && own != null)
                own.MakePersistent();
            if (spriteMesh.Texture != null)
                UseTextureSize(spriteMesh.Texture);
            spriteMesh.Init();
        }
        if (!Application.isPlaying)
            ComputeSizePerUV();
    }

    public virtual void Start()
    {
        started = true;
        if (!managed)
        {
            if (Application.isPlaying)
            {
                if (originalMesh != null && !keepOriginalMesh)
                    Destroy(originalMesh);
                originalMesh = null;
            }
        }
        else if (spriteMesh != null)
        {
            Init();
        }
        if (persistent)
        {
            DontDestroyOnLoad(gameObject);
            StandaloneSpriteMesh own = spriteMesh as StandaloneSpriteMesh;
            if (own != null)
                own.MakePersistent();
        }
        if (spriteMesh == null && !managed)
            CreateOwnMesh();
        ComputeSizePerUV();
        if (spriteMesh != null && spriteMesh.Texture != null)
            UseTextureSize(spriteMesh.Texture);
        if (renderCamera == null)
            renderCamera = Camera.main;
        SetCamera(renderCamera);
        if (clipped)
            UpdateUVs();
        if (hideAtStart)
            Hide(true);
    }

    public virtual void Awake()
    {
        screenSize = Vector2.zero;
        if (gameObject.name.EndsWith(KitNames.KeepMeshSuffix, StringComparison.CurrentCulture))
            keepOriginalMesh = true;
        if (!managed)
        {
            MeshFilter filter = GetComponent<MeshFilter>();
            if (filter != null)
            {
                originalMesh = filter.sharedMesh;
                filter.sharedMesh = null;
            }
            CreateOwnMesh();
        }
        else if (meshBuilder != null)
        {
            meshBuilder.AddSprite(this);
        }
        else
        {
            Debug.LogError(KitNames.NoBuilderPrefix + gameObject.name + KitNames.NoBuilderSuffix);
        }
    }

    public AnchorMode GetAnchor()
    {
        return anchor;
    }

    public void SetPlane(SpritePlane p)
    {
        plane = p;
        SetSize(width, height);
    }

    public void SetAnchor(AnchorMode a)
    {
        anchor = a;
        SetSize(width, height);
    }

    public void SetOffset(Vector3 o)
    {
        offset = o;
        SetSize(width, height);
    }

    public void SetWinding(WindingOrder w)
    {
        winding = w;
        StandaloneSpriteMesh own = spriteMesh as StandaloneSpriteMesh;
        if (!managed && own != null)
            own.SetWindingOrder((int)w);
    }

    public void SetDrawLayer(int d)
    {
        if (!managed)
            return;
        drawLayer = d;
        SharedMeshQuad quad = spriteMesh as SharedMeshQuad;
        if (quad != null)
            quad.drawLayer = d;
        if (meshBuilder != null)
            meshBuilder.SortDrawOrder();
    }

    public void SetPixelInset(Vector2 p)
    {
        pixelInset = p;
        uvInset = PixelSizeToUVSize(p);
        uvInsetSizeDelta = uvInset * -2.0f;
        uvRect.x += uvInset.x;
        uvRect.y += uvInset.y;
        uvRect.width += uvInsetSizeDelta.x;
        uvRect.height += uvInsetSizeDelta.y;
        UpdateUVs();
    }

    public void ApplyPixelInset()
    {
        SetPixelInset(pixelInset);
    }

    public void SetFrameInfo(SPRITE_FRAME f)
    {
        frameInfo = f;
        uvRect = f.uvRectangle;
        ApplyPixelInset();
        if (autoResize || pixelPerfect)
            ResizeFromFrame();
    }

    public void SetUVs(Rect r)
    {
        frameInfo.uvRectangle = r;
        uvRect = r;
        ApplyPixelInset();
        if (!Application.isPlaying)
            ComputeSizePerUV();
        if (autoResize || pixelPerfect)
            ResizeFromFrame();
    }

    public void SetUVsFromPixelRect(Rect p)
    {
        int x = (int)p.x;
        int y = (int)p.y;
        int w = (int)p.width;
        int h = (int)p.height;
        scratchUV = PixelPointToUVPoint(x, y + h);
        uvRect.x = scratchUV.x;
        uvRect.y = scratchUV.y;
        scratchUV = PixelPointToUVPoint(x + w, y);
        uvRect.width = scratchUV.x - uvRect.x;
        uvRect.height = scratchUV.y - uvRect.y;
        frameInfo.uvRectangle = uvRect;
        ApplyPixelInset();
        if (autoResize || pixelPerfect)
            ResizeFromFrame();
    }

    public Rect GetUVRect()
    {
        return uvRect;
    }

    public Vector2 GetUVRectTexelSize()
    {
        return new Vector2(uvRect.width * textureSize.x, uvRect.height * textureSize.y);
    }

    public void SetPixelSize(Vector2 p)
    {
        SetSize(p.x * worldUnitsPerPixel, p.y * worldUnitsPerPixel);
    }

    public Vector2 GetScaledSize()
    {
        return new Vector2(width * worldUnitsPerPixel, height * worldUnitsPerPixel);
    }

    public Vector2 PixelSizeToUVSize(Vector2 p)
    {
        if (textureSize.x == 0.0f || textureSize.y == 0.0f)
            return Vector2.zero;
        return new Vector2(p.x / textureSize.x, p.y / textureSize.y);
    }

    public Vector2 PixelSizeToUVSize(int x, int y)
    {
        return PixelSizeToUVSize(new Vector2(x, y));
    }

    public Vector2 PixelPointToUVPoint(Vector2 p)
    {
        if (textureSize.x == 0.0f || textureSize.y == 0.0f)
            return Vector2.zero;
        return new Vector2(p.x / (textureSize.x - 1.0f), 1.0f - p.y / (textureSize.y - 1.0f));
    }

    public Vector2 PixelPointToUVPoint(int x, int y)
    {
        return PixelPointToUVPoint(new Vector2(x, y));
    }

    public void SetTextureSize(int w, int h)
    {
        Vector2 old = textureSize;
        textureSize = new Vector2(w, h);
        Rect frame = frameInfo.uvRectangle;
        if (frame.width != 0.0f && frame.height != 0.0f && old.x != 0.0f && old.y != 0.0f)
        {
            sizePerUV.x = (width / (frame.width * old.x)) * w;
            sizePerUV.y = (height / (frame.height * old.y)) * h;
        }
    }

    public void UseTextureSize(Texture t)
    {
        if (t != null)
            SetTextureSize(t.width, t.height);
    }

    public void RefreshTextureSize()
    {
        if (!managed)
        {
            Renderer own = renderer;
            if (own != null && own.sharedMaterial != null && own.sharedMaterial.mainTexture != null)
                UseTextureSize(own.sharedMaterial.mainTexture);
        }
        else if (spriteMesh != null && spriteMesh.Material != null && spriteMesh.Material.mainTexture != null)
        {
            UseTextureSize(spriteMesh.Material.mainTexture);
        }
    }

    public void SetTexture(Texture2D t)
    {
        if (managed || renderer == null)
            return;
        renderer.material.mainTexture = t;
        UseTextureSize(t);
        UpdateCamera();
    }

    public void SetMaterial(Material m)
    {
        if (managed || renderer == null)
            return;
        renderer.sharedMaterial = m;
        UseTextureSize(m != null ? m.mainTexture : null);
        UpdateCamera();
    }

    public Vector3[] GetVertices()
    {
        if (managed)
            return spriteMesh != null ? spriteMesh.Vertices : null;
        StandaloneSpriteMesh own = spriteMesh as StandaloneSpriteMesh;
        if (own == null || own.Mesh == null)
            return null;
        return own.Mesh.vertices;
    }

    public Vector3 TopLeftVertex()
    {
        return spriteMesh != null ? spriteMesh.Vertices[0] : Vector3.zero;
    }

    public Vector3 BottomRightVertex()
    {
        return spriteMesh != null ? spriteMesh.Vertices[2] : Vector3.zero;
    }

    public Vector3 GetCenterPoint()
    {
        if (spriteMesh == null)
            return Vector3.zero;
        Vector3 a = spriteMesh.Vertices[0];
        Vector3 b = spriteMesh.Vertices[2];
        switch (plane)
        {
            case SpritePlane.XY:
                return new Vector3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, offset.z);
            case SpritePlane.XZ:
                return new Vector3((a.x + b.x) * 0.5f, offset.y, (a.z + b.z) * 0.5f);
            case SpritePlane.YZ:
                return new Vector3(offset.x, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
        }
        return Vector3.zero;
    }

    public Vector3 UnclippedTopLeft()
    {
        if (!started)
            Start();
        return unclippedTopLeft;
    }

    public Vector3 UnclippedBottomRight()
    {
        if (!started)
            Start();
        return unclippedBottomRight;
    }

    public ISpriteMesh SpriteMesh
    {
        get { return spriteMesh; }
        set
        {
            spriteMesh = value;
            if (value == null)
                return;
            if (value.Sprite != this)
                value.Sprite = this;
            SharedMeshQuad quad = value as SharedMeshQuad;
            if (managed && quad != null)
                meshBuilder = quad.Builder;
        }
    }

    public bool IsManaged
    {
        get { return managed; }
    }

    public bool IsStarted
    {
        get { return started; }
    }

    public bool AddedToBuilder
    {
        get { return addedToBuilder; }
        set { addedToBuilder = value; }
    }

    public void SetManaged(bool value)
    {
        if (value)
        {
            if (!managed)
                DestroyOwnMesh();
            managed = true;
            return;
        }
        if (managed)
        {
            if (meshBuilder != null)
                meshBuilder.RemoveSprite(this);
            meshBuilder = null;
        }
        managed = false;
        if (spriteMesh == null || !(spriteMesh is StandaloneSpriteMesh))
            CreateOwnMesh();
    }

    public void CreateOwnMesh()
    {
        spriteMesh = new StandaloneSpriteMesh();
        spriteMesh.Sprite = this;
    }

    public void DestroyOwnMesh()
    {
        if (spriteMesh != null)
            spriteMesh.Sprite = null;
        spriteMesh = null;
        if (renderer != null)
            DestroyImmediate(renderer);
        MeshFilter filter = GetComponent<MeshFilter>();
        if (filter != null)
            DestroyImmediate(filter);
    }

    public void ResizeFromFrame()
    {
        if (uvRect.width == 0.0f)
            uvRect.width = 1e-07f;
        if (uvRect.height == 0.0f)
            uvRect.height = 1e-07f;
        Rect frame = frameInfo.uvRectangle;
        if (pixelPerfect)
        {
            width = worldUnitsPerPixel * frame.width * textureSize.x;
            height = worldUnitsPerPixel * frame.height * textureSize.y;
        }
        else if (autoResize && sizePerUV.x != 0.0f && sizePerUV.y != 0.0f)
        {
            width = frame.width * sizePerUV.x;
            height = frame.height * sizePerUV.y;
        }
        SetSize(width, height);
    }

    public void ComputeSizePerUV()
    {
        Rect frame = frameInfo.uvRectangle;
        if (frame.width == 0.0f || frame.height == 0.0f)
            sizePerUV = Vector2.zero;
        else
            sizePerUV = new Vector2(width / frame.width, height / frame.height);
    }
}
