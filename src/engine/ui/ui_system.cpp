/*
 * Lays canvases out into a flat list of nodes, then draws that list, hit-tests it and reads texts
 * from it. Layout fills nodes_ depth first, each node's end marking where its subtree stops, so
 * drawing can step over subtrees and hit testing can walk the list backwards. In the input phase
 * EventSystem turns pointer events into calls on PointerEvents components, found from the hit
 * object upwards. What it gathers from a layout is stale after the next one: layoutCount_ tells
 * when hit candidates and pickable colliders must be rebuilt.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/local_matrix.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine::ui {

namespace {

UiSystem* gCurrent = nullptr;

// Points tried across and up a button whose centre is covered, to find where a tap still reaches it.
constexpr int kCoverSamples = 5;

// Screen pixels around a node's screen bounds within which a point is tested against its rectangle:
// far more than the rounding of the test, so a point outside is surely outside the rectangle.
constexpr float kReachMargin = 1;

// Takes all four corners through the matrix, because min and max don't stay min and max under a
// turn or a flip, and the canvas matrix itself flips y. The result is axis-aligned, so for a
// turned rectangle it covers more than the rectangle does.
UiRect ScreenBounds(const glm::mat3& m, const UiRect& r) {
    const glm::vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    glm::vec2 p0(m * glm::vec3(corners[0], 1));
    UiRect out{p0, p0};
    for (auto& c : corners) {
        const glm::vec2 p(m * glm::vec3(c, 1));
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

UiRect Intersect(const UiRect& a, const UiRect& b) {
    UiRect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    // Rectangles that don't meet give an empty result rather than a negative size: 0 to 10 and 20
    // to 30 give min 20 and max 10, and max is raised to 20.
    r.max = glm::max(r.max, r.min);
    return r;
}

// Strict comparisons: rectangles that only share an edge don't overlap, though one of zero size
// strictly inside another does.
bool Overlaps(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The object's first T, if it is enabled. (A layout pass looks at every node, so nothing here allocates.)
template <class T>
T* EnabledComponent(const Object& o) {
    T* c = o.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// `c` as a T, by its registered type: quicker than a dynamic_cast, which a layout pass would ask of
// every component of every node.
template <class T>
T* ComponentAs(Component* c) {
    return c->Type().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
}

// Calls `f` with each enabled T on the object.
template <class T, class F>
void EachEnabled(const Object& o, F&& f) {
    for (auto& c : o.components())
        if (auto* t = ComponentAs<T>(c.get()); t && t->enabled())
            f(*t);
}

// Narrows what the caller inherited from the parent node: alphas multiply, and the flags can only
// turn from true to false. A group of 0.5 under another of 0.5 gives 0.25, and a group can't bring
// back interaction that one above it has switched off.
void ApplyGroups(const Object& o, float& alpha, bool& interactable, bool& blocks) {
    EachEnabled<CanvasGroup>(o, [&](CanvasGroup& g) {
        alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
        interactable = interactable && g.interactable;
        blocks = blocks && g.blocksRaycasts;
    });
}

bool HasRaycastTarget(const Object& o) {
    bool any = false;
    EachEnabled<Graphic>(o, [&](Graphic& g) { any = any || g.raycastTarget; });
    return any;
}

// The nearest handler wins: the search goes from the hit object up through its parents and, on one
// object, in component order. A component that fails `pred` doesn't end the search, so a drag that
// starts on a button can still find the scroll view around it. A null hit gives null.
template <class Pred>
PointerEvents* FindHandler(Object* hit, Pred pred) {
    for (Object* o = hit; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* pe = ComponentAs<PointerEvents>(c.get()); pe && pe->enabled() && pred(*pe))
                return pe;
    return nullptr;
}

// An object is within itself. A null `o` is within nothing, so a tap that hits nothing counts as
// outside an input field.
bool IsWithin(const Object* o, const Object* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

} // namespace

// --- UiSystem

UiSystem::UiSystem(Engine& engine, Resources resources)
    : engine_(engine), resources_(std::move(resources)), events_(*this),
      alive_(std::make_shared<bool>(true)) {
    gCurrent = this;
    // The destructor doesn't take the callback back from the engine, so the callback holds a weak
    // pointer and does nothing once this system, and alive_ with it, is gone.
    std::weak_ptr<bool> alive = alive_;
    engine_.OnPhase(Phase::Input, [this, alive] {
        if (alive.lock())
            events_.Dispatch(engine_.input());
    });
}

UiSystem::~UiSystem() {
    // A system built later has taken the slot over, and must keep it when an earlier one goes.
    if (gCurrent == this)
        gCurrent = nullptr;
}

UiSystem* UiSystem::Current() {
    return gCurrent;
}

glm::ivec2 UiSystem::ScreenSize() const {
    if (auto* d = engine_.device())
        return d->Size();
    return fallbackScreen_;
}

const Sprite* UiSystem::FindSprite(const std::string& id) const {
    return resources_.sprite ? resources_.sprite(id) : nullptr;
}

Font* UiSystem::FindFont(const std::string& name) const {
    return resources_.font ? resources_.font(name) : nullptr;
}

glm::mat3 UiSystem::NodeToScreen(const Node& node, const CanvasPass& pass) const {
    return pass.canvas->CanvasToScreen() * node.toCanvas;
}

// What a layout pass makes of a component type: its type chain, walked once for each type rather than
// for every component of every node at every layout.
unsigned UiSystem::PartKinds::Classify(const TypeInfo& type) {
    // The first two answers leave out the other kinds, while those further down can combine in one
    // type. A Label carries the graphic bit as well, so whoever looks for graphics finds it too.
    if (type.IsA(RectTransform::StaticType()))
        return kRect;
    if (type.IsA(Graphic::StaticType()))
        return kGraphic | (type.IsA(Label::StaticType()) ? kLabel : 0u);
    return (type.IsA(CanvasGroup::StaticType()) ? kCanvasGroup : 0u) |
           (type.IsA(Canvas::StaticType()) ? kCanvas : 0u) |
           (type.IsA(ContentSizeFitter::StaticType()) ? kFitter : 0u) |
           (type.IsA(LayoutGroup::StaticType()) ? kGroup : 0u) |
           (type.IsA(RectMask::StaticType()) ? kMask : 0u) |
           (type.IsA(PointerEvents::StaticType()) ? kPointerEvents : 0u) |
           (type.IsA(CanvasScaler::StaticType()) ? kScaler : 0u);
}

// What a layout pass asks of a node's components, found in one walk over them: the first of each
// kind that isn't being destroyed (as GetComponent finds it), kept only if it is enabled; and the
// kinds of all its components.
struct UiSystem::NodeParts {
    Canvas* canvas = nullptr;
    RectTransform* rect = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutGroup* group = nullptr;
    RectMask* mask = nullptr;
    CanvasScaler* scaler = nullptr;
    // Counts disabled components and those being destroyed too. A bit therefore only says that a
    // kind is worth looking for, and the walk with EachEnabled still decides.
    unsigned all = 0;

    NodeParts(const Object& o, PartKinds& kinds) {
        bool canvasSeen = false, fitterSeen = false, groupSeen = false, maskSeen = false, scalerSeen = false;
        for (auto& c : o.components()) {
            const unsigned kind = kinds.Of(c->Type());
            all |= kind;
            if (kind & PartKinds::kRect) {
                // Enabled or not, the first RectTransform that isn't being destroyed gives the
                // node its placement.
                if (!rect && !c->destroyQueued())
                    rect = static_cast<RectTransform*>(c.get());
                continue;
            }
            if (!(kind & kTaken))
                continue;
            Take(c.get(), kind & PartKinds::kCanvas, canvasSeen, canvas);
            Take(c.get(), kind & PartKinds::kFitter, fitterSeen, fitter);
            Take(c.get(), kind & PartKinds::kGroup, groupSeen, group);
            Take(c.get(), kind & PartKinds::kMask, maskSeen, mask);
            Take(c.get(), kind & PartKinds::kScaler, scalerSeen, scaler);
        }
    }

private:
    static constexpr unsigned kTaken =
        PartKinds::kCanvas | PartKinds::kFitter | PartKinds::kGroup | PartKinds::kMask | PartKinds::kScaler;
    template <class T>
    static void Take(Component* c, bool isT, bool& seen, T*& out) {
        if (seen || !isT || c->destroyQueued())
            return;
        // Marked as seen even when it is disabled: a disabled first component then hides an
        // enabled second one, as it does in EnabledComponent.
        seen = true;
        out = c->enabled() ? static_cast<T*>(c) : nullptr;
    }
};

void UiSystem::Layout() {
    Layout(ScreenSize());
}

void UiSystem::Layout(glm::ivec2 screenSize) {
    // Makes HitCandidates and Pickable gather again at their next use. The candidates hold indices
    // into nodes_, which is emptied and refilled below.
    ++layoutCount_;
    screen_ = screenSize;
    nodes_.clear();
    passes_.clear();
    // By sortingOrder, ties in the order shown: an insertion sort, as there are only a few.
    std::vector<Canvas*>& canvases = canvases_;
    canvases.clear();
    for (auto& ref : Canvas::All())
        if (Canvas* c = ref.Get(); c && c->IsActiveAndEnabled()) {
            auto at = canvases.end();
            // Strictly greater, so equal orders keep their sequence: canvases of order 0, 5 and 0
            // end up as the first, the third, then the second.
            while (at != canvases.begin() && (*(at - 1))->sortingOrder > c->sortingOrder)
                --at;
            canvases.insert(at, c);
        }

    const glm::vec2 screen(screen_);
    for (Canvas* c : canvases) {
        const NodeParts parts(*c->object(), partKinds_);
        // The canvas size is found by dividing by the scale, so zero or a negative factor counts
        // as 1. An enabled scaler replaces this value altogether.
        float scale = c->scaleFactor > 0 ? c->scaleFactor : 1;
        if (auto* scaler = parts.scaler) {
            // Most canvases scale alike: the last answer stands while the screen and the scaler's
            // settings are the same.
            ScaleAsked& asked = scaleAsked_;
            if (asked.screen != screen || asked.reference != scaler->referenceResolution ||
                asked.match != scaler->matchWidthOrHeight)
                asked = {screen, scaler->referenceResolution, scaler->matchWidthOrHeight,
                         CanvasScaleFor(screen, scaler->referenceResolution, scaler->matchWidthOrHeight)};
            scale = asked.scale;
        }
        c->scale_ = scale;
        c->screen_ = screen_;
        c->size_ = screen / scale;
        // Scales and flips y, so that the canvas's origin lands at the screen's y = height. On a
        // screen 600 high at scale 2, canvas point (10, 50) goes to (20, 600 - 100), which is (20,
        // 500).
        c->canvasToScreen_ =
            glm::mat3(glm::vec3(scale, 0, 0), glm::vec3(0, -scale, 0), glm::vec3(0, screen.y, 1));

        CanvasPass pass{c, static_cast<int>(nodes_.size()), 0};
        Node root;
        root.object = c->object();
        root.toCanvas = glm::mat3(1.0f);
        // The root's rectangle is centred on its own origin, and this translation puts that origin
        // in the middle of the canvas: for 800 by 600, local -400 to 400 across becomes 0 to 800.
        root.toCanvas[2] = glm::vec3(c->size_ * 0.5f, 1);
        root.local = {-c->size_ * 0.5f, c->size_ * 0.5f};
        if (parts.all & PartKinds::kCanvasGroup)
            ApplyGroups(*root.object, root.alpha, root.interactable, root.blocksRaycasts);
        root.masks = parts.mask != nullptr;
        root.graphics = parts.all & PartKinds::kGraphic;
        root.labels = parts.all & PartKinds::kLabel;
        root.pointerEvents = parts.all & PartKinds::kPointerEvents;
        if (auto* rt = parts.rect) {
            rt->toCanvas_ = root.toCanvas;
            rt->local_ = root.local;
            rt->canvas_ = c;
            rt->laidOutPosition_ = rt->anchoredPosition;
            rt->placed_ = true;
        }
        nodes_.push_back(root);
        PlaceChildren(pass.first, *c, parts.group);
        // One past the last node of the subtree, known only when the children are in. The root is
        // indexed afresh, as adding them may have moved the list's storage.
        nodes_[pass.first].end = static_cast<int>(nodes_.size());
        pass.end = static_cast<int>(nodes_.size());
        passes_.push_back(pass);
    }
}

namespace {
// What a node's contents ask for at `width`: its group's needs, or its label's text.
glm::vec2 Wanted(Object& o, float width, glm::vec2 otherwise);

// The size a laid-out child takes: fitted axes from its contents, the others from its sizeDelta.
glm::vec2 PreferredOf(Object& o) {
    auto* rt = o.GetComponent<RectTransform>();
    glm::vec2 size = rt ? rt->sizeDelta : glm::vec2(0);
    auto* fitter = EnabledComponent<ContentSizeFitter>(o);
    if (!fitter)
        return size;
    // Measured once, at the width sizeDelta holds. Each axis then takes the answer only where the
    // fitter asks for it, so a label fitted only vertically keeps its width and gets the height
    // its text needs there.
    const glm::vec2 wanted = Wanted(o, size.x, size);
    if (fitter->horizontalFit == FitMode::PreferredSize)
        size.x = wanted.x;
    if (fitter->verticalFit == FitMode::PreferredSize)
        size.y = wanted.y;
    return size;
}

// A group goes before a label on the same object. It is handed PreferredOf to measure its children
// with, so nested fitted contents can be sized before any of them is placed. With neither,
// `otherwise` comes back and the fit changes nothing.
glm::vec2 Wanted(Object& o, float width, glm::vec2 otherwise) {
    if (auto* group = EnabledComponent<LayoutGroup>(o))
        return group->Preferred(o, width, PreferredOf);
    if (auto* label = EnabledComponent<Label>(o))
        return label->PreferredSize(width);
    return otherwise;
}
} // namespace

// Appends one node and works out its rectangle and inherited state from its parent, which must
// already be in nodes_. An object without a RectTransform gets a rectangle of the parent's size,
// centred on the parent's and moved by its own localPosition. The caller sets `end` once the
// subtree is in.
int UiSystem::AddNode(Object& object, const NodeParts& parts, int parentIndex, Canvas& canvas,
                      const UiRect* maskClip) {
    // Built in place: the list keeps its storage from one layout to the next.
    const int index = static_cast<int>(nodes_.size());
    Node& n = nodes_.emplace_back();
    // Looked up after the append, which may move the storage and would leave an earlier reference
    // dangling.
    const Node& parent = nodes_[parentIndex];
    const UiRect p = parent.local;
    const glm::vec2 parentSize = p.Size();
    n.object = &object;
    n.parent = parentIndex;

    glm::vec2 pivotPoint = p.Center(), size = parentSize, pivot(0.5f);
    auto* rt = parts.rect;
    if (rt) {
        if (auto* fitter = parts.fitter) {
            // sizeDelta is the size beyond what the anchors span, so the span is taken off the
            // wanted size. With anchors 0.25 and 0.75 in a parent 400 wide the span is 200, and
            // text that wants 260 sets sizeDelta.x to 60. The result is written to the component
            // itself, so it stays there after the layout.
            const glm::vec2 span = (rt->anchorMax - rt->anchorMin) * parentSize;
            const glm::vec2 current = span + rt->sizeDelta;
            const glm::vec2 wanted = Wanted(object, current.x, current);
            if (fitter->horizontalFit == FitMode::PreferredSize)
                rt->sizeDelta.x = wanted.x - span.x;
            if (fitter->verticalFit == FitMode::PreferredSize)
                rt->sizeDelta.y = wanted.y - span.y;
        }
        // Parent from -200 to 200, anchors 0.25 and 0.75: a0 is -100 and a1 is 100. A sizeDelta of
        // -20 makes the size 180, and with pivot 0 and anchoredPosition 10 the pivot point is -90.
        // The node runs from -90 to 90, inset by 10 on both sides.
        const glm::vec2 a0 = p.min + rt->anchorMin * parentSize, a1 = p.min + rt->anchorMax * parentSize;
        size = a1 - a0 + rt->sizeDelta;
        pivot = rt->pivot;
        pivotPoint = a0 + (a1 - a0) * pivot + rt->anchoredPosition;
    }
    // Puts the pivot at the node's origin, so a turn or scale in its matrix works about the pivot.
    // A size of 100 with pivot 0.25 gives -25 to 75.
    n.local = {-pivot * size, (glm::vec2(1) - pivot) * size};
    n.toCanvas = parent.toCanvas *
                 LocalMatrix(object.transform, glm::vec2(pivotPoint.x + object.transform.localPosition.x,
                                                         pivotPoint.y + object.transform.localPosition.y));

    n.alpha = parent.alpha;
    n.interactable = parent.interactable;
    n.blocksRaycasts = parent.blocksRaycasts;
    if (parts.all & PartKinds::kCanvasGroup)
        ApplyGroups(object, n.alpha, n.interactable, n.blocksRaycasts);
    // maskClip is there when the parent itself masks, and already takes in the clips above, so it
    // replaces the inherited one. Otherwise the parent's clip is passed down. `clip` has a meaning
    // only where `masked` is true, and is in screen pixels.
    n.masked = maskClip || parent.masked;
    n.clip = maskClip ? *maskClip : parent.clip;
    n.masks = parts.mask != nullptr;
    n.graphics = parts.all & PartKinds::kGraphic;
    n.labels = parts.all & PartKinds::kLabel;
    n.pointerEvents = parts.all & PartKinds::kPointerEvents;

    if (rt) {
        rt->toCanvas_ = n.toCanvas;
        rt->local_ = n.local;
        rt->canvas_ = &canvas;
        rt->laidOutPosition_ = rt->anchoredPosition;
        rt->placed_ = true;
    }
    if (n.labels)
        EachEnabled<Label>(object, [&](Label& label) { label.boxSize_ = size; });
    return index;
}

// Adds each child followed at once by its whole subtree, which is what makes nodes_ depth first.
// Nodes are passed on by index, since a reference would not survive the list growing. The group
// arranges before the children are added, because AddNode reads their RectTransforms as it places
// them.
void UiSystem::PlaceChildren(int index, Canvas& canvas, LayoutGroup* group) {
    Object& object = *nodes_[index].object;
    if (group)
        Engine::Guard(group, "layout", [&] { group->Arrange(object, nodes_[index].local, PreferredOf); });
    // A mask clips its children to its screen bounds (within the masks above it): the same for all of them.
    std::optional<UiRect> maskClip;
    // This reference must not outlive the block, as AddNode below may move the storage. The clip
    // is kept as a copy for that reason.
    if (const Node& n = nodes_[index]; n.masks) {
        const UiRect bounds = ScreenBounds(canvas.CanvasToScreen() * n.toCanvas, n.local);
        maskClip = n.masked ? Intersect(n.clip, bounds) : bounds;
    }
    for (auto& child : object.children()) {
        if (!child->activeInHierarchy() || child->destroyQueued())
            continue;
        const NodeParts parts(*child, partKinds_);
        // Set only for an enabled canvas: an object whose canvas is disabled is laid out here as
        // an ordinary node.
        if (parts.canvas)
            continue; // a root of its own
        const int ci = AddNode(*child, parts, index, canvas, maskClip ? &*maskClip : nullptr);
        PlaceChildren(ci, canvas, parts.group);
        nodes_[ci].end = static_cast<int>(nodes_.size());
    }
}

void UiSystem::Draw(RenderContext& context) {
    Draw(context.list, context.screen);
}

// Lays out again before drawing, and uses ScreenSize() if either side of the given screen isn't
// positive. Passes are in sorting order, so a canvas of higher order is drawn later, over the
// others.
void UiSystem::Draw(DrawList& list, glm::ivec2 screen) {
    Layout(screen.x > 0 && screen.y > 0 ? screen : ScreenSize());
    for (auto& pass : passes_)
        DrawNode(list, pass.first, pass);
    list.SetTexture({});
}

void UiSystem::DrawNode(DrawList& list, int index, const CanvasPass& pass) {
    const Node n = nodes_[index];
    // A node's alpha includes those above it, so zero here means zero for the whole subtree, and
    // all of it is skipped.
    if (n.alpha <= 0)
        return;
    const bool clipped = n.masked;
    // The clips further down lie within this one, so an empty clip also rules out the subtree.
    if (clipped && (n.clip.Size().x <= 0 || n.clip.Size().y <= 0))
        return;
    // n.graphics counts disabled graphics too, so this looks again. A node with none enabled
    // pushes no clip, but its children are still visited.
    bool hasGraphics = false;
    if (n.graphics)
        EachEnabled<Graphic>(*n.object, [&](Graphic&) { hasGraphics = true; });
    if (hasGraphics) {
        if (clipped) {
            // Rounded outwards, so that pixels only partly inside the clip are kept: 10.3 to 20.2
            // becomes 10 to 21, a width of 11.
            const int x0 = static_cast<int>(std::floor(n.clip.min.x)),
                      y0 = static_cast<int>(std::floor(n.clip.min.y));
            const int x1 = static_cast<int>(std::ceil(n.clip.max.x)),
                      y1 = static_cast<int>(std::ceil(n.clip.max.y));
            list.PushClip({x0, y0, x1 - x0, y1 - y0, true});
        }
        const glm::mat3 toScreen = NodeToScreen(n, pass);
        // The root of the area factor gives one scale for both axes. A plain canvas at scale 2 has
        // the determinant 2 * -2 = -4, negative because y is flipped, and abs and the root make it
        // 2. Factors of 1 and 4 also give 2.
        const float scale = std::sqrt(std::abs(glm::determinant(glm::mat2(toScreen))));
        const glm::mat3 canvasToScreen = pass.canvas->CanvasToScreen();
        const float canvasScale = std::sqrt(std::abs(glm::determinant(glm::mat2(canvasToScreen))));
        UiDrawContext ctx{list, *this, toScreen, n.local, scale, canvasScale, n.alpha};
        EachEnabled<Graphic>(*n.object, [&](Graphic& g) { Engine::Guard(&g, "draw", [&] { g.Draw(ctx); }); });
        if (clipped)
            list.PopClip();
    }
    // Goes from child to child, leaving the nodes between them to the recursion: after a child at
    // 3 whose end is 7 comes its sibling at 7.
    for (int j = index + 1; j < n.end; j = nodes_[j].end)
        DrawNode(list, j, pass);
}

namespace {

// Calls `f(label, node, pass)` with each enabled label of a node that isn't faded out, in drawing order.
template <class F>
void EachLabelNotFaded(const std::vector<UiSystem::CanvasPass>& passes,
                       const std::vector<UiSystem::Node>& nodes, F&& f) {
    // A flat walk is enough here: each node's alpha already carries its ancestors', so no subtree
    // has to be skipped as a whole.
    for (auto& pass : passes)
        for (int i = pass.first; i < pass.end; ++i) {
            const UiSystem::Node& n = nodes[i];
            if (n.alpha <= 0 || !n.labels)
                continue;
            EachEnabled<Label>(*n.object, [&](Label& label) { f(label, n, pass); });
        }
}

} // namespace

// With layOutFirst false the last layout is read as it stands. Nodes hold plain object pointers,
// so the caller must be sure that none of those objects has been destroyed since.
std::vector<std::string> UiSystem::VisibleTexts(bool layOutFirst) {
    if (layOutFirst)
        Layout();
    std::vector<std::string> out;
    const UiRect screen{{0, 0}, glm::vec2(screen_)};
    EachLabelNotFaded(passes_, nodes_, [&](Label& label, const Node& n, const CanvasPass& pass) {
        if (label.text.empty() || (label.color * label.tint()).a <= 0)
            return;
        // Tests the node's rectangle, not the letters, against the screen and the mask. Any
        // overlap will do, and text covered by another graphic still counts.
        const UiRect r = ScreenBounds(NodeToScreen(n, pass), n.local);
        if (!Overlaps(r, screen) || (n.masked && !Overlaps(r, n.clip)))
            return;
        std::string plain = label.PlainText();
        if (!plain.empty())
            out.push_back(std::move(plain));
    });
    return out;
}

// Unlike VisibleTexts, this also reports labels that are off the screen or clipped away.
std::vector<TextOverflow> UiSystem::Overflows() {
    Layout();
    std::vector<TextOverflow> out;
    EachLabelNotFaded(passes_, nodes_, [&](Label& label, const Node& n, const CanvasPass&) {
        if (!label.text.empty() && label.overflowed())
            out.push_back({n.object->Path(), label.PlainText()});
    });
    return out;
}

// --- EventSystem

InputField* EventSystem::selected() const {
    // The cast holds because Select stores an InputField here.
    return static_cast<InputField*>(selected_.Get());
}

void EventSystem::Select(InputField* field) {
    InputField* previous = selected();
    if (previous == field)
        return;
    // Stored before the previous field is told, so code that calls selected() from Unfocused gets
    // the new field.
    selected_ = field;
    if (previous)
        previous->Unfocused(false);
}

// Lays out first, so it suits a caller outside the event loop. Hit and PressTarget work on the
// last layout and leave it to their caller to have one that is up to date.
Object* EventSystem::HitTest(glm::vec2 p) {
    ui_.Layout();
    return Hit(p);
}

PointerEvents* EventSystem::PressTarget(glm::vec2 p) {
    return FindHandler(Hit(p), [](const PointerEvents& pe) { return pe.HandlesPress(); });
}

// Walks passes and nodes backwards, so what is drawn last comes first and Hit can stop at its
// first match. Alpha and `interactable` play no part: a faded or switched-off node still stops a
// tap unless a group turns blocksRaycasts off. The inverse matrix is kept so that each point
// tested costs one multiplication.
const std::vector<EventSystem::HitCandidate>& EventSystem::HitCandidates() {
    if (hitCandidatesLayout_ == ui_.layoutCount_)
        return hitCandidates_;
    hitCandidatesLayout_ = ui_.layoutCount_;
    hitCandidates_.clear();
    const auto& nodes = ui_.nodes_;
    for (auto pass = ui_.passes_.rbegin(); pass != ui_.passes_.rend(); ++pass)
        for (int i = pass->end - 1; i >= pass->first; --i) {
            const auto& n = nodes[i];
            if (n.blocksRaycasts && n.graphics && HasRaycastTarget(*n.object)) {
                const glm::mat3 toScreen = ui_.NodeToScreen(n, *pass);
                UiRect reach = ScreenBounds(toScreen, n.local);
                reach.min -= glm::vec2(kReachMargin);
                reach.max += glm::vec2(kReachMargin);
                hitCandidates_.push_back({i, glm::inverse(toScreen), reach});
            }
        }
    return hitCandidates_;
}

// The tests run from cheap to exact: the mask's clip, the screen bounds with their margin, then
// the point in the node's own space, which settles it for turned nodes whose bounds are larger
// than they are. World colliders are asked only when no node is hit.
Object* EventSystem::Hit(glm::vec2 p) {
    const auto& nodes = ui_.nodes_;
    for (const HitCandidate& candidate : HitCandidates()) {
        const auto& n = nodes[candidate.node];
        if (n.masked && !n.clip.Contains(p))
            continue;
        if (!candidate.reach.Contains(p))
            continue;
        const glm::vec2 local(candidate.fromScreen * glm::vec3(p, 1));
        if (n.local.Contains(local))
            return n.object;
    }
    return HitWorld(p);
}

Object* EventSystem::HitWorld(glm::vec2 p) {
    Camera* camera = Camera::Main();
    if (!camera)
        return nullptr;
    const glm::vec2 world = camera->ScreenToWorld(p, ui_.screen_);
    Object* best = nullptr;
    // Drawn last is nearest: highest sorting order, then lowest ground y, then smallest z.
    int bestOrder = 0;
    float bestY = 0, bestZ = 0;
    const auto& pickable = Pickable();
    for (size_t i = 0; i < pickable.size(); ++i) {
        Collider2D* c = pickable[i];
        // While Tappables is listing, placement i belongs to pickable[i]. The two stay in step
        // because Pickable gathers again only after another layout.
        if (!(listingPlaces_ ? (*listingPlaces_)[i].Contains(world) : c->Contains(world)))
            continue;
        Object& o = c->GetObject();
        const Renderer* r = o.GetComponent<Renderer>();
        if (!r)
            r = o.GetComponentInChildren<Renderer>();
        const int order = r ? r->sortingOrder : 0;
        const float y = r ? r->SortY() : o.Position().y;
        const float z = o.Position().z;
        // The first match is taken whatever its values. At equal order, a y of 1 beats a y of 2.
        // At equal y, a z that is smaller or the same wins, so in a full tie the collider later in
        // the list is chosen.
        const bool nearer =
            !best || order > bestOrder || (order == bestOrder && (y < bestY || (y == bestY && z <= bestZ)));
        if (nearer) {
            best = &o;
            bestOrder = order;
            bestY = y;
            bestZ = z;
        }
    }
    return best;
}

const std::vector<Collider2D*>& EventSystem::Pickable() {
    // Gathered once per layout: a listing of what is tappable tests every collider's centre.
    if (pickableLayout_ == ui_.layoutCount_)
        return pickable_;
    pickableLayout_ = ui_.layoutCount_;
    pickable_ = ui_.engine_.FindObjectsOfType<Collider2D>();
    // A handler of any kind, on the object or above it, keeps a collider in the list, even one
    // that ignores presses. A collider without one is left out and doesn't stop a tap from
    // reaching what lies behind it.
    std::erase_if(pickable_, [](Collider2D* c) {
        return !c->IsActiveAndEnabled() ||
               !FindHandler(c->object(), [](const PointerEvents&) { return true; });
    });
    return pickable_;
}

// The press position and drag flag come from the pointer's entry in pointers_, so Handle must call
// this before it erases that entry. With no press held, the press position is the current
// position.
PointerData EventSystem::Data(int id, glm::vec2 position, glm::vec2 delta, Object* hit) const {
    PointerData d;
    d.pointerId = id;
    d.position = position;
    d.delta = delta;
    d.hit = hit;
    if (auto it = pointers_.find(id); it != pointers_.end()) {
        d.pressPosition = it->second.pressPosition;
        d.dragging = it->second.dragging;
    } else {
        d.pressPosition = position;
    }
    return d;
}

// Compares the handlers from the hit object up to its root with those of the last call, and
// signals only the differences. Moving from one button to another in the same panel exits the
// first and enters the second, while the panel, in both lists, hears nothing. A null hit exits all
// of them.
void EventSystem::UpdateHover(int id, glm::vec2 position, Object* hit) {
    std::vector<Ref<PointerEvents>> chain;
    for (Object* o = hit; o; o = o->parent())
        EachEnabled<PointerEvents>(*o, [&](PointerEvents& pe) { chain.push_back(&pe); });
    auto& old = hovered_[id];
    const PointerData d = Data(id, position, {0, 0}, hit);
    auto contains = [](const std::vector<Ref<PointerEvents>>& v, PointerEvents* pe) {
        return std::any_of(v.begin(), v.end(), [pe](const Ref<PointerEvents>& r) { return r.Get() == pe; });
    };
    // A copy, since `old` refers to the stored list, which is replaced before any handler runs.
    // Handlers may destroy objects, so each entry is fetched through its Ref when its turn comes.
    const auto previous = old;
    old = chain;
    for (auto& r : previous)
        if (PointerEvents* pe = r.Get(); pe && !contains(chain, pe))
            pe->onPointerExit.Invoke(d);
    for (auto& r : chain)
        if (PointerEvents* pe = r.Get(); pe && !contains(previous, pe))
            pe->onPointerEnter.Invoke(d);
}

void EventSystem::Dispatch(Input& input) {
    for (const PointerEvent& e : input.pointerEvents()) {
        ui_.Layout(); // handlers of the previous event may have moved or hidden things
        Handle(e);
    }
    // Keys go after the pointers, so a tap that selects another field decides which one gets this
    // frame's typing. A field that is no longer active or focused is let go instead.
    if (InputField* field = selected()) {
        if (field->IsActiveAndEnabled() && field->focused())
            Engine::Guard(field, "keyboard", [&] { field->HandleKeyboard(input); });
        else
            Select(nullptr);
    }
}

void EventSystem::Handle(const PointerEvent& e) {
    using Kind = PointerEvent::Kind;
    const int id = e.pointerId;
    const glm::vec2 pos = e.position;
    // The first event of an id has no earlier position, so its delta is zero. Only the wheel uses
    // this one: drags measure from the position kept with the press.
    const glm::vec2 last = lastPosition_.count(id) ? lastPosition_[id] : pos;
    lastPosition_[id] = pos;

    switch (e.kind) {
    case Kind::Down: {
        Object* hit = Hit(pos);
        // Editing ends before the press is delivered, so a button tapped beside the field finds it
        // already finished.
        if (InputField* field = selected(); field && !IsWithin(hit, field->object()))
            field->EndEdit();
        UpdateHover(id, pos, hit);
        PointerState s;
        s.position = s.pressPosition = pos;
        // Press and drag are looked up separately and may land on different objects: a button
        // takes the press while the scroll view around it takes the drag.
        s.press = FindHandler(hit, [](const PointerEvents& pe) { return pe.HandlesPress(); });
        s.drag = FindHandler(hit, [](const PointerEvents& pe) { return pe.HandlesDrag(); });
        pointers_[id] = s;
        if (PointerEvents* press = s.press.Get())
            press->onPointerDown.Invoke(Data(id, pos, {0, 0}, hit));
        break;
    }
    case Kind::Move:
    case Kind::Up:
    case Kind::Cancel: {
        Object* hit = Hit(pos);
        // Pointer 0 goes on hovering after Up and loses its hover on Cancel. For another id that
        // was pressed, the hover is cleared below, after its release has been delivered.
        if (e.kind == Kind::Move || id == 0)
            UpdateHover(id, pos, e.kind == Kind::Cancel ? nullptr : hit);
        auto it = pointers_.find(id);
        if (it == pointers_.end())
            break;
        PointerState& s = it->second;
        const glm::vec2 delta = pos - s.position;
        s.position = pos;
        // Stays set for the rest of the press, so moving away and back makes no click. With a
        // threshold of 10, a move of (6, 8) has length 10 and counts.
        if (glm::length(pos - s.pressPosition) >= dragThreshold)
            s.moved = true;
        if (s.moved && !s.dragging && s.drag) {
            s.dragging = true;
            const PointerData d = Data(id, pos, delta, hit);
            // A drag taken by another handler (a scroll view under a button) ends the press.
            if (PointerEvents* press = s.press.Get(); press && press != s.drag.Get()) {
                press->onPointerUp.Invoke(d);
                s.press.Reset();
            }
            if (PointerEvents* drag = s.drag.Get())
                drag->onBeginDrag.Invoke(Data(id, pos, delta, hit));
        }
        // The event that begins a drag also delivers its first onDrag, and a release at a new
        // position delivers a last one before onEndDrag. An event without movement sends none.
        if (s.dragging && delta != glm::vec2(0))
            if (PointerEvents* drag = s.drag.Get())
                drag->onDrag.Invoke(Data(id, pos, delta, hit));
        if (e.kind == Kind::Move)
            break;
        // Copied because the erase destroys `s`, and erased before the callbacks so that they find
        // the press already over. `d` is built in between, while the entry can still be read.
        const PointerState ended = s;
        const PointerData d = Data(id, pos, delta, hit);
        pointers_.erase(it);
        if (PointerEvents* press = ended.press.Get()) {
            press->onPointerUp.Invoke(d);
            // A click needs a release, not a cancel, over the same handler and without having
            // moved past the threshold. onPointerUp comes in any case, so a pressed look can be
            // undone.
            const bool sameTarget =
                FindHandler(hit, [](const PointerEvents& pe) { return pe.HandlesPress(); }) == press;
            if (e.kind == Kind::Up && !ended.moved && sameTarget)
                press->onPointerClick.Invoke(d);
        }
        if (ended.dragging)
            if (PointerEvents* drag = ended.drag.Get())
                drag->onEndDrag.Invoke(d);
        if (id != 0)
            UpdateHover(id, pos, nullptr);
        break;
    }
    case Kind::Wheel: {
        Object* hit = Hit(pos);
        if (PointerEvents* h = FindHandler(hit, [](const PointerEvents& pe) { return pe.HandlesScroll(); })) {
            PointerData d = Data(id, pos, pos - last, hit);
            d.wheel = e.wheel;
            h->onScroll.Invoke(d);
        }
        break;
    }
    }
}

// Finds what a tap would reach by asking PressTarget at real points, so covering nodes, masks and
// colliders count just as they do for a pointer. With layOutFirst false the last layout must still
// be up to date.
std::vector<Tappable> EventSystem::Tappables(bool layOutFirst) {
    if (layOutFirst)
        ui_.Layout();
    std::vector<Tappable> out;
    const UiRect screen{{0, 0}, glm::vec2(ui_.screen_)};
    // Nothing moves while listing: each collider is placed once, not at every point tested.
    std::vector<Collider2D::Placement> places;
    if (Camera::Main()) {
        places.reserve(Pickable().size());
        for (Collider2D* c : Pickable())
            places.push_back(c->Place());
        listingPlaces_ = &places;
    }
    // listingPlaces_ points at a local vector, so it is cleared on every way out, an exception
    // included. Left set, it would have HitWorld read freed memory.
    struct Unset {
        const std::vector<Collider2D::Placement>*& places;
        ~Unset() { places = nullptr; }
    } unset{listingPlaces_};
    auto reaches = [&](glm::vec2 centre, PointerEvents* handler) {
        return screen.Contains(centre) && PressTarget(centre) == handler;
    };
    for (auto& pass : ui_.passes_) {
        // A node's `interactable` holds the canvas groups from it up to its canvas; those above the
        // canvas are the same for all of its nodes.
        const Object* aboveCanvas = pass.canvas->object()->parent();
        std::optional<bool> groupsAboveAllow;
        for (int i = pass.first; i < pass.end; ++i) {
            const auto& n = ui_.nodes_[i];
            if (!n.pointerEvents)
                continue;
            PointerEvents* handler = nullptr;
            EachEnabled<PointerEvents>(*n.object, [&](PointerEvents& pe) {
                if (pe.HandlesPress())
                    handler = &pe;
            });
            if (!handler || n.alpha <= 0 || !n.interactable)
                continue;
            bool switchedOff = false;
            EachEnabled<Selectable>(*n.object, [&](Selectable& s) {
                if (switchedOff)
                    return;
                if (!s.interactable || !s.IsActiveAndEnabled()) {
                    switchedOff = true;
                    return;
                }
                // Asked at most once for a canvas, and only when a Selectable that is switched on
                // needs the answer.
                if (!groupsAboveAllow)
                    groupsAboveAllow = !aboveCanvas || GroupsAllowInteraction(*aboveCanvas);
                switchedOff = !*groupsAboveAllow;
            });
            if (switchedOff)
                continue;
            const glm::mat3 m = ui_.NodeToScreen(n, pass);
            const UiRect bounds = ScreenBounds(m, n.local);
            const glm::vec2 centre(m * glm::vec3(n.local.Center(), 1));
            // A button whose centre is covered (a screen-wide catcher behind the bubble it closes) is
            // still tapped wherever it shows: the first point of it on the screen that a tap reaches.
            std::optional<glm::vec2> at;
            if (reaches(centre, handler)) {
                at = centre;
            } else {
                const UiRect shown = Intersect(bounds, screen);
                for (int row = 0; row < kCoverSamples && !at; ++row)
                    for (int column = 0; column < kCoverSamples && !at; ++column) {
                        // The middles of five equal cells on each axis, at 0.1, 0.3, 0.5, 0.7 and
                        // 0.9, so no point lies on an edge: across 200 pixels the first is 20 in.
                        const glm::vec2 f((column + 0.5f) / kCoverSamples, (row + 0.5f) / kCoverSamples);
                        const glm::vec2 p = shown.min + f * shown.Size();
                        if (reaches(p, handler))
                            at = p;
                    }
            }
            if (!at)
                continue;
            out.push_back({n.object->Path(), *at, bounds.Size(), n.object});
        }
    }
    if (Camera* camera = Camera::Main()) {
        for (Collider2D* c : Pickable()) {
            PointerEvents* handler =
                FindHandler(c->object(), [](const PointerEvents& pe) { return pe.HandlesPress(); });
            if (!handler || !GroupsAllowInteraction(c->GetObject()))
                continue;
            // Opposite corners are projected one by one, and abs below keeps the size positive
            // whichever way the screen's axes run.
            const auto [lo, hi] = c->Bounds();
            const glm::vec2 centre = camera->WorldToScreenPoint(c->Center(), ui_.screen_);
            const glm::vec2 a = camera->WorldToScreenPoint(lo, ui_.screen_);
            const glm::vec2 b = camera->WorldToScreenPoint(hi, ui_.screen_);
            // Unlike a node, a collider is tried only at its centre: if that is covered or off the
            // screen, it isn't listed.
            if (!reaches(centre, handler))
                continue;
            out.push_back({handler->GetObject().Path(), centre, glm::abs(b - a), &handler->GetObject()});
        }
    }
    return out;
}

} // namespace engine::ui
