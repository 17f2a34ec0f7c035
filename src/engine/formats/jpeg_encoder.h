#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "engine/formats/bitmap.h"
#include "engine/formats/save_options.h"

// The JPEG encoder: every JPEG the engine writes comes from here.
namespace quillmark {

// Takes the bytes of an encoded picture as they are made; false stops the
// encoding.
using ByteWriter = std::function<bool(std::string_view bytes)>;

// What the JPEG headers say of the picture: its size, resolution,
// components (1 for grey, 3 for colour) and the ICC profile of its colours,
// which only a colour picture carries.
struct JpegFrame {
  unsigned width = 0, height = 0;
  unsigned dotsPerMeterX = 0, dotsPerMeterY = 0;
  int components = 3;
  std::span<const uint8_t> colourProfile = {};

  bool CarriesProfile() const { return components == 3 && !colourProfile.empty(); }
};

// Encodes a picture handed over a band of rows at a time, top band first,
// into the very bytes FreeImage's JPEG writer gives for the whole picture
// and options, without its copy and byte swap of every row: a 24-bit
// picture, or an 8-bit one, grey or of a palette. The bytes go to the
// writer as they are made. Baseline encodings hold a few rows in libjpeg,
// so a picture of any size passes through in bands; progressive and
// optimised ones hold the whole picture's coefficients.
class JpegEncoder {
 public:
  JpegEncoder(const JpegFrame& frame, const JpegOptions& options, ByteWriter writer);
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // Whether pictures of these options may be given in bands and take a
  // few rows of memory whatever their size.
  static bool Streams(const JpegOptions& options);
  // The frame of a picture of `size` whose bands are like this one.
  static JpegFrame FrameOf(PictureSize size, FIBITMAP* band, std::span<const uint8_t> colourProfile = {});
  // The band's rows, its top row first; false once anything failed (a
  // band of another depth or width, a picture wider than a JPEG holds).
  bool Write(FIBITMAP* band);
  // Ends the picture; false when any step failed or the writer refused.
  bool Finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quillmark
