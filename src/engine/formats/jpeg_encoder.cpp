#include "engine/formats/jpeg_encoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/formats/jpeg_errors.h"

namespace quillmark {
namespace {

// Sampling factors of the luminance by ChromaSubsampling; the two chroma
// components keep 1 x 1.
struct Subsampling {
  int horizontal;
  int vertical;
};
constexpr std::array kSubsamplings{Subsampling{1, 1}, Subsampling{2, 1}, Subsampling{2, 2}, Subsampling{4, 1}};

const Subsampling* SubsamplingOf(ChromaSubsampling choice) {
  const int index = ChoiceIndex(choice);
  return index >= 0 && index < static_cast<int>(kSubsamplings.size()) ? &kSubsamplings[static_cast<size_t>(index)]
                                                                         : nullptr;
}

// How FreeImage's writer hands a picture's rows to libjpeg: 24-bit rows as
// they are, rows of a palette expanded to colours, grey rows as they are or,
// for a ramp from white to black, turned around.
enum class RowForm { Colour, Palette, Grey, ReversedGrey, None };

RowForm FormOf(FIBITMAP* picture) {
  if (FreeImage_GetImageType(picture) != FIT_BITMAP || !FreeImage_HasPixels(picture)) return RowForm::None;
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
  const Subsampling* sampling = grey ? nullptr : SubsamplingOf(options.subsampling);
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
void WriteRows(jpeg_compress_struct& info, FIBITMAP* picture, RowForm form, std::vector<BYTE>& scratch) {
  constexpr int kBatch = 16;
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

}  // namespace

// libjpeg's state for one picture, its bytes handed to the writer a block
// at a time.
struct JpegEncoder::State {
  jpeg_compress_struct info{};
  ErrorExit error;
  jpeg_destination_mgr destination{};
  ByteWriter writer;
  bool created = false;
  bool failed = false;
  std::vector<BYTE> scratch;  // rows on their way to libjpeg
  // Left as it is made: every picture would pay for zeroing it.
  std::array<JOCTET, 64 * 1024> block;

  static State& Of(j_compress_ptr info) { return *reinterpret_cast<State*>(info->client_data); }
  void Deliver(size_t length) {
    if (!failed && !writer(std::string_view(reinterpret_cast<const char*>(block.data()), length))) failed = true;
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

  void Begin(const JpegFrame& frame, const JpegOptions& options) {
    jpeg_create_compress(&info);
    created = true;
    info.client_data = this;
    destination.init_destination = Init;
    destination.empty_output_buffer = Empty;
    destination.term_destination = Term;
    info.dest = &destination;
    SetParameters(info, frame, options);
    jpeg_start_compress(&info, TRUE);
    // In APP2 segments, split as the ICC rules ask for a large profile.
    if (frame.CarriesProfile()) {
      jpeg_write_icc_profile(&info, frame.colourProfile.data(), static_cast<unsigned>(frame.colourProfile.size()));
    }
  }
};

JpegEncoder::JpegEncoder(const JpegFrame& frame, const JpegOptions& options, ByteWriter writer)
    : state_(new State) {
  State& state = *state_;
  state.writer = std::move(writer);
  state.info.err = state.error.Manager();
  if (!Guarded(state.error, [&] { state.Begin(frame, options); })) state.failed = true;
}

JpegEncoder::~JpegEncoder() {
  if (state_->created) jpeg_destroy_compress(&state_->info);
}

bool JpegEncoder::Streams(const JpegOptions& options) {
  return options.encoding == JpegEncoding::BaselineStandard || options.encoding == JpegEncoding::BaselineSimple;
}

bool JpegEncoder::Write(FIBITMAP* band) {
  State& state = *state_;
  const RowForm form = FormOf(band);
  if (state.failed || form == RowForm::None || ComponentsOf(form) != state.info.input_components ||
      FreeImage_GetWidth(band) != state.info.image_width) {
    state.failed = true;
    return false;
  }
  if (!Guarded(state.error, [&] { WriteRows(state.info, band, form, state.scratch); })) state.failed = true;
  return !state.failed;
}

bool JpegEncoder::Finish() {
  State& state = *state_;
  if (!state.failed && !Guarded(state.error, [&] { jpeg_finish_compress(&state.info); })) state.failed = true;
  return !state.failed;
}

JpegFrame JpegEncoder::FrameOf(PictureSize size, FIBITMAP* band, std::span<const uint8_t> colourProfile) {
  return {static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), FreeImage_GetDotsPerMeterX(band),
          FreeImage_GetDotsPerMeterY(band), ComponentsOf(FormOf(band)), colourProfile};
}

}  // namespace quillmark
