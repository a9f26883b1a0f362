#include "platform/protect.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <libsecret/secret.h>

#include "platform/data_dir.hpp"

namespace quorvane::platform {

namespace {

constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<MasterKey> random_key() {
    MasterKey key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return std::nullopt;
    return key;
}

// ---- key file ----

bool read_exact(int fd, std::uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, out + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    std::uint8_t extra = 0;
    return ::read(fd, &extra, 1) == 0;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// What a key file that exists but gives no key is: never replaced, since it may hold the key of
// files written earlier.
std::expected<MasterKey, ProtectFailure> read_key_file(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Missing, or there but not to be opened: a link, or another user's private file.
        struct stat st{};
        if (::lstat(file.c_str(), &st) != 0) return std::unexpected(ProtectFailure::NoKey);
        if (S_ISLNK(st.st_mode)) return std::unexpected(ProtectFailure::KeyFileNotPrivate);
        if (st.st_uid != ::getuid()) return std::unexpected(ProtectFailure::KeyFileNotYours);
        return std::unexpected(ProtectFailure::NoKey);
    }
    struct stat st{};
    MasterKey key{};
    auto failed = [&](ProtectFailure why) {
        ::close(fd);
        OPENSSL_cleanse(key.data(), key.size());
        return std::unexpected(why);
    };
    if (::fstat(fd, &st) != 0) return failed(ProtectFailure::NoKey);
    if (!S_ISREG(st.st_mode)) return failed(ProtectFailure::KeyFileNotAKey);
    if (st.st_uid != ::getuid()) return failed(ProtectFailure::KeyFileNotYours);
    // The user's own key restored with a looser umask is still the key: made private, then used.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return failed(ProtectFailure::KeyFileNotPrivate);
    // A key cut short by a crash or a partial restore is no key, and no new key may replace it:
    // files sealed under the whole one would be set aside.
    if (st.st_size != static_cast<off_t>(key.size()) || !read_exact(fd, key.data(), key.size()))
        return failed(ProtectFailure::KeyFileNotAKey);
    ::close(fd);
    make_folder_private(file.parent_path());
    return key;
}

bool missing(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found;
}

// A new key goes to a temporary file first and is linked in place only if no other start
// created one meanwhile; the loser reads the winner's key.
std::expected<MasterKey, ProtectFailure> create_key_file(const std::filesystem::path& file) {
    create_private_folders(file.parent_path());
    make_folder_private(file.parent_path());
    auto key = random_key();
    if (!key) return std::unexpected(ProtectFailure::NoKey);
    const std::string tmp = file.string() + ".new." + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(ProtectFailure::NoKey);
    const bool written = write_all(fd, key->data(), key->size()) && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(tmp.c_str(), file.c_str()) == 0;
    ::unlink(tmp.c_str());
    if (linked) return *key;
    OPENSSL_cleanse(key->data(), key->size());
    return read_key_file(file);
}

// ---- Secret Service ----

const SecretSchema* key_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};  // the attribute after the last one stays zero: the list's end
        s.name = "org.quorvane.ProtectionKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}
constexpr const char* key_purpose = "protect-files";

// Without a session bus libsecret would try to autolaunch one; only ask a bus that exists.
bool session_bus_present() {
    if (const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS"); addr != nullptr && *addr != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    std::error_code ec;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ec);
}

std::string to_hex(const MasterKey& key) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(key.size() * 2);
    for (std::uint8_t b : key) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

std::optional<MasterKey> from_hex(const char* text) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    MasterKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int hi = nibble(text[2 * i]);
        const int lo = hi < 0 ? -1 : nibble(text[2 * i + 1]);
        if (lo < 0) return std::nullopt;
        key[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    if (text[2 * key.size()] != '\0') return std::nullopt;
    return key;
}

// The holder a key was found in is named by where it was looked for, so a test or a session
// that moves the bus or the home finds its own key and never another's.
std::string holder_name() {
    const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const auto file = default_key_file();
    return std::string(session_bus_present() ? (addr != nullptr ? addr : "runtime-bus") : "") + '\n' +
           (file ? file->string() : std::string());
}

// Every file read and write needs the key; asking the bus each time would cost a round trip.
std::mutex cache_mutex;
std::map<std::string, MasterKey> key_cache;
std::set<std::string> unlock_asked;  // holders whose unlock prompt was shown this run

// No service on the bus (none runs, or none can be started) is NoService: the key file is
// then the holder. Any other failure of a running service is no answer, never a missing key.
SecretServiceState state_for(const GError* error) {
    static constexpr int absent[] = {
        G_DBUS_ERROR_SERVICE_UNKNOWN,     G_DBUS_ERROR_NAME_HAS_NO_OWNER,     G_DBUS_ERROR_SPAWN_EXEC_FAILED,
        G_DBUS_ERROR_SPAWN_FORK_FAILED,   G_DBUS_ERROR_SPAWN_CHILD_EXITED,    G_DBUS_ERROR_SPAWN_CHILD_SIGNALED,
        G_DBUS_ERROR_SPAWN_FAILED,        G_DBUS_ERROR_SPAWN_SERVICE_INVALID, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND,
        G_DBUS_ERROR_SPAWN_NO_MEMORY,     G_DBUS_ERROR_SPAWN_FILE_INVALID,    G_DBUS_ERROR_SPAWN_CONFIG_INVALID,
        G_DBUS_ERROR_SPAWN_SETUP_FAILED,  G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID,
    };
    const bool no_service =
        error->domain == G_DBUS_ERROR && std::ranges::find(absent, error->code) != std::end(absent);
    return no_service ? SecretServiceState::NoService : SecretServiceState::Unavailable;
}

SecretServiceState answer_for(GError* error) {
    const auto state = state_for(error);
    g_error_free(error);
    return state;
}

}  // namespace

std::optional<Bytes> seal(const MasterKey& key, std::span<const std::uint8_t> plain,
                          std::span<const std::uint8_t> aad) {
    Bytes out(nonce_size + plain.size() + tag_size);
    if (RAND_bytes(out.data(), nonce_size) != 1) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) != 1) {
        return std::nullopt;
    }
    if (!aad.empty() && EVP_EncryptUpdate(ctx.get(), nullptr, &len, aad.data(), static_cast<int>(aad.size())) != 1) {
        return std::nullopt;
    }
    if (!plain.empty() && EVP_EncryptUpdate(ctx.get(), out.data() + nonce_size, &len, plain.data(),
                                            static_cast<int>(plain.size())) != 1) {
        return std::nullopt;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + nonce_size + plain.size(), &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tag_size, out.data() + nonce_size + plain.size()) != 1) {
        return std::nullopt;
    }
    return out;
}

