#pragma once
// Ed25519 signatures of the maker (libsodium): a downloaded file counts as the maker's
// only when its detached signature verifies against the maker's public key.
#include <QByteArray>
#include <QString>
#include <optional>

namespace velmor::webupdate {

constexpr int kPublicKeySize = 32;
constexpr int kSignatureSize = 64;

// True when `signature` (64 bytes) is a valid signature of `data` by `publicKey`
// (32 bytes). Wrong sizes never verify.
bool verifySignature(const QByteArray& publicKey, const QByteArray& data,
                     const QByteArray& signature);

// A public key written as 64 hex digits or base64; nothing when it is neither.
std::optional<QByteArray> decodePublicKey(const QString& text);

}  // namespace velmor::webupdate
