using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class SpriteBatch
    {
    }
}
