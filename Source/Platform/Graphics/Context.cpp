#include "Platform/Graphics/Context.h"

#include <cairo.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <pango/pangocairo.h>

namespace plexa {

namespace {

AffineTransform fromCairo(const cairo_matrix_t& m)
{
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

cairo_matrix_t toCairo(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Applies `transform` after the CTM unless the result could not be inverted: cairo
// would then put the context in an error state for good and draw nothing any more.
bool concatIfInvertible(cairo_t* cr, const AffineTransform& transform)
{
    const cairo_matrix_t m = toCairo(transform);
    cairo_matrix_t combined;
    cairo_get_matrix(cr, &combined);
    cairo_matrix_multiply(&combined, &m, &combined);
    cairo_matrix_t inverse = combined;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_set_matrix(cr, &combined);
    return true;
}

// A layout of one line of `text` in Liberation Sans. Hinting is off, for the metrics
// too, so that a string measures the same at every scale and in every context.
PangoLayout* createTextLayout(cairo_t* cr, const std::string& text, double fontSize, bool bold)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoContext* pangoContext = pango_layout_get_context(layout);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pangoContext, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(pangoContext, FALSE);
    pango_layout_context_changed(layout);

    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
    pango_font_description_set_absolute_size(font, fontSize * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    // One line whatever the text holds: line breaks are shown, not followed.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    return layout;
}

Size layoutSize(PangoLayout* layout)
{
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    return {double(width) / PANGO_SCALE, double(height) / PANGO_SCALE};
}

bool isUsableFontSize(double fontSize)
{
    return fontSize > 0 && fontSize <= Context::kMaxFontSize;
}

} // namespace

std::unique_ptr<Context> Context::imageContext(Size size, double scale, bool opaque)
{
    if (!(scale > 0) || !std::isfinite(scale))
        return nullptr;
    // A small allowance so that 100 points at 1.1x is 110 pixels, not 111.
    const double width = std::ceil(size.width * scale - 1e-9);
    const double height = std::ceil(size.height * scale - 1e-9);
    if (!(width >= 1 && width <= Image::kDefaultMaxPixelSide && height >= 1 && height <= Image::kDefaultMaxPixelSide))
        return nullptr;
    cairo_surface_t* surface
        = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, int(width), int(height));
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
    }
    cairo_scale(cr, scale, scale);
    std::unique_ptr<Context> context(new Context(cr, scale));
    cairo_destroy(cr);
    return context;
}

Context::Context(cairo_t* cr)
    : Context(cr, 1.0)
{
}

Context::Context(cairo_t* cr, double scale)
    : cr_(cr ? cairo_reference(cr) : cairo_create(nullptr))
    , scale_(scale)
{
    // Everything this context changes happens above this save, so the caller's
    // cairo state comes back intact when the context goes.
    cairo_save(cr_);
    resetToDefaults();
}

Context::~Context()
{
    for (size_t i = 0; i < savedStates_.size(); ++i)
        cairo_restore(cr_);
    cairo_restore(cr_);
    cairo_destroy(cr_);
}

void Context::resetToDefaults()
{
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_miter_limit(cr_, 10.0);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_new_path(cr_);
}

std::shared_ptr<Image> Context::image() const
{
    cairo_surface_t* target = cairo_get_target(cr_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return nullptr;
    cairo_surface_flush(target);
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    const int stride = cairo_image_surface_get_stride(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    if (!data || width <= 0 || height <= 0)
        return nullptr;
    // In RGB24 the top byte is undefined; the image says opaque explicitly.
    const uint32_t alphaBits = format == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(width), data + ptrdiff_t(y) * stride, size_t(width) * 4);
    if (alphaBits)
        for (uint32_t& pixel : pixels)
            pixel |= alphaBits;
    return Image::imageWithPixels(width, height, std::move(pixels), scale_);
}

std::shared_ptr<Image> Context::takeImage()
{
    cairo_surface_t* target = cairo_get_target(cr_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || cairo_image_surface_get_stride(target) != width * 4)
        return image();
    cairo_surface_flush(target);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(target));
    if (!data || width <= 0 || height <= 0)
        return nullptr;
    if (format == CAIRO_FORMAT_RGB24) // the top byte is undefined there; the image says opaque
        for (uint32_t* p = data; p != data + size_t(width) * size_t(height); ++p)
            *p |= 0xff000000u;
    const std::shared_ptr<cairo_surface_t> owner(cairo_surface_reference(target), cairo_surface_destroy);
    // Whatever is drawn from now on goes to a surface of its own, nowhere to be seen, so
    // that the image stays as it was handed over. The saved states are kept level for
    // the destructor.
    cairo_surface_t* nowhere = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* fresh = cairo_create(nowhere);
    cairo_surface_destroy(nowhere);
    for (size_t i = 0; i <= savedStates_.size(); ++i)
        cairo_save(fresh);
    cairo_destroy(cr_);
    cr_ = fresh;
    return Image::imageWithSharedPixels(width, height, std::shared_ptr<const uint32_t>(owner, data), scale_);
}

namespace {

thread_local std::vector<Context*> currentContexts;

} // namespace

Context* Context::current()
{
    return currentContexts.empty() ? nullptr : currentContexts.back();
}

void Context::pushCurrent(Context* context)
{
    currentContexts.push_back(context);
}

void Context::popCurrent()
{
    if (!currentContexts.empty())
        currentContexts.pop_back();
}

void Context::beginTransparencyLayer()
{
    saveGState();
    cairo_push_group(cr_);
    state_.alpha = 1; // the layer is laid down with the outer alpha once, at its end
}

void Context::endTransparencyLayer(double alpha)
{
    if (savedStates_.empty())
        return;
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.0, 1.0) * savedStates_.back().alpha);
    restoreGState();
}

