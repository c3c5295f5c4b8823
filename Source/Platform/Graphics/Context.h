#pragma once

#include "Platform/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _cairo;

// A drawing context: a current transform (CTM) from user space, in points with the y
// axis down, to device pixels; a clip; fill and stroke colours, line settings and a
// global alpha, all saved and restored together. Drawing calls take their geometry
// in user space and use the state at the time of the call.
//
// A context is used by one thread at a time; different contexts may draw on different
// threads at once, also from the same images. Calls never fail loudly: drawing that
// cannot be done (an empty rect, a context whose surface could not be made) draws
// nothing.
//
// Defaults are the platform's: line width 1, miter joins, butt caps, opaque black fill
// and stroke, alpha 1, non-zero winding fill.

namespace plexa {

class Context {
public:
    // A bitmap context of ceil(size * scale) pixels, transparent (opaque black when
    // `opaque`, where alpha is then ignored), whose CTM already scales points to pixels.
    // Null when a side is not from 1 to Image::kDefaultMaxPixelSide pixels or the
    // scale is not positive.
    static std::unique_ptr<Context> imageContext(Size size, double scale = 1.0, bool opaque = false);

    // Draws into an existing cairo context (the tiled layer hands one per tile), keeping
    // its transform and clip. Takes a reference to it and leaves its state as it found
    // it when destroyed; the surface stays the caller's. A null `cr` gives a context
    // that draws nothing.
    explicit Context(struct _cairo* cr);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The context that drawing "into the current context" uses, per thread: the one
    // pushed last and not yet popped; null when there is none. popCurrent without a
    // matching push does nothing.
    static Context* current();
    static void pushCurrent(Context* context);
    static void popCurrent();

    // The pixels drawn so far as an image, without a copy: the context hands its bitmap
    // over and draws nothing more. Null when the target is not a bitmap.
    std::shared_ptr<Image> takeImage();

    // A copy of the pixels drawn so far, with the context's scale (1 for an adopted
    // context). Null when the target is not a bitmap.
    std::shared_ptr<Image> image() const;

    // restoreGState without a matching save does nothing.
    void saveGState();
    void restoreGState();

    // Transforms that cannot be inverted (a zero scale, say) are ignored: they would
    // collapse everything drawn afterwards to nothing.
    void concatCTM(const AffineTransform& transform);
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    // User space -> device pixels.
    AffineTransform ctm() const;

    // The bounding box of the current clip, in user space.
    Rect clipBoundingBox() const;
    // Both intersect the current clip with the given area.
    void clipToRect(const Rect& rect);
    void clipToPath(const Path& path);

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    // In user space at the time of stroking; negative widths count as 0.
    void setLineWidth(double width);
    enum class LineJoin { Miter, Round, Bevel };
    enum class LineCap { Butt, Round, Square };
    void setLineJoin(LineJoin join);
    void setLineCap(LineCap cap);
    // Multiplies everything drawn afterwards, images included; clamped to 0...1.
    void setAlpha(double alpha);

    // What is drawn from beginTransparencyLayer to the matching endTransparencyLayer is
    // gathered apart and then laid down once at `alpha`, so that overlapping parts of a
    // half-transparent view do not show through each other. Calls must pair up.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);
    // Ends the layer laying it down only where `drawMask` (run with the same transform
    // and clip) draws, in proportion to the alpha it draws with.
    void endTransparencyLayer(double alpha, const std::function<void(Context&)>& drawMask);

    void fillPath(const Path& path);
    void strokePath(const Path& path);
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void fillEllipseInRect(const Rect& rect);
    void strokeEllipseInRect(const Rect& rect);
    // Makes the area transparent (black in an opaque context), within the clip.
    void clearRect(const Rect& rect);

    // Draws the whole image scaled to fill `rect` (the image's own scale plays no
    // part), filtered smoothly, with its edges kept sharp rather than faded.
    void drawImage(const Image& image, const Rect& rect);

    enum class TextAlignment { Left, Center, Right };
    // Draws `text` (UTF-8; invalid bytes show as U+FFFD) in Liberation Sans, bold or
    // regular, at `fontSize` points, as one line in `rect`: aligned horizontally,
    // tail-truncated with "…" when wider than the rect, centred vertically (it may
    // overflow a rect that is too low). Returns the size the text took, at most the
    // rect's width. Draws nothing and returns Size{} for an empty rect or a font size
    // that is not from 0 to kMaxFontSize (exclusive, inclusive).
    Size drawText(const std::string& text, const Rect& rect, double fontSize, const Color& color,
                  TextAlignment alignment = TextAlignment::Left, bool bold = false);
    // The size of `text` as drawText lays it out with no width limit. Independent of
    // any context's transform, so it agrees with drawText at every scale.
    static Size measureText(const std::string& text, double fontSize, bool bold = false);
    static constexpr double kMaxFontSize = 4096;

    // Fills the current clip with a gradient along the line from `start` to `end` (user
    // space), the colours held beyond either end. `locations` places each colour along
    // the line (0 at start, 1 at end); empty spreads them evenly. Draws nothing without
    // colours, when the counts differ, or for a location or point that is not finite.
    void drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point start,
                            Point end);

    // Fills `rect` with the fill colour through `mask` stretched over it: opaque where
    // the mask is, in proportion to its alpha elsewhere; its colours play no part. This
    // is how a template image takes a tint colour.
    void fillImageMask(const Image& mask, const Rect& rect);

    // What happens to text wider than its rect, as the platform names it. The wrap modes
    // break lines (by word, a word too long for a line by character; or by character)
    // and leave off the lines that do not fit. Clip does the same with several lines and
    // cuts a single line at the rect's edge. The truncation modes wrap by word and put
    // "…" in place of what does not fit on the last line shown.
    enum class LineBreak { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
    struct TextStyle {
        double fontSize = 17;
        bool bold = false;
        TextAlignment alignment = TextAlignment::Left;
        // The most lines shown, 0 for as many as the height allows. Never fewer than
        // one: a rect lower than a line still shows one.
        int maxLines = 1;
        LineBreak lineBreak = LineBreak::TruncateTail;
    };
    // Draws `text` (UTF-8, line breaks followed unless only one line may show) in
    // Liberation Sans as a block of lines in `rect`, each line aligned horizontally, the
    // block centred vertically, clipped to the rect's width. Returns the size the block
    // took, at most the rect's width. Draws nothing and returns Size{} for an empty rect
    // or an unusable font size (see drawText).
    Size drawTextBlock(const std::string& text, const Rect& rect, const Color& color, const TextStyle& style);
    // The size of the block drawTextBlock lays out in a rect of `maxSize` (a side that
    // is 0 or not finite sets no limit).
    static Size measureTextBlock(const std::string& text, Size maxSize, const TextStyle& style);

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1;
    };

    Context(struct _cairo* cr, double scale);
    void resetToDefaults();
    void setSource(const Color& color);
    void replacePath(const Path& path);

    struct _cairo* cr_;
    double scale_;
    State state_;
    std::vector<State> savedStates_;
};

} // namespace plexa
