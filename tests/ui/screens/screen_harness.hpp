#pragma once
// The real client behind a window for screen tests: the loopback backend with every route group,
// the application core on its network thread in a private home, and the UI bridge whose main
// window interface Main.qml takes as `bridge`. QML reaches it as the context property `harness`.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;

namespace quorvane::media {
class AudioDeviceList;
}
namespace quorvane::subscriptions {
struct LiveTiming;
}

namespace quorvane::testing {

class PulseServer;
class XServer;
class XWindows;

class ScreenHarness : public QObject {
    Q_OBJECT
    //! The current core's main window interface: hand it to Main as its `bridge`.
    Q_PROPERTY(QObject* bridge READ bridge NOTIFY restarted)
    //! The second client's main window interface (null until start_second()): a second core and
    //! bridge in a home of its own, on the same backend world.
    Q_PROPERTY(QObject* second_bridge READ second_bridge NOTIFY second_changed)
    //! The third client's main window interface (null until start_third()), like the second.
    Q_PROPERTY(QObject* third_bridge READ third_bridge NOTIFY third_changed)
    //! The loopback backend's base URL.
    Q_PROPERTY(QString api_url READ api_url NOTIFY restarted)
    //! Where screenshots are saved (kept by CI as artefacts).
    Q_PROPERTY(QString screenshot_dir READ screenshot_dir CONSTANT)

public:
    explicit ScreenHarness(QQmlEngine* engine);
    ~ScreenHarness() override;

    QObject* bridge() const;
    QObject* second_bridge() const;
    QObject* third_bridge() const;
    QString api_url() const;
    QString screenshot_dir() const;