void Context::endTransparencyLayer(double alpha, const std::function<void(Context&)>& drawMask)
{
    if (savedStates_.empty())
        return;
    cairo_pattern_t* content = cairo_pop_group(cr_);
    cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
    drawMask(*this);
    cairo_pattern_t* mask = cairo_pop_group(cr_);
    cairo_push_group(cr_);
    cairo_set_source(cr_, content);
    cairo_mask(cr_, mask);
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.0, 1.0) * savedStates_.back().alpha);
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(content);
    restoreGState();
}

void Context::saveGState()
{
    cairo_save(cr_);
    savedStates_.push_back(state_);
}

void Context::restoreGState()
{
    if (savedStates_.empty())
        return;
    cairo_restore(cr_);
    state_ = savedStates_.back();
    savedStates_.pop_back();
}

void Context::concatCTM(const AffineTransform& transform)
{
    concatIfInvertible(cr_, transform);
}

void Context::translateCTM(double tx, double ty)
{
    concatCTM(AffineTransform::translation(tx, ty));
}

void Context::scaleCTM(double sx, double sy)
{
    concatCTM(AffineTransform::scale(sx, sy));
}

void Context::rotateCTM(double radians)
{
    concatCTM(AffineTransform::rotation(radians));
}

AffineTransform Context::ctm() const
{
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return fromCairo(m);
}

Rect Context::clipBoundingBox() const
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

void Context::clipToRect(const Rect& rect)
{
    Path path;
    path.addRect(rect);
    clipToPath(path);
}

void Context::clipToPath(const Path& path)
{
    replacePath(path);
    cairo_clip(cr_);
}

void Context::setFillColor(const Color& color)
{
    state_.fill = color;
}

void Context::setStrokeColor(const Color& color)
{
    state_.stroke = color;
}

void Context::setLineWidth(double width)
{
    if (std::isfinite(width))
        cairo_set_line_width(cr_, std::max(0.0, width));
}

void Context::setLineJoin(LineJoin join)
{
    switch (join) {
    case LineJoin::Miter:
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
        break;
    case LineJoin::Round:
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        break;
    case LineJoin::Bevel:
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
        break;
    }
}

