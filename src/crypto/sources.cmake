list(APPEND QUORVANE_CORE_SOURCES
  src/crypto/base64.cpp
  src/crypto/primitives.cpp
  src/crypto/signature.cpp
  src/crypto/strict_json.cpp
  src/crypto/payload.cpp
  src/crypto/attachment.cpp
  src/crypto/ratchet.cpp
  src/crypto/decrypt_cache.cpp
  src/crypto/group_key.cpp
  src/crypto/group_key_distribution.cpp
  src/crypto/history.cpp
  src/crypto/stores/protected_file.cpp
  src/crypto/stores/group_key_store.cpp
  src/crypto/stores/trust_store.cpp
  src/crypto/stores/local_settings.cpp
  src/crypto/stores/identity_file.cpp
)
