#pragma once
// libsecret's functions that the keyring calls, loaded from it at the first look at the keyring
// rather than linked: a start that never asks the Secret Service never maps libsecret, GIO and
// what they bring (about 1 MB resident). secret_calls.hpp makes their names stand for the loaded ones.
#include <expected>
#include <string>

#include <libsecret/secret.h>

namespace quorvane::platform {

#define QUORVANE_SECRET_FUNCTIONS(X)                                                                              \
    X(secret_attributes_build) X(secret_collection_for_alias_sync) X(secret_collection_get_locked)               \
    X(secret_item_get_locked) X(secret_item_get_secret) X(secret_password_clear_sync) X(secret_password_store_sync) \
    X(secret_service_get_sync) X(secret_service_lock_sync) X(secret_service_search_sync)                         \
    X(secret_service_unlock_sync) X(secret_value_get_text) X(secret_value_unref) X(g_dbus_error_quark)            \
    X(g_object_unref)

struct SecretLibrary {
#define QUORVANE_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVANE_SECRET_FUNCTIONS(QUORVANE_SECRET_MEMBER)
#undef QUORVANE_SECRET_MEMBER
};

//! Loads libsecret once per process (the failure is logged once); later calls give the same answer.
const std::expected<SecretLibrary, std::string>& load_secret_library();
//! The loaded functions; only after `load_secret_library` succeeded.
inline const SecretLibrary& secret() { return *load_secret_library(); }

}  // namespace quorvane::platform