    //! A fresh start: an empty backend world, a new private home, a new core and bridge. Call it
    //! before creating the window of a test (the old bridge goes once the event loop runs).
    Q_INVOKABLE void restart();
    //! Starts a second client (core and bridge, a home of its own) on the current backend world,
    //! in place of an earlier second one. restart() and restart_client() end it.
    Q_INVOKABLE void start_second();
    //! Starts a third client beside the second, on the current backend world (a room of three);
    //! restart(), restart_client() and start_second() end it.
    Q_INVOKABLE void start_third();
    //! Stops the third client's core as a killed program stops: no leave, no sign-out, its
    //! sockets simply close.
    Q_INVOKABLE void kill_third();
    //! Stops the second client's core in the same way: its program died.
    Q_INVOKABLE void kill_second();
    //! As restart(), with the backend away from the start (its port refuses connections) until
    //! backend_back(): a client started before its backend.
    Q_INVOKABLE void restart_with_backend_away();
    //! restart() followed by start_second(): two clients on one fresh backend world.
    Q_INVOKABLE void restart_two();
    //! As restart_two(), both clients with the typing line's periods in ms: the composer says the
    //! user types at most every `interval`, the typing table is looked over every `tick` and keeps
    //! a name `expiry` after its latest frame (the client ships 2000, 1000 and 5000).
    Q_INVOKABLE void restart_two_with_typing(int interval, int tick, int expiry);
    //! As restart(), with a backend that serves TLS under a certificate the client does not trust.
    Q_INVOKABLE void restart_untrusted();
    //! restart_two() with a relay that pairs the two, so their direct conversation's live link
    //! comes up. The test ends both links before it ends: a client stopped under a connected link
    //! takes the program down (sign both out, the second once it sees its link closed).
    Q_INVOKABLE void restart_two_linked();
    //! Adds two verified accounts (password "secret-pass-1", e-mail "<name>@example.org") who are
    //! friends: the usual pair of a test with two clients.
    Q_INVOKABLE void add_friends(const QString& username_a, const QString& username_b);
    //! The id the backend gives the account `username` ("" when there is none).
    Q_INVOKABLE QString user_id(const QString& username) const;
    //! Whether the account `username` has published its public key to the backend (what is
    //! written to a conversation is sealed only for the members whose keys are known).
    Q_INVOKABLE bool has_published_key(const QString& username) const;
    //! The fonts whose engines the program makes while the sign-in screen loads (at scale 1), each
    //! as "family/pixel size/weight".
    Q_INVOKABLE QStringList first_screen_fonts() const;
    //! The texts the one place makes the status lines from, as whole-line regular expressions: a
    //! placeholder ("{name}", "{detail}", a number) stands for any text. One line's catalogue
    //! ("chat", "link", "call", "room", "share", "server"), or every line's without a name; the
    //! toast's ("toast": its own words and a failure's fixed ones) by its name only.
    Q_INVOKABLE QStringList status_patterns(const QString& line = {}) const;
    //! The values of one role (by name) of every row of a list model, in order, as texts.
    Q_INVOKABLE QStringList row_values(QObject* model, const QString& role) const;
    //! Starts the client again as a new process would: a new core and bridge over the same home
    //! (its saved files) and the same backend world.
    Q_INVOKABLE void restart_client();
    //! As restart_client(), with a looked-up member presence counting as fresh for `ms` only
    //! (the client ships 30 s).
    Q_INVOKABLE void restart_client_with_presence_refresh(int ms);
    //! The text of a file in the client's data folder; "" when it does not exist.
    Q_INVOKABLE QString data_file(const QString& name) const;
    //! Writes a file (and its folders) into the first client's data folder, as an earlier run left it.
    Q_INVOKABLE void write_data_file(const QString& name, const QString& text);
    //! The same, with files (name -> text) written into the new data folder before the core starts.
    //! A name with "/" makes its folders ("settings.json.tmp/x" puts a folder where the settings'
    //! new copy goes, so every save of them fails as on a full disk).
    Q_INVOKABLE void restart_with_files(const QVariantMap& files);
    //! Adds an account to the backend's world.
    Q_INVOKABLE void add_user(const QString& username, const QString& password, const QString& email, bool verified);
    //! Makes two accounts of the world friends (by username).
    Q_INVOKABLE void befriend(const QString& username_a, const QString& username_b);
    //! A friend request from `from` to `to` (usernames) with `note`, made in the world and
    //! announced as the backend announces one sent through its route; gives its id.
    Q_INVOKABLE QString add_friend_request(const QString& from, const QString& to, const QString& note);
    //! Adds a group conversation of the given accounts (by username) to the world; gives its id.
    Q_INVOKABLE QString add_group(const QString& title, const QStringList& usernames);
    //! Adds a server owned by `owner` (a username) with the invite code `invite_code`; gives its id.
    Q_INVOKABLE QString add_server(const QString& owner, const QString& name, const QString& invite_code);
    //! Stores a plain text message of `username` in a conversation, sent now.
    Q_INVOKABLE void add_message(const QString& conversation_id, const QString& username, const QString& body);
    //! The same, sent `age_ms` milliseconds ago, and announced as the backend announces a new message.
    Q_INVOKABLE void add_old_message(const QString& conversation_id, const QString& username, const QString& body,
                                     double age_ms);
    //! `count` messages of that user ("{prefix}0" the oldest), a millisecond apart, ending now.
    Q_INVOKABLE void add_messages(const QString& conversation_id, const QString& username, int count, const QString& prefix);
    //! Pins the stored messages of a conversation whose text is `body` and announces the change,
    //! as the backend does for a pin made through its route.
    Q_INVOKABLE void pin_message(const QString& conversation_id, const QString& body);
    //! Calls the backend function `function` ("calls:startCall") with `args` (texts and flags) as
    //! another device of `username` would: through the real dispatcher and routes, so the backend
    //! tells the clients what it tells them. Gives the reply's text ("" for any other reply).
    Q_INVOKABLE QString backend_call(const QString& username, const QString& function, const QVariantMap& args);
    //! Adds a category to the server named `server_name`; gives its id ("" without such a server).
    Q_INVOKABLE QString add_category(const QString& server_name, const QString& name);
    //! Makes the account `username` a member of the server `server_id`, with the members of
    //! `fields` on its entry ("is_bot", "role" for a staff rank, "role_ids", "avatar_color").
    Q_INVOKABLE void add_member(const QString& server_id, const QString& username, const QVariantMap& fields = {});
    //! Adds a role to a server (above the default role); gives its id.
    Q_INVOKABLE QString add_role(const QString& server_id, const QString& name, const QString& color);
    //! The account `username` was last seen now, as its heartbeat would tell the backend.
    Q_INVOKABLE void seen_now(const QString& username);
    //! Sets a text member of the account's user record ("profile_banner_storage_key", "bio", ...).
    Q_INVOKABLE void set_user_text(const QString& username, const QString& key, const QString& value);
    //! Stores a `width` x `height` PNG as a file of the backend and names it in the account's
    //! user record under `key` ("avatar_storage_key", "profile_banner_storage_key").
    Q_INVOKABLE void set_user_picture(const QString& username, const QString& key, int width, int height);
    //! Stores a `width` x `height` PNG as a file of the backend and gives its key, for a record's
    //! field (a member's "avatar_storage_key").
    Q_INVOKABLE QString add_picture(int width, int height);
    //! Stores a `width` x `height` PNG as a file of the backend and makes it the server's icon.
    Q_INVOKABLE void set_server_picture(const QString& server_id, int width, int height);
    //! Hands a link to the first client (or the second) as a second start of the program would.
    Q_INVOKABLE void open_link(const QString& link, bool second = false);
    //! How many messages the backend holds for a conversation.
    Q_INVOKABLE int stored_messages(const QString& conversation_id) const;
    //! The last code the backend mailed to `email` (verification or password reset); "" if none.
    Q_INVOKABLE QString mailed_code(const QString& email) const;
    //! Answers `method` `pattern` with `status` and the JSON `body` from now on ("{}" segments match one).
    Q_INVOKABLE void answer(const QString& method, const QString& pattern, int status, const QString& body);
    //! The same with a body of any type: a proxy's HTML page, a reply that is no JSON.
    Q_INVOKABLE void answer_text(const QString& method, const QString& pattern, int status, const QString& body,
                                 const QString& content_type);
    //! Leaves every request to `method` `pattern` waiting without a reply from now on.
    Q_INVOKABLE void stall(const QString& method, const QString& pattern);
    //! Takes every request to `method` `pattern` and closes its connection without a reply.
    Q_INVOKABLE void drop(const QString& method, const QString& pattern);
    //! Serves `method` `pattern` at once but holds each reply back `ms` milliseconds.
    Q_INVOKABLE void hold(const QString& method, const QString& pattern, int ms);
    //! Holds each reply to `method` `pattern` until release_held(), from now on. A pattern ending
    //! in "?name" holds only requests whose query carries `name` ("/conversations/{}/messages?before").
    Q_INVOKABLE void hold_until_released(const QString& method, const QString& pattern);
    //! Sends the replies held until now (at once, on the backend's thread); later ones wait again.
    Q_INVOKABLE void release_held();
    //! Drops what answer(), stall(), drop(), hold() and hold_until_released() installed: the
    //! routes serve again, and the replies held until released go.
    Q_INVOKABLE void clear_answers();
    //! The backend goes away as a stopped one does: its port refuses connections and the open
    //! ones drop. Its world stays, and backend_back() serves it again on the same port.
    Q_INVOKABLE void backend_away();
    Q_INVOKABLE void backend_back();
    //! The realtime sockets stay open but answer no keepalive and push no frame (true), as behind
    //! a proxy that stops forwarding, until backend_silent(false); requests still go.
    Q_INVOKABLE void backend_silent(bool silent);
    //! How many requests reached `method` `path` (the path without its query).
    Q_INVOKABLE int requests_to(const QString& method, const QString& path) const;
    //! The reports the backend received, oldest first: maps of "message_id", "reason",
    //! "message_body" and "reporter_username".
    Q_INVOKABLE QVariantList reports() const;
    //! Gives `username` a staff role ("moderator", "admin" or "owner") in the backend's world,
    //! as the platform's operators would; the client learns it at its next sign-in.
    Q_INVOKABLE void make_staff(const QString& username, const QString& role);
    //! `username` reports the stored message of `conversation_id` whose text is `body`, with
    //! `reason`, through the backend's own report filing (as the report route does).
    Q_INVOKABLE void report_message(const QString& username, const QString& conversation_id, const QString& body,
                                    const QString& reason);
    //! Stores a `width` x `height` picture as a file of the backend and a message by `username`
    //! in conversation `conversation_id` that carries it, and announces the message: the picture
    //! a client would send, for screens that show what arrives.
    Q_INVOKABLE void add_image_message(const QString& conversation_id, const QString& username, int width, int height);
    //! Every request the backend received so far, as "METHOD target", in order (for failure texts).
    Q_INVOKABLE QStringList request_log() const;
    //! How many realtime sockets the backend holds open now (every client's).
    Q_INVOKABLE int open_sockets() const;
    //! Sends `text` on every open realtime socket, as the backend tells a change.
    Q_INVOKABLE void push_frame(const QString& text);
    //! The user ids the backend lists in the voice channel `channel_id` now (asked as `username`).
    Q_INVOKABLE QStringList voice_members(const QString& username, const QString& channel_id);
    //! The window commands the loop gave (0 hide, 1 show, 2 quit), in order; none is carried out.
    Q_INVOKABLE QVariantList window_commands() const;
    //! The desktop notifications the clients asked for since the last restart, in order, each
    //! as "summary: body".
    Q_INVOKABLE QStringList notifications() const;
    //! The tags of those notifications, in the same order ("call" for a call ringing in).
    Q_INVOKABLE QStringList notification_tags() const;
    //! The tags of the notifications the clients took back since the last restart, in order.
    Q_INVOKABLE QStringList withdrawn_notifications() const;
    //! The user clicks notification `index` (of notifications()): the first client hears it as
    //! the program hears the desktop's notification service.
    Q_INVOKABLE void click_notification(int index);
    //! The first client's window goes into the tray, as its close button does once a tray is up.
    Q_INVOKABLE void hide_to_tray();

