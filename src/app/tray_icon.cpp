/*
 * Runs the tray from set-up to its end and turns clicks into reports. The public constructors hand
 * a source of images to the private one, which prepares them and picks a road inside one try
 * block, so a fault there becomes a `Failed` report. `running_` gates everything afterwards:
 * poll(), menu_chosen() and double_clicked() do nothing while it is false, and stop() clears it
 * for good. A report that returns false means the listener is gone and also ends the tray.
 */
#include "app/tray_icon.hpp"

#include <exception>

#include <QFile>

#include "app/status_notifier_icon.hpp"
#include "app/x_tray_icon.hpp"
#include "ui/images/png_reader.hpp"
#include "util/log.hpp"

namespace quorvane::app {
namespace {

constexpr int icon_size = 32;

// The ids must match those menu_chosen() compares with; an id unknown there does nothing.
constexpr TrayMenuItem menu_items[] = {{"show", "Show Quorvane"}, {"quit", "Quit"}};

// An unreadable resource gives empty bytes, which decode to a null image, and set_up() then puts
// the fallback in its place.
QByteArray resource(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

std::span<const TrayMenuItem> tray_menu_items() { return menu_items; }

TrayArtwork embedded_artwork() { return {resource(":/quorvane/tray/tray.png"), resource(":/quorvane/tray/tray_unread.png")}; }

QImage prepare_tray_image(const QByteArray& png) {
    return ui::decode_png_scaled(png, icon_size, icon_size);
}

QImage fallback_tray_image() {
    QImage image(icon_size, icon_size, QImage::Format_RGBA8888);
    // A new QImage holds uninitialised pixels, so the border must be cleared explicitly.
    image.fill(Qt::transparent);
    // 3 to 28 covers 26 of the 32 pixels and leaves 0 to 2 and 29 to 31 clear; these bounds have
    // to change along with `icon_size`.
    for (int y = 3; y <= 28; ++y)
        for (int x = 3; x <= 28; ++x) image.setPixelColor(x, y, QColor(0x30, 0x72, 0x52, 0xFF));
    return image;
}

TrayImages prepare_tray_images(const TrayArtwork& artwork) {
    return {prepare_tray_image(artwork.normal), prepare_tray_image(artwork.unread)};
}

// The decoding is passed as a function so that it runs inside the private constructor's try block.
// Capturing by reference is fine because the function is called before this constructor returns
// and is not kept.
TrayIcon::TrayIcon(TraySend send, UnreadFlag unread, TrayArtwork artwork, QQmlEngine* engine)
    : TrayIcon(std::move(send), std::move(unread), [&artwork] { return prepare_tray_images(artwork); }, engine) {}

TrayIcon::TrayIcon(TraySend send, UnreadFlag unread, TrayImages images, QQmlEngine* engine)
    : TrayIcon(std::move(send), std::move(unread), [&images] { return std::move(images); }, engine) {}

// `send` and `unread` are already called from in here, so they must not count on the owner's
// pointer to this object being set yet.
TrayIcon::TrayIcon(TraySend send, UnreadFlag unread, const std::function<TrayImages()>& images, QQmlEngine* engine)
    : send_(std::move(send)), unread_(std::move(unread)), engine_(engine) {
    log::line("[tray] thread started");
    // A fault while setting up ends the tray, never the client.
    try {
        set_up(images());
    } catch (const std::exception& e) {
        log::line(std::string("[tray] thread PANICKED: ") + e.what());
        fail({tray_event::Failed::Kind::Crashed, e.what()});
    } catch (...) {
        log::line("[tray] thread PANICKED: unknown panic");
        fail({tray_event::Failed::Kind::Crashed, "unknown panic"});
    }
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::set_up(TrayImages images) {
    // The menu is the table of its two items: each road builds its own from it.
    log::line("[tray] menu built OK");

    normal_ = std::move(images.normal);
    unread_image_ = std::move(images.unread);
    if (normal_.isNull()) normal_ = fallback_tray_image();
    if (unread_image_.isNull()) unread_image_ = fallback_tray_image();
    log::line("[tray] icon bitmaps built OK");

    // These capture `this`, so the presence must not outlive the tray; holding it in `presence_`
    // sees to that.
    const TrayHandlers handlers{[this] { double_clicked(); }, [this](const QString& id) { menu_chosen(id); }, engine_};
    if ((presence_ = status_notifier_icon(normal_, handlers))) road_ = TrayRoad::StatusNotifier;
    else if ((presence_ = x_tray_icon(normal_, handlers))) road_ = TrayRoad::XEmbed;
    if (!presence_) {
        // Once: a desktop without a tray host does not grow one, so nothing is retried.
        log::line("[tray] building the tray icon FAILED: the desktop has no system tray");
        fail({tray_event::Failed::Kind::NoSystemTray});
        return;
    }
    log::line("[tray] tray icon built");

    // Set before `Ready` goes out, since the listener may react at once and calls are ignored
    // while this is false.
    running_ = true;
    if (!report({TrayReport::Kind::Ready, {}})) {
        log::line("[tray] Ready send failed (receiver dropped) \u2014 exiting thread");
        stop();
        return;
    }
    log::line("[tray] Ready sent, entering message loop");
    poll();  // the flag as it is now; later passes follow the snapshots
}

void TrayIcon::fail(tray_event::Failed failure) {
    stop();
    (void)report({TrayReport::Kind::Failed, std::move(failure)});
}

void TrayIcon::stop() {
    running_ = false;
    // The presence is hidden but not destroyed: stop() can be reached from one of its own click
    // handlers, and deleting it there would pull the object from under the running call.
    if (presence_) presence_->hide();
}

// An empty `send_` counts as a listener that is gone.
bool TrayIcon::report(TrayReport r) { return send_ && send_(std::move(r)); }

void TrayIcon::poll() {
    if (!running_) return;
    const bool unread = unread_ && unread_();
    // Only a change touches the icon: flags of false, true, true, false set an image on the second
    // and fourth pass. The initial false matches the normal image the road was built with.
    if (unread == showing_unread_) return;
    // Recorded even if the icon could not change, so a refused swap waits for the next change.
    showing_unread_ = unread;
    if (presence_) presence_->set_image(unread ? unread_image_ : normal_);
}

void TrayIcon::menu_chosen(const QString& id) {
    if (!running_) return;
    if (id == QLatin1String("show")) {
        if (!report({TrayReport::Kind::Show, {}})) stop();
    } else if (id == QLatin1String("quit")) {
        // Stopped first, so the icon is already gone and a second "Quit" is ignored by the time
        // the listener acts.
        stop();
        (void)report({TrayReport::Kind::Quit, {}});
    }
}

void TrayIcon::double_clicked() {
    if (running_ && !report({TrayReport::Kind::Show, {}})) stop();
}

}  // namespace quorvane::app
