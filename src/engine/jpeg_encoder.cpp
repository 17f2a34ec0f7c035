#include "engine/jpeg_encoder.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>

#include "engine/jpeg_errors.h"

namespace quillmark {
namespace {

// Sampling factors of the luminance by ChromaSubsampling, with FreeImage's
// flag for each; the two chroma components keep 1 x 1.
struct Subsampling {
  int flag;
  int horizontal;
  int vertical;
};
constexpr std::array kSubsamplings{
    Subsampling{JPEG_SUBSAMPLING_444, 1, 1}, Subsampling{JPEG_SUBSAMPLING_422, 2, 1},
    Subsampling{JPEG_SUBSAMPLING_420, 2, 2}, Subsampling{JPEG_SUBSAMPLING_411, 4, 1},
};

// FreeImage's flag by JpegEncoding.
constexpr std::array kEncodingFlags{0, JPEG_BASELINE, JPEG_OPTIMIZE, JPEG_PROGRESSIVE};

template <typename Table, typename Choice>
const typename Table::value_type* Entry(const Table& table, Choice choice) {
  const int index = ChoiceIndex(choice);
  return index >= 0 && index < static_cast<int>(table.size()) ? &table[static_cast<size_t>(index)] : nullptr;
}

bool CarriesExtras(FIBITMAP* picture) {
  if (FreeImage_GetThumbnail(picture) != nullptr) return true;
  const FIICCPROFILE* profile = FreeImage_GetICCProfile(picture);
  if (profile && profile->data) return true;
  for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model) {
    if (FreeImage_GetMetadataCount(static_cast<FREE_IMAGE_MDMODEL>(model), picture) > 0) return true;
  }
  return false;
}

// Has libjpeg write straight into the byte vector, grown as it fills, and
// cut to what was written at the end: no copy of the bytes. Running out of
// memory is noted, not thrown through libjpeg's frames; the rest of the
// output then goes to a scratch block.
struct MemoryDestination {
  static constexpr size_t kFirstBytes = 16 * 1024;
  jpeg_destination_mgr manager{};
  EncodedBytes* bytes = nullptr;
  bool failed = false;
  std::array<JOCTET, 4096> scratch;

