list(APPEND QUORVANE_CORE_SOURCES
  src/crypto/base64.cpp
  src/crypto/primitives.cpp
  src/crypto/sha256_pair.cpp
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
  src/crypto/stores/store_file.cpp
  src/crypto/stores/group_key_store.cpp
  src/crypto/stores/trust_store.cpp
  src/crypto/stores/local_settings.cpp
  src/crypto/stores/identity_file.cpp
  src/crypto/stores/key_publication.cpp
  src/crypto/stores/outbox_file.cpp
)
# Units of the test build: files that parse the same OpenSSL, JSON and record headers.
# The values every store and message is made of.
quorvane_unit_sources(quorvane_core crypto_values
  src/crypto/base64.cpp src/crypto/primitives.cpp src/crypto/sha256_pair.cpp src/crypto/signature.cpp src/crypto/strict_json.cpp
  src/crypto/payload.cpp src/crypto/attachment.cpp)
# Direct and group messages, the decrypt cache and the pages that use them.
quorvane_unit_sources(quorvane_core crypto_messages
  src/crypto/ratchet.cpp src/crypto/decrypt_cache.cpp src/crypto/history.cpp src/crypto/group_key.cpp
  src/crypto/group_key_distribution.cpp)
quorvane_unit_sources(quorvane_core crypto_stores
  src/crypto/stores/protected_file.cpp src/crypto/stores/store_file.cpp src/crypto/stores/group_key_store.cpp
  src/crypto/stores/trust_store.cpp src/crypto/stores/local_settings.cpp src/crypto/stores/identity_file.cpp
  src/crypto/stores/key_publication.cpp src/crypto/stores/outbox_file.cpp)
