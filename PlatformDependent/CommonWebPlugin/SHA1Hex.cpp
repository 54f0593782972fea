/*
 * Hashes the bytes through OpenSSL's EVP interface and spells the digest out as text; an empty
 * string means the digest failed, which is also logged.
 */
#include "PlatformDependent/CommonWebPlugin/SHA1Hex.h"

#include <cstdio>
#include <openssl/evp.h>

#include "Runtime/Utilities/LogAssert.h"

std::string SHA1Hex(const uint8_t* bytes, size_t count)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha1(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, bytes, count) == 1 &&
                    EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    if (!ok)
    {
        ErrorString("SHA-1 digest failed");
        return std::string();
    }
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i)
    {
        // Two digits and the terminating zero. The padding keeps small bytes at two digits: 10
        // becomes "0a".
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}
