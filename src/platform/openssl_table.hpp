/*
 * Keeps one list of OpenSSL functions and expands it, here into a struct of function pointers and
 * in the two source files into the lookup slots and the definitions callers link to. A call such
 * as SSL_read enters its definition in openssl_functions.cpp, which asks openssl_functions() for
 * the table and calls through the member of the same name. Without a table the call returns a zero
 * value of its result type instead. A new function needs a single entry in the list, but its count
 * picks a QUORVANE_DEFINE_ macro by number, and those run from 0 to 6 parameters.
 */
#pragma once
// The table of OpenSSL's functions that the program calls, for openssl_library.cpp, which fills
// it, and openssl_functions.cpp, which defines each function over it. An entry is the number of
// parameters, the result, the name and the parameter types, as OpenSSL's headers declare them.
#include <cstddef>
#include <cstdint>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace quorvane::platform {

// Our own files' calls, those of Asio's and Beast's TLS code that our files include, those of the
// transport library, and the functions that OpenSSL's macros stand for (SSL_CTX_set_mode is
// SSL_CTX_ctrl, OPENSSL_free CRYPTO_free, BIO_pending BIO_ctrl_pending).
#define QUORVANE_OPENSSL_FUNCTIONS(X)                                                                                  \
    X(4, long, BIO_ctrl, BIO*, int, long, void*)                                                                       \
    X(1, size_t, BIO_ctrl_pending, BIO*)                                                                               \
    X(1, int, BIO_free, BIO*)                                                                                          \
    X(4, int, BIO_new_bio_pair, BIO**, size_t, BIO**, size_t)                                                          \
    X(2, BIO*, BIO_new_mem_buf, const void*, int)                                                                      \
    X(3, int, BIO_read, BIO*, void*, int)                                                                              \
    X(3, int, BIO_write, BIO*, const void*, int)                                                                       \
    X(3, void, CRYPTO_free, void*, const char*, int)                                                                   \
    X(0, void, ERR_clear_error)                                                                                        \
    X(3, void, ERR_error_string_n, unsigned long, char*, size_t)                                                       \
    X(0, unsigned long, ERR_get_error)                                                                                 \
    X(1, const char*, ERR_lib_error_string, unsigned long)                                                             \
    X(1, const char*, ERR_reason_error_string, unsigned long)                                                          \
    X(4, int, EVP_CIPHER_CTX_ctrl, EVP_CIPHER_CTX*, int, int, void*)                                                   \
    X(1, void, EVP_CIPHER_CTX_free, EVP_CIPHER_CTX*)                                                                   \
    X(0, EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new)                                                                          \
    X(3, EVP_CIPHER*, EVP_CIPHER_fetch, OSSL_LIB_CTX*, const char*, const char*)                                       \
    X(6, int, EVP_CipherInit_ex2, EVP_CIPHER_CTX*, const EVP_CIPHER*, const unsigned char*,                            \
      const unsigned char*, int, const OSSL_PARAM*)                                                                    \
    X(3, int, EVP_DecryptFinal_ex, EVP_CIPHER_CTX*, unsigned char*, int*)                                              \
    X(5, int, EVP_DecryptInit_ex, EVP_CIPHER_CTX*, const EVP_CIPHER*, ENGINE*, const unsigned char*,                   \
      const unsigned char*)                                                                                            \
    X(5, int, EVP_DecryptInit_ex2, EVP_CIPHER_CTX*, const EVP_CIPHER*, const unsigned char*,                           \
      const unsigned char*, const OSSL_PARAM*)                                                                         \
    X(5, int, EVP_DecryptUpdate, EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int)                     \
    X(3, int, EVP_DigestFinal_ex, EVP_MD_CTX*, unsigned char*, unsigned int*)                                          \
    X(3, int, EVP_DigestInit_ex, EVP_MD_CTX*, const EVP_MD*, ENGINE*)                                                  \
    X(3, int, EVP_DigestInit_ex2, EVP_MD_CTX*, const EVP_MD*, const OSSL_PARAM*)                                       \
    X(3, int, EVP_DigestUpdate, EVP_MD_CTX*, const void*, size_t)                                                      \
    X(5, int, EVP_DigestVerify, EVP_MD_CTX*, const unsigned char*, size_t, const unsigned char*, size_t)               \
    X(5, int, EVP_DigestVerifyInit, EVP_MD_CTX*, EVP_PKEY_CTX**, const EVP_MD*, ENGINE*, EVP_PKEY*)                    \
    X(3, int, EVP_EncryptFinal_ex, EVP_CIPHER_CTX*, unsigned char*, int*)                                              \
    X(5, int, EVP_EncryptInit_ex, EVP_CIPHER_CTX*, const EVP_CIPHER*, ENGINE*, const unsigned char*,                   \
      const unsigned char*)                                                                                            \
    X(5, int, EVP_EncryptInit_ex2, EVP_CIPHER_CTX*, const EVP_CIPHER*, const unsigned char*,                           \
      const unsigned char*, const OSSL_PARAM*)                                                                         \
    X(5, int, EVP_EncryptUpdate, EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int)                     \
    X(1, void, EVP_MAC_CTX_free, EVP_MAC_CTX*)                                                                         \
    X(1, EVP_MAC_CTX*, EVP_MAC_CTX_new, EVP_MAC*)                                                                      \
    X(2, int, EVP_MAC_CTX_set_params, EVP_MAC_CTX*, const OSSL_PARAM*)                                                 \
    X(3, EVP_MAC*, EVP_MAC_fetch, OSSL_LIB_CTX*, const char*, const char*)                                             \
    X(4, int, EVP_MAC_final, EVP_MAC_CTX*, unsigned char*, size_t*, size_t)                                            \
    X(1, void, EVP_MAC_free, EVP_MAC*)                                                                                 \
    X(4, int, EVP_MAC_init, EVP_MAC_CTX*, const unsigned char*, size_t, const OSSL_PARAM*)                             \
    X(3, int, EVP_MAC_update, EVP_MAC_CTX*, const unsigned char*, size_t)                                              \
    X(2, int, EVP_MD_CTX_copy_ex, EVP_MD_CTX*, const EVP_MD_CTX*)                                                      \
    X(1, void, EVP_MD_CTX_free, EVP_MD_CTX*)                                                                           \
    X(0, EVP_MD_CTX*, EVP_MD_CTX_new)                                                                                  \
    X(3, EVP_MD*, EVP_MD_fetch, OSSL_LIB_CTX*, const char*, const char*)                                               \
    X(1, void, EVP_PKEY_CTX_free, EVP_PKEY_CTX*)                                                                       \
    X(2, EVP_PKEY_CTX*, EVP_PKEY_CTX_new, EVP_PKEY*, ENGINE*)                                                          \
    X(2, EVP_PKEY_CTX*, EVP_PKEY_CTX_new_id, int, ENGINE*)                                                             \
    X(3, int, EVP_PKEY_derive, EVP_PKEY_CTX*, unsigned char*, size_t*)                                                 \
    X(1, int, EVP_PKEY_derive_init, EVP_PKEY_CTX*)                                                                     \
    X(2, int, EVP_PKEY_derive_set_peer, EVP_PKEY_CTX*, EVP_PKEY*)                                                      \
    X(1, void, EVP_PKEY_free, EVP_PKEY*)                                                                               \
    X(3, int, EVP_PKEY_get_raw_private_key, const EVP_PKEY*, unsigned char*, size_t*)                                  \
    X(3, int, EVP_PKEY_get_raw_public_key, const EVP_PKEY*, unsigned char*, size_t*)                                   \
    X(2, int, EVP_PKEY_keygen, EVP_PKEY_CTX*, EVP_PKEY**)                                                              \
    X(1, int, EVP_PKEY_keygen_init, EVP_PKEY_CTX*)                                                                     \
    X(4, EVP_PKEY*, EVP_PKEY_new_raw_private_key, int, ENGINE*, const unsigned char*, size_t)                          \
    X(4, EVP_PKEY*, EVP_PKEY_new_raw_public_key, int, ENGINE*, const unsigned char*, size_t)                           \
    X(0, const EVP_CIPHER*, EVP_aes_256_gcm)                                                                           \
    X(0, const EVP_MD*, EVP_sha256)                                                                                    \
    X(2, void, OPENSSL_cleanse, void*, size_t)                                                                         \
    X(2, int, OPENSSL_init_ssl, uint64_t, const OPENSSL_INIT_SETTINGS*)                                                \
    X(0, OSSL_PARAM, OSSL_PARAM_construct_end)                                                                         \
    X(3, OSSL_PARAM, OSSL_PARAM_construct_utf8_string, const char*, char*, size_t)                                     \
    X(4, X509*, PEM_read_bio_X509, BIO*, X509**, pem_password_cb*, void*)                                              \
    X(2, int, RAND_bytes, unsigned char*, int)                                                                         \
    X(4, long, SSL_CTX_ctrl, SSL_CTX*, int, long, void*)                                                               \
    X(1, void, SSL_CTX_free, SSL_CTX*)                                                                                 \
    X(1, X509_STORE*, SSL_CTX_get_cert_store, const SSL_CTX*)                                                          \
    X(1, void*, SSL_CTX_get_default_passwd_cb_userdata, SSL_CTX*)                                                      \
    X(2, void*, SSL_CTX_get_ex_data, const SSL_CTX*, int)                                                              \
    X(1, SSL_verify_cb, SSL_CTX_get_verify_callback, const SSL_CTX*)                                                   \
    X(1, SSL_CTX*, SSL_CTX_new, const SSL_METHOD*)                                                                     \
    X(2, void, SSL_CTX_set_default_passwd_cb_userdata, SSL_CTX*, void*)                                                \
    X(1, int, SSL_CTX_set_default_verify_paths, SSL_CTX*)                                                              \
    X(3, int, SSL_CTX_set_ex_data, SSL_CTX*, int, void*)                                                               \
    X(2, uint64_t, SSL_CTX_set_options, SSL_CTX*, uint64_t)                                                            \
    X(3, void, SSL_CTX_set_verify, SSL_CTX*, int, SSL_verify_cb)                                                       \
    X(1, int, SSL_accept, SSL*)                                                                                        \
    X(1, int, SSL_connect, SSL*)                                                                                       \
    X(4, long, SSL_ctrl, SSL*, int, long, void*)                                                                       \
    X(1, void, SSL_free, SSL*)                                                                                         \
    X(2, int, SSL_get_error, const SSL*, int)                                                                          \
    X(2, void*, SSL_get_ex_data, const SSL*, int)                                                                      \
    X(0, int, SSL_get_ex_data_X509_STORE_CTX_idx)                                                                      \
    X(1, int, SSL_get_shutdown, const SSL*)                                                                            \
    X(1, SSL_verify_cb, SSL_get_verify_callback, const SSL*)                                                           \
    X(1, int, SSL_get_verify_mode, const SSL*)                                                                         \
    X(1, SSL*, SSL_new, SSL_CTX*)                                                                                      \
    X(3, int, SSL_read, SSL*, void*, int)                                                                              \
    X(3, void, SSL_set_bio, SSL*, BIO*, BIO*)                                                                          \
    X(3, int, SSL_set_ex_data, SSL*, int, void*)                                                                       \
    X(3, void, SSL_set_verify, SSL*, int, SSL_verify_cb)                                                               \
    X(1, int, SSL_shutdown, SSL*)                                                                                      \
    X(3, int, SSL_write, SSL*, const void*, int)                                                                       \
    X(0, const SSL_METHOD*, TLS_client_method)                                                                         \
    X(0, const SSL_METHOD*, TLS_method)                                                                                \
    X(0, const SSL_METHOD*, TLS_server_method)                                                                         \
    X(1, X509*, X509_STORE_CTX_get_current_cert, const X509_STORE_CTX*)                                                \
    X(1, int, X509_STORE_CTX_get_error_depth, const X509_STORE_CTX*)                                                   \
    X(2, void*, X509_STORE_CTX_get_ex_data, const X509_STORE_CTX*, int)                                                \
    X(2, int, X509_STORE_add_cert, X509_STORE*, X509*)                                                                 \
    X(5, int, X509_check_host, X509*, const char*, size_t, unsigned int, char**)                                       \
    X(3, int, X509_check_ip_asc, X509*, const char*, unsigned int)                                                     \
    X(1, void, X509_free, X509*)

