// The nodes of the view layer and the modifiers that make them.

#include "platform/ui/View.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/ui/Node.h"

namespace sipo::ui {

namespace {

// Builds the view tree and turns it into a flat scene. The modifiers and factory functions wrap
// nodes in new nodes; layout() then measures the tree with size proposals and has it build scene
// nodes into final frames. Measuring passes a proposal down and a chosen size back up, with
// results cached in LayoutContext; building passes frames, an Environment copy, an id path and a
// parent index down. Stacks work out their children's sizes again from the frame they get, so
// size(), guide() and build() of a node must agree on proposals and environment. BuildContext
// appends nodes to the scene, which refer to one another by index.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double defaultSpacing = 8;

// Gives the distance from the container's leading edge to the content's. Content larger than its
// container gives a negative offset, so it spills over rather than shrinks: a size of 120 centred
// in 100 gives -10.
double alignOffset(double container, double size, HorizontalAlignment a) {
    switch (a) {
        case HorizontalAlignment::leading:
            return 0;
        case HorizontalAlignment::center:
            return (container - size) / 2;
        case HorizontalAlignment::trailing:
            return container - size;
    }
    return 0;
}

double alignOffset(double container, double size, VerticalAlignment a) {
    switch (a) {
        case VerticalAlignment::top:
            return 0;
        case VerticalAlignment::bottom:
            return container - size;
        // The text baselines land here too, so a container that aligns a single box by a baseline
        // centres it. Real baseline alignment is worked out in HStackNode::arrange.
        default:
            return (container - size) / 2;
    }
}

// Places a box of the given size in the container without resizing or clipping it. A 20 by 10 box
// centred in a 100 by 50 container at the origin gets its corner at (40, 20).
Rect aligned(Rect container, Size size, Alignment a) {
    return Rect(container.minX() + alignOffset(container.width(), size.width, a.horizontal),
                container.minY() + alignOffset(container.height(), size.height, a.vertical),
                size.width, size.height);
}

// Folds one more value into a running hash. The result depends on the order of the calls, so a
// width and height that trade places normally hash differently.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// Hashes the exact bit pattern, so two lengths that differ by a rounding error count as different
// cache entries.
std::uint64_t bits(double d) {
    return std::bit_cast<std::uint64_t>(d);
}

// NaN marks a missing proposal for a moment only: LayoutContext::measure replaces it before the
// key is looked up.
double orNan(const std::optional<double>& v) {
    return v ? *v : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// --- Environment and contexts ---------------------------------------------

std::uint64_t Environment::measureKey() const {
    // Condenses the settings that influence measuring into one number for the layout cache. A new
    // setting that can change a node's size has to be mixed in here, or measure() will hand back a
    // size cached under another environment. Colours, appearance and the disabled flag are not
    // read by the size() methods below, so they stay out and do not split the cache.
    std::uint64_t h = bits(font.size);
    h = mix(h, std::uint64_t(font.weight));
    h = mix(h, std::uint64_t(font.design));
    h = mix(h, font.monospacedDigits);
    h = mix(h, bits(tracking));
    // The added one keeps a limit of 0 lines, which becomes 1, apart from no limit, which is 0.
    h = mix(h, lineLimit ? std::uint64_t(*lineLimit) + 1 : 0);
    h = mix(h, std::uint64_t(controlSize));
    h = mix(h, std::uint64_t(axis));
    // The style is a function and cannot be compared by content, so its address stands for it.
    // View::buttonStyle allocates it once for that reason.
    h = mix(h, std::uint64_t(reinterpret_cast<std::uintptr_t>(buttonStyle.get())));
    return h;
}

// Turns a hierarchical level into a concrete colour relative to the current foreground. The
// untouched label colour uses the platform's semantic colours for its levels; a custom or
// translucent foreground is faded instead.
Rgba Environment::resolveLevel(HierarchicalStyle which) const {
    if (foreground.semanticRole() == Color::Role::labelColor && foreground.alphaFactor() == 1) {
        switch (which) {
            case HierarchicalStyle::primary:
                return resolve(Color::labelColor());
            case HierarchicalStyle::secondary:
                return resolve(Color::role(Color::Role::secondaryLabelColor));
            case HierarchicalStyle::tertiary:
                return resolve(Color::role(Color::Role::tertiaryLabelColor));
            case HierarchicalStyle::quaternary:
                return resolve(Color::labelColor().withAlphaComponent(0.1));
        }
    }
    // Indexed by the enum's integer value, so the entries must stay in the order of the
    // enumerators. A foreground with alpha 0.8 at the second entry comes out with alpha 0.4.
    static constexpr double factors[] = {1, 0.5, 0.26, 0.1};
    Rgba c = resolve(foreground);
    c.alpha *= factors[int(which)];
    return c;
}

// Replaces whatever depends on the environment with plain values, so the resulting paint can be
// used without an Environment. Gradient stops are resolved one by one and keep their locations; a
// material is carried over as it is.
ResolvedPaint Environment::resolve(const Paint& paint) const {
    ResolvedPaint r;
    if (auto* c = std::get_if<Color>(&paint.value)) {
        r.kind = ResolvedPaint::Kind::color;
        r.color = resolve(*c);
    } else if (auto* s = std::get_if<HierarchicalStyle>(&paint.value)) {
        r.kind = ResolvedPaint::Kind::color;
        r.color = resolveLevel(*s);
    } else if (auto* g = std::get_if<LinearGradientPaint>(&paint.value)) {
        r.kind = ResolvedPaint::Kind::linearGradient;
        for (const auto& stop : g->stops)
            r.stops.push_back({resolve(stop.color), stop.location});
        r.startPoint = g->startPoint;
        r.endPoint = g->endPoint;
    } else if (auto* m = std::get_if<Material>(&paint.value)) {
        r.kind = ResolvedPaint::Kind::material;
        r.material = *m;
    }
    return r;
}

// The node counts by its address, not by its content, so two identical nodes built separately have
// separate cache entries.
std::size_t LayoutContext::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.node);
    h = mix(h, bits(k.width));
    h = mix(h, bits(k.height));
    h = mix(h, k.env);
    return std::size_t(h);
}

// The cached way to ask a node for its size. Stacks measure a child several times at different
// proposals, and nested stacks multiply that, so without the cache the work would grow steeply
// with depth. The key joins the node, both proposed lengths and the environment's measuring key.
Size LayoutContext::measure(const Node& node, const Proposal& p, const Environment& env) {
    Key key{&node, orNan(p.width), orNan(p.height), env.measureKey()};
    // NaN never equals itself; use a fixed stand-in for "no proposal".
    if (!p.width)
        key.width = -1;
    if (!p.height)
        key.height = -1;
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    // The node may call back into this method for its children and so add to the cache. The new
    // entry is therefore inserted afterwards, with no iterator held across the call.
    Size s = node.size(p, env, *this);
    cache_.emplace(key, s);
    return s;
}

// Appends a node to the scene and returns its index, which callers pass on as the parent of what
// they build next. Parent, mask flag and scoped animation are overwritten here, so setting them on
// the node beforehand has no effect. A parent of -1 makes a root that is in no child list.
int BuildContext::add(SceneNode node, int parent, const Environment& env) {
    node.parent = parent;
    node.isMask = buildingMask;
    node.scopedAnimation = env.scopedAnimation;
    // Appending can move the stored nodes, so a reference into the list does not survive a later
    // add. Links are kept as indices for this reason.
    scene.nodes.push_back(std::move(node));
    int index = int(scene.nodes.size() - 1);
    if (parent >= 0)
        scene.nodes[std::size_t(parent)].children.push_back(index);
    return index;
}

// --- Leaves ------------------------------------------------------------------

namespace {

// Stands for no view at all. Stacks test isEmpty() and leave such a child out completely, so it
// costs no spacing either, unlike a view that merely has zero size.
class EmptyNode : public Node {
  public:
    Size size(const Proposal&, const Environment&, LayoutContext&) const override { return {}; }
    void build(Rect, const Environment&, BuildContext&, const std::string&, int) const override {}
    bool isEmpty() const override { return true; }
};

class TextNode : public Node {
  public:
    std::vector<TextRun> runs;
    bool bold = false;