std::optional<Bytes> open(const MasterKey& key, std::span<const std::uint8_t> sealed,
                          std::span<const std::uint8_t> aad) {
    if (sealed.size() < nonce_size + tag_size) return std::nullopt;
    const std::size_t n = sealed.size() - nonce_size - tag_size;
    Bytes out(n);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    Bytes tag(sealed.end() - tag_size, sealed.end());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1) {
        return std::nullopt;
    }
    if (!aad.empty() && EVP_DecryptUpdate(ctx.get(), nullptr, &len, aad.data(), static_cast<int>(aad.size())) != 1) {
        return std::nullopt;
    }
    if (n > 0 && EVP_DecryptUpdate(ctx.get(), out.data(), &len, sealed.data() + nonce_size, static_cast<int>(n)) != 1) {
        return std::nullopt;
    }
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tag_size, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out.data() + n, &len) != 1) {
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    return out;
}

std::optional<std::filesystem::path> default_key_file() {
    auto base = local_data_home();
    if (!base) return std::nullopt;
    return *base / "quorvane-keys" / "protect.key";
}

std::expected<MasterKey, ProtectFailure> key_file_master_key(const std::filesystem::path& file, bool create) {
    auto key = read_key_file(file);
    if (key || !create || !missing(file)) return key;
    return create_key_file(file);
}

