#pragma once
// A user's password in the form the users table keeps it (`Upass`, 20 characters): never
// the password itself, but a salted one-way hash from Argon2id, libsodium's slow
// key-derivation function (crypto_pwhash), at its interactive cost (2 passes, 64 MiB).
//
// The 20 characters are the URL-safe base64 form, without padding, of 15 bytes:
//   bytes 0..5   a random salt, new for every password stored
//   bytes 6..14  the first 9 bytes of the Argon2id output
// Argon2id wants a 16-byte salt; the 6 stored bytes are widened to 16 with BLAKE2b. A salt
// only has to differ between stored passwords, and 48 random bits keep two of them apart
// with near certainty; 72 bits of output leave a wrong password no practical chance of
// matching. What protects a password against someone who reads the table is the cost of
// each guess (one Argon2id run), so its strength is that of the password chosen.
#include <QString>

namespace velmor::calllog {

inline constexpr int kStoredPasswordLength = 20;

// The stored form of `password` under a new random salt. Raises velmor::Error when the
// hash cannot be computed (the memory it needs is not available).
QString hashPassword(const QString& password);

// Whether `stored` is the stored form of `password` (false for text of another form).
bool passwordMatches(const QString& stored, const QString& password);

}  // namespace velmor::calllog
