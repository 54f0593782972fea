using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    // The tile layers, the colour channel and the tile-map data asset.
    public static class TileLayers
    {
        [Case]
        static void PartitionsAndTiles()
        {
            var layer = new TileLayer(5, 128, 128, 32, 32);
            Check.Equal(4, layer.numColumns, "columns of 128");
            Check.Equal(4, layer.numRows, "rows of 128");
            Check.Equal(16, layer.chunkSet.chunks.Length, "partitions");
            Check.Equal(4, new TileLayer(5, 100, 100, 32, 32).numColumns, "a width of 100 still needs 4 columns");
            Check.Equal(-1, layer.GetTile(40, 40), "a partition never written");

            layer.SetTile(33, 0, 5);
            SpriteChunk chunk = layer.GetChunk(1, 0);
            Check.Equal(1024, chunk.spriteIds.Length, "the partition is filled");
            Check.Equal(5, chunk.spriteIds[1], "entry 1");
            Check.Equal(-1, chunk.spriteIds[0], "the rest is -1");
            Check.Equal(-1, chunk.spriteIds[1023], "the last entry");
            Check.That(chunk.dirty, "marked");
            Check.Equal(5, layer.GetTile(33, 0), "read back");
            Check.Equal(0, layer.GetChunk(0, 0).spriteIds.Length, "partition (0, 0) untouched");
            Check.Equal(1, layer.NumActiveChunks(), "one active");

            layer.SetTile(0, 31, 2);
            Check.Equal(2, layer.NumActiveChunks(), "two active");
            layer.SetTile(33, 0, -1);
            layer.OptimizeDirty();
            Check.Equal(1, layer.NumActiveChunks(), "the partition back at -1 is emptied");
            Check.Equal(0, chunk.spriteIds.Length, "empty ids");
            Check.That(chunk.dirty, "OptimizeDirty keeps the flags");
            layer.ClearDirty();
            Check.That(!chunk.dirty, "cleared");
            layer.SetTile(0, 31, -1);
            layer.OptimizeChunk(layer.GetChunk(0, 0));
            Check.Equal(0, layer.NumActiveChunks(), "OptimizeChunk empties it too");
        }

        [Case]
        static void CoordinatesOutsideTheMap()
        {
            var layer = new TileLayer(5, 100, 100, 32, 32);
            Host.StartCapture();
            layer.SetTile(-1, 0, 7);
            layer.SetTile(100, 0, 7);
            layer.SetTile(0, 127, 7);
            layer.SetTile(int.MinValue, int.MaxValue, 7);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.Equal(0, layer.NumActiveChunks(), "nothing outside the map is stored");
            Check.Equal(4, GameFrames.Count(log, TileMapTexts.TileOutsideText), "each refused set warns: " + log);
            Check.Equal(-1, layer.GetTile(-1, 0), "left of the map");
            Check.Equal(-1, layer.GetTile(0, -1), "below the map");
            Check.Equal(-1, layer.GetTile(100, 0), "right of the map, inside the partition table");
            Check.Equal(-1, layer.GetTile(0, 1000), "beyond the table");

            layer.SetTile(0, 0, 3);
            Check.Equal(3, layer.GetTile(0, 0), "tile 0 kept apart from x = -1");
            Check.Equal(-1, layer.GetTile(-1, 0), "x = -1 does not read tile 0's partition");

            var bad = new TileLayer(1, 10, 10, 0, 0);
            Check.That(bad.IsEmpty, "a partition size of 0 makes no table");
            Check.NoThrow(() => bad.SetTile(1, 1, 1), "set on it");
            Check.Equal(-1, bad.GetTile(1, 1), "get on it");
        }

        [Case]
        static void ColourChannel()
        {
            var channel = new ColorChannel(128, 128, 32, 32);
            Check.That(channel.IsEmpty, "no partitions at first");
            Check.Equal(Color.white, channel.GetColor(3, 3), "the clear colour before any set");
            var blue = new Color(0f, 0f, 1f, 1f);

            channel.SetColor(32, 5, blue);
            Check.Equal(16, channel.chunks.Length, "the whole table is created");
            ColorChunk first = channel.GetChunk(0, 0);
            ColorChunk second = channel.GetChunk(1, 0);
            Check.Equal(33 * 33, first.colors.Length, "a filled chunk holds (32 + 1)^2 vertices");
            Check.Equal(255, (int)first.colors[5 * 33 + 32].b, "partition (0, 0) at column 32");
            Check.Equal(255, (int)second.colors[5 * 33 + 0].b, "partition (1, 0) at column 0");
            Check.That(first.dirty && second.dirty, "both written chunks are marked");
            Check.Equal(2, channel.NumActiveChunks(), "two active");
            Check.Equal(blue, channel.GetColor(32, 5), "read back");

            channel.ClearDirty();
            channel.SetColor(32, 32, blue);
            Check.Equal(4, channel.NumActiveChunks(), "(32, 32) writes four partitions");
            Check.That(channel.GetChunk(0, 0).dirty && channel.GetChunk(1, 0).dirty && channel.GetChunk(0, 1).dirty &&
                           channel.GetChunk(1, 1).dirty,
                       "all four marked");
            Check.Equal(255, (int)channel.GetChunk(1, 1).colors[0].b, "corner of (1, 1)");
            Check.Equal(255, (int)channel.GetChunk(0, 1).colors[32].b, "first row of (0, 1)");

            var fresh = new ColorChannel(128, 128, 32, 32);
            fresh.SetColor(0, 0, blue);
            Check.Equal(1, fresh.NumActiveChunks(), "(0, 0) writes one partition");
            fresh.SetColor(128, 128, blue);
            Check.Equal(2, fresh.NumActiveChunks(), "the last vertex of the map belongs to the last partition");

            // A lookup of a border vertex reads the lower partition: change only (0, 0)'s copy.
            channel.GetChunk(0, 0).colors[5 * 33 + 32] = new Color32(9, 9, 9, 255);
            Check.Equal(9, (int)((Color32)channel.GetColor(32, 5)).r, "GetColor(32, 5) reads partition (0, 0)");

            var red = new Color(1f, 0f, 0f, 1f);
            channel.Clear(red);
            Check.Equal(0, channel.NumActiveChunks(), "Clear leaves every chunk empty");
            Check.Equal(red, channel.GetColor(32, 5), "red at a written vertex");
            Check.Equal(red, channel.GetColor(100, 7), "red elsewhere");
        }

        [Case]
        static void ColoursOutsideTheChannel()
        {
            var channel = new ColorChannel(64, 64, 32, 32);
            Host.StartCapture();
            channel.SetColor(-1, 0, Color.red);
            channel.SetColor(0, 65, Color.red);
            channel.SetColor(int.MaxValue, 3, Color.red);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(channel.IsEmpty, "nothing is created for a refused set");
            Check.Equal(3, GameFrames.Count(log, TileMapTexts.VertexOutsideText), "warned: " + log);
            channel.SetColor(64, 64, Color.red);
            Check.Equal(Color.red, channel.GetColor(64, 64), "the map's last vertex is inside");
            Check.Equal(Color.white, channel.GetColor(-1, 0), "outside answers the clear colour");
            Check.Equal(Color.white, channel.GetColor(65, 0), "beyond the last vertex");
        }

        [Case]
        static void DataAsset()
        {
            var data = TileFixtures.NewData();
            Check.Equal(1, data.NumLayers, "a new asset has one layer");
            TileLayerInfo[] infos = data.GetLayerInfos();
            Check.Equal(1892887448, infos[0].hash, "default hash");
            Check.Equal(TileMapTexts.DefaultLayerNameText, infos[0].name, "default name");
            Check.Equal(0f, infos[0].z, "default z");
            Check.That(infos[0].useColor && infos[0].generateCollider, "other defaults");
            Check.That(!ReferenceEquals(infos, data.GetLayerInfos()), "a new copy on every call");
            Check.Equal(0.1f, new TileLayerInfo().z, "a new info's z");

            data.tileInfos = new TileInfo[5];
            for (int i = 0; i < 5; ++i)
                data.tileInfos[i] = new TileInfo {tileName = "t" + i};
            TileInfo[] kept = data.ResizeTileInfos(3);
            Check.Equal(3, kept.Length, "resized to 3");
            Check.Equal("t2", kept[2].tileName, "the first three kept");
            data.tileInfos = new[] {new TileInfo {tileName = "only"}};
            data.ResizeTileInfos(3);
            Check.Equal("only", data.tileInfos[0].tileName, "the first kept");
            Check.That(data.tileInfos[1] != null && data.tileInfos[2] != null, "two new records");
            Check.Equal("", data.tileInfos[2].tileName, "a new record's name");
            data.tileInfos = null;
            Check.Equal(2, data.ResizeTileInfos(2).Length, "a missing array is made");
            Check.Null(data.GetTileInfo(2), "an id outside the records");
            Check.Null(data.GetTileInfo(-1), "a negative id");

            int x0, x1, dx, y0, y1, dy;
            Host.StartCapture();
            TileMapData.GetIterationRange((TileSortOrder)7, 4, 3, out x0, out x1, out dx, out y0, out y1, out dy);
            string log = Host.TakeLog();
            Host.StopCapture();
            Check.That(log.Contains(TileMapTexts.UnknownSortOrderText), "order 7 is reported: " + log);
            Check.Equal("0 4 1 0 3 1", x0 + " " + x1 + " " + dx + " " + y0 + " " + y1 + " " + dy, "order 7 visits as 0");
            TileMapData.GetIterationRange(TileSortOrder.XDescendingYAscending, 4, 3, out x0, out x1, out dx, out y0,
                                          out y1, out dy);
            Check.Equal("3 -1 -1 0 3 1", x0 + " " + x1 + " " + dx + " " + y0 + " " + y1 + " " + dy, "order 2");
            TileMapData.GetIterationRange(TileSortOrder.XAscendingYDescending, 4, 3, out x0, out x1, out dx, out y0,
                                          out y1, out dy);
            Check.Equal("0 4 1 2 -1 -1", x0 + " " + x1 + " " + dx + " " + y0 + " " + y1 + " " + dy, "order 1");
            TileMapData.GetIterationRange(TileSortOrder.XAscendingYAscending, -2, -2, out x0, out x1, out dx, out y0,
                                          out y1, out dy);
            Check.That(x0 == x1 && y0 == y1, "negative counts visit nothing");
        }

        // Random sets and gets, inside and outside: none throws, and inside a get answers the last set.
        [Case]
        static void SeededSetsAndGets()
        {
            const int seed = 5611;
            var random = new System.Random(seed);
            var layer = new TileLayer(1, 70, 45, 32, 32);
            var channel = new ColorChannel(70, 45, 32, 32);
            var tiles = new System.Collections.Generic.Dictionary<long, int>();
            var colours = new System.Collections.Generic.Dictionary<long, Color32>();
            Host.StartCapture();
            for (int i = 0; i < 3000; ++i)
            {
                int x = random.Next(-40, 120);
                int y = random.Next(-40, 100);
                if (random.Next(8) == 0)
                    x = random.Next(2) == 0 ? int.MinValue : int.MaxValue;
                int id = random.Next(-3, 50);
                string label = "seed " + seed + " step " + i + " at " + x + ", " + y;
                bool tileInside = x >= 0 && x < 70 && y >= 0 && y < 45;
                bool vertexInside = x >= 0 && x <= 96 && y >= 0 && y <= 64;
                long key = ((long)x << 32) ^ (uint)y;
                switch (random.Next(4))
                {
                case 0:
                    if (Check.NoThrow(() => layer.SetTile(x, y, id), "SetTile " + label) && tileInside)
                        tiles[key] = id;
                    break;
                case 1:
                    var colour = new Color((float)random.NextDouble(), (float)random.NextDouble(), 0.5f, 1f);
                    if (Check.NoThrow(() => channel.SetColor(x, y, colour), "SetColor " + label) && vertexInside)
                        colours[key] = colour;
                    break;
                case 2:
                {
                    int got = 0;
                    Check.NoThrow(() => got = layer.GetTile(x, y), "GetTile " + label);
                    int expected;
                    if (!tiles.TryGetValue(key, out expected))
                        expected = -1;
                    Check.Equal(expected, got, "GetTile answers the last set, " + label);
                    break;
                }
                default:
                {
                    Color got = Color.black;
                    Check.NoThrow(() => got = channel.GetColor(x, y), "GetColor " + label);
                    Color32 expected;
                    Color want = colours.TryGetValue(key, out expected) ? (Color)expected : Color.white;
                    Check.That(want.Equals(got), "GetColor answers the last set, " + label + ": " + got);
                    break;
                }
                }
            }
            Host.TakeLog();
            Host.StopCapture();
        }
    }
}