    // Gathers the text settings from the environment. Measuring, baselines and drawing all go
    // through this method, which keeps the laid-out text and the drawn text in the same style.
    TextStyle style(const Environment& env) const {
        TextStyle s;
        s.font = env.font;
        // The node's own bold flag overrides the weight inherited from the environment.
        if (bold)
            s.font.weight = FontWeight::bold;
        s.tracking = env.tracking;
        s.lineLimit = env.lineLimit;
        s.alignment = env.textAlignment;
        s.truncation = env.truncation;
        return s;
    }
    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        std::optional<double> w = p.width;
        // An infinite width is the stack's way of asking how wide the text would like to be. It
        // becomes no width, which the metrics answer with a single line.
        if (w && std::isinf(*w))
            w.reset();
        return ctx.metrics.measure(runs, style(env), w).size;
    }
    std::optional<double> guide(VerticalAlignment which, const Proposal&, Size size,
                                const Environment& env, LayoutContext& ctx) const override {
        // Measures at the width the text was given, not the one proposed, since wrapping decides
        // where the last baseline falls. A guide other than the two baselines is reported as
        // absent, so the caller falls back to its own rule.
        auto m = ctx.metrics.measure(runs, style(env), size.width);
        if (which == VerticalAlignment::firstTextBaseline)
            return m.firstBaseline;
        if (which == VerticalAlignment::lastTextBaseline)
            return m.lastBaseline;
        return std::nullopt;
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        SceneNode n;
        n.id = path;
        n.kind = SceneNode::Kind::text;
        n.frame = frame;
        n.runs = runs;
        n.textStyle = style(env);
        n.textColor = env.foregroundColor();
        ctx.add(std::move(n), parent, env);
    }
};

class ImageNode : public Node {
  public:
    std::string symbol;
    ImageRef image;
    bool resizable = false;
    enum class Mode { none, fit, fill } mode = Mode::none;
    std::optional<bool> templateRendering;

    // A supplied image has its own size, while a named symbol is measured from the inherited font
    // and so scales with the surrounding text.
    Size natural(const Environment& env, LayoutContext& ctx) const {
        if (image)
            return image->size();
        return ctx.metrics.symbolSize(symbol, env.font.size, env.font.weight);
    }
    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        Size n = natural(env, ctx);
        if (!resizable)
            return n;
        // Without an aspect mode a resizable image stretches: each axis takes its proposal
        // independently and falls back to the natural length.
        if (mode == Mode::none)
            return Size{p.width.value_or(n.width), p.height.value_or(n.height)};
        // An image without area has no aspect ratio, and the divisions below would fail on it.
        if (n.width <= 0 || n.height <= 0)
            return n;
        if (!p.width && !p.height)
            return n;
        // Computes one scale for both axes. For a 40 by 20 image offered 100 by 30 the ratios are
        // 2.5 and 1.5, so fit gives 60 by 30 and fill gives 100 by 50. With one axis unproposed,
        // the other alone decides.
        double sx = p.width ? *p.width / n.width : infinity;
        double sy = p.height ? *p.height / n.height : infinity;
        double s;
        if (!p.width) {
            s = sy;
        } else if (!p.height) {
            s = sx;
        } else {
            s = mode == Mode::fit ? std::min(sx, sy) : std::max(sx, sy);
        }
        // An infinite scale arises when a stack probes for the largest size. The proposal is
        // returned as it is, with infinity for a missing axis, which marks the image as fully
        // flexible.
        if (std::isinf(s))
            return Size{p.width.value_or(infinity), p.height.value_or(infinity)};
        return Size{n.width * s, n.height * s};
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        SceneNode n;
        n.id = path;
        n.kind = SceneNode::Kind::image;
        n.frame = frame;
        n.image = image;
        // A symbol that comes inside an image brings its own point size and weight. One created by
        // name takes both from the environment's font, matching natural().
        if (image && image->kind() == sipo::Image::Kind::symbol) {
            n.symbolName = image->symbol().name;
            n.symbolPointSize = image->symbol().pointSize;
            n.symbolWeight = image->symbol().weight;
        } else if (!image) {
            n.symbolName = symbol;
            n.symbolPointSize = env.font.size;
            n.symbolWeight = env.font.weight;
        }
        // Named symbols count as templates by default and other images decide for themselves. An
        // explicit rendering mode set on the node overrides either.
        bool isTemplate = image ? image->isTemplate() : true;
        n.templateRendering = templateRendering.value_or(isTemplate);
        n.tint = env.foregroundColor();
        n.replacesSymbolDownUp = env.replaceSymbol;
        ctx.add(std::move(n), parent, env);
    }
};

class ShapeNode : public Node {
  public:
    ShapeSpec spec;
    Paint fill;
    bool filled = true;
    std::optional<Paint> stroke;
    double lineWidth = 0;
    bool inside = false;

    Size size(const Proposal& p, const Environment&, LayoutContext&) const override {
        // A shape has no size of its own and takes whatever it is offered, infinity included. The
        // 10 applies only to an axis with no proposal.
        return Size{p.width.value_or(10), p.height.value_or(10)};
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        SceneNode n;
        n.id = path;
        n.kind = SceneNode::Kind::shape;
        n.frame = frame;
        n.shape = spec;
        // Fill and stroke are independent. A node with neither still enters the scene, but with no
        // paint set here.
        if (filled)
            n.fill = env.resolve(fill);
        if (stroke) {
            n.stroke = env.resolve(*stroke);
            n.strokeWidth = lineWidth;
            n.strokeInside = inside;
        }
        ctx.add(std::move(n), parent, env);
    }
};

class SpacerNode : public Node {
  public:
    std::optional<double> minLength;
    Size size(const Proposal& p, const Environment& env, LayoutContext&) const override {
        // Takes the free length along the enclosing stack's axis and nothing across it, so it does
        // not make the stack thicker. An offer below the minimum is refused: with the default of
        // 8, an offer of 3 still gives 8 and the row overflows.
        double min = minLength.value_or(defaultSpacing);
        if (env.axis == StackAxis::horizontal)
            return Size{std::max(p.width.value_or(min), min), 0};
        if (env.axis == StackAxis::vertical)
            return Size{0, std::max(p.height.value_or(min), min)};
        // Outside a horizontal or vertical stack there is no main axis, so it spreads in both
        // directions.
        return Size{p.width.value_or(min), p.height.value_or(min)};
    }
    void build(Rect, const Environment&, BuildContext&, const std::string&, int) const override {}
    bool isSpacer() const override { return true; }
};

class DividerNode : public Node {
  public:
    Size size(const Proposal& p, const Environment& env, LayoutContext&) const override {
        // The line runs across the stack: in a row it is 1 wide and as tall as offered, otherwise
        // 1 high and as wide as offered. With no offer its length is 0, so it does not stretch a
        // stack that is being measured at its ideal size.
        if (env.axis == StackAxis::horizontal)
            return Size{1, p.height.value_or(0)};
        return Size{p.width.value_or(0), 1};
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        SceneNode n;
        n.id = path;
        n.kind = SceneNode::Kind::shape;
        n.frame = frame;
        n.fill.kind = ResolvedPaint::Kind::color;
        n.fill.color = env.resolve(Color::dynamic(Rgba{0, 0, 0, 0.1}, Rgba{1, 1, 1, 0.1}));
        ctx.add(std::move(n), parent, env);
    }
};

// --- Stacks ------------------------------------------------------------------

struct Children {
    std::vector<View> views;
};

