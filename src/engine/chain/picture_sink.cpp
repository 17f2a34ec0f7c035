/*
 * Encodes the converted picture and passes the bytes to a writer. The format number picks the
 * route: a JPEG goes to JpegEncoder band by band, while another format is saved by FreeImage into
 * memory and written in one go. The caller gives its bands to Take and then calls Finish; whether
 * the profile was carried and what depth was written are known only after Take has run. The
 * profile is held as a span, so the caller must keep its bytes alive while the sink is in use.
 */
#include "engine/chain/picture_sink.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace quillmark {
namespace {

class JpegSink final : public PictureSink {
 public:
  JpegSink(const JpegOptions& options, ByteWriter writer, std::span<const uint8_t> profile)
      : options_(options), writer_(std::move(writer)), profile_(profile) {}

  // `size` is the whole picture's and is used with the first band only; later bands go straight to
  // the encoder that band set up.
  bool Take(FIBITMAP* band, PictureSize size) override {
    // Made with the first band, whose resolution and depth the header gives.
    if (!encoder_) {
      const JpegFrame frame = JpegEncoder::FrameOf(size, band, profile_);
      carries_ = frame.CarriesProfile();
      // A palette's rows go to the encoder as colours, grey or not.
      bitDepth_ = frame.components * 8;
      // The writer moves into the encoder here, so `writer_` is spent from now on and the encoder
      // must be made once only.
      encoder_.emplace(frame, options_, std::move(writer_));
    }
    return encoder_->Write(band);
  }
  // With no band taken there is no encoder, and the result is false.
  bool Finish() override { return encoder_ && encoder_->Finish(); }
  bool CarriesProfile() const override { return carries_; }
  int WrittenBitDepth() const override { return bitDepth_; }

 private:
  JpegOptions options_;
  ByteWriter writer_;
  std::span<const uint8_t> profile_;
  bool carries_ = false;
  int bitDepth_ = 0;
  std::optional<JpegEncoder> encoder_;
};

// The formats whose FreeImage writer stores a profile the bitmap holds.
bool HoldsProfile(int format) { return format == FIF_PNG || format == FIF_TIFF || format == FIF_WEBP; }

// Grey ramps of either direction are not colour, so such a picture is saved without the profile; a
// palette of other colours counts as colour.
bool InColour(FIBITMAP* picture) {
  const FREE_IMAGE_COLOR_TYPE type = FreeImage_GetColorType(picture);
  return type != FIC_MINISBLACK && type != FIC_MINISWHITE;
}

// FreeImage's writer of any other format, which takes a whole picture.
class FreeImageSink final : public PictureSink {
 public:
  FreeImageSink(int format, int flags, ByteWriter writer, std::span<const uint8_t> profile)
      : format_(format), flags_(flags), writer_(std::move(writer)), profile_(profile) {}

  // Accepts one band, as high as the whole picture; a lower band or a second call is refused.
  // Encoding and writing happen here, so their failure shows in this result, while Finish only
  // tells whether a picture was accepted.
  bool Take(FIBITMAP* picture, PictureSize size) override {
    const bool whole = FreeImage_GetHeight(picture) == static_cast<unsigned>(size.height);
    if (taken_ || !whole) return false;
    taken_ = true;
    bitDepth_ = static_cast<int>(FreeImage_GetBPP(picture));
    Memory memory(FreeImage_OpenMemory());
    bool encoded = false;
    if (!profile_.empty() && HoldsProfile(format_) && InColour(picture)) {
      auto* data = const_cast<uint8_t*>(profile_.data());  // FreeImage copies it
      carries_ = FreeImage_CreateICCProfile(picture, data, static_cast<long>(profile_.size())) != nullptr;
      encoded = carries_ && Encode(picture, memory.get());
      // A writer that checks profiles more closely than the reader may
      // refuse one: the picture is saved without it.
      if (!encoded) {
        FreeImage_DestroyICCProfile(picture);
        carries_ = false;
        // The failed attempt may have left bytes in the stream, so the next one starts on a fresh
        // stream.
        memory.reset(FreeImage_OpenMemory());
      }
    }
    if (!encoded) encoded = Encode(picture, memory.get());
    BYTE* data = nullptr;
    DWORD length = 0;
    // The acquired bytes belong to the memory stream, which closes when this method returns, so
    // the writer must be done with them by then.
    return encoded && FreeImage_AcquireMemory(memory.get(), &data, &length) &&
           writer_(std::string_view(reinterpret_cast<const char*>(data), length));
  }
  bool Finish() override { return taken_; }
  bool CarriesProfile() const override { return carries_; }
  int WrittenBitDepth() const override { return bitDepth_; }

 private:
  struct CloseMemory {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
  };
  using Memory = std::unique_ptr<FIMEMORY, CloseMemory>;

  bool Encode(FIBITMAP* picture, FIMEMORY* memory) const {
    return memory && FreeImage_SaveToMemory(static_cast<FREE_IMAGE_FORMAT>(format_), picture, memory, flags_);
  }

  int format_;
  int flags_;
  ByteWriter writer_;
  std::span<const uint8_t> profile_;
  bool taken_ = false;
  bool carries_ = false;
  int bitDepth_ = 0;
};

}  // namespace

std::unique_ptr<PictureSink> OutputSink(const JobSetup& setup, ByteWriter writer,
                                        std::span<const uint8_t> colourProfile) {
  if (setup.formatNumber == FIF_JPEG) {
    return std::make_unique<JpegSink>(setup.save.jpeg, std::move(writer), colourProfile);
  }
  return std::make_unique<FreeImageSink>(setup.formatNumber, setup.save.freeImageFlags, std::move(writer),
                                         colourProfile);
}

// PlanPicture allows bands only when this is true; a JPEG whose options do not stream is therefore
// converted whole, though it still goes through JpegSink.
bool OutputStreams(const JobSetup& setup) {
  return setup.formatNumber == FIF_JPEG && JpegEncoder::Streams(setup.save.jpeg);
}

}  // namespace quillmark
