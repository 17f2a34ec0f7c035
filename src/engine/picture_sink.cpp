/*
 * Turns finished pictures into encoded bytes and hands them to a ByteWriter. OutputSink chooses by
 * format number: JPEG goes through JpegEncoder band by band, other formats through FreeImage in
 * one piece. The caller passes pictures to Take and calls Finish after the last, and has to heed
 * the answers of both.
 */
#include "engine/picture_sink.h"

#include <optional>
#include <string_view>
#include <utility>

namespace quillmark {
namespace {

class JpegSink final : public PictureSink {
 public:
  JpegSink(const JpegOptions& options, ByteWriter writer) : options_(options), writer_(std::move(writer)) {}

  bool Take(FIBITMAP* band, PictureSize size) override {
    // Made with the first band, whose resolution and depth the header gives.
    if (!encoder_) encoder_.emplace(JpegEncoder::FrameOf(size, band), options_, std::move(writer_));
    return encoder_->Write(band);
  }
  // False when no band ever came, since there is no encoder then.
  bool Finish() override { return encoder_ && encoder_->Finish(); }

 private:
  JpegOptions options_;
  ByteWriter writer_;
  std::optional<JpegEncoder> encoder_;
};

// FreeImage's writer of any other format, which takes a whole picture.
class FreeImageSink final : public PictureSink {
 public:
  FreeImageSink(int format, int flags, ByteWriter writer) : format_(format), flags_(flags), writer_(std::move(writer)) {}

  bool Take(FIBITMAP* picture, PictureSize size) override {
    const bool whole = FreeImage_GetHeight(picture) == static_cast<unsigned>(size.height);
    if (taken_ || !whole) return false;
    taken_ = true;
    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* data = nullptr;
    DWORD length = 0;
    // The acquired data points into the memory stream, so the writer has to run before
    // FreeImage_CloseMemory. The chain stops at the first failure, and the stream is closed either
    // way.
    const bool saved = FreeImage_SaveToMemory(static_cast<FREE_IMAGE_FORMAT>(format_), picture, memory, flags_) &&
                       FreeImage_AcquireMemory(memory, &data, &length) &&
                       writer_(std::string_view(reinterpret_cast<const char*>(data), length));
    FreeImage_CloseMemory(memory);
    return saved;
  }
  // True once a whole picture was taken in, even if saving it failed; that failure is told by Take
  // alone.
  bool Finish() override { return taken_; }

 private:
  int format_;
  int flags_;
  ByteWriter writer_;
  bool taken_ = false;
};

}  // namespace

std::unique_ptr<PictureSink> OutputSink(const JobSetup& setup, ByteWriter writer) {
  if (setup.formatNumber == FIF_JPEG) return std::make_unique<JpegSink>(setup.save.jpeg, std::move(writer));
  return std::make_unique<FreeImageSink>(setup.formatNumber, setup.save.freeImageFlags, std::move(writer));
}

bool OutputStreams(const JobSetup& setup) {
  return setup.formatNumber == FIF_JPEG && JpegEncoder::Streams(setup.save.jpeg);
}

}  // namespace quillmark
