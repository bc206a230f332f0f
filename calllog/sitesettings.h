#pragma once
// The maker's web addresses and the key that signs its updates: build settings, kept in
// this one place. Each can be set when building, e.g.
//   cmake -DCMAKE_CXX_FLAGS='-DVELMOR_MAKER_SITE=\"https://www.example.com\"'
// The update key is the maker's Ed25519 public key as 64 hex digits or base64; while it
// is empty, the online update installs nothing (it cannot verify a download).

#ifndef VELMOR_MAKER_SITE
#define VELMOR_MAKER_SITE "https://www.brackwynsoft.example"
#endif
#ifndef VELMOR_UPDATE_PUBLIC_KEY
#define VELMOR_UPDATE_PUBLIC_KEY ""
#endif

namespace velmor::site {

// Opened in the user's browser.
inline constexpr const char* kHomePage = VELMOR_MAKER_SITE "/";
inline constexpr const char* kContactPage = VELMOR_MAKER_SITE "/contact";
// Also the text of the about box's link.
inline constexpr const char* kProductPage = VELMOR_MAKER_SITE "/quorrin";
// Fetched by the online update.
inline constexpr const char* kUpdateControlFile = VELMOR_MAKER_SITE "/updates/velmorcallsupdate.INF";
// The maker's public key for update signatures.
inline constexpr const char* kUpdatePublicKey = VELMOR_UPDATE_PUBLIC_KEY;

}  // namespace velmor::site
