#pragma once
// A camera for tests that plays picture files through the scanner's frame source: each read gives
// the next shot of its script (a file, or a failed read), from the first shot again after the
// last. Opening and starting fail with the script's texts when it has them.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

#include "media/devices/frame_source.hpp"

namespace quorvane::testing {

struct Shot {
    QString file{};         // the picture read
    std::string failure{};  // when set, the read fails with it
    static Shot picture(QString file) { return {std::move(file), {}}; }
    static Shot failed(std::string why) { return {{}, std::move(why)}; }
};

// Every member has a default, so a script names only what it needs (g++ 12 rule 10).
struct CameraScript {
    std::vector<Shot> shots{};
    std::string open_failure{};
    std::string start_failure{};
};

class PlayedCamera : public media::FrameSource {
public:
    explicit PlayedCamera(CameraScript script) : script_(std::make_shared<const CameraScript>(std::move(script))) {}

    std::expected<std::unique_ptr<media::CameraStream>, std::string> open(std::size_t index) override {
        ++counts_->opens;
        if (!script_->open_failure.empty()) return std::unexpected(script_->open_failure);
        if (index != 0) return std::unexpected(std::string("no such camera"));
        return std::make_unique<Stream>(script_, counts_);
    }

    int opens() const { return counts_->opens; }
    int reads() const { return counts_->reads; }
    int stops() const { return counts_->stops; }
    //! Streams opened and not yet dropped.
    int open_streams() const { return counts_->open_streams; }

private:
    struct Counts {
        std::atomic<int> opens{0};
        std::atomic<int> reads{0};
        std::atomic<int> stops{0};
        std::atomic<int> open_streams{0};
    };

    class Stream : public media::CameraStream {
    public:
        Stream(std::shared_ptr<const CameraScript> script, std::shared_ptr<Counts> counts)
            : script_(std::move(script)), counts_(std::move(counts)) {
            ++counts_->open_streams;
        }
        ~Stream() override { --counts_->open_streams; }
        std::expected<void, std::string> start() override {
            if (!script_->start_failure.empty()) return std::unexpected(script_->start_failure);
            return {};
        }
        std::expected<QImage, std::string> read_rgb() override {
            ++counts_->reads;
            if (script_->shots.empty()) return std::unexpected(std::string("nothing to play"));
            const Shot& shot = script_->shots[next_++ % script_->shots.size()];
            if (!shot.failure.empty()) return std::unexpected(shot.failure);
            QImage picture(shot.file);
            if (picture.isNull()) return std::unexpected("cannot read " + shot.file.toStdString());
            return picture.convertToFormat(QImage::Format_RGB888);
        }
        void stop() override { ++counts_->stops; }

    private:
        std::shared_ptr<const CameraScript> script_;
        std::shared_ptr<Counts> counts_;
        std::size_t next_ = 0;
    };

    std::shared_ptr<const CameraScript> script_;
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

}  // namespace quorvane::testing
