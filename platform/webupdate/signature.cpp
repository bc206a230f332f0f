/*
 * Verifies detached Ed25519 signatures with libsodium and decodes public keys written as text.
 * verifySignature rejects wrong key or signature sizes before libsodium sees them. decodePublicKey
 * reads the text as hex when it is exactly 64 hex digits, and otherwise as strict base64 of 32
 * bytes.
 */
#include "webupdate/signature.h"

#include <sodium.h>

namespace velmor::webupdate {
namespace {

bool sodiumReady() {
  // sodium_init runs once, on first use. A failure stays cached, so every later verification
  // returns false.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

bool verifySignature(const QByteArray& publicKey, const QByteArray& data,
                     const QByteArray& signature) {
  static_assert(kPublicKeySize == crypto_sign_PUBLICKEYBYTES && kSignatureSize == crypto_sign_BYTES);
  if (!sodiumReady() || publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize)
    return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                     reinterpret_cast<const unsigned char*>(data.constData()),
                                     static_cast<unsigned long long>(data.size()),
                                     reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

std::optional<QByteArray> decodePublicKey(const QString& text) {
  const QByteArray trimmed = text.trimmed().toLatin1();
  static const QByteArray hexDigits("0123456789abcdefABCDEF");
  // Hex is tried first only when both the length and every character fit. Those 64 characters
  // would also be valid base64, but they would decode to 48 bytes, not 32.
  const bool hex = trimmed.size() == 2 * kPublicKeySize &&
                   std::all_of(trimmed.begin(), trimmed.end(),
                               [](char c) { return hexDigits.contains(c); });
  if (hex) return QByteArray::fromHex(trimmed);
  const auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
  if (decoded && decoded.decoded.size() == kPublicKeySize) return decoded.decoded;
  return std::nullopt;
}

}  // namespace velmor::webupdate
