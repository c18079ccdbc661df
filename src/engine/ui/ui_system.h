#pragma once
// The UI's one system: lays out every canvas, draws them after the world, and routes the pointer and
// the keyboard. The application makes one after the engine and keeps it for the engine's life.
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class RenderSystem;
struct RenderContext;
class SpriteLibrary;
class FontLibrary;
} // namespace engine

namespace engine::ui {

class Graphic;
class InputField;
class Label;
class LayoutGroup;

// Something a tap would reach now: its object's path, where to tap it and its size in screen pixels.
// It is tapped at its centre, or, where something covers that, at a point of it that shows.
struct Tappable {
    std::string name;
    glm::vec2 center{0, 0};
    glm::vec2 size{0, 0};
    Object* object = nullptr;
};

struct TextOverflow {
    std::string path;
    std::string text;
};

// Pointer and keyboard routing, in Phase::Input. The top-most UI under the pointer takes it (highest
// canvas sortingOrder, then what is drawn last), then the world through the main camera: the
// Collider2Ds of objects that have (or whose parents have) a PointerEvents, nearest first.
class EventSystem {
public:
    // Screen pixels the pointer moves from its press before a drag starts.
    float dragThreshold = 12;

    // The object under a screen point: a raycast-target graphic, else a picked world object. Lays out
    // first.
    Object* HitTest(glm::vec2 screenPoint);
    // What a tap would reach now: shown, interactable and not covered all over. Lays out first, unless
    // told that the last layout stands (nothing has run since it).
    std::vector<Tappable> Tappables(bool layOutFirst = true);

    // The focused text field, which takes typed text and keys.
    InputField* selected() const;
    void Select(InputField* field);

private:
    friend class UiSystem;
    explicit EventSystem(class UiSystem& ui) : ui_(ui) {}
    struct PointerState {
        glm::vec2 position{0, 0};
        glm::vec2 pressPosition{0, 0};
        Ref<PointerEvents> press;
        Ref<PointerEvents> drag;
        bool moved = false; // past the drag threshold since the press
        bool dragging = false;
    };
    void Dispatch(Input& input);
    // On the last layout.
    Object* Hit(glm::vec2 screenPoint);
    PointerEvents* PressTarget(glm::vec2 screenPoint);
    void Handle(const PointerEvent& e);
    void UpdateHover(int pointerId, glm::vec2 position, Object* hit);
    PointerData Data(int pointerId, glm::vec2 position, glm::vec2 delta, Object* hit) const;
    Object* HitWorld(glm::vec2 screenPoint);
    // Shown colliders of objects that listen to the pointer, as of the last layout.
    const std::vector<Collider2D*>& Pickable();
    UiSystem& ui_;
    std::map<int, PointerState> pointers_;
    std::map<int, std::vector<Ref<PointerEvents>>> hovered_;
    std::map<int, glm::vec2> lastPosition_;
    Ref<Component> selected_;
    std::vector<Collider2D*> pickable_;
    uint64_t pickableLayout_ = 0;
    // While listing what is tappable: where each of Pickable() stands.
    const std::vector<Collider2D::Placement>* listingPlaces_ = nullptr;
    // The nodes a hit can stop at, topmost first, with their screen-to-node matrices: gathered once
    // per layout, as listing what is tappable tests a point for every button.
    struct HitCandidate {
        int node;
        glm::mat3 fromScreen;
        UiRect reach; // a little beyond its screen bounds: no point outside can hit it
    };
    const std::vector<HitCandidate>& HitCandidates();
    std::vector<HitCandidate> hitCandidates_;
    uint64_t hitCandidatesLayout_ = 0;
};

class UiSystem {
public:
    // Where sprites and fonts come from; `FromLibraries` wires the engine's own.
    struct Resources {
        std::function<const Sprite*(const std::string& id)> sprite;
        std::function<Font*(const std::string& name)> font;
        static Resources FromLibraries(SpriteLibrary& sprites, FontLibrary& fonts);
    };
    UiSystem(Engine& engine, Resources resources);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;
    static UiSystem* Current();

    // Draws the canvases as an overlay after the world.
    void AttachTo(RenderSystem& render);
    // The screen size used when the engine has no device (tests, headless runs).
    void SetScreenSize(glm::ivec2 size) { fallbackScreen_ = size; }
    glm::ivec2 ScreenSize() const;