SecretServiceAnswer secret_service_lookup(bool ask_unlock) {
    if (!session_bus_present()) return {};
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (service == nullptr) return {answer_for(error), std::nullopt};
    GHashTable* attributes = secret_attributes_build(key_schema(), "purpose", key_purpose, nullptr);
    // Locked items are listed too: a locked key is there, only not readable now.
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS |
                                                      (ask_unlock ? SECRET_SEARCH_UNLOCK : SECRET_SEARCH_NONE));
    GList* items = secret_service_search_sync(service, key_schema(), attributes, flags, nullptr, &error);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (error != nullptr) return {answer_for(error), std::nullopt};
    SecretServiceAnswer answer{SecretServiceState::Missing, std::nullopt};
    for (GList* l = items; l != nullptr && !answer.key; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        if (secret_item_get_locked(item)) {
            answer.state = SecretServiceState::Locked;
            continue;
        }
        if (SecretValue* value = secret_item_get_secret(item)) {
            if (const gchar* text = secret_value_get_text(value)) answer.key = from_hex(text);
            secret_value_unref(value);
        }
    }
    g_list_free_full(items, g_object_unref);
    if (answer.key) answer.state = SecretServiceState::Found;
    return answer;
}

std::expected<MasterKey, ProtectFailure> secret_service_create() {
    if (!session_bus_present()) return std::unexpected(ProtectFailure::NoKey);
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (service == nullptr) {
        g_error_free(error);
        return std::unexpected(ProtectFailure::Unavailable);
    }
    auto failed = [&](ProtectFailure why) {
        if (error != nullptr) g_clear_error(&error);
        g_object_unref(service);
        return std::unexpected(why);
    };
    // A key stored before, even one locked or unreadable now, may seal files: never replace it.
    GHashTable* attributes = secret_attributes_build(key_schema(), "purpose", key_purpose, nullptr);
    GList* items = secret_service_search_sync(service, key_schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    const bool stored_before = items != nullptr;
    g_list_free_full(items, g_object_unref);
    if (error != nullptr) return failed(ProtectFailure::Unavailable);
    if (stored_before) return failed(ProtectFailure::Locked);
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    // A service without a keyring to keep the key in (a bare gnome-keyring that was never set up,
    // with no desktop to ask for one) holds none and can hold none: that is no keyring, not a locked one.
    if (collection == nullptr) return failed(error != nullptr ? ProtectFailure::Unavailable : ProtectFailure::NoKey);
    if (secret_collection_get_locked(collection)) {
        GList* objects = g_list_append(nullptr, collection);
        secret_service_unlock_sync(service, objects, nullptr, nullptr, &error);
        g_list_free(objects);
        if (error != nullptr) g_clear_error(&error);
    }
    const bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (locked) return failed(ProtectFailure::Locked);
    if (error != nullptr) g_clear_error(&error);
    g_object_unref(service);

    auto key = random_key();
    if (!key) return std::unexpected(ProtectFailure::NoKey);
    std::string hex = to_hex(*key);
    const gboolean stored = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT,
                                                       "Quorvane file protection key", hex.c_str(), nullptr,
                                                       &error, "purpose", key_purpose, nullptr);
    OPENSSL_cleanse(hex.data(), hex.size());
    if (error != nullptr) g_error_free(error);
    if (!stored) {
        OPENSSL_cleanse(key->data(), key->size());
        return std::unexpected(ProtectFailure::Unavailable);
    }
    return *key;
}