// Sizes of stack children along the stack's axis, shared out the way the
// platform does: the least flexible child first, each offered an equal
// part of what is left, higher layout priorities before lower ones.
std::vector<Size> distribute(const std::vector<View>& children, const Proposal& p, bool horizontal,
                             double spacing, const Environment& env, LayoutContext& ctx) {
    // The result runs parallel to the children. Entries of empty children keep their default size,
    // and callers have to skip them just as this function does.
    std::vector<Size> sizes(children.size());
    std::vector<std::size_t> live;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i].node()->isEmpty())
            live.push_back(i);
    }
    auto propose = [&](double main) {
        return horizontal ? Proposal{main, p.height} : Proposal{p.width, main};
    };
    auto mainOf = [&](Size s) { return horizontal ? s.width : s.height; };
    std::optional<double> main = horizontal ? p.width : p.height;
    // With no finite length there is nothing to share out, so each child gets the stack's own
    // proposal and answers with its ideal or its largest size.
    if (!main || std::isinf(*main)) {
        for (auto i : live) {
            sizes[i] =
                ctx.measure(*children[i].node(),
                            horizontal ? Proposal{main, p.height} : Proposal{p.width, main}, env);
        }
        return sizes;
    }
    // Spacing is taken off before sharing, and only gaps between non-empty children count: three
    // of them in 200 with spacing 10 leave 180.
    double remaining = *main - spacing * double(live.empty() ? 0 : live.size() - 1);
    struct Item {
        std::size_t index;
        double priority, min, flex;
    };
    std::vector<Item> items;
    for (auto i : live) {
        const Node& n = *children[i].node();
        // Probes each child at zero and at infinity to find its range. A child of fixed size has a
        // flexibility of 0; a spacer answers 8 and infinity, so it comes last among children of
        // the same priority.
        double lo = mainOf(ctx.measure(n, propose(0), env));
        double hi = mainOf(ctx.measure(n, propose(infinity), env));
        items.push_back(Item{i, n.layoutPriority(), lo, hi - lo});
    }
    // Less flexible children go first so that what they leave unused flows to those that can
    // absorb it. The sort is stable, so equal children keep their order and the result does not
    // vary between passes.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        return a.flex < b.flex;
    });
    for (std::size_t k = 0; k < items.size();) {
        std::size_t end = k;
        while (end < items.size() && items[end].priority == items[k].priority)
            ++end;
        // Holds back the minimum lengths of all lower priorities before this group is served. With
        // 100 left and a later spacer that needs 8, the group shares 92.
        double reserved = 0;
        for (std::size_t j = end; j < items.size(); ++j)
            reserved += items[j].min;
        double available = remaining - reserved;
        for (std::size_t j = k; j < end; ++j) {
            // The share is recomputed after each child from what is really left. With 180
            // available, a child fixed at 50 and two shapes, the first is offered 60 and takes 50,
            // then each shape is offered 65. A negative remainder is offered as 0, so children may
            // still overflow at their minimum.
            double share = std::max(0.0, available / double(end - j));
            Size s = ctx.measure(*children[items[j].index].node(), propose(share), env);
            sizes[items[j].index] = s;
            available -= mainOf(s);
            remaining -= mainOf(s);
        }
        k = end;
    }
    return sizes;
}

// Builds the id path of a stack child. An explicit id replaces the position, so such a child keeps
// its path when siblings are inserted or reordered. Otherwise the index counts empty children too,
// so later siblings keep their paths when one before them becomes empty.
std::string childPath(const std::string& path, const View& child, std::size_t index) {
    if (const std::string* id = child.node()->explicitId())
        return path + "/#" + *id;
    return path + "/" + std::to_string(index);
}

class HStackNode : public Node {
  public:
    VerticalAlignment alignment = VerticalAlignment::center;
    double spacing = defaultSpacing;
    std::vector<View> children;

    struct Arrangement {
        std::vector<Size> sizes;
        std::vector<double> ys;  // offsets from the top
        Size size;
        double baseline = 0;
        bool hasBaseline = false;
    };

    // The shared core of size(), guide() and build(): it distributes the widths, then finds the
    // height and each child's vertical offset. Keeping it in one place makes the three agree.
    Arrangement arrange(const Proposal& p, const Environment& outer, LayoutContext& ctx) const {
        Environment env = outer;
        // Spacers and dividers read the axis to know which way to extend, so it has to be set
        // before children are measured.
        env.axis = StackAxis::horizontal;
        Arrangement a;
        a.sizes = distribute(children, p, true, spacing, env, ctx);
        a.ys.assign(children.size(), 0);
        double width = 0, height = 0;
        int count = 0;
        bool byGuide = alignment == VerticalAlignment::firstTextBaseline ||
                       alignment == VerticalAlignment::lastTextBaseline;
        double above = 0, below = 0;
        std::vector<double> guides(children.size(), 0);
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].node()->isEmpty())
                continue;
            ++count;
            width += a.sizes[i].width;
            height = std::max(height, a.sizes[i].height);
            if (byGuide) {
                // The child is asked for its guide at the size it has been given, because the
                // baseline of wrapped text depends on its width.
                auto g = children[i].node()->guide(
                    alignment, Proposal{a.sizes[i].width, a.sizes[i].height}, a.sizes[i], env, ctx);
                // A child without the guide, such as a shape, counts its bottom edge as its
                // baseline and so stands on the line.
                guides[i] = g.value_or(a.sizes[i].height);
                above = std::max(above, guides[i]);
                below = std::max(below, a.sizes[i].height - guides[i]);
            }
        }
        if (count > 1)
            width += spacing * (count - 1);
        if (byGuide) {
            // The height is the largest part above the common line plus the largest part below it,
            // which can exceed the tallest child. Heights of 20 and 30 with baselines at 15 and 22
            // give 22 above and 8 below: a height of 30, with offsets of 7 and 0.
            height = above + below;
            a.baseline = above;
            a.hasBaseline = true;
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            a.ys[i] =
                byGuide ? above - guides[i] : alignOffset(height, a.sizes[i].height, alignment);
        }
        a.size = Size{width, height};
        return a;
    }

    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        return arrange(p, env, ctx).size;
    }
    std::optional<double> guide(VerticalAlignment which, const Proposal& p, Size,
                                const Environment& env, LayoutContext& ctx) const override {
        auto a = arrange(p, env, ctx);
        // If the row was aligned by the guide being asked for, the common line is the answer. For
        // another guide, the first child that has one speaks for the row, moved by its offset.
        if (a.hasBaseline && which == alignment)
            return a.baseline;
        Environment inner = env;
        inner.axis = StackAxis::horizontal;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].node()->isEmpty())
                continue;
            auto g = children[i].node()->guide(which, Proposal{a.sizes[i].width, a.sizes[i].height},
                                               a.sizes[i], inner, ctx);
            if (g)
                return a.ys[i] + *g;
        }
        return std::nullopt;
    }
    void build(Rect frame, const Environment& outer, BuildContext& ctx, const std::string& path,
               int parent) const override {
        // Children are laid out anew for the final frame, which may differ from the proposal used
        // in measuring.
        auto a = arrange(Proposal{frame.width(), frame.height()}, outer, ctx.layout);
        Environment env = outer;
        env.axis = StackAxis::horizontal;
        double x = frame.minX();
        // Content is centred vertically in the frame but starts at its leading edge horizontally.
        // A frame of 40 around content 30 high leaves 5 above it.
        double top = frame.minY() + (frame.height() - a.size.height) / 2;
        bool first = true;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].node()->isEmpty())
                continue;
            if (!first)
                x += spacing;
            first = false;
            Rect r(x, top + a.ys[i], a.sizes[i].width, a.sizes[i].height);
            // Stacks add no scene node of their own: the children attach straight to the stack's
            // parent and differ by path alone.
            children[i].node()->build(r, env, ctx, childPath(path, children[i], i), parent);
            x += a.sizes[i].width;
        }
    }
};

class VStackNode : public Node {
  public:
    HorizontalAlignment alignment = HorizontalAlignment::center;
    double spacing = defaultSpacing;
    std::vector<View> children;

