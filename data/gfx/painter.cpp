// The theme painter: draws every picture of the window interface in one
// hand-drawn family, at build time. It writes the default theme archive
// (theme.cfg and the icons at 16, 24, 32, 48 and 64 pixels) and a C++ source
// that compiles the built-in pictures into the program.
// Usage: theme_painter THEME.zip DARK_THEME.zip BUILTIN.cpp
#include <archive.h>
#include <archive_entry.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Channels run from 0 to 1, as cairo_set_source_rgb takes them. There is no alpha, so whatever is
// painted later hides what lies under it, and the drawings rely on that order.
struct Colour {
  double r, g, b;
};

// The default of Pen::Stroke, and so the outline of every Shape and Circle.
constexpr Colour kInk{0.23, 0.18, 0.16};
constexpr Colour kPaper{1.0, 0.98, 0.93};
constexpr Colour kFolder{0.95, 0.72, 0.29};
constexpr Colour kFolderBack{0.85, 0.58, 0.20};
constexpr Colour kGreen{0.37, 0.66, 0.36};
constexpr Colour kBlue{0.29, 0.50, 0.78};
constexpr Colour kRed{0.85, 0.31, 0.29};
constexpr Colour kGrey{0.62, 0.63, 0.66};
constexpr Colour kGold{0.98, 0.80, 0.22};
constexpr Colour kBrown{0.62, 0.42, 0.27};
constexpr Colour kWhite{1.0, 1.0, 1.0};

// Grid units with y growing downwards, so a smaller y is higher in the picture.
struct Point {
  double x, y;
};

