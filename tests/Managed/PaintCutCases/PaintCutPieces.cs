using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.PaintCut
{
    // The serving phase: ten pieces fanned out at the spawn point, each picked a further 0.0001 toward the
    // camera, dragged by its centre, back where it was when released off the target, kept and deaf on it;
    // the tenth landing finishes the game once and shows the result overlay 3 s later.
    public static class PaintCutPieces
    {
        static Vector2 At(Vector3 world)
        {
            return SceneFinger.PixelOf(world);
        }

        static PaintCutScene Serving()
        {
            PaintCutScene scene = PaintCutScene.Make();
            scene.game.SpawnPieces();
            Stepper.Step(1);
            PaintCutKit.TakeLog();
            return scene;
        }

        [Case]
        static void TenPiecesFanOutAtTheSpawnPoint()
        {
            PaintCutScene scene = Serving();
            Check.Equal((int)DragToTargetGame.State.Serving, scene.game.state, "serving");
            Check.Equal(DragToTargetGame.Pieces, scene.game.piecesLeft, "ten left");
            Check.Equal(-1, scene.game.heldPiece, "none held");
            Check.That(scene.decorBefore.GetComponent<Renderer>().enabled && !scene.decorAfter.GetComponent<Renderer>().enabled,
                       "the decorations swapped back");
            Vector3 spawn = PaintCutScene.SpawnAt + new Vector3(0.0f, 0.0f, -1.0f);
            for (int i = 0; i < DragToTargetGame.Pieces; ++i)
            {
                GameObject piece = scene.Piece(i);
                if (!Check.NotNull(piece, "piece " + i))
                    continue;
                Check.Equal(spawn, piece.transform.position, "piece " + i + " at the spawn point, 1 nearer");
                Check.That(PaintCutKit.AngleNear(36.0f * i, piece.transform.eulerAngles.z, 0.01f), "piece " + i + " turned by " + 36 * i);
            }
            Check.Null(GameObject.Find(DragToTargetGame.Pieces.ToString()), "no eleventh");
            PaintCutKit.Clear();
        }

        [Case]
        static void APieceReleasedOffTheTargetReturnsAndEachPickGoesFurtherForward()
        {
            PaintCutScene scene = Serving();
            Vector3 spawn = PaintCutScene.SpawnAt;
            var picked = new List<int>();
            for (int pick = 1; pick <= 3; ++pick)
            {
                SceneFinger.Down(At(spawn));
                int held = scene.game.heldPiece;
                if (!Check.That(held >= 0 && held < DragToTargetGame.Pieces, "pick " + pick + " holds a piece: " + held))
                    break;
                picked.Add(held);
                Transform piece = scene.Piece(held).transform;
                Vector3 start = scene.game.heldPieceStart;
                Check.Near(-0.0001 * pick, scene.game.pieceDepth, 1e-7, "pick " + pick + ": the depth");
                Check.Near(start.z - 0.0001 * pick, piece.position.z, 1e-5, "pick " + pick + ": moved forward");
                Check.Equal(1, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 4), "pick " + pick + ": the pick sound");
                // Dragged by its centre to the left, away from the target.
                var away = new Vector3(-25.0f, 0.0f + 5.0f * pick, 0.0f);
                SceneFinger.Move(At(away));
                SceneFinger.Move(At(away));
                Check.Near(away.x, piece.renderer.bounds.center.x, 0.2, "pick " + pick + ": the centre follows in x");
                Check.Near(away.y, piece.renderer.bounds.center.y, 0.2, "pick " + pick + ": the centre follows in y");
                Check.Near(start.z - 0.0001 * pick, piece.position.z, 1e-5, "pick " + pick + ": its depth kept in the drag");
                SceneFinger.Up(At(away));
                Check.Equal(-1, scene.game.heldPiece, "pick " + pick + ": let go");
                Check.Equal(start, piece.position, "pick " + pick + ": back where it was picked up");
                Check.Equal(DragToTargetGame.Pieces, scene.game.piecesLeft, "pick " + pick + ": none served");
                Check.Equal(0, PaintCutKit.Sounds(PaintCutKit.TakeLog(), 5), "pick " + pick + ": no landing sound");
            }
            PaintCutKit.Clear();
        }

        // The held piece is whatever its name finds each frame: another piece given the name follows the
        // finger, the one renamed away stays where it was.
        [Case]
        static void TheHeldPieceIsWhatItsNameFindsEachFrame()
        {
            PaintCutScene scene = Serving();
            SceneFinger.Down(At(PaintCutScene.SpawnAt));
            int held = scene.game.heldPiece;
            if (Check.That(held >= 0 && held < DragToTargetGame.Pieces, "a piece held: " + held))
            {
                GameObject first = scene.Piece(held);
                GameObject second = scene.Piece((held + 1) % DragToTargetGame.Pieces);
                var away = new Vector3(-25.0f, 5.0f, 0.0f);
                SceneFinger.Move(At(away));
                SceneFinger.Move(At(away));
                Check.Near(away.y, first.renderer.bounds.center.y, 0.2, "the held piece follows");
                string name = first.name;
                first.name = "Elsewhere";
                second.name = name;
                Vector3 firstAt = first.transform.position;
                var further = new Vector3(-25.0f, -5.0f, 0.0f);
                SceneFinger.Move(At(further));
                SceneFinger.Move(At(further));
                Check.Near(further.y, second.renderer.bounds.center.y, 0.2, "the piece now named so follows");
                Check.Near(further.x, second.renderer.bounds.center.x, 0.2, "the piece now named so follows in x");
                Check.Equal(firstAt, first.transform.position, "the piece renamed away stays");
                SceneFinger.Up(At(further));
            }
            PaintCutKit.Clear();
        }

        [Case]
        static void TheTenthLandingFinishesOnceAndTheOverlayShows()
        {
            PaintCutScene scene = Serving();
            var landed = new List<GameObject>();
            var points = new List<Vector3>();
            string lastLog = "";
            for (int i = 0; i < DragToTargetGame.Pieces; ++i)
            {
                SceneFinger.Down(At(PaintCutScene.SpawnAt));
                int held = scene.game.heldPiece;
                if (!Check.That(held >= 0, "landing " + i + " picks a piece"))
                    break;
                GameObject piece = scene.Piece(held);
                var drop = PaintCutScene.DropAt + new Vector3(-6.0f + 1.2f * i, 4.0f - 0.8f * i, 0.0f);
                SceneFinger.Move(At(drop));
                SceneFinger.Move(At(drop));
                SceneFinger.Up(At(drop));
                landed.Add(piece);
                points.Add(piece.transform.position);
                Check.Equal(-1, scene.game.heldPiece, "landing " + i + ": let go");
                // The last one's count may already have moved past 0 to -1 in that frame.
                int left = DragToTargetGame.Pieces - 1 - i;
                Check.That(scene.game.piecesLeft == left || (left == 0 && scene.game.piecesLeft == -1),
                           "landing " + i + ": one fewer left, " + scene.game.piecesLeft);
                Check.Null(piece.GetComponent<InputDispatcher>(), "landing " + i + ": the piece no longer hears presses");
                Check.Near(drop.x, piece.renderer.bounds.center.x, 0.2, "landing " + i + ": where it was dropped");
                lastLog = PaintCutKit.TakeLog();
                Check.Equal(1, PaintCutKit.Sounds(lastLog, 5), "landing " + i + ": the landing sound");
            }
            // A landed piece pressed again stays put and plays nothing.
            SceneFinger.Down(At(points[0]));
            SceneFinger.Move(At(points[0] + new Vector3(-10.0f, 0.0f, 0.0f)));
            SceneFinger.Up(At(points[0] + new Vector3(-10.0f, 0.0f, 0.0f)));
            Check.Equal(points[0], landed[0].transform.position, "a landed piece stays");
            string repressed = PaintCutKit.TakeLog();
            Check.Equal(0, PaintCutKit.Sounds(repressed, 4), "and is not picked");
            string finish = lastLog + repressed;
            Check.Equal(1, PaintCutKit.Sounds(finish, 15), "the finishing sound once the tenth is in");

            Check.Equal((int)DragToTargetGame.State.Finished, scene.game.state, "finished");
            Check.Equal(-1, scene.game.piecesLeft, "past none left");
            Check.That(PaintCutKit.Emits(scene.sparkles), "the celebration");
            Check.That(!scene.overlayCamera.GetComponent<Camera>().enabled, "the overlay waits");
            Stepper.Step(200);
            string log = PaintCutKit.TakeLog();
            Check.Equal(1, PaintCutKit.Count(finish + log, GameNamesPaintCut.Logs.AllServed), "the finish is logged once");
            Check.Equal(0, PaintCutKit.Sounds(log, 15), "no second finishing sound");
            Check.Equal((int)DragToTargetGame.State.Finished, scene.game.state, "still finished");
            Camera overlay = scene.overlayCamera.GetComponent<Camera>();
            Check.That(overlay.enabled, "the overlay's camera is on 3 s later");
            Check.That(InputDispatcher.RayCamera == overlay, "presses go through the overlay");
            Check.That(scene.countdown.enabled, "the countdown runs");
            Check.Equal(0, scene.countdown.resultVariant, "with the result variant 0");
            Check.That(GameObject.Find(GameNames.Dishes.Name(1)).GetComponent<Renderer>().enabled, "the variant's dish shows");
            Check.That(!log.Contains("Exception"), "nothing thrown");
            PaintCutKit.Clear();
        }
    }
}