    // The height is the sum of the children plus the gaps, and the width is that of the widest
    // child. A column of one non-empty child has no spacing.
    Size size(const Proposal& p, const Environment& outer, LayoutContext& ctx) const override {
        Environment env = outer;
        env.axis = StackAxis::vertical;
        auto sizes = distribute(children, p, false, spacing, env, ctx);
        double width = 0, height = 0;
        int count = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].node()->isEmpty())
                continue;
            ++count;
            height += sizes[i].height;
            width = std::max(width, sizes[i].width);
        }
        if (count > 1)
            height += spacing * (count - 1);
        return Size{width, height};
    }
    std::optional<double> guide(VerticalAlignment which, const Proposal& p, Size,
                                const Environment& outer, LayoutContext& ctx) const override {
        Environment env = outer;
        env.axis = StackAxis::vertical;
        auto sizes = distribute(children, p, false, spacing, env, ctx);
        // The vertical positions have to be known first, since the loop below may run from the
        // bottom upwards.
        std::vector<double> ys(children.size(), 0);
        double y = 0;
        bool first = true;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].node()->isEmpty())
                continue;
            if (!first)
                y += spacing;
            first = false;
            ys[i] = y;
            y += sizes[i].height;
        }
        bool last = which == VerticalAlignment::lastTextBaseline;
        for (std::size_t k = 0; k < children.size(); ++k) {
            // The last baseline is searched from the bottom child up and other guides from the top
            // down, so a column lines up by its first or its last line of text.
            std::size_t i = last ? children.size() - 1 - k : k;
            if (children[i].node()->isEmpty())
                continue;
            auto g = children[i].node()->guide(which, Proposal{sizes[i].width, sizes[i].height},
                                               sizes[i], env, ctx);
            if (g)
                return ys[i] + *g;
        }
        return std::nullopt;
    }
    void build(Rect frame, const Environment& outer, BuildContext& ctx, const std::string& path,
               int parent) const override {
        Environment env = outer;
        env.axis = StackAxis::vertical;
        auto sizes = distribute(children, Proposal{frame.width(), frame.height()}, false, spacing,
                                env, ctx.layout);
        double width = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!children[i].node()->isEmpty())
                width = std::max(width, sizes[i].width);
        }
        // The column is as wide as its widest child and is centred as a block; the children are
        // then aligned inside that block, not in the whole frame. In a frame of 100 with a widest
        // child of 60, leading children start at 20.
        double left = frame.minX() + (frame.width() - width) / 2;
        double y = frame.minY();
        bool first = true;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].node()->isEmpty())
                continue;
            if (!first)
                y += spacing;
            first = false;
            Rect r(left + alignOffset(width, sizes[i].width, alignment), y, sizes[i].width,
                   sizes[i].height);
            children[i].node()->build(r, env, ctx, childPath(path, children[i], i), parent);
            y += sizes[i].height;
        }
    }
};

class ZStackNode : public Node {
  public:
    Alignment alignment;
    std::vector<View> children;

    // Every non-empty child gets the full proposal, and the stack becomes as wide as the widest
    // and as high as the highest, which can be two different children.
    Size size(const Proposal& p, const Environment& outer, LayoutContext& ctx) const override {
        Environment env = outer;
        env.axis = StackAxis::none;
        Size s;
        for (const auto& c : children) {
            if (c.node()->isEmpty())
                continue;
            Size cs = ctx.measure(*c.node(), p, env);
            s.width = std::max(s.width, cs.width);
            s.height = std::max(s.height, cs.height);
        }
        return s;
    }
    std::optional<double> guide(VerticalAlignment which, const Proposal& p, Size size,
                                const Environment& outer, LayoutContext& ctx) const override {
        Environment env = outer;
        env.axis = StackAxis::none;
        // The first child that has the guide answers for the whole stack. Its value is shifted by
        // where the child sits vertically: a child 20 high centred in 50 adds 15.
        for (const auto& c : children) {
            if (c.node()->isEmpty())
                continue;
            Size cs = ctx.measure(*c.node(), p, env);
            auto g = c.node()->guide(which, p, cs, env, ctx);
            if (g)
                return alignOffset(size.height, cs.height, alignment.vertical) + *g;
        }
        return std::nullopt;
    }
    void build(Rect frame, const Environment& outer, BuildContext& ctx, const std::string& path,
               int parent) const override {
        Environment env = outer;
        env.axis = StackAxis::none;
        Proposal p{frame.width(), frame.height()};
        for (std::size_t i = 0; i < children.size(); ++i) {
            const auto& c = children[i];
            if (c.node()->isEmpty())
                continue;
            // Children are measured against the final frame, so flexible ones fill it and the
            // others are aligned in it. They enter the scene in list order.
            Size cs = ctx.layout.measure(*c.node(), p, env);
            c.node()->build(aligned(frame, cs, alignment), env, ctx, childPath(path, c, i), parent);
        }
    }
};

// --- Modifiers -----------------------------------------------------------------

class ModifierNode : public Node {
  public:
    explicit ModifierNode(View child) : child(std::move(child)) {}
    View child;

    const Node& inner() const { return *child.node(); }
    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        return ctx.measure(inner(), p, env);
    }
    std::optional<double> guide(VerticalAlignment which, const Proposal& p, Size size,
                                const Environment& env, LayoutContext& ctx) const override {
        return inner().guide(which, p, size, env, ctx);
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        // The path is passed on unchanged, so a modifier that does not override this method leaves
        // no trace in the scene or in the ids.
        inner().build(frame, env, ctx, path, parent);
    }
    bool isEmpty() const override { return inner().isEmpty(); }
    bool isSpacer() const override { return inner().isSpacer(); }
    const std::string* explicitId() const override { return inner().explicitId(); }
    double layoutPriority() const override { return inner().layoutPriority(); }
};

class FrameNode : public ModifierNode {
  public:
    using ModifierNode::ModifierNode;
    Frame spec;

    bool flexible() const {
        return spec.minWidth || spec.maxWidth || spec.idealWidth || spec.minHeight ||
               spec.maxHeight || spec.idealHeight;
    }
    // The lower bound is applied last and so wins if the two conflict: 50 with a minimum of 80 and
    // a maximum of 60 gives 80.
    static double clampTo(double v, std::optional<double> lo, std::optional<double> hi) {
        if (hi)
            v = std::min(v, *hi);
        if (lo)
            v = std::max(v, *lo);
        return v;
    }
    // Works out what the child is offered. A fixed length replaces the proposal, limits clamp it,
    // and an ideal length applies only when nothing was proposed on that axis.
    Proposal childProposal(const Proposal& p) const {
        Proposal c = p;
        if (spec.width)
            c.width = spec.width;
        if (spec.height)
            c.height = spec.height;
        if (!spec.width) {
            if (c.width) {
                c.width = clampTo(*c.width, spec.minWidth, spec.maxWidth);
            } else if (spec.idealWidth) {
                c.width = spec.idealWidth;
            }
        }
        if (!spec.height) {
            if (c.height) {
                c.height = clampTo(*c.height, spec.minHeight, spec.maxHeight);
            } else if (spec.idealHeight) {
                c.height = spec.idealHeight;
            }
        }
        return c;
    }
    // Picks the frame's own length on one axis. Fixed wins outright, and with no limits the frame
    // hugs the child. Otherwise the proposal is clamped, with the child's length standing in for a
    // missing limit. For a child of 50 offered 300, a maximum of 200 gives 200, while a minimum of
    // 100 alone gives 100.
    static double resolveAxis(std::optional<double> fixed, std::optional<double> proposed,
                              std::optional<double> lo, std::optional<double> ideal,
                              std::optional<double> hi, double child) {
        if (fixed)
            return *fixed;
        if (!lo && !hi)
            return child;
        double v = proposed.value_or(ideal.value_or(child));
        double lower = lo.value_or(std::min(child, v));
        double upper = hi.value_or(std::max(child, lower));
        if (!hi)
            upper = std::max(child, lower);
        if (!lo)
            lower = std::min(child, upper);
        // std::clamp requires its bounds in order, and a minimum above the maximum would break
        // that, so they are sorted here.
        v = std::clamp(v, std::min(lower, upper), std::max(lower, upper));
        // With an infinite maximum and an infinite proposal there is no usable length, so the
        // child's own is taken. With a finite proposal of 300 the same frame fills 300.
        if (std::isinf(v))
            v = child;
        return v;
    }
    Size chosen(const Proposal& p, Size child) const {
        return Size{resolveAxis(spec.width, p.width, spec.minWidth, spec.idealWidth, spec.maxWidth,
                                child.width),
                    resolveAxis(spec.height, p.height, spec.minHeight, spec.idealHeight,
                                spec.maxHeight, child.height)};
    }
    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        return chosen(p, ctx.measure(inner(), childProposal(p), env));
    }
    std::optional<double> guide(VerticalAlignment which, const Proposal& p, Size size,
                                const Environment& env, LayoutContext& ctx) const override {
        // The incoming proposal is ignored in favour of the frame's chosen size, because build()
        // proposes from the final frame as well. Using another one could wrap text differently and
        // move the baseline.
        Proposal cp = childProposal(Proposal{size.width, size.height});
        (void)p;
        Size cs = ctx.measure(inner(), cp, env);
        auto g = inner().guide(which, cp, cs, env, ctx);
        if (!g)
            return std::nullopt;
        return alignOffset(size.height, cs.height, spec.alignment.vertical) + *g;
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        Proposal cp = childProposal(Proposal{frame.width(), frame.height()});
        Size cs = ctx.layout.measure(inner(), cp, env);
        // The child keeps its measured size and is aligned in the frame. If it is larger it sticks
        // out, since a frame does not clip.
        inner().build(aligned(frame, cs, spec.alignment), env, ctx, path, parent);
    }
};