    //! The invite scanner's camera. Until a test says otherwise it shows nothing, and the test
    //! reports for it (below). show_camera() plays picture files (from the first again after the
    //! last) through the real scan: the QR decoding, the previews and the pace are the client's.
    //! camera_picture() writes a `width` x `height` picture under the home, with the QR code of
    //! `code` drawn by qrencode when it is not empty; gives its path ("" on failure).
    Q_INVOKABLE QString camera_picture(const QString& name, int width, int height, const QString& code);
    Q_INVOKABLE void show_camera(const QStringList& pictures);
    //! The client's own camera layer (Qt Multimedia), as the program uses it.
    Q_INVOKABLE void use_system_camera();
    Q_INVOKABLE bool has_camera() const;
    //! What the invite scanner's camera would report, told to the client directly: a
    //! `width` x `height` JPEG picture (width 0: bytes that are no picture), a failure text, or
    //! the text of a code it read.
    Q_INVOKABLE void scanner_picture(int width, int height);
    Q_INVOKABLE void scanner_failure(const QString& text);
    Q_INVOKABLE void scanner_read(const QString& text);

    //! Types `text` into the window that `target` (a window or an item in one) belongs to.
    Q_INVOKABLE void type_text(QObject* target, const QString& text);
    //! Commits `text` as one input-method insertion into the window's focused input (a paste
    //! or a composed text arrives so: whole).
    Q_INVOKABLE void insert_text(QObject* target, const QString& text);
    //! Sends one key click (a Qt.Key_ value) with `modifiers` to that window.
    Q_INVOKABLE void key_click(QObject* target, int key, int modifiers = 0);
    //! Tells that window the pointer left it, as the window system does when it goes outside.
    Q_INVOKABLE void pointer_leaves(QObject* target);
    //! Writes a `width` x `height` PNG of one colour under the home, padded with trailing bytes
    //! to `size` bytes when it is smaller (a picture still decodes so); gives its path.
    Q_INVOKABLE QString write_image_file(const QString& name, int width, int height, qint64 size);
    //! The file the next open-file dialogs answer with ("" answers as a closed dialog).
    Q_INVOKABLE void choose_file(const QString& path);
    //! From now on the first client's open-file dialogs are the program's own, modal to `window`
    //! (a Main the test made), and the user answers them in it.
    Q_INVOKABLE void use_file_dialog(QObject* window);
    //! How many open-file dialogs the client has shown.
    //! Whether this machine has an audio input (the voice-note tests expect none).
    Q_INVOKABLE bool has_microphone() const;
    //! With QUORVANE_TEST_PULSEAUDIO set (tests/ui/CMakeLists.txt sets it for the files that
    //! need it), the program runs a private PulseAudio server with its standard devices
    //! ("Test_Mic", "Test_Speakers") and the clients list Qt's devices; set to "empty", the server
    //! has no device at all, and to "none", there is no sound server to reach. Empty when it
    //! runs as asked, else why not.
    Q_INVOKABLE QString private_audio_failure() const;
    //! Whether a test whose private environment cannot start fails rather than skips (CI=true,
    //! tests/util/environment.hpp).
    Q_INVOKABLE bool environment_required() const;
    //! Loads a module ("module-null-sink sink_name=…") into the private server and gives its
    //! index, -1 when it could not; the next restart unloads it if the test has not.
    Q_INVOKABLE int load_audio_module(const QString& module);
    //! Whether a private sound server runs for this file (devices can be loaded into it).
    Q_INVOKABLE bool sound_server_runs() const { return pulse_ != nullptr; }
    Q_INVOKABLE void unload_audio_module(int index);
    //! Points the update check at the backend's `folder` ("version.txt" and the rest in it, as
    //! answer_text gives them) until the next restart.
    Q_INVOKABLE void serve_updates(const QString& folder);
    Q_INVOKABLE int file_dialogs_shown() const;