void Context::setLineCap(LineCap cap)
{
    switch (cap) {
    case LineCap::Butt:
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        break;
    case LineCap::Round:
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        break;
    case LineCap::Square:
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
        break;
    }
}

void Context::setAlpha(double alpha)
{
    if (!std::isnan(alpha))
        state_.alpha = std::clamp(alpha, 0.0, 1.0);
}

void Context::setSource(const Color& color)
{
    cairo_set_source_rgba(cr_, color.red, color.green, color.blue, color.alpha * state_.alpha);
}

void Context::replacePath(const Path& path)
{
    cairo_new_path(cr_);
    Point current;
    Point subpathStart;
    for (const Path::Element& e : path.elements()) {
        switch (e.type) {
        case Path::ElementType::MoveTo:
            cairo_move_to(cr_, e.points[0].x, e.points[0].y);
            current = subpathStart = e.points[0];
            break;
        case Path::ElementType::LineTo:
            cairo_line_to(cr_, e.points[0].x, e.points[0].y);
            current = e.points[0];
            break;
        case Path::ElementType::QuadCurveTo: {
            // Cairo only has cubics; this one traces exactly the same curve.
            const Point c = e.points[0];
            const Point end = e.points[1];
            cairo_curve_to(cr_, current.x + 2.0 / 3 * (c.x - current.x), current.y + 2.0 / 3 * (c.y - current.y),
                           end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y), end.x, end.y);
            current = end;
            break;
        }
        case Path::ElementType::Close:
            cairo_close_path(cr_);
            current = subpathStart;
            break;
        }
    }
}

void Context::fillPath(const Path& path)
{
    replacePath(path);
    setSource(state_.fill);
    cairo_fill(cr_);
}

void Context::strokePath(const Path& path)
{
    replacePath(path);
    setSource(state_.stroke);
    cairo_stroke(cr_);
}

void Context::fillRect(const Rect& rect)
{
    Path path;
    path.addRect(rect);
    fillPath(path);
}

void Context::strokeRect(const Rect& rect)
{
    Path path;
    path.addRect(rect);
    strokePath(path);
}

void Context::fillEllipseInRect(const Rect& rect)
{
    Path path;
    path.addEllipseInRect(rect);
    fillPath(path);
}

void Context::strokeEllipseInRect(const Rect& rect)
{
    Path path;
    path.addEllipseInRect(rect);
    strokePath(path);
}

void Context::clearRect(const Rect& rect)
{
    Path path;
    path.addRect(rect);
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    replacePath(path);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

namespace {

// Runs `paint` with an image pattern over the image's pixels whose user space is
// mapped so that the pixels fill `rect`, and clipped to it. Nothing for a rect that
// cannot be drawn into.
template <class Paint>
void paintImageInRect(cairo_t* cr, const Image& image, const Rect& rect, Paint paint)
{
    if (rect.isEmpty() || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return;
    // A surface of our own over the image's pixels, which cairo only reads: nothing is
    // shared between threads drawing the same image but the read-only pixel memory.
    const auto pixels = image.pixels();
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data())), CAIRO_FORMAT_ARGB32,
        image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
    cairo_save(cr);
    const auto pixelsToRect = AffineTransform::scale(rect.width() / image.pixelWidth(), rect.height() / image.pixelHeight())
                                  .concat(AffineTransform::translation(rect.minX(), rect.minY()));
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && concatIfInvertible(cr, pixelsToRect)) {
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, image.pixelWidth(), image.pixelHeight());
        cairo_clip(cr);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        // Shrinking by more than half needs the averaging filter to stay smooth; nearer
        // to its own size an image samples as well, and several times faster, bilinearly
        // (tiles are drawn within a factor of two of their level).
        cairo_matrix_t toDevice;
        cairo_get_matrix(cr, &toDevice);
        const bool shrinksMuch = std::hypot(toDevice.xx, toDevice.yx) < 0.5 || std::hypot(toDevice.xy, toDevice.yy) < 0.5;
        cairo_pattern_set_filter(pattern, shrinksMuch ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
        // Padding stops the filter from blending the border pixels with transparency.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        paint(pattern);
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
    // The pattern held a reference; the surface is gone once cairo_restore dropped it.
    cairo_surface_destroy(surface);
}

} // namespace

