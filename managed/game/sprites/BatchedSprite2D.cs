using System;
using HalvoEngine;

// One sprite placed in a static sprite batch: which sprite of the batch's sheet, and where and how it sits.
[Serializable]
public class BatchedSprite2D
{
    public string name = "";
    public int spriteId;
    public Quaternion rotation = Quaternion.identity;
    public Vector3 position = new Vector3(0.0f, 0.0f, 0.0f);
    public Vector3 scale = new Vector3(1.0f, 1.0f, 1.0f);
    public Color color = new Color(1.0f, 1.0f, 1.0f, 1.0f);
}
