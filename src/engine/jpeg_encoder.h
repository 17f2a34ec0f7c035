#pragma once

#include "engine/freeimage.h"
#include "engine/bitmap.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/settings.h"
#include "platform/memory.h"

namespace quillmark {

// The bytes of an encoded picture.
using EncodedBytes = std::vector<char, PictureAllocator<char>>;

// How a JPEG output is encoded. A subsampling or encoding of no name
// leaves libjpeg's default (2 x 2 sampling, baseline with its headers).
struct JpegOptions {
  int quality = 75;  // 1 to 100
  ChromaSubsampling subsampling = ChromaSubsampling::None;
  JpegEncoding encoding = JpegEncoding::BaselineStandard;
};

JpegOptions JpegOptionsOf(const Settings& settings);

// The same options as the flags of FreeImage's JPEG writer.
int JpegSaveFlags(const JpegOptions& options);

// Encodes a 24-bit picture as JPEG straight from its scanlines, giving the
// very bytes FreeImage's JPEG writer gives for the same picture and options
// without its copy and byte swap of every row. Pictures that writer would
// treat otherwise (other depths, metadata, a colour profile or a thumbnail
// to embed) give no value: the caller saves those through FreeImage.
// An encoding error gives no bytes.
std::optional<EncodedBytes> EncodeJpegDirectly(FIBITMAP* picture, const JpegOptions& options);

// What the JPEG headers say of the picture: its size, resolution and
// components (1 for grey, 3 for colour).
struct JpegFrame {
  unsigned width = 0, height = 0;
  unsigned dotsPerMeterX = 0, dotsPerMeterY = 0;
  int components = 3;
};

// Encodes a picture handed over a band of rows at a time, top band first,
// into the bytes FreeImage's JPEG writer gives for the whole picture: a
// 24-bit picture, or an 8-bit one, grey or of a palette. The bytes go to
// the sink as they are made. Only the baseline encodings stream:
// progressive and optimised ones hold the whole picture's coefficients in
// libjpeg.
class JpegBandEncoder {
 public:
  // Takes the next bytes; false stops the encoding.
  using Sink = std::function<bool(std::string_view bytes)>;

  JpegBandEncoder(const JpegFrame& frame, const JpegOptions& options, Sink sink);
  ~JpegBandEncoder();
  JpegBandEncoder(const JpegBandEncoder&) = delete;
  JpegBandEncoder& operator=(const JpegBandEncoder&) = delete;

  static bool Streams(const JpegOptions& options);
  // The frame of a picture of `size` whose bands are like this one.
  static JpegFrame FrameOf(PictureSize size, FIBITMAP* band);
  // The band's rows, its top row first; false once anything failed.
  bool Write(FIBITMAP* band);
  // Ends the picture; false when any step failed or the sink refused.
  bool Finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quillmark