    // Places every node of every shown canvas for the current screen (or a given one).
    void Layout();
    void Layout(glm::ivec2 screen);
    // Lays out, then draws every canvas into `list`, lowest sortingOrder first.
    void Draw(DrawList& list, glm::ivec2 screen);
    void Draw(RenderContext& context);

    EventSystem& events() { return events_; }
    // The strings shown now (colour tags removed), in drawing order. Lays out first, unless told that
    // the last layout stands.
    std::vector<std::string> VisibleTexts(bool layOutFirst = true);
    // Shown labels whose text doesn't fit. Lays out first.
    std::vector<TextOverflow> Overflows();

    const Sprite* FindSprite(const std::string& id) const;
    Font* FindFont(const std::string& name) const;

    // --- the last layout, for hit testing and drawing
    struct Node {
        Object* object = nullptr;
        int parent = -1;
        int end = 0; // one past the last node of this one's subtree
        glm::mat3 toCanvas{1.0f};
        UiRect local;
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
        bool masked = false; // inside a RectMask
        UiRect clip;         // the masks' intersection in screen pixels, when masked
        bool masks = false;  // has a RectMask of its own
        // Whether the object had a Graphic, a Label or a PointerEvents at all (enabled or not), so
        // that what reads the layout looks only at the nodes that may have what it wants.
        bool graphics = false, labels = false, pointerEvents = false;
    };
    struct CanvasPass {
        Canvas* canvas = nullptr;
        int first = 0, end = 0;
    };
    const std::vector<Node>& nodes() const { return nodes_; }
    // Canvases in drawing order.
    const std::vector<CanvasPass>& passes() const { return passes_; }
    // Node units to screen pixels.
    glm::mat3 NodeToScreen(const Node& node, const CanvasPass& pass) const;

private:
    friend class EventSystem;
    class PartKinds {
    public:
        enum : unsigned {
            kRect = 1,
            kGraphic = 2,
            kLabel = 4,
            kCanvasGroup = 8,
            kCanvas = 16,
            kFitter = 32,
            kGroup = 64,
            kMask = 128,
            kPointerEvents = 256,
            kScaler = 512
        };
        // Asked for every component of every node at every layout: a type's kinds are worked out the
        // first time it is met and kept in a slot picked by its address (a type that shares a slot
        // with another is worked out again when it comes back).
        unsigned Of(const TypeInfo& type) {
            Slot& slot = slots_[SlotOf(type)];
            if (slot.type != &type)
                slot = {&type, Classify(type)};
            return slot.kinds;
        }

    private:
        struct Slot {
            const TypeInfo* type = nullptr;
            unsigned kinds = 0;
        };
        static constexpr size_t kSlots = 128;
        static size_t SlotOf(const TypeInfo& type) {
            const auto a = reinterpret_cast<uintptr_t>(&type);
            return (a ^ (a >> 7) ^ (a >> 14)) & (kSlots - 1);
        }
        static unsigned Classify(const TypeInfo& type);
        std::array<Slot, kSlots> slots_{};
    };
    struct NodeParts;
    // `group`: the parent's enabled layout group, if any.
    void PlaceChildren(int parentIndex, Canvas& canvas, LayoutGroup* group);
    // `maskClip`: the clip of the parent's mask for its children, if it has one.
    int AddNode(Object& object, const NodeParts& parts, int parentIndex, Canvas& canvas,
                const UiRect* maskClip);
    void DrawNode(DrawList& list, int index, const CanvasPass& pass);

    Engine& engine_;
    Resources resources_;
    EventSystem events_;
    std::vector<Node> nodes_;
    std::vector<CanvasPass> passes_;
    std::vector<Canvas*> canvases_; // the layout's, kept for the next one's
    PartKinds partKinds_;
    struct ScaleAsked {
        glm::vec2 screen{0, 0}, reference{0, 0};
        float match = 0;
        float scale = 1;
    };
    ScaleAsked scaleAsked_;
    glm::ivec2 fallbackScreen_{1920, 1080};
    glm::ivec2 screen_{0, 0};
    uint64_t layoutCount_ = 0;
    std::shared_ptr<bool> alive_;
};

} // namespace engine::ui