    //! Whether some item of `item`'s window waits to be laid out: until then a position read
    //! off the tree is the one from before, however long the window has not drawn.
    Q_INVOKABLE bool layout_pending(QObject* item) const;
    //! Renders the window and saves it as `name`.png in screenshot_dir; gives the file's path ("" on failure).
    Q_INVOKABLE QString screenshot(QObject* target, const QString& name);
    //! The colour of one pixel of the rendered window, in device pixels.
    Q_INVOKABLE QColor pixel(QObject* target, int x, int y);

    //! What assistive technology reads of `item`: its name ("name") or its value ("value"), and
    //! whether it has an accessible interface at all (an empty QVariant when it has none).
    Q_INVOKABLE QVariant accessible_text(QObject* item, const QString& which) const;
    //! The role assistive technology is told for `item` (an Accessible.Role value); -1 for none.
    Q_INVOKABLE int accessible_role(QObject* item) const;
    //! One flag of the state assistive technology is told for `item`: "checkable" or "checked";
    //! false for any other word or an item without an accessible interface.
    Q_INVOKABLE bool accessible_state(QObject* item, const QString& which) const;

    //! Sets the value of a text input as assistive technology does (its set-value action);
    //! false when `item` is no text input to it.
    Q_INVOKABLE bool set_accessible_value(QObject* item, const QString& text);

