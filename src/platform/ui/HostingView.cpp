#include "platform/ui/HostingView.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/Platform.h"
#include "platform/ui/Observable.h"

namespace sipo::ui {

namespace {

// The animatable properties of a scene node, by slot number.
constexpr int slotCount = 48;

template <class N, class F>
void visitSlots(N& n, F&& f) {
    f(0, n.frame.origin.x);
    f(1, n.frame.origin.y);
    f(2, n.frame.size.width);
    f(3, n.frame.size.height);
    f(4, n.opacity);
    f(5, n.offsetX);
    f(6, n.offsetY);
    f(7, n.scaleX);
    f(8, n.scaleY);
    f(9, n.scaleAnchor.x);
    f(10, n.scaleAnchor.y);
    f(11, n.rotation.angle);
    f(12, n.rotation.anchor.x);
    f(13, n.rotation.anchor.y);
    f(14, n.rotation.perspective);
    if (n.shadow) {
        f(15, n.shadow->color.red);
        f(16, n.shadow->color.green);
        f(17, n.shadow->color.blue);
        f(18, n.shadow->color.alpha);
        f(19, n.shadow->radius);
        f(20, n.shadow->x);
        f(21, n.shadow->y);
    }
    f(22, n.brightness);
    if (n.fill.kind == ResolvedPaint::Kind::color) {
        f(23, n.fill.color.red);
        f(24, n.fill.color.green);
        f(25, n.fill.color.blue);
        f(26, n.fill.color.alpha);
    }
    if (n.stroke.kind == ResolvedPaint::Kind::color) {
        f(27, n.stroke.color.red);
        f(28, n.stroke.color.green);
        f(29, n.stroke.color.blue);
        f(30, n.stroke.color.alpha);
    }
    f(31, n.strokeWidth);
    f(32, n.shape.radii[0]);
    f(33, n.shape.radii[1]);
    f(34, n.shape.radii[2]);
    f(35, n.shape.radii[3]);
    if (n.kind == SceneNode::Kind::text) {
        f(36, n.textColor.red);
        f(37, n.textColor.green);
        f(38, n.textColor.blue);
        f(39, n.textColor.alpha);
    }
    if (n.kind == SceneNode::Kind::image) {
        f(40, n.tint.red);
        f(41, n.tint.green);
        f(42, n.tint.blue);
        f(43, n.tint.alpha);
    }
    f(44, n.transition.opacity);
    f(45, n.transition.offsetX);
    f(46, n.transition.offsetY);
    f(47, n.transition.scale);
}

struct Slots {
    std::array<double, slotCount> value{};
    std::bitset<slotCount> present;
};

Slots readSlots(const SceneNode& n) {
    Slots s;
    visitSlots(n, [&](int slot, const double& v) {
        s.value[std::size_t(slot)] = v;
        s.present.set(std::size_t(slot));
    });
    return s;
}

void writeSlot(SceneNode& n, int which, double value) {
    visitSlots(n, [&](int slot, double& v) {
        if (slot == which)
            v = value;
    });
}

std::string keyOf(const SceneNode& n) {
    std::string k = n.id;
    k += '|';
    k += char('0' + int(n.kind));
    if (n.isMask)
        k += 'm';
    return k;
}

struct SlotAnimation {
    int slot = 0;
    double from = 0;
    double to = 0;
    double start = 0;
    double end = 0;
    Animation animation;