  // Offers libjpeg the vector from `used` bytes on, grown to `size`.
  void Offer(size_t used, size_t size) {
    if (!failed) {
      try {
        bytes->resize(size);
        manager.next_output_byte = reinterpret_cast<JOCTET*>(bytes->data()) + used;
        manager.free_in_buffer = size - used;
        return;
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    manager.next_output_byte = scratch.data();
    manager.free_in_buffer = scratch.size();
  }

  static MemoryDestination& Of(j_compress_ptr info) {
    return *reinterpret_cast<MemoryDestination*>(info->dest);
  }
  static void Init(j_compress_ptr info) {
    MemoryDestination& self = Of(info);
    self.Offer(0, std::max(self.bytes->capacity(), kFirstBytes));
  }
  static boolean Empty(j_compress_ptr info) {
    MemoryDestination& self = Of(info);
    const size_t used = self.bytes->size();
    self.Offer(used, used * 2);
    return TRUE;
  }
  static void Term(j_compress_ptr info) {
    MemoryDestination& self = Of(info);
    if (!self.failed) self.bytes->resize(self.bytes->size() - self.manager.free_in_buffer);
  }
};

// How FreeImage's writer hands a picture's rows to libjpeg: 24-bit rows as
// they are, rows of a palette expanded to colours, grey rows as they are or,
// for a ramp from white to black, turned around.
enum class RowForm { Colour, Palette, Grey, ReversedGrey, None };

RowForm FormOf(FIBITMAP* picture) {
  const unsigned bits = FreeImage_GetBPP(picture);
  if (bits == 24) return RowForm::Colour;
  if (bits != 8) return RowForm::None;
  switch (FreeImage_GetColorType(picture)) {
    case FIC_MINISBLACK:
      return RowForm::Grey;
    case FIC_MINISWHITE:
      return RowForm::ReversedGrey;
    case FIC_PALETTE:
      return RowForm::Palette;
    default:
      return RowForm::None;
  }
}

int ComponentsOf(RowForm form) { return form == RowForm::Grey || form == RowForm::ReversedGrey ? 1 : 3; }

JpegFrame FrameOf(FIBITMAP* picture) {
  return {FreeImage_GetWidth(picture), FreeImage_GetHeight(picture), FreeImage_GetDotsPerMeterX(picture),
          FreeImage_GetDotsPerMeterY(picture)};
}

// A resolution as the JPEG header holds it, rounded as FreeImage's writer
// rounds it; one beyond the header's 16 bits (a BMP may claim any) is held
// at the largest value instead of wrapping around.
UINT16 DotsPerInch(unsigned dotsPerMeter) {
  return static_cast<UINT16>(std::min(65535.0, 0.5 + 0.0254 * dotsPerMeter));
}

// The parameters FreeImage's writer sets, in its order.
void SetParameters(jpeg_compress_struct& info, const JpegFrame& frame, const JpegOptions& options) {
  const bool grey = frame.components == 1;
  info.image_width = frame.width;
  info.image_height = frame.height;
  info.in_color_space = grey ? JCS_GRAYSCALE : FI_RGBA_RED == 2 ? JCS_EXT_BGR : JCS_EXT_RGB;
  info.input_components = frame.components;
  jpeg_set_defaults(&info);
  if (options.encoding == JpegEncoding::Progressive) jpeg_simple_progression(&info);
  if (options.encoding == JpegEncoding::BaselineOptimized) info.optimize_coding = TRUE;
  info.X_density = DotsPerInch(frame.dotsPerMeterX);
  info.Y_density = DotsPerInch(frame.dotsPerMeterY);
  info.density_unit = 1;
  if (options.encoding == JpegEncoding::BaselineSimple) {
    info.write_JFIF_header = FALSE;
    info.write_Adobe_marker = FALSE;
  }
  const Subsampling* sampling = grey ? nullptr : Entry(kSubsamplings, options.subsampling);
  if (sampling) {
    info.comp_info[0].h_samp_factor = sampling->horizontal;
    info.comp_info[0].v_samp_factor = sampling->vertical;
    for (int chroma = 1; chroma <= 2; ++chroma) {
      info.comp_info[chroma].h_samp_factor = 1;
      info.comp_info[chroma].v_samp_factor = 1;
    }
  }
  jpeg_set_quality(&info, options.quality, TRUE);
}

// The picture's rows, or a band's, a few at a time: FreeImage keeps the
// bottom row first, JPEG starts at the top. `scratch` holds rows that are
// expanded or turned around on their way.
void WriteRows(jpeg_compress_struct& info, FIBITMAP* picture, std::vector<BYTE>& scratch) {
  constexpr int kBatch = 16;
  const RowForm form = FormOf(picture);
  const unsigned width = FreeImage_GetWidth(picture);
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(ComponentsOf(form));
  if (form == RowForm::Palette || form == RowForm::ReversedGrey) scratch.resize(rowBytes * kBatch);
  std::array<JSAMPROW, kBatch> rows{};
  const int height = static_cast<int>(FreeImage_GetHeight(picture));
  for (int done = 0; done < height;) {
    const int count = std::min(kBatch, height - done);
    for (int i = 0; i < count; ++i) {
      BYTE* line = FreeImage_GetScanLine(picture, height - 1 - done - i);
      BYTE* row = form == RowForm::Colour || form == RowForm::Grey ? line : scratch.data() + rowBytes * i;
      if (form == RowForm::Palette) {
        FreeImage_ConvertLine8To24(row, line, static_cast<int>(width), FreeImage_GetPalette(picture));
      }
      if (form == RowForm::ReversedGrey) {
        std::transform(line, line + width, row, [](BYTE v) { return static_cast<BYTE>(255 - v); });
      }
      rows[static_cast<size_t>(i)] = row;
    }
    jpeg_write_scanlines(&info, rows.data(), static_cast<JDIMENSION>(count));
    done += count;
  }
}

// Kept apart from anything with a destructor: a libjpeg error jumps out of
// the middle of it.
bool Compress(FIBITMAP* picture, const JpegOptions& options, MemoryDestination& destination,
              std::vector<BYTE>& scratch) {
  jpeg_compress_struct info{};
  ErrorExit error;
  info.err = error.Manager();
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  destination.manager.init_destination = MemoryDestination::Init;
  destination.manager.empty_output_buffer = MemoryDestination::Empty;
  destination.manager.term_destination = MemoryDestination::Term;
  info.dest = &destination.manager;
  SetParameters(info, FrameOf(picture), options);
  jpeg_start_compress(&info, TRUE);
  WriteRows(info, picture, scratch);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return !destination.failed;
}

}  // namespace

// libjpeg's state for a picture encoded band by band, its bytes handed to
// the sink a block at a time.
struct JpegBandEncoder::State {
  jpeg_compress_struct info{};
  ErrorExit error;
  jpeg_destination_mgr destination{};
  Sink sink;
  bool created = false;
  bool failed = false;
  std::vector<BYTE> scratch;  // rows on their way to libjpeg
  std::array<JOCTET, 64 * 1024> block{};

