using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoCases.LeverSpread
{
    // The spreading tool over the area under the second camera, and the game's end once it is full.
    public static class SpreadPhase
    {
        const int ServedId = 4;
        const int ServedChair = 1;
        // A pixel of the screen in world units.
        const float Pixel = FloorKit.UnitsPerPixel;

        static LeverSpreadFixture SpreadFixture(Vector2 areaSize)
        {
            var f = new LeverSpreadFixture(areaSize);
            f.director.SwitchToSpreading();
            Stepper.Step(1);
            FloorKit.TakeLog();
            return f;
        }

        static Vector2 TipPixel(Vector3 tip)
        {
            return LeverSpreadFixture.Pixel(tip - LeverSpreadFixture.TipOffset);
        }

        // The tip led over the points, a frame each, then let go at the last.
        static void SpreadOver(LeverSpreadFixture f, List<Vector3> tips)
        {
            SceneFinger.Down(LeverSpreadFixture.Pixel(f.tool.transform.position));
            foreach (Vector3 tip in tips)
                SceneFinger.Move(TipPixel(tip));
            SceneFinger.Up(TipPixel(tips[tips.Count - 1]));
        }

        // Tip points over the area's middle in rows `spacing` apart, each row back the way the last came.
        static List<Vector3> Rows(Vector2 size, float spacing)
        {
            var points = new List<Vector3>();
            int columns = (int)((size.x - 0.2F) / spacing) + 1;
            int rows = (int)((size.y - 0.2F) / spacing) + 1;
            Vector3 corner = LeverSpreadFixture.AreaAt - new Vector3(size.x * 0.5F - 0.1F, size.y * 0.5F - 0.1F, 0F);
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    points.Add(corner + new Vector3(spacing * (row % 2 == 0 ? column : columns - 1 - column), spacing * row, 0F));
            return points;
        }

        // The first press takes the tool from its character; the first frame of each drag only records the tip,
        // a blob needs a tip move above 0.03 and 0.8 from every blob, in the area; the release forgets the tip.
        [Case]
        static void BlobsNeedATipMoveAndRoomInTheArea()
        {
            LeverSpreadFixture f = SpreadFixture(LeverSpreadFixture.AreaSize);
            Vector3 start = f.tool.tip.position;
            Check.That(f.area.Contains(new Vector3(start.x, start.y, f.area.transform.position.z)), "the tip starts over the area");
            Vector2 pressed = LeverSpreadFixture.Pixel(f.tool.transform.position);
            SceneFinger.Down(pressed);
            SceneFinger.Hold(pressed);
            string log = FloorKit.TakeLog();
            Check.That(f.tool.detached && f.tool.transform.parent == null, "out of the character's hand");
            Check.That(f.toolHolder.idleHeld && !f.itemHolder.idleHeld, "its own character holds its idle");
            Check.Equal(1, KitchenKit.Sounds(log, 1), "the character's reaction");
            SpriteControl toolSprite = f.tool.GetComponent<SpriteControl>();
            Check.That(toolSprite.CurrentAnimation != null && toolSprite.CurrentAnimation.index == 0 && toolSprite.Animating,
                       "the tool animates");
            Check.Equal(0, f.tool.blobs.Count, "the drag's first frames only record the tip");
            Check.That(f.tool.lastTipPoint == f.tool.tip.position, "the tip recorded");

            var steps = new[] {
                new { pixels = new Vector2(3F, 0F), blobs = 0, what = "a move of 3 pixels (0.029)" },
                new { pixels = new Vector2(4F, 0F), blobs = 1, what = "4 pixels (0.039) from the recorded tip" },
                new { pixels = new Vector2(7F, 0F), blobs = 1, what = "3 pixels on" },
                new { pixels = new Vector2(85F, 0F), blobs = 1, what = "81 pixels (0.791) beside the blob" },
                new { pixels = new Vector2(4F, 82F), blobs = 2, what = "82 pixels (0.801) above the blob" },
                new { pixels = new Vector2(600F, 0F), blobs = 2, what = "outside the area" },
            };
            foreach (var step in steps)
            {
                SceneFinger.Move(pressed + step.pixels);
                Check.Equal(step.blobs, f.tool.blobs.Count, step.what);
            }
            if (f.tool.blobs.Count < 2)
            {
                SceneFinger.Up(pressed);
                return;
            }
            GameObject first = f.tool.blobs[0];
            Check.That(first.transform.parent == f.area.transform, "the blob kept by the area");
            Check.Near(LeverSpreadFixture.BlobZ, first.transform.position.z, 1e-5, "at the template's z");
            Check.Near(start.x + 4 * Pixel, first.transform.position.x, 1e-3, "where the tip was");
            Check.Equal(2, KitchenKit.Sounds(FloorKit.TakeLog(), 2), "the spreading sound for each blob, the player silent");
            Check.That(f.tool.blobs[1].transform.localScale.x < 1F, "growing in");
            Stepper.Step(40);
            Check.Near(1F, f.tool.blobs[1].transform.localScale.x, 1e-4, "grown after 0.5 s");
            SceneFinger.Up(pressed + new Vector2(600F, 0F));
            Check.That(!f.tool.dragging && f.tool.lastTipPoint == Vector3.zero, "the release forgets the tip");

            // The spacing test in world space, z included, against the first blob.
            Vector3 at = first.transform.position;
            var probes = new[] {
                new { offset = new Vector3(0.79F, 0F, 0F), near = true },
                new { offset = new Vector3(0.81F, 0F, 0F), near = false },
                new { offset = new Vector3(0F, -0.7F, 0F), near = true },
                new { offset = new Vector3(0F, -0.7F, 0.5F), near = false },
                new { offset = new Vector3(0F, 0F, 0.79F), near = true },
            };
            foreach (var probe in probes)
                Check.Equal(probe.near, f.tool.IsNearExistingBlob(at + probe.offset), "near at " + probe.offset);
            // A blob moved off the plane no longer crowds the plane beside it.
            Vector3 beside = at + new Vector3(-0.7F, 0F, 0F);
            Check.That(!f.tool.CanPlaceBlob(beside), "0.7 beside the blob: no room");
            first.transform.position = at + new Vector3(0F, 0F, 0.6F);
            Check.That(f.tool.CanPlaceBlob(beside), "the blob 0.6 behind: room");
            Check.That(!f.tool.CanPlaceBlob(LeverSpreadFixture.AreaAt + new Vector3(3.3F, 0F, 0F)), "outside the area: none");
            KitchenKit.Clear();
        }

        // The 41st blob fills the tool in its own update; the tool goes, the celebration plays, and 3 s on the
        // game restores the gravity, saves (the customer gone, a plate on its chair) and leaves for the meal.
        [Case]
        static void TheFortyFirstBlobFillsTheToolAndTheGameSavesAndLeaves()
        {
            // The fixture starts from a clean slate: the floor is saved after it, the served customer seated.
            LeverSpreadFixture f = SpreadFixture(LeverSpreadFixture.AreaSize);
            var saved = new List<GameSaveFile.SavedCustomer> {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = Animal.Cat, gameType = Game.MiniLeverSpread, id = ServedId,
                                                 spot = -1, chair = ServedChair } };
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int>()), GameSaveFile.FilePath);
            SavedGameState.Instance.GameType = Game.MiniLeverSpread;
            SavedGameState.Instance.AnimalType = Animal.Cat;
            SavedGameState.Instance.CustomerId = ServedId;
            SavedGameState.Instance.ChairId = ServedChair;

            List<Vector3> rows = Rows(LeverSpreadFixture.AreaSize, 0.82F);
            SceneFinger.Down(LeverSpreadFixture.Pixel(f.tool.transform.position));
            int next = 0;
            while (f.tool.blobs.Count < ParentingDragItem.FullAbove && next < rows.Count)
                SceneFinger.Move(TipPixel(rows[next++]));
            Check.Equal(40, f.tool.blobs.Count, "40 blobs");
            Check.That(!f.tool.IsFull() && !f.tool.full, "40 do not fill it");
            Stepper.Step(3);
            Check.Equal(LeverAndSpreadDirector.Spreading, f.director.state, "spreading on");
            ParentingDragItem tool = f.tool;
            FloorKit.TakeLog();
            SceneFinger.Move(TipPixel(rows[next++]));
            Check.Equal(41, tool.blobs.Count, "the 41st blob");
            Check.That(tool.IsFull() && tool.full, "full in the same update");
            Check.Equal(41, f.area.transform.childCount, "every blob on the area");
            Check.That(f.director.state == LeverAndSpreadDirector.Celebrating || f.director.state == LeverAndSpreadDirector.Leaving,
                       "the director saw it: " + f.director.state);
            Stepper.Step(1);
            Check.That(tool == null, "the tool is gone");
            Check.Equal(LeverAndSpreadDirector.Leaving, f.director.state, "waiting to leave");
            Check.That(ParticleHost.Emits(f.celebration), "the celebration");
            Check.Equal(1, KitchenKit.Sounds(FloorKit.TakeLog(), 15), "its sound");
            SceneFinger.Up(TipPixel(rows[next - 1]));

            Check.Null(SceneLoader.NextScene, "not yet leaving");
            Check.Equal(LeverAndSpreadDirector.SceneGravity, Physics.gravity, "the scene's gravity until it leaves");
            int frames = 0;
            while (SceneLoader.NextScene == null && frames < 250)
            {
                Stepper.Step(1);
                ++frames;
            }
            Check.That(frames > 185 && frames <= 193, "3 s after the celebration: " + frames);
            Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, "on to the meal");
            Check.Equal(LeverAndSpreadDirector.StandardGravity, Physics.gravity, "the standard gravity again");
            XmlDocument document = GameSaveFile.Create().LoadDocument();
            Check.Equal(0, document.DocumentElement.ChildNodes[2].ChildNodes.Count, "the served customer has left its chair");
            Check.Equal(1, document.DocumentElement.ChildNodes[4].ChildNodes.Count, "a plate on its chair");
            KitchenKit.Clear();
        }

        // An area too small for 41 blobs 0.8 apart: rubbed all over, the tool never fills and the game waits.
        [Case]
        static void AnAreaTooSmallNeverFills()
        {
            var small = new Vector2(2.4F, 2.4F);
            LeverSpreadFixture f = SpreadFixture(small);
            SpreadOver(f, Rows(small, 0.15F));
            SpreadOver(f, Rows(small, 0.11F));
            Check.That(f.tool.blobs.Count > 8 && f.tool.blobs.Count <= 16, "the area holds a few: " + f.tool.blobs.Count);
            Check.That(!f.tool.full && !f.tool.IsFull(), "never full");
            Stepper.Step(200);
            Check.Equal(LeverAndSpreadDirector.Spreading, f.director.state, "the game waits");
            Check.That(f.tool != null && SceneLoader.NextScene == null, "the tool stays, nothing leaves");
            KitchenKit.Clear();
            Physics.gravity = LeverAndSpreadDirector.StandardGravity;
        }
    }
}