// One pointer per list entry, each member named exactly like the function it points to. That
// shared name lets the forwarding code pick its entry at compile time: &OpenSslFunctions::SSL_read
// is a template argument, and (table->*function)(args...) makes the call. The member's identity
// matters too, since OPENSSL_cleanse is recognised by comparing member pointers and still wipes
// memory when OpenSSL is absent. Members start out null and forward() does not test them one by
// one; it tests just the table pointer, so a table that is handed out must have its members
// filled.
struct OpenSslFunctions {
// Turns an entry into a null pointer member whose type comes from OpenSSL's own declaration: X(3,
// int, SSL_read, SSL*, void*, int) gives decltype(&::SSL_read) SSL_read = nullptr, an int
// (*)(SSL*, void*, int). The count, result and parameter types go unused here, so a wrong one does
// not show in this struct; it shows where openssl_functions.cpp defines the function from them.
// The leading :: names the global function, which the member being declared would otherwise share
// its name with. decltype does not evaluate its operand, so this creates no link dependency on
// OpenSSL. The variadic part is empty for entries with no parameters, such as ERR_clear_error.
#define QUORVANE_OPENSSL_MEMBER(count, result, name, ...) decltype(&::name) name = nullptr;
    // Declares the members in list order, starting with BIO_ctrl and ending with X509_free. Each
    // expansion brings its own semicolon, so nothing separates or follows them here. Listing a
    // function twice would declare the same member twice and stop the build. openssl_library.cpp
    // expands the same list into its slots, using this struct and the entry's name, so a member
    // cannot exist without a slot to fill it. An entry must be a real function and not a macro
    // that OpenSSL's headers provide, because its address is taken here and its name is looked up
    // in the loaded libraries.
    QUORVANE_OPENSSL_FUNCTIONS(QUORVANE_OPENSSL_MEMBER)
#undef QUORVANE_OPENSSL_MEMBER
};

//! The filled table, OpenSSL opened at the first call from any thread; null when it could not be.
const OpenSslFunctions* openssl_functions();

}  // namespace quorvane::platform