  static State& Of(j_compress_ptr info) { return *reinterpret_cast<State*>(info->client_data); }
  void Deliver(size_t length) {
    if (!failed && !sink(std::string_view(reinterpret_cast<const char*>(block.data()), length))) failed = true;
  }
  static void Init(j_compress_ptr info) {
    State& self = Of(info);
    self.destination.next_output_byte = self.block.data();
    self.destination.free_in_buffer = self.block.size();
  }
  static boolean Empty(j_compress_ptr info) {
    Of(info).Deliver(Of(info).block.size());
    Init(info);
    return TRUE;
  }
  static void Term(j_compress_ptr info) {
    State& self = Of(info);
    self.Deliver(self.block.size() - self.destination.free_in_buffer);
  }
};

namespace {

using BandState = JpegBandEncoder::State;

// Each call into libjpeg is kept apart from anything with a destructor: an
// error jumps back to its setjmp.
bool Begin(BandState& state, const JpegFrame& frame, const JpegOptions& options) {
  jpeg_compress_struct& info = state.info;
  info.err = state.error.Manager();
  if (setjmp(state.error.jump)) return false;
  jpeg_create_compress(&info);
  state.created = true;
  info.client_data = &state;
  state.destination.init_destination = BandState::Init;
  state.destination.empty_output_buffer = BandState::Empty;
  state.destination.term_destination = BandState::Term;
  info.dest = &state.destination;
  SetParameters(info, frame, options);
  jpeg_start_compress(&info, TRUE);
  return true;
}

bool WriteBand(BandState& state, FIBITMAP* band) {
  if (setjmp(state.error.jump)) return false;
  WriteRows(state.info, band, state.scratch);
  return true;
}

bool End(BandState& state) {
  if (setjmp(state.error.jump)) return false;
  jpeg_finish_compress(&state.info);
  return true;
}

}  // namespace

JpegBandEncoder::JpegBandEncoder(const JpegFrame& frame, const JpegOptions& options, Sink sink)
    : state_(std::make_unique<State>()) {
  state_->sink = std::move(sink);
  if (!Begin(*state_, frame, options)) state_->failed = true;
}

JpegBandEncoder::~JpegBandEncoder() {
  if (state_->created) jpeg_destroy_compress(&state_->info);
}

bool JpegBandEncoder::Streams(const JpegOptions& options) {
  return options.encoding == JpegEncoding::BaselineStandard || options.encoding == JpegEncoding::BaselineSimple;
}

bool JpegBandEncoder::Write(FIBITMAP* band) {
  const RowForm form = FormOf(band);
  if (state_->failed || form == RowForm::None || ComponentsOf(form) != state_->info.input_components ||
      FreeImage_GetWidth(band) != state_->info.image_width) {
    state_->failed = true;
    return false;
  }
  if (!WriteBand(*state_, band)) state_->failed = true;
  return !state_->failed;
}

bool JpegBandEncoder::Finish() {
  if (!state_->failed && !End(*state_)) state_->failed = true;
  return !state_->failed;
}

JpegFrame JpegBandEncoder::FrameOf(PictureSize size, FIBITMAP* band) {
  return {static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), FreeImage_GetDotsPerMeterX(band),
          FreeImage_GetDotsPerMeterY(band), ComponentsOf(FormOf(band))};
}

JpegOptions JpegOptionsOf(const Settings& settings) {
  return {settings.jpgQuality, settings.jpgChroma, settings.jpgSaveAs};
}

int JpegSaveFlags(const JpegOptions& options) {
  const Subsampling* sampling = Entry(kSubsamplings, options.subsampling);
  const int* encoding = Entry(kEncodingFlags, options.encoding);
  return options.quality | (sampling ? sampling->flag : 0) | (encoding ? *encoding : 0);
}

std::optional<EncodedBytes> EncodeJpegDirectly(FIBITMAP* picture, const JpegOptions& options) {
  if (!picture || FreeImage_GetImageType(picture) != FIT_BITMAP || FreeImage_GetBPP(picture) != 24 ||
      !FreeImage_HasPixels(picture) || CarriesExtras(picture)) {
    return std::nullopt;
  }
  EncodedBytes bytes;
  try {
    // A photo at high quality takes about a quarter of its raw size; the
    // reservation spares most of the growing copies.
    bytes.reserve(static_cast<size_t>(FreeImage_GetPitch(picture)) * FreeImage_GetHeight(picture) / 4);
    MemoryDestination destination;
    destination.bytes = &bytes;
    std::vector<BYTE> scratch;
    if (!Compress(picture, options, destination, scratch)) bytes.clear();
  } catch (const std::bad_alloc&) {
    bytes.clear();
  }
  return bytes;
}

}  // namespace quillmark