    //! The value of every node of the window's accessibility tree, depth first.
    Q_INVOKABLE QStringList accessible_values(QObject* target) const;
    //! The name of every node of the window's accessibility tree that it does not mark invisible,
    //! depth first: what a screen reader finds on the screen.
    Q_INVOKABLE QStringList accessible_names(QObject* target) const;

    //! Starts a private X server for this test file and points the clients' screen sharing at it
    //! (DISPLAY; Qt itself stays offscreen); gives its display name, or "" when Xvfb is missing.
    Q_INVOKABLE QString start_x_desktop();
    //! Shows a window of the known pattern (x_windows.hpp) with `title` on that desktop; gives
    //! the picker's id for it ("window:0x…").
    Q_INVOKABLE QString show_pattern_window(const QString& title, int x, int y, int width, int height);
    //! Whether `image` (a window's picture, e.g. the live stream's) shows the pattern: each
    //! colour of it near the place the pattern has it, loosely.
    Q_INVOKABLE bool shows_pattern(QObject* window, int x, int y, int width, int height);

    //! Makes the window's icon follow the unread flag of the first client's snapshots (or the
    //! second's), as the program does for its main window.
    Q_INVOKABLE void follow_unread_icon(QObject* window, bool second = false);
    //! The icon of a window `follow_unread_icon` watches: "unread", "normal", or "" while the
    //! window still has the one it started with.
    Q_INVOKABLE QString window_icon(QObject* window) const;

