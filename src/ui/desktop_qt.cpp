#include "ui/desktop_qt.hpp"

#include <QDir>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <deque>

#include "platform/activity.hpp"
#include "util/log.hpp"

namespace quorvane::ui {

//! The window's one open-file dialog, made at the first request (QtQuick.Dialogs loads then).
//! Requests that come while it is open wait their turn, each answered once.
class FileDialogHost : public QObject {
    Q_OBJECT
public:
    explicit FileDialogHost(QQuickWindow* window) : QObject(window), window_(window) {}

    void ask(platform::FileFilter filter, platform::FileAnswer answer) {
        waiting_.push_back({std::move(filter), std::move(answer)});
        if (waiting_.size() == 1) open_next();
    }

public Q_SLOTS:
    void accepted() {
        const QUrl chosen = dialog_ ? dialog_->property("selectedFile").toUrl() : QUrl();
        if (chosen.isLocalFile()) finish(std::filesystem::path(chosen.toLocalFile().toStdString()));
        else finish(std::nullopt);
    }
    void rejected() { finish(std::nullopt); }

private:
    struct Request {
        platform::FileFilter filter;
        platform::FileAnswer answer;
    };

    void open_next() {
        while (!waiting_.empty()) {
            if (make_dialog()) break;
            finish(std::nullopt);
        }
        if (waiting_.empty()) return;
        dialog_->setProperty("currentFolder", QUrl::fromLocalFile(dialog_start_folder()));
        dialog_->setProperty("nameFilters", QStringList{dialog_filter(waiting_.front().filter)});
        QMetaObject::invokeMethod(dialog_, "open");
        // Qt Quick's own dialog (no native one on this desktop) is a popup of the window that
        // Qt 6.4 leaves modeless whatever the modality, and a press outside would cancel it:
        // made modal here, the window behind takes no input while it is open, and only Escape
        // or its buttons close it.
        constexpr int close_on_escape = 0x10;  // QQuickPopup::CloseOnEscape
        for (QObject* child : window_->children()) {
            if (!child->inherits("QQuickFileDialogImpl")) continue;
            child->setProperty("modal", true);
            child->setProperty("closePolicy", close_on_escape);
        }
    }

    bool make_dialog() {
        if (dialog_) return true;
        QQmlEngine* engine = qmlEngine(window_);
        if (engine == nullptr) {
            log::line("error: the open-file dialog has no engine");
            return false;
        }
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Quorvane/OpenFileDialog.qml")));
        dialog_ = component.createWithInitialProperties({{QStringLiteral("parentWindow"), QVariant::fromValue(window_)}});
        if (dialog_ == nullptr) {
            log::line("error: the open-file dialog could not be made: " + component.errorString().toStdString());
            return false;
        }
        dialog_->setParent(this);
        connect(dialog_, SIGNAL(accepted()), this, SLOT(accepted()));
        connect(dialog_, SIGNAL(rejected()), this, SLOT(rejected()));
        return true;
    }

    void finish(std::optional<std::filesystem::path> chosen) {
        if (waiting_.empty()) return;
        platform::FileAnswer answer = std::move(waiting_.front().answer);
        waiting_.pop_front();
        // The next request opens once this dialog has closed.
        if (!waiting_.empty()) QMetaObject::invokeMethod(this, [this] { open_next(); }, Qt::QueuedConnection);
        answer(std::move(chosen));
    }

    QQuickWindow* window_;
    QObject* dialog_ = nullptr;
    std::deque<Request> waiting_;
};

QString dialog_filter(const platform::FileFilter& filter) {
    QStringList patterns;
    for (const auto& ext : filter.extensions) patterns << QStringLiteral("*.") + QString::fromStdString(ext);
    return QString::fromStdString(filter.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

QString dialog_start_folder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
    return QDir::homePath();
}

QtDesktop::QtDesktop(DeviceLists devices, QQuickWindow* window)
    : devices_(std::move(devices)), dialogs_(new FileDialogHost(window)) {}

void QtDesktop::pick_file(platform::FileFilter filter, platform::FileAnswer answer) {
    // Asked from the network side: the dialog opens from the UI event loop, and the caller goes
    // on at once; the answer comes back through the callback. With the window gone the call is
    // dropped, and with it the answer: no choice.
    QMetaObject::invokeMethod(
        dialogs_.data(),
        [dialogs = dialogs_, filter = std::move(filter), answer = std::move(answer)]() mutable {
            if (dialogs) dialogs->ask(std::move(filter), std::move(answer));
        },
        Qt::QueuedConnection);
}

std::vector<platform::AudioDeviceInfo> QtDesktop::audio_inputs() const { return devices_.inputs(); }
std::vector<platform::AudioDeviceInfo> QtDesktop::audio_outputs() const { return devices_.outputs(); }

std::optional<platform::ForegroundActivity> QtDesktop::detect_activity() const {
    auto found = activity::detect_activity();
    if (!found) return std::nullopt;
    return platform::ForegroundActivity{std::move(found->text), {}, std::move(found->icon)};
}

}  // namespace quorvane::ui

#include "desktop_qt.moc"