class FixedSizeNode : public ModifierNode {
  public:
    using ModifierNode::ModifierNode;
    bool horizontal = true, vertical = true;
    // Dropping a proposed length makes the child answer with its ideal size on that axis. Text
    // with its width freed this way stays on one line instead of being wrapped or cut.
    Proposal childProposal(const Proposal& p) const {
        Proposal c = p;
        if (horizontal)
            c.width.reset();
        if (vertical)
            c.height.reset();
        return c;
    }
    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        return ctx.measure(inner(), childProposal(p), env);
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        // The child is measured at its ideal size again and centred, so in a frame that is too
        // small it overflows evenly on both sides rather than being squeezed.
        Size cs = ctx.layout.measure(inner(),
                                     childProposal(Proposal{frame.width(), frame.height()}), env);
        inner().build(aligned(frame, cs, Alignment::center()), env, ctx, path, parent);
    }
};

class PaddingNode : public ModifierNode {
  public:
    using ModifierNode::ModifierNode;
    EdgeInsets insets;
    // Takes the insets off the offer and never offers less than 0. A missing proposal stays
    // missing, so the child can still answer with its ideal size.
    Proposal childProposal(const Proposal& p) const {
        Proposal c = p;
        if (c.width)
            c.width = std::max(0.0, *c.width - insets.left - insets.right);
        if (c.height)
            c.height = std::max(0.0, *c.height - insets.top - insets.bottom);
        return c;
    }
    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        Size s = ctx.measure(inner(), childProposal(p), env);
        // The insets are added to what the child chose, not to what was offered: with 10 on each
        // side and an offer of 100, a child that takes 50 of its 80 gives 70.
        return Size{s.width + insets.left + insets.right, s.height + insets.top + insets.bottom};
    }
    std::optional<double> guide(VerticalAlignment which, const Proposal& p, Size size,
                                const Environment& env, LayoutContext& ctx) const override {
        Proposal cp = childProposal(p);
        Size cs{std::max(0.0, size.width - insets.left - insets.right),
                std::max(0.0, size.height - insets.top - insets.bottom)};
        auto g = inner().guide(which, cp, cs, env, ctx);
        if (!g)
            return std::nullopt;
        // The child's guide counts from the child's top, so the top inset is added to count from
        // the padded view's top.
        return insets.top + *g;
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        Rect r(frame.minX() + insets.left, frame.minY() + insets.top,
               std::max(0.0, frame.width() - insets.left - insets.right),
               std::max(0.0, frame.height() - insets.top - insets.bottom));
        inner().build(r, env, ctx, path, parent);
    }
};

class PositionNode : public ModifierNode {
  public:
    using ModifierNode::ModifierNode;
    double x = 0, y = 0;
    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        Size cs = ctx.measure(inner(), p, env);
        // A positioned view fills any finite space it is offered, since its coordinates refer to
        // that space. Where the offer is missing or infinite it takes the child's length.
        double w = p.width && !std::isinf(*p.width) ? *p.width : cs.width;
        double h = p.height && !std::isinf(*p.height) ? *p.height : cs.height;
        return Size{w, h};
    }
    std::optional<double> guide(VerticalAlignment, const Proposal&, Size, const Environment&,
                                LayoutContext&) const override {
        // The child lies at a free position, so its baselines mean nothing to the surrounding row
        // and are withheld.
        return std::nullopt;
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        Size cs = ctx.layout.measure(inner(), Proposal{frame.width(), frame.height()}, env);
        // The coordinates name the child's centre. At (50, 40) a child of 20 by 10 has its corner
        // at (40, 35) from the frame's corner.
        Rect r(frame.minX() + x - cs.width / 2, frame.minY() + y - cs.height / 2, cs.width,
               cs.height);
        inner().build(r, env, ctx, path, parent);
    }
};

// Draws a second view behind or over the child. Size, guides and priority come from the child
// alone, so a decoration does not affect layout, however large it is.
class DecorationNode : public ModifierNode {
  public:
    DecorationNode(View child, View decoration, Alignment alignment, bool behind)
        : ModifierNode(std::move(child)),
          decoration(std::move(decoration)),
          alignment(alignment),
          behind(behind) {}
    View decoration;
    Alignment alignment;
    bool behind;

    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        Environment denv = env;
        // The decoration does not belong to the surrounding stack, so a spacer or divider inside
        // it must not take up that stack's axis.
        denv.axis = StackAxis::none;
        auto decorate = [&] {
            // The decoration is offered exactly the child's frame. Shapes fill it, while a view of
            // fixed size is aligned in it and may reach beyond.
            Size ds = ctx.layout.measure(*decoration.node(),
                                         Proposal{frame.width(), frame.height()}, denv);
            decoration.node()->build(aligned(frame, ds, alignment), denv, ctx,
                                     path + (behind ? "/bg" : "/ov"), parent);
        };
        // The order of these calls is the order in which the nodes enter the scene, and it is what
        // separates a background from an overlay.
        if (behind)
            decorate();
        inner().build(frame, env, ctx, path, parent);
        if (!behind)
            decorate();
    }
};

class GuideNode : public ModifierNode {
  public:
    using ModifierNode::ModifierNode;
    VerticalAlignment which = VerticalAlignment::firstTextBaseline;
    std::function<double(Size)> value;
    std::optional<double> guide(VerticalAlignment w, const Proposal& p, Size size,
                                const Environment& env, LayoutContext& ctx) const override {
        // Replaces one guide by a value computed from the view's size, counted from its top. Any
        // other guide is still answered by the child.
        if (w == which)
            return value(size);
        return inner().guide(w, p, size, env, ctx);
    }
};

class PriorityNode : public ModifierNode {
  public:
    using ModifierNode::ModifierNode;
    double priority = 0;
    // Hides a priority set further in, so with nested calls the outermost one counts. distribute()
    // reads it to decide who is served first.
    double layoutPriority() const override { return priority; }
};

// Changes settings for one subtree. The change is made to a copy, so siblings and parents do not
// see it, and it must be repeated in all three passes, or the child would be measured and drawn
// with different settings. An outer change runs before an inner one, so the inner one can override
// or combine with it.
class EnvironmentNode : public ModifierNode {
  public:
    using ModifierNode::ModifierNode;
    std::function<void(Environment&)> change;
    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        Environment e = env;
        change(e);
        return ctx.measure(inner(), p, e);
    }
    std::optional<double> guide(VerticalAlignment which, const Proposal& p, Size size,
                                const Environment& env, LayoutContext& ctx) const override {
        Environment e = env;
        change(e);
        return inner().guide(which, p, size, e, ctx);
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        Environment e = env;
        change(e);
        inner().build(frame, e, ctx, path, parent);
    }
};

// A modifier that draws: a group node over its content.
class EffectNode : public ModifierNode {
  public:
    EffectNode(View child, std::string name,
               std::function<void(SceneNode&, const Environment&)> configure)
        : ModifierNode(std::move(child)), name(std::move(name)), configure(std::move(configure)) {}
    std::string name;
    std::function<void(SceneNode&, const Environment&)> configure;
    std::shared_ptr<const Interaction> interaction;

    // Adds the group node that carries the effect and returns its index, so the content can be
    // attached beneath it. The effect lives in this node alone and leaves the measured size as it
    // was.
    int group(Rect frame, const Environment& env, BuildContext& ctx, const std::string& id,
              int parent) const {
        SceneNode n;
        n.id = id;
        n.frame = frame;
        if (configure)
            configure(n, env);
        if (interaction) {
            // The interaction is shared by the view tree and is constant. A copy is made so that
            // the state of this one pass does not leak into the next layout of the same view.
            auto i = std::make_shared<Interaction>(*interaction);
            i->disabled = i->disabled || env.disabled;
            n.interaction = std::move(i);
        }
        // With hit testing off, just the hover and tap handlers are removed. Help text,
        // accessibility label, task and default action stay in place.
        if (!env.hitTesting && n.interaction) {
            auto i = std::make_shared<Interaction>(*n.interaction);
            i->onHover = nullptr;
            i->onTap = nullptr;
            n.interaction = std::move(i);
        }
        return ctx.add(std::move(n), parent, env);
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        // The effect's name becomes part of the path, so adding or removing an effect changes the
        // ids of everything inside it.
        std::string id = path + "/" + name;
        int g = group(frame, env, ctx, id, parent);
        inner().build(frame, env, ctx, id, g);
    }
};

