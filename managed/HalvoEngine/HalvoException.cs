using System;
using System.Runtime.Serialization;

namespace HalvoEngine
{
    // Raised by the engine for engine-level misuse, with the engine's message.
    [Serializable]
    public class HalvoException : SystemException
    {
        const int kResult = unchecked((int)0x80004003);

        public HalvoException()
            : base("A Halvo engine error occurred.")
        {
            HResult = kResult;
        }

        public HalvoException(string message)
            : base(message)
        {
            HResult = kResult;
        }

        public HalvoException(string message, Exception innerException)
            : base(message, innerException)
        {
            HResult = kResult;
        }

        protected HalvoException(SerializationInfo info, StreamingContext context)
            : base(info, context)
        {
        }
    }
}