// A pen on a canvas of `size` pixels that draws on a 16-unit grid: lines
// wobble a little like ink, more on large pictures, not at all at 16
// pixels, where every pixel must read.
class Pen {
 public:
  // Borrows the context: whoever created it destroys it, and the pen must not be used after that.
  // The scale multiplies whatever transform is already set, which lets Banner move the pen's
  // square first.
  Pen(cairo_t* cr, int size, unsigned seed) : cr_(cr), size_(size), seed_(seed) {
    cairo_scale(cr_, size / 16.0, size / 16.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  }

  // Ink lines get thinner on the grid as the picture grows, thicker in pixels.
  double Line() const { return size_ <= 16 ? 1.0 : size_ <= 24 ? 0.95 : 16.0 / size_ * std::max(1.6, size_ / 18.0); }

  // Leaves the path current on the context for Fill or Stroke to use. An empty list leaves an
  // empty path.
  void Path(const std::vector<Point>& points, bool closed) {
    cairo_new_path(cr_);
    // In grid units: 0.08 at 24 pixels is 0.12 of a pixel, 0.16 at 64 pixels is 0.64 of one.
    const double amplitude = size_ <= 16 ? 0.0 : size_ <= 24 ? 0.08 : 0.16;
    for (size_t i = 0; i < points.size(); ++i) {
      const Point p = Placed(points[i], amplitude);
      if (i == 0) {
        cairo_move_to(cr_, p.x, p.y);
        continue;
      }
      // A slight bow in each stroke, as a hand draws a line.
      const Point a = Placed(points[i - 1], amplitude);
      // Braces evaluate from left to right, so x takes its noise before y with any compiler; as
      // function arguments the order would be open. The start point was placed afresh above, with
      // new noise, so this middle is near, not exactly at, the middle of the drawn stroke.
      const Point middle{(a.x + p.x) / 2 + Noise() * amplitude, (a.y + p.y) / 2 + Noise() * amplitude};
      // Both control points are the same, so the curve passes three quarters of the way from the
      // chord to them. With no amplitude it is a straight line.
      cairo_curve_to(cr_, middle.x, middle.y, middle.x, middle.y, p.x, p.y);
    }
    // The closing side is a plain straight line without a bow. Closing also joins the last corner
    // instead of leaving two round caps there.
    if (closed) cairo_close_path(cr_);
  }

  // Keeps the path, so that a Stroke after it outlines the very same wobble.
  void Fill(Colour fill) {
    cairo_set_source_rgb(cr_, fill.r, fill.g, fill.b);
    cairo_fill_preserve(cr_);
  }
  // A width of 0 means Line(). Widths are in grid units because the context is scaled: at 64
  // pixels Line() is 16 / 64 * 3.56 = 0.89 units, which is 3.56 pixels. Stroking also clears the
  // path.
  void Stroke(Colour ink = kInk, double width = 0) {
    cairo_set_source_rgb(cr_, ink.r, ink.g, ink.b);
    cairo_set_line_width(cr_, width > 0 ? width : Line());
    cairo_stroke(cr_);
  }

  // Fills before it strokes, since the inner half of the outline lies over the fill and would be
  // hidden the other way round.
  void Shape(const std::vector<Point>& points, Colour fill) {
    Path(points, true);
    Fill(fill);
    Stroke();
  }
  void Strokes(const std::vector<Point>& points, Colour ink, double width = 0) {
    Path(points, false);
    Stroke(ink, width);
  }
  // Circles skip Placed: they are neither snapped at 16 pixels nor wobbled, and they use up no
  // noise, so adding one leaves the lines drawn after it unchanged.
  void Circle(Point centre, double radius, Colour fill) {
    cairo_new_path(cr_);
    cairo_arc(cr_, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    Fill(fill);
    Stroke();
  }
  // Angles are in radians from the right-hand side and, with y downwards, grow clockwise on the
  // screen.
  void Arc(Point centre, double radius, double from, double to, Colour ink, double width) {
    cairo_new_path(cr_);
    cairo_arc(cr_, centre.x, centre.y, radius, from, to);
    Stroke(ink, width);
  }
  // Unlike Circle it has no ink outline, which would swallow a disc this small.
  void Dot(Point centre, double radius, Colour fill) {
    cairo_new_path(cr_);
    cairo_arc(cr_, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(cr_, fill.r, fill.g, fill.b);
    cairo_fill(cr_);
  }

  // For drawings that need cairo itself. Coordinates are still grid units, and any state set
  // through it stays for later strokes until it is set back.
  cairo_t* Context() const { return cr_; }
  int Size() const { return size_; }

 private:
  // A linear congruential generator whose unsigned overflow wraps by definition. Its 15 bits, 0 to
  // 32767, map to -1 to 1. Each call advances the seed, so adding or removing a point shifts the
  // wobble of everything drawn after it in the same picture.
  double Noise() {
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<double>((seed_ >> 16) & 0x7FFF) / 16383.5 - 1.0;
  }
  // At 16 pixels a point sits on a pixel's centre, so that one-pixel lines
  // stay sharp; larger pictures let the hand wobble instead.
  Point Placed(Point p, double amplitude) {
    // One unit is one pixel here: x = 3 and x = 3.9 both become 3.5, so details less than a unit
    // apart can fall together.
    if (size_ <= 16) return {std::floor(p.x) + 0.5, std::floor(p.y) + 0.5};
    return {p.x + Noise() * amplitude, p.y + Noise() * amplitude};
  }

  cairo_t* cr_;
  int size_;
  unsigned seed_;
};

// The parts the icons are made of, on the 16-unit grid.
void Page(Pen& pen, double x, double y, double w, double h) {
  // The cut corner takes 35% of the shorter side: a page of 10 by 13 gets a fold of 3.5.
  const double fold = std::min(w, h) * 0.35;
  pen.Shape({{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}, kPaper);
  // Two open strokes are enough, as the slanted side of the flap is already part of the outline.
  pen.Strokes({{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}}, kInk);
}

void Lines(Pen& pen, double x, double y, double w, int count, double step) {
  for (int i = 0; i < count; ++i) pen.Strokes({{x, y + i * step}, {x + w, y + i * step}}, kGrey, pen.Line() * 0.8);
}

// The back with its tab comes first and the front covers it from y + 3 down, so h must be more
// than 3.
void Folder(Pen& pen, double x, double y, double w, double h) {
  pen.Shape({{x, y + 1.5}, {x, y}, {x + w * 0.4, y}, {x + w * 0.5, y + 1.5}, {x + w, y + 1.5}, {x + w, y + h}, {x, y + h}},
            kFolderBack);
  pen.Shape({{x, y + 3}, {x + w, y + 3}, {x + w, y + h}, {x, y + h}}, kFolder);
}

// An arrow from `from` to `to` with a filled head.
void Arrow(Pen& pen, Point from, Point to, Colour colour, double head = 3.0) {
  // atan2 copes with vertical arrows, where a plain quotient would divide by zero.
  const double angle = std::atan2(to.y - from.y, to.x - from.x);
  // The shaft stops a head's length before the tip, so that its thick round end does not stick out
  // past the point.
  const Point back{to.x - std::cos(angle) * head, to.y - std::sin(angle) * head};
  pen.Strokes({from, back}, colour, pen.Line() * 1.8);
  // Radians to each side of the shaft. The rear corners lie `head` from the tip, so the head's
  // base crosses the shaft at cos(0.6) = 0.83 of that: 2.48 units for a head of 3. The shaft ends
  // at 3, and its round cap bridges the rest.
  const double spread = 0.6;
  const Point left{to.x - std::cos(angle - spread) * head, to.y - std::sin(angle - spread) * head};
  const Point right{to.x - std::cos(angle + spread) * head, to.y - std::sin(angle + spread) * head};
  pen.Shape({to, left, right}, colour);
}

// An arrow along a bow through `via`, drawn as a hand draws it in one move.
void CurvedArrow(Pen& pen, Point from, Point via, Point to, Colour colour, double head = 2.2) {
  // Goes round Pen::Path, so the bow itself is neither wobbled nor snapped; the head, a Shape, is
  // both, depending on the size.
  cairo_t* cr = pen.Context();
  cairo_new_path(cr);
  cairo_move_to(cr, from.x, from.y);
  // The curve uses `via` for both control points and therefore arrives along the line from `via`
  // to `to`. The head turned by this angle continues the bow without a kink.
  const double angle = std::atan2(to.y - via.y, to.x - via.x);
  // Half a head before the tip is inside the head, whose base is at cos(0.65) = 0.8 of its length.
  // The head is drawn afterwards and hides the end.
  const Point back{to.x - std::cos(angle) * head * 0.5, to.y - std::sin(angle) * head * 0.5};
  cairo_curve_to(cr, via.x, via.y, via.x, via.y, back.x, back.y);
  pen.Stroke(colour, pen.Line() * 1.6);
  const double spread = 0.65;
  pen.Shape({to,
             {to.x - std::cos(angle - spread) * head, to.y - std::sin(angle - spread) * head},
             {to.x - std::cos(angle + spread) * head, to.y - std::sin(angle + spread) * head}},
            colour);
}

// Green hills under a page's lines: the sign of a picture.
void Landscape(Pen& pen, double x, double bottom, double w) {
  // Heights follow from the width alone: with w = 9 the peaks rise 4.5 and 3.15 above `bottom`, so
  // the caller must leave half of w free there.
  pen.Shape({{x, bottom}, {x + w * 0.35, bottom - w * 0.5}, {x + w * 0.6, bottom - w * 0.2},
             {x + w * 0.75, bottom - w * 0.35}, {x + w, bottom}},
            kGreen);
}

void Plus(Pen& pen, Point centre, double r, Colour colour) {
  pen.Circle(centre, r, colour);
  pen.Strokes({{centre.x - r * 0.55, centre.y}, {centre.x + r * 0.55, centre.y}}, kWhite, pen.Line() * 1.4);
  pen.Strokes({{centre.x, centre.y - r * 0.55}, {centre.x, centre.y + r * 0.55}}, kWhite, pen.Line() * 1.4);
}

void Star(Pen& pen, Point centre, double r) {
  // Ten corners 36 degrees apart, outer and inner in turn. The start at -pi/2 points the first one
  // up, as y grows downwards.
  std::vector<Point> points;
  for (int i = 0; i < 10; ++i) {
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double radius = i % 2 == 0 ? r : r * 0.45;
    points.push_back({centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius});
  }
  pen.Shape(points, kGold);
}

// A round badge with a glyph in it, as Help, About and Error have.
void Badge(Pen& pen, Colour colour, const std::function<void()>& glyph) {
  // The disc must come before the glyph, which it would otherwise cover. The glyph runs before
  // Badge returns, so callers may capture their pen by reference.
  pen.Circle({8, 8}, 6.8, colour);
  glyph();
}

// Both arcs run clockwise: green over the top from 189 to 333 degrees, blue under the bottom from
// 9 to 153. Each arrow head sits where its arc ends.
void Cycle(Pen& pen, Point centre, double r) {
  const double width = pen.Line() * 2.0;
  pen.Arc(centre, r, std::numbers::pi * 1.05, std::numbers::pi * 1.85, kGreen, width);
  pen.Arc(centre, r, std::numbers::pi * 0.05, std::numbers::pi * 0.85, kBlue, width);
  const double head = r * 0.55;
  const Point top{centre.x + std::cos(std::numbers::pi * 1.85) * r, centre.y + std::sin(std::numbers::pi * 1.85) * r};
  pen.Shape({{top.x + head * 0.7, top.y + head * 0.2}, {top.x - head * 0.4, top.y - head * 0.6},
             {top.x - head * 0.2, top.y + head * 0.7}},
            kGreen);
  // Exactly opposite `top`, as 0.85 pi is half a turn from 1.85 pi. The blue head's offsets are
  // the green ones negated, so a change to one head needs the same change in the other to keep the
  // symmetry.
  const Point bottom{centre.x + std::cos(std::numbers::pi * 0.85) * r, centre.y + std::sin(std::numbers::pi * 0.85) * r};
  pen.Shape({{bottom.x - head * 0.7, bottom.y - head * 0.2}, {bottom.x + head * 0.4, bottom.y + head * 0.6},
             {bottom.x + head * 0.2, bottom.y - head * 0.7}},
            kBlue);
}

void Gear(Pen& pen) {
  std::vector<Point> points;
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth * 4; ++i) {
    const double angle = i * std::numbers::pi * 2 / (kTeeth * 4);
    // Four corners make a tooth: two on the outer radius, then two on the inner one. Eight teeth
    // give 32 corners, 11.25 degrees apart.
    const double radius = (i % 4 == 0 || i % 4 == 1) ? 7.0 : 5.2;
    points.push_back({8 + std::cos(angle) * radius, 8 + std::sin(angle) * radius});
  }
  pen.Shape(points, kGrey);
  // The hole is painted paper, not cut out, so no background shows through it.
  pen.Circle({8, 8}, 2.2, kPaper);
}

using Drawing = std::function<void(Pen&)>;

// The icons, by key.
const std::map<std::string, Drawing>& Icons() {
  // Built on the first call and kept, so references into it stay valid. A key is also the
  // picture's noise seed, its name in theme.cfg and, in lower case, its file name: renaming one
  // changes its wobble, and two keys that differ only in case would overwrite each other in the
  // archive.
  static const std::map<std::string, Drawing> icons = {
      {"New", [](Pen& p) { Page(p, 3, 1.5, 10, 13); }},
      {"Add", [](Pen& p) { Page(p, 2, 1, 9, 12); Plus(p, {11.2, 11.2}, 3.8, kGreen); }},
      {"InFiles",
       [](Pen& p) {
         Page(p, 5, 1, 9, 11);
         Page(p, 2, 4, 9, 11);
         Lines(p, 4, 9, 5, 3, 1.8);
       }},
      {"InFolder",
       [](Pen& p) {
         Page(p, 5, 1, 8, 9);
         Folder(p, 1, 5, 14, 9.5);
       }},
      {"OutFolder",
       [](Pen& p) {
         Folder(p, 1, 5, 12, 9.5);
         Arrow(p, {8, 9}, {15, 2.5}, kBlue);
       }},
      {"OutFormat",
       [](Pen& p) {
         Page(p, 2, 1, 12, 14);
         Landscape(p, 3.5, 13, 9);
         p.Circle({10.5, 5.5}, 1.4, kGold);
       }},
      {"FavFolder",
       [](Pen& p) {
         Folder(p, 0.5, 3, 12, 10);
         Star(p, {11, 10.5}, 5.2);
       }},
      {"ImportFiles",
       [](Pen& p) {
         Page(p, 1.5, 5, 10, 10);
         Lines(p, 3.5, 9.5, 5.5, 3, 1.8);
         Arrow(p, {15, 0.5}, {8.5, 7}, kGreen, 4.5);
       }},
      {"ExportFiles",
       [](Pen& p) {
         Page(p, 1.5, 5, 10, 10);
         Lines(p, 3.5, 9.5, 5.5, 3, 1.8);
         Arrow(p, {8, 7.5}, {15, 0.5}, kBlue, 4.5);
       }},
      {"Exit",
       [](Pen& p) {
         p.Shape({{1.5, 1.5}, {8, 1.5}, {8, 14.5}, {1.5, 14.5}}, kBrown);
         p.Dot({6.4, 8.2}, 0.8, kGold);
         Arrow(p, {6, 8}, {15.5, 8}, kRed, 4.5);
       }},
      {"Copy",
       [](Pen& p) {
         Page(p, 5.5, 1, 9, 11);
         Page(p, 1.5, 4, 9, 11);
       }},
      {"Delete",
       [](Pen& p) {
         p.Strokes({{3, 3}, {13, 13}}, kRed, p.Line() * 3);
         p.Strokes({{13, 3}, {3, 13}}, kRed, p.Line() * 3);
       }},
      {"SelectAll",
       [](Pen& p) {
         // Dash lengths are grid units: 1.6 drawn, 1.2 left out. cairo copies the array, so the
         // temporary vector may die at the end of the statement.
         cairo_set_dash(p.Context(), std::vector<double>{1.6, 1.2}.data(), 2, 0);
         // Repeats the first corner because Strokes leaves its path open.
         p.Strokes({{1.5, 1.5}, {14.5, 1.5}, {14.5, 14.5}, {1.5, 14.5}, {1.5, 1.5}}, kInk);
         // The dash belongs to the context; without this the green tick would be dashed too.
         cairo_set_dash(p.Context(), nullptr, 0, 0);
         p.Strokes({{4, 8.5}, {7, 11.5}, {12.5, 4.5}}, kGreen, p.Line() * 2.2);
       }},
      {"Convert", [](Pen& p) { Cycle(p, {8, 8}, 5.6); }},
      {"Error",
       [](Pen& p) {
         Badge(p, kRed, [&] {
           p.Strokes({{8, 4.3}, {8, 9}}, kWhite, p.Line() * 2.2);
           p.Dot({8, 11.8}, 1.2, kWhite);
         });
       }},
      {"Preferences", [](Pen& p) { Gear(p); }},
      {"CustomConverter",
       [](Pen& p) {
         Page(p, 1.5, 1, 9, 12);
         p.Strokes({{10.5, 10.5}, {14.5, 14.5}}, kBrown, p.Line() * 2.6);
         // Drawn after the handle to hide its inner end: the handle starts 2.8 units from the
         // lens's centre, inside the radius of 3.4.
         p.Circle({8.5, 8.5}, 3.4, {0.80, 0.90, 0.98});
       }},
      {"Help",
       [](Pen& p) {
         Badge(p, kBlue, [&] {
           p.Strokes({{5.8, 6}, {6.3, 4.4}, {8, 3.8}, {9.8, 4.5}, {10.1, 6.3}, {8, 8}, {8, 9.3}}, kWhite,
                     p.Line() * 1.9);
           p.Dot({8, 12}, 1.2, kWhite);
         });
       }},
      {"Email",
       [](Pen& p) {
         p.Shape({{1.5, 3.5}, {14.5, 3.5}, {14.5, 12.5}, {1.5, 12.5}}, kPaper);
         p.Strokes({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}, kInk);
       }},
      {"Web",
       [](Pen& p) {
         p.Circle({8, 8}, 6.8, {0.55, 0.76, 0.93});
         p.Strokes({{1.5, 8}, {14.5, 8}}, kInk);
         p.Strokes({{8, 1.2}, {5.2, 5}, {5.2, 11}, {8, 14.8}}, kInk);
         p.Strokes({{8, 1.2}, {10.8, 5}, {10.8, 11}, {8, 14.8}}, kInk);
       }},
      {"Updates",
       [](Pen& p) {
         Cycle(p, {8, 8}, 5.6);
         Arrow(p, {8, 4.5}, {8, 11.5}, kInk, 2.6);
       }},
      {"About",
       [](Pen& p) {
         Badge(p, kBlue, [&] {
           p.Dot({8, 4.6}, 1.2, kWhite);
           p.Strokes({{8, 7.2}, {8, 11.8}}, kWhite, p.Line() * 2.2);
         });
       }},
  };
  return icons;
}

// The three large buttons draw their icon larger: Convert with a picture
// turning into another, the two add buttons as their icons.
const std::map<std::string, std::pair<int, Drawing>>& Buttons() {
  // Each entry pairs a size in pixels with its drawing. The two add buttons copy theirs from
  // Icons(), where at() throws if the key is gone.
  static const std::map<std::string, std::pair<int, Drawing>> buttons = {
      {"Convert", {64, [](Pen& p) {
                     Page(p, 1, 1, 7.5, 9);
                     Landscape(p, 2.2, 9, 5.3);
                     Page(p, 7.5, 6, 7.5, 9);
                     Landscape(p, 8.7, 14, 5.3);
                     p.Circle({12.6, 9.2}, 0.8, kGold);
                     CurvedArrow(p, {2.8, 11.2}, {2.6, 15.4}, {7.1, 14.2}, kGreen, 2.6);
                     CurvedArrow(p, {8.8, 2.2}, {13.2, 0.8}, {12.8, 5.3}, kBlue, 2.6);
                   }}},
      {"InFiles", {48, Icons().at("InFiles")}},
      {"InFolder", {48, Icons().at("InFolder")}},
  };
  return buttons;
}

// Gives up one reference when it goes out of scope. It must not be copied, as the copy would give
// up the same reference a second time.
struct Surface {
  cairo_surface_t* surface;
  ~Surface() { cairo_surface_destroy(surface); }
};

// cairo calls this repeatedly with successive pieces of the PNG; `closure` is the string that Png
// passed in.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The string is a plain byte container. PNG data holds zero bytes, so users must go by size(), not
// by a terminator.
std::string Png(cairo_surface_t* surface) {
  std::string png;
  cairo_surface_write_to_png_stream(surface, Collect, &png);
  return png;
}

// The FNV-1a hash. Unlike std::hash, whose values are left to each library, it gives a key the
// same wobble in every build. The cast keeps bytes above 127 from being sign-extended.
unsigned Seed(const std::string& key) {
  unsigned seed = 2166136261u;
  for (const char c : key) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
  return seed;
}

// Which background the pictures are drawn for.
enum class Backdrop { Light, Dark };

// A light rim around everything drawn, so that ink lines that stand on
// nothing (arrows, the envelope's flap) still read on a dark background;
// ink on paper stays as it is.
constexpr Colour kRim{0.93, 0.92, 0.90};

void AddRim(cairo_surface_t* picture, int size) {
  const Surface drawn{cairo_surface_reference(picture)};
  // The rim is cut from this snapshot. Masking with the picture itself would let each step spread
  // the rim that the steps before it had added.
  const Surface copy{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size)};
  cairo_t* copier = cairo_create(copy.surface);
  cairo_set_source_surface(copier, picture, 0, 0);
  cairo_paint(copier);
  cairo_destroy(copier);
  cairo_t* cr = cairo_create(picture);
  // Paints beneath what is there: opaque pixels stay as they are, and the rim shows where the
  // picture is transparent, in part at soft edges.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
  cairo_set_source_rgb(cr, kRim.r, kRim.g, kRim.b);
  // In pixels, as this context is not scaled: 1 up to 24 pixels, 2 at 48 and 2.67 at 64.
  const double reach = std::max(1.0, size / 24.0);
  // Eight directions; the diagonals use 0.7 so that they reach about as far (0.99) as the straight
  // ones.
  for (const Point step : {Point{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7, 0.7}, {-0.7, 0.7}, {0.7, -0.7}, {-0.7, -0.7}}) {
    cairo_mask_surface(cr, copy.surface, step.x * reach, step.y * reach);
  }
  cairo_destroy(cr);
}

// The seed comes from the key and not from the size, so a picture comes out the same on every run
// and each of its sizes starts from the same noise.
std::string Paint(const std::string& key, const Drawing& drawing, int size, Backdrop backdrop = Backdrop::Light) {
  const Surface canvas{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size)};
  cairo_t* cr = cairo_create(canvas.surface);
  Pen pen(cr, size, Seed(key));
  drawing(pen);
  cairo_destroy(cr);
  if (backdrop == Backdrop::Dark) AddRim(canvas.surface, size);
  return Png(canvas.surface);
}

// The About banner: a strip of paper with a quill and the product's name.
std::string Banner() {
  constexpr int kWidth = 360, kHeight = 40;
  const Surface canvas{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)};
  cairo_t* cr = cairo_create(canvas.surface);
  cairo_set_source_rgb(cr, kPaper.r, kPaper.g, kPaper.b);
  cairo_paint(cr);
  cairo_save(cr);
  cairo_translate(cr, 4, 2);
  // A square of 36 pixels at (4, 2), which ends at x = 40, clear of the text at 46, and at y = 38,
  // within the strip's 40. The save and restore around it undo the move, the pen's scale and its
  // round caps, so the text below is placed in pixels.
  Pen pen(cr, 36, Seed("quill"));
  pen.Shape({{2, 15}, {4, 9}, {8, 4}, {14, 1}, {12, 6}, {8, 10}}, kPaper);
  pen.Strokes({{2, 15}, {11, 4}}, kInk);
  pen.Strokes({{1, 15.5}, {3, 13.5}}, kBlue, pen.Line() * 1.6);
  cairo_restore(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Serif Bold Italic 17px");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "Quillmark", -1);
  cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
  cairo_move_to(cr, 46, 6);
  pango_cairo_show_layout(cr, layout);
  // The layout holds its own copy of the description, so this one can go and the layout can be
  // used again for the second text.
  pango_font_description_free(font);
  font = pango_font_description_from_string("DejaVu Sans 10px");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "BMP in, JPEG out, by the thousand", -1);
  cairo_set_source_rgb(cr, kBrown.r, kBrown.g, kBrown.b);
  cairo_move_to(cr, 160, 15);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_set_source_rgb(cr, kFolder.r, kFolder.g, kFolder.b);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, 46, 35);
  cairo_curve_to(cr, 150, 32, 250, 38, 354, 34);
  cairo_stroke(cr);
  cairo_destroy(cr);
  return Png(canvas.surface);
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char may hold; hence
  // the cast on the way in.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool WriteTheme(const std::string& path, Backdrop backdrop) {
  // Everything is collected before anything is written. The map sorts by path, so the order in the
  // archive does not depend on the order of painting.
  std::map<std::string, std::string> entries;
  const std::string name = backdrop == Backdrop::Dark ? "Hand-drawn for dark desktops" : "Hand-drawn";
  std::string config = "[Theme]\r\nName = " + name + "\r\n\r\n[Buttons]\r\n";
  for (const auto& [key, button] : Buttons()) {
    config += key + " = buttons/" + Lower(key) + "\r\n";
    // The _16 is a fixed part of the name; the picture inside has button.first pixels a side, 64
    // for Convert.
    entries["buttons/" + Lower(key) + "_16.png"] = Paint(key, button.second, button.first, backdrop);
  }
  config += "\r\n[Icons]\r\n";
  for (const auto& [key, drawing] : Icons()) {
    // The config names a stem without size or ending: `InFolder = icons/infolder` stands for
    // icons/infolder_16.png up to icons/infolder_64.png.
    config += key + " = icons/" + Lower(key) + "\r\n";
    for (const int size : {16, 24, 32, 48, 64}) {
      entries["icons/" + Lower(key) + "_" + std::to_string(size) + ".png"] = Paint(key, drawing, size, backdrop);
    }
  }
  entries["theme.cfg"] = config;
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK) return false;
  for (const auto& [name, bytes] : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    // Must be set before the header is written; libarchive accepts no more data for an entry than
    // the size given here.
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_mtime(entry, 0, 0);  // the same archive from every build
    archive_write_header(writer, entry);
    archive_write_data(writer, bytes.data(), bytes.size());
    archive_entry_free(entry);
  }
  // Closing writes the zip's central directory, without which the file is no usable archive, so
  // its result decides. It has to be read before the writer is freed.
  const bool closed = archive_write_close(writer) == ARCHIVE_OK;
  archive_write_free(writer);
  return closed;
}

