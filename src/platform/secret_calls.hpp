#pragma once
// For protect.cpp alone, after every other header: each libsecret, GIO and GObject function it
// calls becomes the one secret_library.hpp loaded. libsecret is not linked, so the build's link
// fails on a call that is missing here or in the list of loaded functions. The names stay
// redefined to the end of the file, which therefore compiles alone.
#include "platform/secret_library.hpp"

#define secret_attributes_build (::quorvane::platform::secret().secret_attributes_build)
#define secret_collection_for_alias_sync (::quorvane::platform::secret().secret_collection_for_alias_sync)
#define secret_collection_get_locked (::quorvane::platform::secret().secret_collection_get_locked)
#define secret_item_get_locked (::quorvane::platform::secret().secret_item_get_locked)
#define secret_item_get_secret (::quorvane::platform::secret().secret_item_get_secret)
#define secret_password_clear_sync (::quorvane::platform::secret().secret_password_clear_sync)
#define secret_password_store_sync (::quorvane::platform::secret().secret_password_store_sync)
#define secret_service_get_sync (::quorvane::platform::secret().secret_service_get_sync)
#define secret_service_lock_sync (::quorvane::platform::secret().secret_service_lock_sync)
#define secret_service_search_sync (::quorvane::platform::secret().secret_service_search_sync)
#define secret_service_unlock_sync (::quorvane::platform::secret().secret_service_unlock_sync)
#define secret_value_get_text (::quorvane::platform::secret().secret_value_get_text)
#define secret_value_unref (::quorvane::platform::secret().secret_value_unref)
#define g_dbus_error_quark (::quorvane::platform::secret().g_dbus_error_quark)
#define g_object_unref (::quorvane::platform::secret().g_object_unref)