class IdNode : public ModifierNode {
  public:
    IdNode(View child, std::string id) : ModifierNode(std::move(child)), key(std::move(id)) {}
    std::string key;
    const std::string* explicitId() const override { return &key; }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        // A stack may already have ended the path with this key through childPath(). Then it is
        // used as it is, otherwise the key is appended: both "r/#a" and "r" lead to "r/#a" for the
        // key "a".
        std::string suffix = "#" + key;
        std::string id = path;
        if (id.size() < suffix.size() ||
            id.compare(id.size() - suffix.size(), suffix.size(), suffix) != 0) {
            id += "/" + suffix;
        }
        SceneNode n;
        n.id = id;
        n.frame = frame;
        int g = ctx.add(std::move(n), parent, env);
        inner().build(frame, env, ctx, id, g);
    }
};

class MaskNode : public ModifierNode {
  public:
    MaskNode(View child, View mask, Alignment alignment)
        : ModifierNode(std::move(child)), maskView(std::move(mask)), alignment(alignment) {}
    View maskView;
    Alignment alignment;
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        std::string id = path + "/mask";
        SceneNode n;
        n.id = id;
        n.frame = frame;
        int g = ctx.add(std::move(n), parent, env);
        inner().build(frame, env, ctx, id, g);
        // The mask's own root, outside the group's children.
        bool wasMask = ctx.buildingMask;
        // Nodes added while this flag is set are marked as mask nodes. The earlier value is saved
        // and put back, not simply cleared, because a mask can itself contain a masked view.
        ctx.buildingMask = true;
        SceneNode m;
        m.id = id + "/shape";
        m.frame = frame;
        // Added without a parent, so the mask's root does not show up among the group's children
        // as ordinary content. The links in both directions are then set by hand, through indices,
        // since the add may have moved the group node.
        int root = ctx.add(std::move(m), -1, env);
        ctx.at(root).parent = g;
        ctx.at(g).mask = root;
        Environment menv = env;
        menv.axis = StackAxis::none;
        Size ms =
            ctx.layout.measure(*maskView.node(), Proposal{frame.width(), frame.height()}, menv);
        maskView.node()->build(aligned(frame, ms, alignment), menv, ctx, id + "/shape", root);
        ctx.buildingMask = wasMask;
    }
};

class AnimationNode : public ModifierNode {
  public:
    using ModifierNode::ModifierNode;
    std::optional<Animation> animation;
    AnimationValue value;
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        Environment e = env;
        // Asks the host whether the watched value differs from the one it knows for this path.
        // Only on a change does the animation apply, and BuildContext::add then stamps it on the
        // nodes below. With no hooks there is no animation from here.
        bool changed =
            ctx.layout.hooks && ctx.layout.hooks->animationValueChanged(path + "/animation", value);
        // An empty animation is assigned as well, so a change under it switches off an animation
        // inherited from further out. Without a change the inherited one stays.
        if (changed)
            e.scopedAnimation = animation;
        inner().build(frame, e, ctx, path, parent);
    }
};

class ButtonNode : public Node {
  public:
    std::function<void()> action;
    View label;

    View styled(const Environment& env, bool pressed) const {
        // Both a missing pointer and an empty function have to be checked, since calling an empty
        // std::function throws. The label is then used as it is.
        if (!env.buttonStyle || !*env.buttonStyle)
            return label;
        return (*env.buttonStyle)(label, pressed);
    }
    Size size(const Proposal& p, const Environment& env, LayoutContext& ctx) const override {
        // Size and guide use the style's unpressed look, so holding the button down does not shift
        // the layout around it.
        View v = styled(env, false);
        return v.node()->size(p, env, ctx);
    }
    std::optional<double> guide(VerticalAlignment which, const Proposal& p, Size size,
                                const Environment& env, LayoutContext& ctx) const override {
        View v = styled(env, false);
        return v.node()->guide(which, p, size, env, ctx);
    }
    void build(Rect frame, const Environment& env, BuildContext& ctx, const std::string& path,
               int parent) const override {
        std::string id = path + "/button";
        // The host is asked by the same id that the node below is given. If the two differed, the
        // pressed look would not appear.
        bool pressed = ctx.layout.hooks && ctx.layout.hooks->isPressed(id);
        SceneNode n;
        n.id = id;
        n.frame = frame;
        auto interaction = std::make_shared<Interaction>();
        interaction->isButton = true;
        interaction->disabled = env.disabled;
        // With hit testing off the button keeps its node and its look but has no action. A
        // disabled button does keep its action and is marked by the flag.
        if (env.hitTesting)
            interaction->onTap = action;
        n.interaction = std::move(interaction);
        int g = ctx.add(std::move(n), parent, env);
        View v = styled(env, pressed);
        v.node()->build(frame, env, ctx, id, g);
    }
};

template <class T, class... Args>
View make(Args&&... args) {
    return View(std::make_shared<T>(std::forward<Args>(args)...));
}

template <class T>
std::shared_ptr<T> modifier(const View& child) {
    return std::make_shared<T>(child);
}

View effect(const View& child, std::string name,
            std::function<void(SceneNode&, const Environment&)> configure) {
    return View(std::make_shared<EffectNode>(child, std::move(name), std::move(configure)));
}

// Makes a group node that carries an interaction and no visual change. The fill function runs
// once, before this returns, so callers may capture their arguments by reference and move out of
// them.
View interactive(const View& child, std::string name,
                 const std::function<void(Interaction&)>& fill) {
    auto node = std::make_shared<EffectNode>(child, std::move(name), nullptr);
    auto interaction = std::make_shared<Interaction>();
    fill(*interaction);
    node->interaction = std::move(interaction);
    return View(node);
}

// The change is stored and runs later, several times per layout. It must therefore capture by
// value and give the same result on each run.
View environment(const View& child, std::function<void(Environment&)> change) {
    auto n = modifier<EnvironmentNode>(child);
    n->change = std::move(change);
    return View(n);
}

}  // namespace

// --- View --------------------------------------------------------------------

View::View() : node_(std::make_shared<EmptyNode>()) {}

View View::frame(double width, double height, Alignment alignment) const {
    Frame f;
    f.width = width;
    f.height = height;
    f.alignment = alignment;
    return frame(f);
}

// The existing node is wrapped, not altered, as with the other modifiers. A view can be reused
// after a modifier was applied, and the order of calls is the order of nesting.
View View::frame(const Frame& spec) const {
    auto n = modifier<FrameNode>(*this);
    n->spec = spec;
    return View(n);
}

View View::fixedSize(bool horizontal, bool vertical) const {
    auto n = modifier<FixedSizeNode>(*this);
    n->horizontal = horizontal;
    n->vertical = vertical;
    return View(n);
}

View View::padding(double amount) const {
    return padding(Edges::all, amount);
}

// Leading maps to left and trailing to right. Edges that are not selected keep the default inset.
View View::padding(Edges edges, double amount) const {
    EdgeInsets e;
    if (contains(edges, Edges::top))
        e.top = amount;
    if (contains(edges, Edges::leading))
        e.left = amount;
    if (contains(edges, Edges::bottom))
        e.bottom = amount;
    if (contains(edges, Edges::trailing))
        e.right = amount;
    return padding(e);
}

View View::padding(EdgeInsets insets) const {
    auto n = modifier<PaddingNode>(*this);
    n->insets = insets;
    return View(n);
}

View View::position(double x, double y) const {
    auto n = modifier<PositionNode>(*this);
    n->x = x;
    n->y = y;
    return View(n);
}

View View::background(View background, Alignment alignment) const {
    return View(std::make_shared<DecorationNode>(*this, std::move(background), alignment, true));
}

View View::background(Paint paint, const Shape& shape) const {
    // The filled shape becomes an ordinary background view. It takes the full frame it is offered,
    // so the paint covers the content with any padding applied before this call.
    return background(shape.fill(std::move(paint)));
}

View View::overlay(View overlay, Alignment alignment) const {
    return View(std::make_shared<DecorationNode>(*this, std::move(overlay), alignment, false));
}

