#include "ui/desktop_qt.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QString>

#include "platform/activity.hpp"

namespace quorvane::ui {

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

void QtDesktop::pick_file(platform::FileFilter filter, platform::FileAnswer answer) {
    // Asked from the network side: the dialog is shown from the UI event loop, and the caller
    // goes on at once; the answer comes back through the callback.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [filter = std::move(filter), answer = std::move(answer)] {
            const QString chosen = QFileDialog::getOpenFileName(nullptr, QString(), dialog_start_folder(), dialog_filter(filter));
            if (chosen.isEmpty())
                answer(std::nullopt);
            else
                answer(std::filesystem::path(chosen.toStdString()));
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
