using System;
using System.Text;

namespace HalvoCases.Engine
{
    // Seeded random text built from the fragments a parser cares about, so bounded property cases reach
    // its branches instead of noise.
    public sealed class RandomText
    {
        readonly Random random;
        readonly string[] fragments;

        public RandomText(int seed, string[] fragments)
        {
            random = new Random(seed);
            this.fragments = fragments;
        }

        public int Next(int below)
        {
            return random.Next(below);
        }

        public string Make(int maxPieces)
        {
            var builder = new StringBuilder();
            int pieces = random.Next(maxPieces + 1);
            for (int i = 0; i < pieces; ++i)
            {
                if (random.Next(4) == 0)
                    builder.Append((char)random.Next(1, 0x250));
                else
                    builder.Append(fragments[random.Next(fragments.Length)]);
            }
            return builder.ToString();
        }

        public byte[] Bytes(int maxLength)
        {
            var bytes = new byte[random.Next(maxLength + 1)];
            random.NextBytes(bytes);
            return bytes;
        }
    }
}
