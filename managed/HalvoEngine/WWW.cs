using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace HalvoEngine
{
    // A download started when constructed; yield it from a coroutine to wait until it is done. The first
    // field is the engine's download, which this object holds a reference to until it is disposed.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
#pragma warning disable 649 // written by the engine only
        internal IntPtr nativeRequest;
#pragma warning restore 649

        const string kStatusKey = "STATUS";
        const string kContentTypeKey = "CONTENT-TYPE";

        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        // A post of the bytes (a GET when they are null or empty).
        public WWW(string url, byte[] postData)
        {
            InitWWW(url, postData, null);
        }

        // A post with extra headers; headers go out only with a body.
        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            string[] flat = null;
            if (headers != null)
            {
                flat = new string[headers.Count * 2];
                int i = 0;
                foreach (KeyValuePair<string, string> entry in headers)
                {
                    flat[i++] = entry.Key;
                    flat[i++] = entry.Value;
                }
            }
            InitWWW(url, postData, flat);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        public void Dispose()
        {
            DestroyWWW(true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int size
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern string responseHeadersString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new HalvoException("WWW is not finished downloading yet");
                return ParseHeaderText(responseHeadersString);
            }
        }

        public string text
        {
            get
            {
                if (!isDone)
                    throw new HalvoException("WWW is not ready downloading yet");
                return GetTextEncoding().GetString(bytes);
            }
        }

        // Header lines "Name: value" under upper-case names, a later line replacing an earlier one; a first
        // line that is a status line is kept whole under "STATUS".
        public static Dictionary<string, string> ParseHeaderText(string input)
        {
            if (input == null)
                throw new ArgumentException("input was null to ParseHeaderText");
            Dictionary<string, string> result = new Dictionary<string, string>();
            StringReader reader = new StringReader(input);
            bool first = true;
            string line;
            while ((line = reader.ReadLine()) != null)
            {
                if (first && line.StartsWith("HTTP", StringComparison.Ordinal))
                {
                    result[kStatusKey] = line;
                    first = false;
                    continue;
                }
                first = false;
                int separator = IndexOfSeparator(line);
                if (separator == -1)
                    continue;
                result[UpperKey(line, separator)] = line.Substring(separator + 2);
            }
            return result;
        }

        // The first ": " (ordinal), found through the character search, which is the fast one.
        static int IndexOfSeparator(string line)
        {
            int colon = line.IndexOf(':');
            while (colon != -1 && (colon + 1 >= line.Length || line[colon + 1] != ' '))
                colon = line.IndexOf(':', colon + 1);
            return colon;
        }

        // The key in invariant upper case: under tr-TR a culture's upper case turns "i" into a dotted
        // capital, and "LOCATION" or "CONTENT-TYPE" could not be found. ASCII names, the usual ones, are
        // upper-cased here in one copy.
        static string UpperKey(string line, int length)
        {
            char[] key = new char[length];
            for (int i = 0; i < length; ++i)
            {
                char c = line[i];
                if (c >= 0x80)
                    return line.Substring(0, length).ToUpperInvariant();
                key[i] = c >= 'a' && c <= 'z' ? (char)(c - 32) : c;
            }
            return new string(key);
        }

        internal Encoding GetTextEncoding()
        {
            return EncodingOfHeaders(responseHeaders);
        }

        // The text encoding a parsed header set names, UTF-8 when it names none the class library knows.
        internal static Encoding EncodingOfHeaders(Dictionary<string, string> headers)
        {
            string contentType;
            if (headers.TryGetValue(kContentTypeKey, out contentType))
            {
                int charset = contentType.IndexOf("charset", StringComparison.OrdinalIgnoreCase);
                if (charset > -1)
                {
                    int equals = contentType.IndexOf('=', charset);
                    if (equals > -1)
                    {
                        // Further parameters go first, so a quoted name before them comes out bare.
                        string name = contentType.Substring(equals + 1);
                        int semicolon = name.IndexOf(';');
                        if (semicolon > -1)
                            name = name.Substring(0, semicolon);
                        name = name.Trim().Trim(new char[] { '\'', '"' }).Trim();
                        try
                        {
                            return Encoding.GetEncoding(name);
                        }
                        catch (Exception)
                        {
                            Debug.Log("Unsupported encoding: '" + name + "'");
                        }
                    }
                }
            }
            return Encoding.UTF8;
        }

        public static string UnescapeText(string s)
        {
            return UnescapeText(s, Encoding.UTF8);
        }

        public static string UnescapeText(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s.IndexOf('%') == -1 && s.IndexOf('+') == -1)
                return s;
            return UrlTranscoder.UrlDecode(s, e);
        }
    }

    // Decoding of "%XX" escapes and "+" blanks in address texts.
    internal class UrlTranscoder
    {
        public static byte[] upperHexDigits;
        public static byte[] lowerHexDigits;
        public static byte urlEscapeChar;
        public static byte urlSpace;
        public static byte[] urlForbidden;
        public static byte qpEscapeChar;
        public static byte qpSpace;
        public static byte[] qpForbidden;

        static UrlTranscoder()
        {
            upperHexDigits = Encoding.ASCII.GetBytes("0123456789ABCDEF");
            lowerHexDigits = Encoding.ASCII.GetBytes("0123456789abcdef");
            urlEscapeChar = 37;
            urlSpace = 43;
            urlForbidden = Encoding.ASCII.GetBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
            qpEscapeChar = 61;
            qpSpace = 95;
            qpForbidden = Encoding.ASCII.GetBytes("&;=?\"'%+_");
        }

        public UrlTranscoder()
        {
        }

        public static string UrlDecode(string toEncode, Encoding e)
        {
            return e.GetString(DecodeBytes(Encoding.ASCII.GetBytes(toEncode), urlEscapeChar, urlSpace));
        }

        public static byte[] DecodeBytes(byte[] input, byte escapeChar, byte space)
        {
            MemoryStream output = new MemoryStream(input.Length);
            for (int i = 0; i < input.Length; i++)
            {
                if (input[i] == space)
                {
                    output.WriteByte(32);
                }
                else if (input[i] == escapeChar && i + 2 < input.Length)
                {
                    output.WriteByte(HexPairToByte(input, i + 1));
                    i += 2;
                }
                else
                {
                    output.WriteByte(input[i]);
                }
            }
            return output.ToArray();
        }

        public static byte HexPairToByte(byte[] b, int offset)
        {
            int result = 0;
            for (int i = offset; i < offset + 2; i++)
            {
                int value = b[i];
                if (value >= 48 && value <= 57)
                    value -= 48;
                else if (value >= 65 && value <= 70)
                    value -= 55;
                else if (value >= 97 && value <= 102)
                    value -= 87;
                if (value > 15)
                    return 63;
                result = result * 16 + value;
            }
            return (byte)result;
        }
    }
}