void Context::drawImage(const Image& image, const Rect& rect)
{
    paintImageInRect(cr_, image, rect, [&](cairo_pattern_t* pattern) {
        cairo_set_source(cr_, pattern);
        cairo_paint_with_alpha(cr_, state_.alpha);
    });
}

Size Context::drawText(const std::string& text, const Rect& rect, double fontSize, const Color& color,
                       TextAlignment alignment, bool bold)
{
    if (rect.isEmpty() || !isUsableFontSize(fontSize) || cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        return {};
    PangoLayout* layout = createTextLayout(cr_, text, fontSize, bold);
    const double maxWidth = double(INT_MAX) / PANGO_SCALE;
    pango_layout_set_width(layout, rect.width() < maxWidth ? int(rect.width() * PANGO_SCALE) : -1);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    switch (alignment) {
    case TextAlignment::Left:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    case TextAlignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case TextAlignment::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    }
    const Size size = layoutSize(layout);
    cairo_new_path(cr_);
    cairo_move_to(cr_, rect.minX(), rect.minY() + (rect.height() - size.height) / 2);
    setSource(color);
    pango_cairo_show_layout(cr_, layout);
    cairo_new_path(cr_);
    g_object_unref(layout);
    return {std::min(size.width, rect.width()), size.height};
}

Size Context::measureText(const std::string& text, double fontSize, bool bold)
{
    if (!isUsableFontSize(fontSize))
        return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    Size size;
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        PangoLayout* layout = createTextLayout(cr, text, fontSize, bold);
        size = layoutSize(layout);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    return size;
}

void Context::drawLinearGradient(const std::vector<Color>& colors, const std::vector<double>& locations, Point start,
                                 Point end)
{
    if (colors.empty() || (!locations.empty() && locations.size() != colors.size()))
        return;
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) || !std::isfinite(end.y))
        return;
    for (const double location : locations)
        if (!std::isfinite(location))
            return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (size_t i = 0; i < colors.size(); ++i) {
        const double evenly = colors.size() > 1 ? double(i) / double(colors.size() - 1) : 0;
        const double offset = locations.empty() ? evenly : locations[i];
        const Color& color = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(offset, 0.0, 1.0), color.red, color.green, color.blue,
                                          color.alpha);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    if (cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS) {
        cairo_save(cr_);
        cairo_set_source(cr_, pattern);
        cairo_paint_with_alpha(cr_, state_.alpha);
        cairo_restore(cr_);
    }
    cairo_pattern_destroy(pattern);
}


void Context::fillImageMask(const Image& mask, const Rect& rect)
{
    paintImageInRect(cr_, mask, rect, [&](cairo_pattern_t* pattern) {
        setSource(state_.fill);
        cairo_mask(cr_, pattern);
    });
}

namespace {

// A text block laid out by Pango, with the part of it that shows.
struct TextBlock {
    PangoLayout* layout = nullptr;
    Size size;          // of the lines shown, in points
    bool cut = false;   // lines below those shown are laid out too and must be clipped off
    Size natural;       // the widest line as laid out, before any limit on the width
};

// A limit on a side: 0 (none) unless positive and small enough for Pango units.
double sideLimit(double side)
{
    return side > 0 && side < double(INT_MAX) / PANGO_SCALE ? side : 0;
}

TextBlock layoutTextBlock(cairo_t* cr, const std::string& text, Size maxSize, const Context::TextStyle& style)
{
    using LineBreak = Context::LineBreak;
    TextBlock block;
    PangoLayout* layout = createTextLayout(cr, text, style.fontSize, style.bold);
    block.layout = layout;
    block.natural = layoutSize(layout);
    const double width = sideLimit(maxSize.width);
    const bool truncates = style.lineBreak == LineBreak::TruncateHead || style.lineBreak == LineBreak::TruncateMiddle
        || style.lineBreak == LineBreak::TruncateTail;

    // Every line of one font is as high as the first; the limits count whole lines.
    PangoRectangle first;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &first);
    const double lineHeight = double(first.height) / PANGO_SCALE;
    double lines = style.maxLines > 0 ? style.maxLines : INFINITY;
    if (sideLimit(maxSize.height) > 0 && lineHeight > 0)
        lines = std::min(lines, std::max(1.0, std::floor(maxSize.height / lineHeight + 1e-6)));

