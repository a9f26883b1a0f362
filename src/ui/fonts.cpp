#include "ui/fonts.hpp"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <array>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace quorvane::ui {

namespace {

constexpr std::array<const char*, 2> font_files = {
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf",
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
};

}  // namespace

void start_reading_font_configuration() {
    // Fontconfig publishes its configuration atomically: a reader that comes first builds one of
    // its own and nothing waits. The thread ends when the configuration is read.
    std::thread([] { FcInit(); }).detach();
}

std::expected<void, std::string> load_fonts() {
    static bool loaded = false;
    if (loaded) return {};
    for (const char* file : font_files) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
            return std::unexpected(std::string("cannot load the font ") + file);
        }
    }
    QGuiApplication::setFont(QFont(QStringLiteral("Roboto")));
    loaded = true;
    return {};
}

}  // namespace quorvane::ui