    //! restart() with a relay that pairs, so the live link between the first client and a real
    //! program started below comes up.
    Q_INVOKABLE void restart_linked();
    //! The real program, a process of its own, signed in as `username` (an account of the world)
    //! in a home of its own, against this backend and relay, with this file's sound server when
    //! one runs: offscreen, or on the private X desktop (start_x_desktop()) when `on_desktop`.
    //! One that user had is killed first; restart() kills them all. Gives whether it started.
    Q_INVOKABLE bool start_program(const QString& username, bool on_desktop = false);
    //! SIGKILLs that user's program: nothing of it runs after, the system closes its sockets.
    Q_INVOKABLE void kill_program(const QString& username);
    Q_INVOKABLE bool program_running(const QString& username) const;
    //! What that program wrote to standard error, for failure texts.
    Q_INVOKABLE QString program_said(const QString& username) const;
    //! The size of the window that program shows on the private X desktop (empty until it shows one).
    Q_INVOKABLE QSize program_window_size(const QString& username) const;
    //! Clicks the left button at (`x`, `y`) of that window with xdotool, as the user's pointer
    //! would; false without the window or the tool.
    Q_INVOKABLE bool click_program(const QString& username, int x, int y);
    //! The colour of one pixel of what that window shows (invalid without the window).
    Q_INVOKABLE QColor program_pixel(const QString& username, int x, int y) const;
    //! Saves what that window shows as `name`.png in screenshot_dir; gives the path ("" on failure).
    Q_INVOKABLE QString program_screenshot(const QString& username, const QString& name) const;
    //! The relay goes as a killed one does: its port refuses, its open connections close.
    Q_INVOKABLE void stop_relay();

signals:
    void restarted();
    void second_changed();
    void third_changed();

private:
    std::optional<std::uint32_t> program_window(const QString& username) const;
    QImage program_picture(const QString& username) const;
    struct Client;
    struct Core;
    struct Second;
    void install_image_provider();
    void start_private_audio();
    void start_core(const QVariantMap& files, bool pair_links, bool untrusted_tls = false, bool backend_away = false);
    void end_third();
    void restart_client_with_timing(const subscriptions::LiveTiming& timing);
    void start_second_with_timing(const subscriptions::LiveTiming& timing);
    void store_message(const QString& conversation_id, const QString& username, const QString& body, qint64 sent_at);
    QQmlEngine* engine_;
    std::unique_ptr<Core> core_;
    std::unique_ptr<Second> second_;
    std::unique_ptr<Second> third_;  // after the second: its home's variables go back first
    std::unique_ptr<PulseServer> pulse_;
    std::unique_ptr<QTemporaryDir> no_sound_server_;  // where the sound server's socket is not
    std::unique_ptr<XServer> x_server_;
    std::unique_ptr<XWindows> x_windows_;
    std::shared_ptr<const media::AudioDeviceList> devices_;
    std::vector<std::uint32_t> audio_modules_;
    QString audio_failure_;
    struct WatchedIcon;
    std::vector<WatchedIcon> watched_icons_;
    struct Notified;
    std::shared_ptr<Notified> notified_;
};

}  // namespace quorvane::testing
