// An Ed25519 key pair made for a test, signing manifests as an update's publisher would.
#pragma once
#include "updater/UpdateManifest.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace updatetest {

class SigningKey {
public:
    SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}

    // The public key as "Install.cfg" [Web] UpdateKey holds it: 64 hex digits.
    std::string publicHex() const
    {
        update::Sha256 raw{};
        std::size_t length = raw.size();
        EVP_PKEY_get_raw_public_key(key_.get(), raw.data(), &length);
        return update::toHex(raw);
    }
    // The detached 64-byte signature of the bytes.
    std::string sign(const std::string& bytes) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char signature[64];
        std::size_t length = sizeof signature;
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
        return std::string(reinterpret_cast<const char*>(signature), length);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// The SHA-256 of the bytes, as a manifest line names it.
inline std::string sha256Hex(const std::string& bytes)
{
    update::Sha256 hash{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), hash.data(), &length, EVP_sha256(), nullptr);
    return update::toHex(hash);
}

} // namespace updatetest