View View::alignmentGuide(VerticalAlignment guide, std::function<double(Size)> value) const {
    auto n = modifier<GuideNode>(*this);
    n->which = guide;
    n->value = std::move(value);
    return View(n);
}

View View::layoutPriority(double priority) const {
    auto n = modifier<PriorityNode>(*this);
    n->priority = priority;
    return View(n);
}

// Moves the drawing only. The view still occupies its old place in the layout, because the group
// node records the shift and the measured size stays the same.
View View::offset(double x, double y) const {
    return effect(*this, "offset", [x, y](SceneNode& n, const Environment&) {
        n.offsetX = x;
        n.offsetY = y;
    });
}

View View::opacity(double opacity) const {
    return effect(*this, "opacity",
                  [opacity](SceneNode& n, const Environment&) { n.opacity = opacity; });
}

View View::scaleEffect(double scale, UnitPoint anchor) const {
    return scaleEffect(scale, scale, anchor);
}

View View::scaleEffect(double x, double y, UnitPoint anchor) const {
    return effect(*this, "scale", [x, y, anchor](SceneNode& n, const Environment&) {
        n.scaleX = x;
        n.scaleY = y;
        n.scaleAnchor = anchor;
    });
}

View View::rotation3DEffect(Rotation3D rotation) const {
    return effect(*this, "rotation",
                  [rotation](SceneNode& n, const Environment&) { n.rotation = rotation; });
}

View View::rotation3DEffect(double degrees, Axis3D axis, UnitPoint anchor, double anchorZ,
                            double perspective) const {
    return rotation3DEffect(Rotation3D{degrees, axis, anchor, anchorZ, perspective});
}

View View::shadow(Color color, double radius, double x, double y) const {
    // The colour is resolved while building, when the appearance is known, and so follows a change
    // of appearance set further out.
    return effect(*this, "shadow", [color, radius, x, y](SceneNode& n, const Environment& env) {
        n.shadow = ResolvedShadow{env.resolve(color), radius, x, y};
    });
}

View View::brightness(double amount) const {
    return effect(*this, "brightness",
                  [amount](SceneNode& n, const Environment&) { n.brightness = amount; });
}

View View::mask(View mask, Alignment alignment) const {
    return View(std::make_shared<MaskNode>(*this, std::move(mask), alignment));
}

View View::clipShape(const Shape& shape) const {
    // The outline is copied out first, so the stored function does not depend on the caller's
    // shape still existing.
    ShapeSpec spec = shape.spec();
    return effect(*this, "clip", [spec](SceneNode& n, const Environment&) { n.clip = spec; });
}

View View::zIndex(double z) const {
    return effect(*this, "z", [z](SceneNode& n, const Environment&) { n.zIndex = z; });
}

View View::id(std::string id) const {
    return View(std::make_shared<IdNode>(*this, std::move(id)));
}

View View::transition(Transition transition) const {
    // The host reads the transition off the group when the view is inserted
    // or removed.
    auto n = std::make_shared<EffectNode>(
        *this, "transition",
        [transition](SceneNode& s, const Environment&) { s.transitionSpec = transition; });
    return View(n);
}

View View::animation(std::optional<Animation> animation, AnimationValue value) const {
    auto n = modifier<AnimationNode>(*this);
    n->animation = animation;
    n->value = std::move(value);
    return View(n);
}

View View::contentTransitionSymbolReplace() const {
    return environment(*this, [](Environment& e) { e.replaceSymbol = true; });
}

View View::onHover(std::function<void(bool)> action) const {
    return interactive(*this, "hover", [&](Interaction& i) { i.onHover = std::move(action); });
}

View View::onTapGesture(std::function<void()> action) const {
    return interactive(*this, "tap", [&](Interaction& i) { i.onTap = std::move(action); });
}

View View::help(std::string text) const {
    return interactive(*this, "help", [&](Interaction& i) { i.help = std::move(text); });
}

View View::accessibilityLabel(std::string text) const {
    return interactive(*this, "label",
                       [&](Interaction& i) { i.accessibilityLabel = std::move(text); });
}

View View::allowsHitTesting(bool enabled) const {
    return environment(*this,
                       [enabled](Environment& e) { e.hitTesting = e.hitTesting && enabled; });
}

View View::task(std::function<Task()> start) const {
    return interactive(*this, "task", [&](Interaction& i) { i.task = std::move(start); });
}

View View::keyboardShortcutDefaultAction() const {
    return interactive(*this, "default", [&](Interaction& i) { i.isDefaultAction = true; });
}

View View::font(Font font) const {
    return environment(*this, [font](Environment& e) { e.font = font; });
}

View View::fontWeight(FontWeight weight) const {
    return environment(*this, [weight](Environment& e) { e.font.weight = weight; });
}

View View::monospacedDigit() const {
    return environment(*this, [](Environment& e) { e.font.monospacedDigits = true; });
}

View View::tracking(double tracking) const {
    return environment(*this, [tracking](Environment& e) { e.tracking = tracking; });
}

View View::foregroundStyle(Paint paint) const {
    return environment(*this, [paint](Environment& e) {
        // A colour also resets the level, or a level set further out would go on dimming the new
        // colour. A level alone keeps the colour and changes its strength. Text and symbols take a
        // single colour, so a gradient is reduced to its first stop.
        if (auto* c = std::get_if<Color>(&paint.value)) {
            e.foreground = *c;
            e.level = HierarchicalStyle::primary;
        } else if (auto* s = std::get_if<HierarchicalStyle>(&paint.value)) {
            e.level = *s;
        } else if (auto* g = std::get_if<LinearGradientPaint>(&paint.value)) {
            if (!g->stops.empty())
                e.foreground = g->stops.front().color;
            e.level = HierarchicalStyle::primary;
        }
    });
}

View View::lineLimit(std::optional<int> lines) const {
    return environment(*this, [lines](Environment& e) { e.lineLimit = lines; });
}

View View::multilineTextAlignment(TextAlignment alignment) const {
    return environment(*this, [alignment](Environment& e) { e.textAlignment = alignment; });
}

View View::truncationMode(TruncationMode mode) const {
    return environment(*this, [mode](Environment& e) { e.truncation = mode; });
}

View View::tint(Color color) const {
    return environment(*this, [color](Environment& e) { e.tint = color; });
}

View View::disabled(bool disabled) const {
    // Once an outer view is disabled, an inner call with false does not enable its content.
    return environment(*this, [disabled](Environment& e) { e.disabled = e.disabled || disabled; });
}

View View::controlSize(ControlSize size) const {
    return environment(*this, [size](Environment& e) { e.controlSize = size; });
}

View View::buttonStyle(ButtonStyle style) const {
    // Allocated here, once, not inside the stored function. The address is part of the measuring
    // key, and a new one on each pass would keep cached sizes from being found.
    auto shared = std::make_shared<const ButtonStyle>(std::move(style));
    return environment(*this, [shared](Environment& e) { e.buttonStyle = shared; });
}

View View::appearance(Appearance appearance) const {
    return environment(*this, [appearance](Environment& e) { e.appearance = appearance; });
}

// --- Leaves and stacks -------------------------------------------------------------

Text::Text(std::string text) {
    auto n = std::make_shared<TextNode>();
    n->runs.push_back(TextRun{std::move(text), false});
    node_ = n;
}

Text Text::markdown(const std::string& markdown) {
    // The empty text merely supplies an object to return; its node is replaced by one holding the
    // parsed runs.
    Text t("");
    auto n = std::make_shared<TextNode>();
    n->runs = parseInlineMarkdown(markdown);
    t.node_ = n;
    return t;
}

Text Text::bold() const {
    Text t = *this;
    // Copies the node and marks the copy, so the original text stays as it was. The cast relies on
    // a Text holding a TextNode, which the constructor and markdown() set up.
    auto n = std::make_shared<TextNode>(static_cast<const TextNode&>(*node_));
    n->bold = true;
    t.node_ = n;
    return t;
}

Image::Image(ImageRef image) {
    auto n = std::make_shared<ImageNode>();
    n->image = std::move(image);
    node_ = n;
}

Image Image::system(std::string name) {
    Image i;
    auto n = std::make_shared<ImageNode>();
    n->symbol = std::move(name);
    i.node_ = n;
    return i;
}

