/*
 * Turns a password into the 20-character text the users table keeps, and checks a password against
 * that text. hashPassword draws 6 random salt bytes. derive widens them with unkeyed BLAKE2b to
 * the salt size Argon2id takes, runs Argon2id and keeps the first 9 output bytes. The salt and
 * hash are joined and base64-encoded. passwordMatches reverses this: it decodes, splits the salt
 * from the hash, derives again under that salt and compares. Both start libsodium first, and both
 * can raise velmor::Error from derive.
 */
#include "userpassword.h"

#include <sodium.h>

#include <QByteArray>
#include <array>

#include "core/errors.h"

namespace velmor::calllog {

namespace {

// 6 + 9 = 15 bytes, which base64 writes as exactly 20 characters (15 / 3 × 4) with no padding to
// omit; this must agree with kStoredPasswordLength.
constexpr size_t kSaltBytes = 6;
constexpr size_t kHashBytes = 9;
constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

void initSodium() {
  if (sodium_init() < 0) throw Error("The password could not be stored: the hash library failed to start.");
}

// The first kHashBytes of Argon2id over `password` with the widened `salt`.
QByteArray derive(const QString& password, const QByteArray& salt) {
  std::array<unsigned char, crypto_pwhash_SALTBYTES> wideSalt{};
  crypto_generichash(wideSalt.data(), wideSalt.size(),
                     reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()),
                     nullptr, 0);
  const QByteArray text = password.toUtf8();
  std::array<unsigned char, crypto_pwhash_BYTES_MIN> out{};
  static_assert(kHashBytes <= crypto_pwhash_BYTES_MIN);
  if (crypto_pwhash(out.data(), out.size(), text.constData(), size_t(text.size()), wideSalt.data(),
                    crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw Error("The password could not be stored: not enough memory to compute its hash.");
  }
  QByteArray hash(reinterpret_cast<const char*>(out.data()), int(kHashBytes));
  // The whole 16-byte output buffer is wiped; only the 9 kept bytes leave, in `hash`.
  sodium_memzero(out.data(), out.size());
  return hash;
}

}  // namespace

QString hashPassword(const QString& password) {
  initSodium();
  QByteArray salt(int(kSaltBytes), '\0');
  randombytes_buf(salt.data(), kSaltBytes);
  const QByteArray stored = (salt + derive(password, salt)).toBase64(kBase64);
  return QString::fromLatin1(stored);
}

bool passwordMatches(const QString& stored, const QString& password) {
  // Text of another length, with a character outside the URL-safe alphabet, or decoding to other
  // than 15 bytes is rejected before any Argon2id run is paid for.
  if (stored.size() != kStoredPasswordLength) return false;
  const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(),
                                                       kBase64 | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != int(kSaltBytes + kHashBytes)) return false;
  initSodium();
  const QByteArray expected = decoded.decoded.mid(int(kSaltBytes));
  const QByteArray actual = derive(password, decoded.decoded.left(int(kSaltBytes)));
  // sodium_memcmp takes the same time wherever the bytes differ.
  return sodium_memcmp(expected.constData(), actual.constData(), kHashBytes) == 0;
}

}  // namespace velmor::calllog
