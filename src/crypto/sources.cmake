list(APPEND QUORVANE_CORE_SOURCES
  src/crypto/stores/protected_file.cpp
  src/crypto/stores/local_settings.cpp
)
