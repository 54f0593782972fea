using System.IO;

namespace HalvoCases
{
    // A small RGBA PNG of one colour, written with stored (uncompressed) deflate blocks.
    public static class PngBytes
    {
        static uint[] crcTable;

        static uint Crc(byte[] data, int start, int length)
        {
            if (crcTable == null)
            {
                crcTable = new uint[256];
                for (uint n = 0; n < 256; ++n)
                {
                    uint c = n;
                    for (int k = 0; k < 8; ++k)
                        c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                    crcTable[n] = c;
                }
            }
            uint crc = 0xFFFFFFFFu;
            for (int i = start; i < start + length; ++i)
                crc = crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
            return crc ^ 0xFFFFFFFFu;
        }

        static void WriteUInt(Stream stream, uint value)
        {
            stream.WriteByte((byte)(value >> 24));
            stream.WriteByte((byte)(value >> 16));
            stream.WriteByte((byte)(value >> 8));
            stream.WriteByte((byte)value);
        }

        static void WriteChunk(Stream stream, string type, byte[] data)
        {
            WriteUInt(stream, (uint)data.Length);
            var body = new byte[4 + data.Length];
            for (int i = 0; i < 4; ++i)
                body[i] = (byte)type[i];
            data.CopyTo(body, 4);
            stream.Write(body, 0, body.Length);
            WriteUInt(stream, Crc(body, 0, body.Length));
        }

        public static byte[] Solid(int width, int height, byte r, byte g, byte b, byte a)
        {
            var raw = new MemoryStream();
            for (int y = 0; y < height; ++y)
            {
                raw.WriteByte(0);
                for (int x = 0; x < width; ++x)
                {
                    raw.WriteByte(r);
                    raw.WriteByte(g);
                    raw.WriteByte(b);
                    raw.WriteByte(a);
                }
            }
            byte[] pixels = raw.ToArray();
            var zlib = new MemoryStream();
            zlib.WriteByte(0x78);
            zlib.WriteByte(0x01);
            int offset = 0;
            do
            {
                int block = System.Math.Min(65535, pixels.Length - offset);
                bool last = offset + block >= pixels.Length;
                zlib.WriteByte((byte)(last ? 1 : 0));
                zlib.WriteByte((byte)block);
                zlib.WriteByte((byte)(block >> 8));
                zlib.WriteByte((byte)~block);
                zlib.WriteByte((byte)(~block >> 8));
                zlib.Write(pixels, offset, block);
                offset += block;
            } while (offset < pixels.Length);
            uint s1 = 1, s2 = 0;
            foreach (byte p in pixels)
            {
                s1 = (s1 + p) % 65521;
                s2 = (s2 + s1) % 65521;
            }
            WriteUInt(zlib, (s2 << 16) | s1);

            var png = new MemoryStream();
            png.Write(new byte[] {137, 80, 78, 71, 13, 10, 26, 10}, 0, 8);
            var header = new MemoryStream();
            WriteUInt(header, (uint)width);
            WriteUInt(header, (uint)height);
            header.Write(new byte[] {8, 6, 0, 0, 0}, 0, 5);
            WriteChunk(png, "IHDR", header.ToArray());
            WriteChunk(png, "IDAT", zlib.ToArray());
            WriteChunk(png, "IEND", new byte[0]);
            return png.ToArray();
        }
    }
}