namespace {
template <class F>
Image changed(const Image& image, const std::shared_ptr<const Node>& node, F f) {
    auto n = std::make_shared<ImageNode>(static_cast<const ImageNode&>(*node));
    f(*n);
    Image copy = image;
    static_cast<View&>(copy) = View(n);
    return copy;
}
}  // namespace

Image Image::resizable() const {
    return changed(*this, node_, [](ImageNode& n) { n.resizable = true; });
}
Image Image::aspectRatioFit() const {
    return changed(*this, node_, [](ImageNode& n) { n.mode = ImageNode::Mode::fit; });
}
Image Image::aspectRatioFill() const {
    return changed(*this, node_, [](ImageNode& n) { n.mode = ImageNode::Mode::fill; });
}
Image Image::renderingModeTemplate() const {
    return changed(*this, node_, [](ImageNode& n) { n.templateRendering = true; });
}
Image Image::renderingModeOriginal() const {
    return changed(*this, node_, [](ImageNode& n) { n.templateRendering = false; });
}

Shape::Shape(ShapeSpec spec) : spec_(spec) {
    // A shape used directly as a view is drawn with the default fill. The specification is set in
    // the initializer list, before fill() copies it.
    node_ = fill().node();
}

View Shape::fill(Paint paint) const {
    auto n = std::make_shared<ShapeNode>();
    n->spec = spec_;
    n->fill = std::move(paint);
    return View(n);
}

View Shape::stroke(Paint paint, double lineWidth) const {
    auto n = std::make_shared<ShapeNode>();
    n->spec = spec_;
    // Filling is on by default in the node, so an outline has to turn it off.
    n->filled = false;
    n->stroke = std::move(paint);
    n->lineWidth = lineWidth;
    return View(n);
}

View Shape::strokeBorder(Paint paint, double lineWidth) const {
    auto n = std::make_shared<ShapeNode>();
    n->spec = spec_;
    n->filled = false;
    n->stroke = std::move(paint);
    n->lineWidth = lineWidth;
    n->inside = true;
    return View(n);
}

Shape Rectangle() {
    return Shape(ShapeSpec{});
}

Shape RoundedRectangle(double r, RoundedCornerStyle style) {
    return Shape(ShapeSpec{ShapeSpec::Kind::roundedRectangle, {r, r, r, r}, style});
}

Shape UnevenRoundedRectangle(double topLeading, double bottomLeading, double bottomTrailing,
                             double topTrailing, RoundedCornerStyle style) {
    return Shape(ShapeSpec{ShapeSpec::Kind::roundedRectangle,
                           {topLeading, topTrailing, bottomTrailing, bottomLeading},
                           style});
}

Shape Capsule() {
    return Shape(ShapeSpec{ShapeSpec::Kind::capsule, {}, RoundedCornerStyle::circular});
}
Shape Circle() {
    return Shape(ShapeSpec{ShapeSpec::Kind::circle, {}, RoundedCornerStyle::circular});
}
Shape Ellipse() {
    return Shape(ShapeSpec{ShapeSpec::Kind::ellipse, {}, RoundedCornerStyle::circular});
}

View HStack(std::vector<View> children) {
    return HStack({VerticalAlignment::center, std::nullopt}, std::move(children));
}

View HStack(StackOptions<VerticalAlignment> options, std::vector<View> children) {
    auto n = std::make_shared<HStackNode>();
    n->alignment = options.alignment;
    // An unset spacing becomes 8, while an explicit 0 is kept and lets the children touch.
    n->spacing = options.spacing.value_or(defaultSpacing);
    n->children = std::move(children);
    return View(n);
}

View VStack(std::vector<View> children) {
    return VStack({HorizontalAlignment::center, std::nullopt}, std::move(children));
}

View VStack(StackOptions<HorizontalAlignment> options, std::vector<View> children) {
    auto n = std::make_shared<VStackNode>();
    n->alignment = options.alignment;
    n->spacing = options.spacing.value_or(defaultSpacing);
    n->children = std::move(children);
    return View(n);
}

View ZStack(std::vector<View> children) {
    return ZStack(Alignment::center(), std::move(children));
}

View ZStack(Alignment alignment, std::vector<View> children) {
    auto n = std::make_shared<ZStackNode>();
    n->alignment = alignment;
    n->children = std::move(children);
    return View(n);
}

View Spacer(std::optional<double> minLength) {
    auto n = std::make_shared<SpacerNode>();
    n->minLength = minLength;
    return View(n);
}

View Divider() {
    return make<DividerNode>();
}

View Fill(Paint paint) {
    return Rectangle().fill(std::move(paint));
}
View ColorView(Color color) {
    return Fill(color);
}

View LinearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end) {
    return Fill(LinearGradientPaint{std::move(stops), start, end});
}

View LinearGradient(std::vector<Color> colors, UnitPoint start, UnitPoint end) {
    return Fill(linearGradient(std::move(colors), start, end));
}

View MaterialView(Material material) {
    return Fill(material);
}

View Button(std::function<void()> action, View label) {
    auto n = std::make_shared<ButtonNode>();
    n->action = std::move(action);
    n->label = std::move(label);
    return View(n);
}

View Button(const std::string& title, std::function<void()> action) {
    return Button(std::move(action), Text(title));
}

ButtonStyle plainButtonStyle() {
    // The opacity is applied in both states, even at 1, so the scene has the same nodes and ids
    // whether or not the button is pressed.
    return [](View label, bool isPressed) { return label.opacity(isPressed ? 0.6 : 1); };
}

ButtonStyle borderedButtonStyle() {
    return [](View label, bool isPressed) {
        // The order matters: padding comes first so that background and border surround it, and
        // brightness last so that it affects the whole button. A label of 40 by 16 becomes 60 by
        // 22.
        return label.padding(Edges::horizontal, 10)
            .padding(Edges::vertical, 3)
            .background(
                RoundedRectangle(5).fill(Color::dynamic(Rgba{1, 1, 1, 1}, Rgba{1, 1, 1, 0.2})))
            .overlay(RoundedRectangle(5).strokeBorder(Color(0, 0, 0, 0.15), 0.5))
            .brightness(isPressed ? -0.08 : 0);
    };
}

ButtonStyle borderedProminentButtonStyle() {
    return [](View label, bool isPressed) {
        // White is set innermost and so reaches the label alone. The background lies outside that
        // change, and its primary level resolves to the foreground colour around the button.
        return label.foregroundStyle(Color(1, 1, 1))
            .padding(Edges::horizontal, 14)
            .padding(Edges::vertical, 6)
            .background(RoundedRectangle(7).fill(HierarchicalStyle::primary))
            .brightness(isPressed ? -0.12 : 0);
    };
}

// --- Layout entry points --------------------------------------------------------

namespace {
Environment rootEnvironment(const LayoutOptions& options) {
    Environment env;
    env.appearance = options.appearance;
    return env;
}
}  // namespace

// Runs a complete layout: measure the view against the size, place it centred, then build the
// scene from the top down. The cache belongs to this call, so no size is carried over from an
// earlier layout.
Scene layout(const View& view, Size size, const LayoutOptions& options) {
    Scene scene;
    LayoutContext lctx(options.hooks);
    BuildContext bctx(scene, lctx);
    Environment env = rootEnvironment(options);
    SceneNode root;
    root.id = "";
    root.frame = Rect(0, 0, size.width, size.height);
    // The root goes in first and covers the full area, even when the view is smaller. The view
    // hangs below it, and its id path starts at "r".
    int r = bctx.add(std::move(root), -1, env);
    Size s = lctx.measure(*view.node(), Proposal{size.width, size.height}, env);
    view.node()->build(aligned(Rect(0, 0, size.width, size.height), s, Alignment::center()), env,
                       bctx, "r", r);
    // Runs after building, when the nodes and their parent and mask links are complete.
    scene.resolveVisuals();
    return scene;
}

Size idealSize(const View& view, const LayoutOptions& options) {
    return sizeThatFits(view, std::nullopt, std::nullopt, options);
}

Size sizeThatFits(const View& view, std::optional<double> width, std::optional<double> height,
                  const LayoutOptions& options) {
    LayoutContext ctx(options.hooks);
    // Measures only and builds no scene. A missing width or height asks for the ideal length on
    // that axis, so giving just a width yields the height of the text wrapped to it.
    return ctx.measure(*view.node(), Proposal{width, height}, rootEnvironment(options));
}

}  // namespace sipo::ui
