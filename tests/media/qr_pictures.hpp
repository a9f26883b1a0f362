#pragma once
// What a camera pointed at an invite would see, for the scanner's tests: QR codes drawn by the
// qrencode tool (an encoder independent of the decoder under test) on a plain desk-grey picture,
// written as PNG files for a played camera.
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace quorvane::testing {

//! `text` as qrencode draws it, `module` pixels a module with a two-module margin; null when the
//! tool is missing or fails.
inline QImage qrencode_image(const std::string& text, int module = 6) {
    QProcess tool;
    tool.start(QStringLiteral("qrencode"), {QStringLiteral("-t"), QStringLiteral("PNG"), QStringLiteral("-s"),
                                            QString::number(module), QStringLiteral("-m"), QStringLiteral("2"),
                                            QStringLiteral("-o"), QStringLiteral("-"), QString::fromStdString(text)});
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return {};
    return QImage::fromData(tool.readAllStandardOutput(), "PNG");
}

//! A `width` x `height` picture with `codes` side by side near its middle, saved as PNG at
//! `path`; "" when a code could not be drawn or the file not written.
inline QString write_camera_picture(const QString& path, int width, int height, const std::vector<std::string>& codes) {
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor("#8A8F88"));
    QPainter painter(&picture);
    int x = width / 8;
    for (const auto& text : codes) {
        const QImage code = qrencode_image(text);
        if (code.isNull()) return {};
        painter.drawImage(x, (height - code.height()) / 2, code);
        x += code.width() + width / 16;
    }
    painter.end();
    return picture.save(path, "PNG") ? path : QString();
}

}  // namespace quorvane::testing