bool secret_service_clear() {
    gboolean cleared = FALSE;
    if (session_bus_present()) {
        GError* error = nullptr;
        cleared = secret_password_clear_sync(key_schema(), nullptr, &error, "purpose", key_purpose, nullptr);
        if (error != nullptr) g_error_free(error);
    } else {
        // No bus is named now: the service libsecret keeps is of one named before, and a bus
        // named later is to be asked anew.
        secret_service_disconnect();
    }
    // Forgotten with or without a bus, as a new start would: a key file is read anew.
    std::lock_guard lock(cache_mutex);
    key_cache.clear();
    unlock_asked.clear();
    return cleared;
}

bool secret_service_lock() {
    if (!session_bus_present()) return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (service == nullptr) {
        g_error_free(error);
        return false;
    }
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    bool locked = false;
    if (collection != nullptr) {
        GList* objects = g_list_append(nullptr, collection);
        locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error) > 0;
        g_list_free(objects);
        g_object_unref(collection);
    }
    if (error != nullptr) g_error_free(error);
    g_object_unref(service);
    // Forget what this process read, as a new start would.
    std::lock_guard lock(cache_mutex);
    key_cache.clear();
    unlock_asked.clear();
    return locked;
}

std::expected<MasterKey, ProtectFailure> master_key(bool create) {
    const std::string holder = holder_name();
    std::lock_guard lock(cache_mutex);
    if (auto it = key_cache.find(holder); it != key_cache.end()) return it->second;

    // The desktop's unlock prompt is shown once per run; later looks only see whether the user
    // unlocked the keyring meanwhile.
    const bool ask_unlock = unlock_asked.insert(holder).second;
    const auto service = secret_service_lookup(ask_unlock);
    std::optional<MasterKey> key = service.key;
    const auto file = default_key_file();
    // A key file that is there but not fit says so: no new key is made beside it.
    auto from_file = [&](bool make) -> std::optional<ProtectFailure> {
        if (!file) return std::nullopt;
        auto read = key_file_master_key(*file, make);
        if (read) {
            key = *read;
            return std::nullopt;
        }
        if (read.error() == ProtectFailure::NoKey) return std::nullopt;
        return read.error();
    };
    switch (service.state) {
        case SecretServiceState::Found: break;
        case SecretServiceState::Locked: return std::unexpected(ProtectFailure::Locked);
        case SecretServiceState::Unavailable: return std::unexpected(ProtectFailure::Unavailable);
        case SecretServiceState::Missing: {
            // A key file from runs without a service still opens what they sealed.
            if (auto unfit = from_file(false)) return std::unexpected(*unfit);
            if (!key && create) {
                auto made = secret_service_create();
                // A service with no keyring to keep a key in holds none: the key file does, as
                // when no service runs.
                if (made) {
                    key = *made;
                } else if (made.error() == ProtectFailure::NoKey) {
                    if (auto unfit = from_file(true)) return std::unexpected(*unfit);
                } else {
                    return std::unexpected(made.error());
                }
            }
            break;
        }
        case SecretServiceState::NoService:
            if (auto unfit = from_file(create)) return std::unexpected(*unfit);
            break;
    }
    if (!key) return std::unexpected(ProtectFailure::NoKey);
    key_cache.emplace(holder, *key);
    return *key;
}

std::expected<Bytes, ProtectFailure> protect(std::span<const std::uint8_t> plain) {
    const auto key = master_key(true);
    if (!key) return std::unexpected(key.error());
    auto sealed = seal(*key, plain);
    if (!sealed) return std::unexpected(ProtectFailure::Refused);
    return std::move(*sealed);
}

std::expected<Bytes, ProtectFailure> unprotect(std::span<const std::uint8_t> sealed) {
    const auto key = master_key(false);
    if (!key) return std::unexpected(key.error());
    auto plain = open(*key, sealed);
    if (!plain) return std::unexpected(ProtectFailure::Refused);
    return std::move(*plain);
}

}  // namespace quorvane::platform