    pango_layout_set_single_paragraph_mode(layout, lines == 1);
    pango_layout_set_wrap(layout, style.lineBreak == LineBreak::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    switch (style.alignment) {
    case Context::TextAlignment::Left:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    case Context::TextAlignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case Context::TextAlignment::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    }
    // A clipped single line is not wrapped: it keeps no width (and so no alignment) when
    // it is wider than the rect, and is cut at the rect's edge when drawn.
    const bool clipsOneLine = lines == 1 && style.lineBreak == LineBreak::Clip;
    if (width > 0 && !(clipsOneLine && layoutSize(layout).width > width))
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
    if (width > 0 && truncates && std::isfinite(lines)) {
        pango_layout_set_ellipsize(layout, style.lineBreak == LineBreak::TruncateHead ? PANGO_ELLIPSIZE_START
                : style.lineBreak == LineBreak::TruncateMiddle                        ? PANGO_ELLIPSIZE_MIDDLE
                                                                                      : PANGO_ELLIPSIZE_END);
        // A height in lines would count per paragraph; a height in units counts them all.
        pango_layout_set_height(layout, lines == 1 ? -1 : int(std::ceil((lines * lineHeight + 0.5) * PANGO_SCALE)));
    }

    // The lines that show, also when the wrap modes or several paragraphs gave more.
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int shown = 0;
    double right = 0;
    double bottom = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        right = std::max(right, double(logical.width) / PANGO_SCALE);
        bottom = double(logical.y + logical.height) / PANGO_SCALE;
        ++shown;
    } while (shown < lines && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    block.cut = shown < pango_layout_get_line_count(layout);
    block.size = {width > 0 ? std::min(right, width) : right, bottom};
    return block;
}

} // namespace

Size Context::drawTextBlock(const std::string& text, const Rect& rect, const Color& color, const TextStyle& style)
{
    if (rect.isEmpty() || !std::isfinite(rect.width()) || !std::isfinite(rect.height())
        || !std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) || !isUsableFontSize(style.fontSize)
        || cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        return {};
    const TextBlock block = layoutTextBlock(cr_, text, {rect.width(), rect.height()}, style);
    const double top = rect.minY() + (rect.height() - block.size.height) / 2;
    cairo_save(cr_);
    cairo_new_path(cr_);
    // Glyphs may reach a little beyond their line; clip only where something must go.
    const double overhang = style.fontSize;
    const bool cutsWidth = pango_layout_get_width(block.layout) < 0 && block.natural.width > rect.width();
    const double x0 = cutsWidth ? rect.minX() : rect.minX() - overhang;
    const double x1 = cutsWidth ? rect.maxX() : rect.maxX() + overhang;
    const double y0 = block.cut ? top : top - overhang;
    const double y1 = top + block.size.height + (block.cut ? 0 : overhang);
    cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr_);
    cairo_move_to(cr_, rect.minX(), top);
    setSource(color);
    pango_cairo_show_layout(cr_, block.layout);
    cairo_new_path(cr_);
    cairo_restore(cr_);
    g_object_unref(block.layout);
    return {std::min(block.size.width, rect.width()), block.size.height};
}

Size Context::measureTextBlock(const std::string& text, Size maxSize, const TextStyle& style)
{
    if (!isUsableFontSize(style.fontSize))
        return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    Size size;
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        const TextBlock block = layoutTextBlock(cr, text, maxSize, style);
        size = block.size;
        g_object_unref(block.layout);
    }
    cairo_destroy(cr);
    return size;
}

} // namespace plexa