void WriteBytes(std::FILE* out, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The cast prints bytes as 0 to 255: a PNG's first byte is 137, which a signed char would turn
    // negative. A new line starts at every 24th byte, the first included.
    std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n    " : "", static_cast<unsigned char>(bytes[i]));
  }
}

// Writes two passes into the source: first an array of bytes per picture, then the table that
// refers to those arrays by number.
bool WriteBuiltins(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  std::fputs("// Made by the theme painter (data/gfx/painter.cpp) at build time.\n"
             "#include \"resources/builtin_pictures.h\"\n\nnamespace quillmark {\nnamespace {\n\n",
             out);
  std::vector<std::pair<std::string, std::string>> table;  // set and key
  int index = 0;
  // Adding the table row and raising `index` together keeps row i on kPicture i, which the loop
  // over the table depends on.
  const auto add = [&](const std::string& set, const std::string& key, const std::string& png) {
    std::fprintf(out, "const uint8_t kPicture%d[] = {", index);
    WriteBytes(out, png);
    std::fputs("\n};\n\n", out);
    table.emplace_back(set, key);
    ++index;
  };
  for (const auto& [key, button] : Buttons()) add("Buttons", key, Paint(key, button.second, button.first));
  // Icons are compiled in at 16 pixels alone and, like the buttons, for a light background.
  for (const auto& [key, drawing] : Icons()) add("Icons", key, Paint(key, drawing, 16));
  add("Banner", "About", Banner());
  std::fputs("const BuiltinPicture kPictures[] = {\n", out);
  for (size_t i = 0; i < table.size(); ++i) {
    // The set's name becomes an enumerator of BuiltinSet and has to match one. The key goes
    // between quotes unescaped, so it must hold no quote or backslash.
    std::fprintf(out, "    {BuiltinSet::%s, \"%s\", kPicture%zu},\n", table[i].first.c_str(), table[i].second.c_str(), i);
  }
  std::fputs("};\n\n}  // namespace\n\nstd::span<const BuiltinPicture> BuiltinPictures() { return kPictures; }\n\n"
             "}  // namespace quillmark\n",
             out);
  return std::fclose(out) == 0;
}

}  // namespace

// The program's icon for the desktop's menus, the Convert picture, at the
// sizes desktops ask for, in an icon theme's tree: SIZExSIZE/apps/quillmark.png.
bool WriteIcons(const std::string& folder) {
  // Takes the drawing and leaves the button's own size aside. The reference stays good because
  // Buttons() keeps its map for the whole run.
  const auto& drawing = Buttons().at("Convert").second;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string png = Paint("Convert", drawing, size);
    const std::string path = folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/quillmark.png";
    // fopen creates no folders: the SIZExSIZE/apps folders must exist beforehand, or the run stops
    // here with the smaller sizes already written.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    // fclose stands first so that the file is closed even after a short write.
    if (std::fclose(out) != 0 || !written) return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: theme_painter THEME.zip DARK_THEME.zip BUILTIN.cpp ICON_FOLDER\n", stderr);
    return 2;
  }
  // Stops at the first step that fails, so the outputs after it are not written, and the exit code
  // of 1 tells the build.
  return WriteTheme(argv[1], Backdrop::Light) && WriteTheme(argv[2], Backdrop::Dark) && WriteBuiltins(argv[3]) &&
                 WriteIcons(argv[4])
             ? 0
             : 1;
}
