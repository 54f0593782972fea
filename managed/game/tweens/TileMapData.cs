using System;
using System.Collections.Generic;
using HalvoEngine;
using Object = HalvoEngine.Object;

// The order in which partitions and tiles are visited.
public enum TileSortOrder
{
    XAscendingYAscending = 0,
    XAscendingYDescending = 1,
    XDescendingYAscending = 2,
    XDescendingYDescending = 3
}

// The settings of one tile layer.
[Serializable]
public class TileLayerInfo
{
    public string name;
    public int hash;
    public bool useColor = true;
    public bool generateCollider = true;
    public float z = 0.1f;
    public int objectLayer;
}

// Authoring data of one sprite id; the map itself reads none of it.
[Serializable]
public class TileInfo
{
    public string tileName = "";
    public int tileFlags;
    public int tileGroup;
}

// A list of sprite ids, for authoring tools.
[Serializable]
public class TileIdList
{
    public int[] ids = new int[0];
}

// The shared settings of a tile map: tile size and origin, the layers, one prefab slot and one info per
// sprite id, and the visiting order.
public class TileMapData : ScriptableObject
{
    public const int DefaultLayerHash = 1892887448;

    public Object[] prefabs = new Object[0];
    public TileInfo[] tileInfos = new TileInfo[0];
    public List<TileLayerInfo> layerInfos = new List<TileLayerInfo>();
    public Vector3 tileSize;
    public Vector3 tileOrigin;
    public TileSortOrder sortOrder;

    public int NumLayers
    {
        get
        {
            if (layerInfos == null || layerInfos.Count == 0)
                InitLayers();
            return layerInfos.Count;
        }
    }

    public TileLayerInfo[] GetLayerInfos()
    {
        if (layerInfos == null || layerInfos.Count == 0)
            InitLayers();
        return layerInfos.ToArray();
    }

    public TileInfo GetTileInfo(int id)
    {
        if (tileInfos == null || id < 0 || id >= tileInfos.Length)
            return null;
        return tileInfos[id];
    }

    public TileInfo[] ResizeTileInfos(int count)
    {
        if (count < 0)
            count = 0;
        bool changed = false;
        if (tileInfos == null)
        {
            tileInfos = new TileInfo[count];
            changed = true;
        }
        else if (tileInfos.Length != count)
        {
            TileInfo[] resized = new TileInfo[count];
            Array.Copy(tileInfos, resized, Math.Min(count, tileInfos.Length));
            tileInfos = resized;
            changed = true;
        }
        if (changed)
        {
            for (int i = 0; i < tileInfos.Length; ++i)
            {
                if (tileInfos[i] == null)
                    tileInfos[i] = new TileInfo();
            }
        }
        return tileInfos;
    }

    public void InitLayers()
    {
        layerInfos = new List<TileLayerInfo>();
        TileLayerInfo layer = new TileLayerInfo();
        layer.name = TileMapTexts.DefaultLayerNameText;
        layer.hash = DefaultLayerHash;
        layer.z = 0.0f;
        layerInfos.Add(layer);
    }

    // Start, end (excluded) and step of each axis for a visit in that order; rows (y) are the outer loop.
    public static void GetIterationRange(TileSortOrder order, int countX, int countY, out int x0, out int x1,
                                         out int dx, out int y0, out int y1, out int dy)
    {
        // A negative count would never meet its end.
        if (countX < 0)
            countX = 0;
        if (countY < 0)
            countY = 0;
        bool xDown = false;
        bool yDown = false;
        switch (order)
        {
        case TileSortOrder.XAscendingYAscending:
            break;
        case TileSortOrder.XAscendingYDescending:
            yDown = true;
            break;
        case TileSortOrder.XDescendingYAscending:
            xDown = true;
            break;
        case TileSortOrder.XDescendingYDescending:
            xDown = true;
            yDown = true;
            break;
        default:
            Debug.LogError(TileMapTexts.UnknownSortOrderText);
            break;
        }
        if (xDown)
        {
            x0 = countX - 1;
            x1 = -1;
            dx = -1;
        }
        else
        {
            x0 = 0;
            x1 = countX;
            dx = 1;
        }
        if (yDown)
        {
            y0 = countY - 1;
            y1 = -1;
            dy = -1;
        }
        else
        {
            y0 = 0;
            y1 = countY;
            dy = 1;
        }
    }
}
