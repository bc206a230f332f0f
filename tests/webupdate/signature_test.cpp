// The maker's key as written in the build settings, and signatures of the wrong size.
#include <gtest/gtest.h>
#include <sodium.h>

#include "webupdate/signature.h"

using namespace velmor::webupdate;

// A 32-byte key is read from hex in either case or from base64 with blanks around it; 62 hex
// digits, 31 bytes or 33 bytes give no key.
TEST(MakerKey, ReadsHexOrBase64AndNothingElse) {
  const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
  EXPECT_EQ(decodePublicKey(QString::fromLatin1(key.toHex())), key);
  EXPECT_EQ(decodePublicKey(QString::fromLatin1(key.toHex().toUpper())), key);
  EXPECT_EQ(decodePublicKey(" " + QString::fromLatin1(key.toBase64()) + "\n"), key);
  for (const QString& bad : {QString(), QString("not a key"), QString::fromLatin1(key.toHex().left(62)),
                             QString::fromLatin1(key.left(31).toBase64()),
                             QString::fromLatin1((key + "x").toBase64())})
    EXPECT_FALSE(decodePublicKey(bad).has_value()) << bad.toStdString();
}

// Uses a fresh libsodium key pair, after sodium_init succeeds, to sign the data detached; any
// change to the data, one flipped signature bit, a 63-byte signature or a 31-byte key must fail to
// verify.
TEST(MakerKey, VerifiesOnlyTheSignedBytesWithTheRightKey) {
  ASSERT_GE(sodium_init(), 0);
  QByteArray pk(crypto_sign_PUBLICKEYBYTES, 0), sk(crypto_sign_SECRETKEYBYTES, 0);
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()), reinterpret_cast<unsigned char*>(sk.data()));
  const QByteArray data = "program bytes";
  QByteArray sig(crypto_sign_BYTES, 0);
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(data.constData()), data.size(),
                       reinterpret_cast<const unsigned char*>(sk.constData()));
  EXPECT_TRUE(verifySignature(pk, data, sig));
  EXPECT_FALSE(verifySignature(pk, data + " ", sig));
  EXPECT_FALSE(verifySignature(pk, data.left(data.size() - 1), sig));
  QByteArray flipped = sig;
  flipped[10] = char(flipped[10] ^ 1);
  EXPECT_FALSE(verifySignature(pk, data, flipped));
  EXPECT_FALSE(verifySignature(pk, data, sig.left(63)));
  EXPECT_FALSE(verifySignature(pk.left(31), data, sig));
  EXPECT_FALSE(verifySignature(QByteArray(32, 0), data, sig));
}
