using System;
using HalvoEngine;

// Where and how one sprite is placed.
[Serializable]
public class PlacementRecord2D
{
    public string name = "";
    public Quaternion rotation = Quaternion.identity;
    public Vector3 position = new Vector3(0.0f, 0.0f, 0.0f);
    public Vector3 scale = new Vector3(1.0f, 1.0f, 1.0f);
    public Color color = new Color(1.0f, 1.0f, 1.0f, 1.0f);
    public int value1;
}