    double valueAt(double t) const {
        if (t <= start)
            return from;
        if (t >= end)
            return to;
        return from + (to - from) * animation.progress(t - start);
    }
};

SlotAnimation makeAnimation(int slot, double from, double to, const Animation& a, double time) {
    SlotAnimation s;
    s.slot = slot;
    s.from = from;
    s.to = to;
    s.animation = a;
    s.start = time + a.delaySeconds();
    s.end = s.start + a.settlingTime();
    return s;
}

// A node that went away, kept until its transition has played.
struct Ghost {
    std::string parentKey;
    std::size_t position = 0;
    std::vector<SceneNode> nodes;  // the subtree; parents and children local
    int transitionNode = 0;
    std::vector<SlotAnimation> animations;  // of the transition node
    double end = 0;
};

double loopNow() {
    return hasPlatform() ? toSeconds(platform().loop().now()) : 0;
}

bool sameTransaction(const Transaction& a, const Transaction& b) {
    return a.animation == b.animation && a.time == b.time &&
           a.disablesAnimations == b.disablesAnimations;
}

bool contains(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// The subtree below `root` in depth-first order, `root` first.
std::vector<int> subtree(const Scene& scene, int root) {
    std::vector<int> out;
    std::vector<int> stack{root};
    while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        out.push_back(i);
        const auto& n = scene.nodes[std::size_t(i)];
        if (n.mask >= 0)
            stack.push_back(n.mask);
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

}  // namespace

struct HostingView::Core : ObservationSubscriber,
                           LayoutHooks,
                           std::enable_shared_from_this<HostingView::Core> {
    HostingView* owner = nullptr;
    Body body;
    Appearance appearance = Appearance::aqua;

    Scene target;
    bool hasTarget = false;
    Size ideal;
    std::uint64_t renders = 0;

    bool dirty = true;
    Transaction pending;
    bool flushScheduled = false;
    bool rendering = false;

    std::map<std::string, AnimationValue> animationValues;
    std::map<std::string, AnimationValue> nextAnimationValues;
    std::unordered_map<std::string, std::vector<SlotAnimation>> animations;
    std::vector<Ghost> ghosts;

    mutable Scene presentation;
    mutable double presentationTime = -1;
    mutable std::uint64_t presentationRevision = ~std::uint64_t(0);
    std::uint64_t revision = 0;

    std::optional<std::string> pressed;      // the button shown held down
    std::optional<std::string> pressTarget;  // what the mouse went down on
    std::map<std::string, std::function<void(bool)>> hovered;
    std::map<std::string, Task> tasks;
    bool onScreen = false;

    // LayoutHooks
    bool isPressed(const std::string& id) const override { return pressed && *pressed == id; }
    bool animationValueChanged(const std::string& id, const AnimationValue& value) override {
        nextAnimationValues[id] = value;
        auto it = animationValues.find(id);
        return it != animationValues.end() && it->second != value;
    }

    // ObservationSubscriber
    void observedWillChange(const Transaction& transaction) override {
        if (rendering)
            return;
        markDirty(transaction);
    }

    void markDirty(const Transaction& transaction) {
        if (dirty && hasTarget && !sameTransaction(pending, transaction))
            flush();
        if (!dirty)
            pending = transaction;
        dirty = true;
        if (flushScheduled || !hasPlatform())
            return;
        flushScheduled = true;
        std::weak_ptr<Core> weak = shared_from_this();
        platform().loop().async([weak] {
            auto core = weak.lock();
            if (!core)
                return;
            core->flushScheduled = false;
            core->flush();
        });
    }

    void flush() {
        if (!dirty || rendering)
            return;
        dirty = false;
        render(pending);
    }

    Size layoutSize() const {
        Rect b = owner->bounds();
        if (b.width() > 0 && b.height() > 0)
            return b.size;
        return ideal;
    }

    static std::optional<Animation> animationFor(const SceneNode& n, const Transaction& t) {
        if (t.disablesAnimations)
            return std::nullopt;
        if (n.scopedAnimation)
            return *n.scopedAnimation;
        return t.animation;
    }

    double presentValue(const std::string& key, int slot, double time, double fallback) const {
        auto it = animations.find(key);
        if (it == animations.end())
            return fallback;
        for (const auto& a : it->second) {
            if (a.slot == slot)
                return a.valueAt(time);
        }
        return fallback;
    }

    void setAnimation(const std::string& key, SlotAnimation a) {
        auto& list = animations[key];
        for (auto& existing : list) {
            if (existing.slot == a.slot) {
                existing = a;
                return;
            }
        }
        list.push_back(a);
    }

    void clearAnimation(const std::string& key, int slot) {
        auto it = animations.find(key);
        if (it == animations.end())
            return;
        std::erase_if(it->second, [slot](const SlotAnimation& a) { return a.slot == slot; });
        if (it->second.empty())
            animations.erase(it);
    }

    void render(const Transaction& transaction) {
        double time = transaction.time;
        Scene before;
        if (hasTarget)
            before = presentationAt(time);

        rendering = true;
        ++generation;
        nextAnimationValues.clear();
        ui::View view;
        {
            ObservationScope scope(shared_from_this());
            view = body();
        }
        LayoutOptions options{appearance, this};
        Size oldIdeal = ideal;
        ideal = idealSize(view, options);
        Scene next = layout(view, layoutSize(), options);
        animationValues = std::move(nextAnimationValues);
        rendering = false;
        ++renders;

        if (hasTarget)
            diff(before, next, transaction);
        target = std::move(next);
        hasTarget = true;
        ++revision;
        pruneFinished(time);
        syncTasks();
        owner->setNeedsDisplay();
        if (oldIdeal != ideal && owner->onFittingSizeChange)
            owner->onFittingSizeChange(ideal);
    }

    void diff(const Scene& before, const Scene& next, const Transaction& transaction) {
        double time = transaction.time;
        std::unordered_map<std::string, int> oldIndex, newIndex;
        for (std::size_t i = 0; i < target.nodes.size(); ++i)
            oldIndex[keyOf(target.nodes[i])] = int(i);
        for (std::size_t i = 0; i < next.nodes.size(); ++i)
            newIndex[keyOf(next.nodes[i])] = int(i);

        // Properties of nodes present in both.
        for (std::size_t i = 0; i < next.nodes.size(); ++i) {
            const SceneNode& n = next.nodes[i];
            std::string key = keyOf(n);
            auto it = oldIndex.find(key);
            if (it == oldIndex.end())
                continue;
            Slots was = readSlots(target.nodes[std::size_t(it->second)]);
            Slots now = readSlots(n);
            auto animation = animationFor(n, transaction);
            for (int s = 0; s < slotCount; ++s) {
                if (!was.present[std::size_t(s)] || !now.present[std::size_t(s)]) {
                    clearAnimation(key, s);
                    continue;
                }
                double from = was.value[std::size_t(s)];
                double to = now.value[std::size_t(s)];
                if (std::abs(from - to) < 1e-9)
                    continue;
                if (!animation) {
                    clearAnimation(key, s);
                    continue;
                }
                setAnimation(
                    key, makeAnimation(s, presentValue(key, s, time, from), to, *animation, time));
            }
        }

        // Nodes that went away: the topmost of each removed subtree leaves
        // with its transition when its parent stays and the change animates.
        std::unordered_map<std::string, int> beforeIndex;
        for (std::size_t i = 0; i < before.nodes.size(); ++i) {
            if (!before.nodes[i].removing)
                beforeIndex[keyOf(before.nodes[i])] = int(i);
        }
        for (std::size_t i = 0; i < target.nodes.size(); ++i) {
            const SceneNode& n = target.nodes[i];
            std::string key = keyOf(n);
            if (newIndex.count(key))
                continue;
            animations.erase(key);
            if (n.parent < 0 || n.isMask)
                continue;
            std::string parentKey = keyOf(target.nodes[std::size_t(n.parent)]);
            auto parentIt = newIndex.find(parentKey);
            if (parentIt == newIndex.end())
                continue;
            auto animation = animationFor(next.nodes[std::size_t(parentIt->second)], transaction);
            if (!animation)
                continue;
            auto b = beforeIndex.find(key);
            if (b == beforeIndex.end())
                continue;
            makeGhost(before, b->second, parentKey, i, *animation, time);
        }
        // Ghosts whose parent went away go with it.
        std::erase_if(ghosts, [&](const Ghost& g) { return !newIndex.count(g.parentKey); });

        // Nodes that came: the topmost of each new subtree comes in with its
        // transition.
        for (std::size_t i = 0; i < next.nodes.size(); ++i) {
            const SceneNode& n = next.nodes[i];
            if (oldIndex.count(keyOf(n)) || n.parent < 0 || n.isMask)
                continue;
            const SceneNode& parent = next.nodes[std::size_t(n.parent)];
            if (!oldIndex.count(keyOf(parent)))
                continue;
            auto animation = animationFor(n, transaction);
            if (!animation)
                continue;
            int carrier = transitionCarrier(next, int(i));
            const SceneNode& c = next.nodes[std::size_t(carrier)];
            Transition t = c.transitionSpec.value_or(Transition::opacity());
            const TransitionEffect& e = t.insertion();
            std::string key = keyOf(c);
            setAnimation(key, makeAnimation(44, e.opacity, 1, *animation, time));
            setAnimation(key, makeAnimation(45, e.offsetX, 0, *animation, time));
            setAnimation(key, makeAnimation(46, e.offsetY, 0, *animation, time));
            setAnimation(key, makeAnimation(47, e.scale, 1, *animation, time));
            insertionAnchors[key] = e.anchor;
        }
    }

    // The node of a new subtree that carries its transition: the first with
    // one, else the subtree's root.
    static int transitionCarrier(const Scene& scene, int root) {
        for (int i : subtree(scene, root)) {
            if (scene.nodes[std::size_t(i)].transitionSpec)
                return i;
        }
        return root;
    }

    void makeGhost(const Scene& before, int root, const std::string& parentKey,
                   std::size_t oldIndexInTarget, const Animation& animation, double time) {
        Ghost g;
        g.parentKey = parentKey;
        const SceneNode& old = target.nodes[oldIndexInTarget];
        const auto& siblings = target.nodes[std::size_t(old.parent)].children;
        g.position = std::size_t(
            std::find(siblings.begin(), siblings.end(), int(oldIndexInTarget)) - siblings.begin());
        std::vector<int> members = subtree(before, root);
        std::unordered_map<int, int> local;
        for (std::size_t k = 0; k < members.size(); ++k)
            local[members[k]] = int(k);
        for (int m : members) {
            SceneNode n = before.nodes[std::size_t(m)];
            n.removing = true;
            n.parent = m == root ? -1 : local[n.parent];
            for (auto& c : n.children)
                c = local[c];
            if (n.mask >= 0)
                n.mask = local[n.mask];
            g.nodes.push_back(std::move(n));
        }
        int carrier = transitionCarrier(before, root);
        g.transitionNode = local[carrier];
        Transition t =
            before.nodes[std::size_t(carrier)].transitionSpec.value_or(Transition::opacity());
        const TransitionEffect& e = t.removal();
        g.nodes[std::size_t(g.transitionNode)].transition.anchor = e.anchor;
        g.animations.push_back(makeAnimation(44, 1, e.opacity, animation, time));
        g.animations.push_back(makeAnimation(45, 0, e.offsetX, animation, time));
        g.animations.push_back(makeAnimation(46, 0, e.offsetY, animation, time));
        g.animations.push_back(makeAnimation(47, 1, e.scale, animation, time));
        g.end = g.animations.front().end;
        ghosts.push_back(std::move(g));
    }

    std::unordered_map<std::string, UnitPoint> insertionAnchors;

    void pruneFinished(double time) {
        for (auto it = animations.begin(); it != animations.end();) {
            std::erase_if(it->second, [time](const SlotAnimation& a) { return a.end <= time; });
            if (it->second.empty()) {
                insertionAnchors.erase(it->first);
                it = animations.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(ghosts, [time](const Ghost& g) { return g.end <= time; });
    }

    Scene presentationAt(double time) const {
        Scene p = target;
        if (!animations.empty()) {
            for (auto& n : p.nodes) {
                std::string key = keyOf(n);
                auto it = animations.find(key);
                if (it == animations.end())
                    continue;
                if (auto a = insertionAnchors.find(key); a != insertionAnchors.end())
                    n.transition.anchor = a->second;
                for (const auto& a : it->second)
                    writeSlot(n, a.slot, a.valueAt(time));
            }
        }
        if (!ghosts.empty()) {
            std::unordered_map<std::string, int> index;
            for (std::size_t i = 0; i < p.nodes.size(); ++i)
                index[keyOf(p.nodes[i])] = int(i);
            for (const auto& g : ghosts) {
                if (g.end <= time)
                    continue;
                auto it = index.find(g.parentKey);
                if (it == index.end())
                    continue;
                int base = int(p.nodes.size());
                for (const auto& gn : g.nodes) {
                    SceneNode n = gn;
                    n.parent = n.parent < 0 ? it->second : n.parent + base;
                    for (auto& c : n.children)
                        c += base;
                    if (n.mask >= 0)
                        n.mask += base;
                    p.nodes.push_back(std::move(n));
                }
                SceneNode& carrier = p.nodes[std::size_t(base + g.transitionNode)];
                for (const auto& a : g.animations)
                    writeSlot(carrier, a.slot, a.valueAt(time));
                auto& siblings = p.nodes[std::size_t(it->second)].children;
                siblings.insert(
                    siblings.begin() + std::ptrdiff_t(std::min(g.position, siblings.size())), base);
            }
        }
        p.resolveVisuals();
        return p;
    }

    const Scene& presentationNow() const {
        double now = loopNow();
        if (presentationTime != now || presentationRevision != revision) {
            presentation = presentationAt(now);
            presentationTime = now;
            presentationRevision = revision;
        }
        return presentation;
    }

    bool animating() const {
        double now = loopNow();
        for (const auto& [key, list] : animations) {
            for (const auto& a : list) {
                if (a.end > now)
                    return true;
            }
        }
        for (const auto& g : ghosts) {
            if (g.end > now)
                return true;
        }
        return false;
    }

    void syncTasks() {
        if (!onScreen)
            return;
        std::map<std::string, std::function<Task()>> wanted;
        for (const auto& n : target.nodes) {
            if (n.interaction && n.interaction->task)
                wanted[n.id] = n.interaction->task;
        }
        for (auto it = tasks.begin(); it != tasks.end();) {
            if (wanted.count(it->first)) {
                ++it;
                continue;
            }
            it->second.cancel();
            it = tasks.erase(it);
        }
        for (auto& [id, start] : wanted) {
            if (!tasks.count(id))
                tasks[id] = start();
        }
    }

    void cancelTasks() {
        for (auto& [id, task] : tasks)
            task.cancel();
        tasks.clear();
    }

    // Nodes that may take the pointer: on screen, visible, not leaving.
    static bool hittable(const SceneNode& n) {
        return !n.removing && !n.isMask && n.presentedOpacity > 0;
    }

    // The frontmost node under `p` for which `match` holds.
    static const SceneNode* frontmost(const Scene& scene, Point p,
                                      const std::function<bool(const SceneNode&)>& match) {
        if (scene.nodes.empty())
            return nullptr;
        const SceneNode* found = nullptr;
        std::function<bool(int)> visit = [&](int i) {
            const SceneNode& n = scene.nodes[std::size_t(i)];
            if (n.removing || n.presentedOpacity <= 0)
                return false;
            auto order = scene.drawingOrder(i);
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                if (visit(*it))
                    return true;
            }
            if (match(n) && contains(n.visualFrame, p)) {
                found = &n;
                return true;
            }
            return false;
        };
        visit(0);
        return found;
    }
};

HostingView::HostingView(Body body) : core_(std::make_shared<Core>()) {
    core_->owner = this;
    core_->body = std::move(body);
    core_->pending = Transaction{std::nullopt, loopNow(), false};
}

HostingView::~HostingView() {
    core_->cancelTasks();
    core_->owner = nullptr;
}

void HostingView::update() const {
    if (!core_->hasTarget) {
        core_->dirty = false;
        core_->render(core_->pending);
        return;
    }
    core_->flush();
}

std::uint64_t HostingView::renderCount() const {
    return core_->renders;
}

Size HostingView::fittingSize() const {
    update();
    return core_->ideal;
}

bool HostingView::isAnimating() const {
    update();
    return core_->animating();
}

void HostingView::setFrame(Rect frame) {
    Size old = this->frame().size;
    sipo::View::setFrame(frame);
    if (old == frame.size || !core_->hasTarget)
        return;
    core_->markDirty(Transaction{std::nullopt, loopNow(), true});
    update();
}

const Scene& HostingView::scene() const {
    update();
    return core_->presentationNow();
}

const Scene& HostingView::targetScene() const {
    update();
    return core_->target;
}

void HostingView::onAppear() {
    core_->onScreen = true;
    update();
    core_->syncTasks();
}

void HostingView::onDisappear() {
    core_->onScreen = false;
    core_->cancelTasks();
}

bool HostingView::isOnScreen() const {
    return core_->onScreen;
}

Appearance HostingView::appearance() const {
    return core_->appearance;
}

void HostingView::setAppearance(Appearance appearance) {
    if (core_->appearance == appearance)
        return;
    core_->appearance = appearance;
    if (core_->hasTarget)
        core_->markDirty(Transaction{std::nullopt, loopNow(), true});
}

Point HostingView::hostPointFromWindow(Point windowPoint) const {
    // Frames are y-up in their superview; sum them to find the host's
    // bottom-left in window coordinates.
    double x = 0, y = 0;
    for (const sipo::View* v = this; v; v = v->superview()) {
        x += v->frame().minX();
        y += v->frame().minY();
    }
    double height = bounds().height() > 0 ? bounds().height() : core_->ideal.height;
    return Point{windowPoint.x - x, y + height - windowPoint.y};
}

void HostingView::pointerMoved(Point p) {
    update();
    const Scene& scene = core_->presentationNow();
    std::map<std::string, std::function<void(bool)>> now;
    for (const auto& n : scene.nodes) {
        if (!Core::hittable(n) || !n.interaction || !n.interaction->onHover)
            continue;
        if (contains(n.visualFrame, p))
            now[n.id] = n.interaction->onHover;
    }
    auto was = core_->hovered;
    core_->hovered = now;
    // Leaving first, then entering: a view entered just as its neighbour is
    // left sees its own enter last.
    for (const auto& [id, action] : was) {
        if (!now.count(id))
            action(false);
    }
    for (const auto& [id, action] : now) {
        if (!was.count(id))
            action(true);
    }
}

void HostingView::pointerExited() {
    auto was = std::exchange(core_->hovered, {});
    for (const auto& [id, action] : was)
        action(false);
}

void HostingView::pointerDown(Point p) {
    update();
    const Scene& scene = core_->presentationNow();
    const SceneNode* hit = Core::frontmost(scene, p, [](const SceneNode& n) {
        return Core::hittable(n) && n.interaction && n.interaction->onTap;
    });
    if (!hit || hit->interaction->disabled)
        return;
    core_->pressTarget = hit->id;
    if (hit->interaction->isButton) {
        core_->pressed = hit->id;
        core_->markDirty(Transaction{std::nullopt, loopNow(), false});
    }
}

void HostingView::pointerDragged(Point p) {
    if (!core_->pressTarget)
        return;
    update();
    const SceneNode* target = core_->presentationNow().findPath(*core_->pressTarget);
    bool inside = target && contains(target->visualFrame, p);
    bool isButton = target && target->interaction && target->interaction->isButton;
    if (!isButton)
        return;
    std::optional<std::string> want = inside ? core_->pressTarget : std::nullopt;
    if (want == core_->pressed)
        return;
    core_->pressed = want;
    core_->markDirty(Transaction{std::nullopt, loopNow(), false});
}

void HostingView::pointerUp(Point p) {
    update();
    auto id = std::exchange(core_->pressTarget, std::nullopt);
    if (core_->pressed) {
        core_->pressed.reset();
        core_->markDirty(Transaction{std::nullopt, loopNow(), false});
    }
    if (!id)
        return;
    const SceneNode* target = core_->presentationNow().findPath(*id);
    if (!target || !target->interaction || !target->interaction->onTap)
        return;
    if (!contains(target->visualFrame, p) || target->interaction->disabled)
        return;
    auto action = target->interaction->onTap;
    action();
}

std::string HostingView::toolTip(Point p) const {
    update();
    const SceneNode* hit = Core::frontmost(core_->presentationNow(), p, [](const SceneNode& n) {
        return n.interaction && !n.interaction->help.empty();
    });
    return hit ? hit->interaction->help : std::string();
}

bool HostingView::performDefaultAction() {
    update();
    const Scene& scene = core_->presentationNow();
    for (const auto& n : scene.nodes) {
        if (n.removing || !n.interaction || !n.interaction->isDefaultAction)
            continue;
        for (int i : subtree(scene, scene.indexOf(n))) {
            const SceneNode& b = scene.nodes[std::size_t(i)];
            if (!b.interaction || !b.interaction->isButton || !b.interaction->onTap)
                continue;
            if (b.interaction->disabled)
                return false;
            auto action = b.interaction->onTap;
            action();
            return true;
        }
    }
    return false;
}

void HostingView::mouseDown(const Event& event) {
    pointerDown(hostPointFromWindow(event.locationInWindow));
}
void HostingView::mouseUp(const Event& event) {
    pointerUp(hostPointFromWindow(event.locationInWindow));
}
void HostingView::mouseDragged(const Event& event) {
    pointerDragged(hostPointFromWindow(event.locationInWindow));
}

void HostingView::mouseMoved(const Event& event) {
    if (event.type == NSEventType::mouseExited) {
        pointerExited();
        return;
    }
    pointerMoved(hostPointFromWindow(event.locationInWindow));
}

void HostingView::keyDown(const Event& event) {
    // Return and the keypad's Enter press the default button.
    if (event.keyCode == 36 || event.keyCode == 76)
        performDefaultAction();
}

HostingController::HostingController(HostingView::Body body)
    : host_(std::make_shared<HostingView>(std::move(body))) {
    setView(host_);
    HostingView* host = host_.get();
    host_->onFittingSizeChange = [host](Size size) {
        // The window follows the content's new size, its top edge staying.
        Window* window = host->window();
        if (!window)
            return;
        auto controller = window->contentViewController();
        if (!controller || controller->view().get() != host ||
            !controller->sizingFollowsPreferredContentSize) {
            return;
        }
        if (size.width <= 0 || size.height <= 0)
            return;
        Rect f = window->frame();
        window->setFrame(Rect(f.minX(), f.maxY() - size.height, size.width, size.height), true);
    };
}

}  // namespace sipo::ui
