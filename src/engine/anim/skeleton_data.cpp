/*
 * Reads a skeleton's rig, skins and clips from XML into plain data, and samples that data at a
 * given time. Each parser builds a Source from its text first, then walks the elements and stops
 * at the first mistake, returning false with "file:line: message" in `error`. The rig has to be
 * parsed before the rest, because skins and clips turn slot and bone names into indexes into its
 * lists. After a failed load the output may be partly filled, so callers must go by the return
 * value. Sampling keeps no state: it needs only keys in time order, which the parsers enforce.
 */
#include "engine/anim/skeleton_data.h"

#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>

namespace engine {

// --- sampling

namespace {
// Step falls to the default along with Linear, but it never matters here: Sample returns a stepped
// key's value before it asks for an ease.
Ease CurveEase(KeyEase e) {
    switch (e) {
    case KeyEase::In: return Ease::EaseIn;
    case KeyEase::Out: return Ease::EaseOut;
    case KeyEase::InOut: return Ease::EaseInOut;
    default: return Ease::Linear;
    }
}
} // namespace

// Outside the keyed range the nearest end key's value holds, so a curve with one key is constant.
// Between keys, the earlier key's ease shapes the way to the next one. With no keys the result is
// 0, which a caller can't tell from a real 0 without asking whether the curve is empty.
float Curve::Sample(float t) const {
    if (keys.empty())
        return 0;
    if (t <= keys.front().t)
        return keys.front().v;
    if (t >= keys.back().t)
        return keys.back().v;
    // The two checks above leave t strictly between the first and last key, so this finds a key
    // that is neither the first nor past the end, and `next - 1` exists. Of two keys at the same
    // time the later one wins: with keys at 0, 0.5, 0.5 and 1, t = 0.5 lands on the last as `next`
    // and the second 0.5 as `a`, which makes a clean jump.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const CurveKey& k) { return x < k.t; });
    const CurveKey& b = *next;
    const CurveKey& a = *(next - 1);
    // The time check also keeps the division below from ever being by zero.
    if (a.ease == KeyEase::Step || b.t <= a.t)
        return a.v;
    // The share of the way from a to b: keys at 0.2 and 0.6 with t = 0.3 give u = 0.25, so a
    // linear move from 10 to 30 yields 15.
    const float u = (t - a.t) / (b.t - a.t);
    return a.v + (b.v - a.v) * ApplyEase(CurveEase(a.ease), u);
}

// Sprites don't blend: the last key at or before t holds until the next. Before the first key,
// that first key already applies: with keys at 0.2 and 0.6, t = 0.1 and t = 0.5 both give the
// first, t = 0.6 the second. Null means the track has no sprite keys, which differs from a key
// with an empty name, which hides the slot. The pointer is into `keys` and lasts only while that
// list is unchanged.
const SpriteKey* SampleSprites(const std::vector<SpriteKey>& keys, float t) {
    if (keys.empty())
        return nullptr;
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const SpriteKey& k) { return x < k.t; });
    return next == keys.begin() ? &keys.front() : &*(next - 1);
}

// Maps a running track time into the clip. A clip that doesn't loop stays on its last frame; a
// looping one wraps, so exactly `length` becomes 0 again. The length check comes first because
// fmod by zero gives no number.
float Clip::LocalTime(float time) const {
    if (length <= 0)
        return 0;
    if (!loop)
        return std::clamp(time, 0.0f, length);
    const float wrapped = std::fmod(time, length);
    // fmod keeps the sign of `time`, so a negative time needs lifting back into the clip: -0.25 in
    // a clip of length 1 gives -0.25, then 0.75.
    return wrapped < 0 ? wrapped + length : wrapped;
}

// A linear search by name. The pointer is into `clips`, so adding or clearing clips can leave it
// dangling.
const Clip* ClipSet::Find(std::string_view name) const {
    for (auto& c : clips)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The index found here is what slots, child bones and clip tracks store, so the order of `bones`
// must not change once anything refers to it. ParseRig also uses -1 to tell that a name is still
// free.
int Rig::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name)
            return int(i);
    return -1;
}

int Rig::FindSlot(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name)
            return int(i);
    return -1;
}

const Skin* SkeletonData::FindSkin(std::string_view name) const {
    for (auto& s : skins)
        if (s.name == name)
            return &s;
    return nullptr;
}

// --- reading

namespace {

// Turns pugixml offsets into line numbers and formats "file:line: message".
class Source {
public:
    // Newline positions are gathered in rising order, which the binary search in Line depends on.
    Source(std::string_view text, const std::string& file) : file_(file) {
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                newlines_.push_back(i);
    }
    int Line(ptrdiff_t offset) const {
        return 1 + int(std::lower_bound(newlines_.begin(), newlines_.end(),
                                        size_t(std::max<ptrdiff_t>(0, offset))) -
                       newlines_.begin());
    }
    int Line(const pugi::xml_node& node) const { return Line(node.offset_debug()); }
    std::string Where(int line) const { return file_ + ":" + std::to_string(line); }
    // Always returns false, so a parser can set the message and give up in a single return
    // statement.
    bool Fail(const pugi::xml_node& node, const std::string& message, std::string& error) const {
        error = Where(Line(node)) + ": " + message;
        return false;
    }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::vector<size_t> newlines_;
};

bool LoadDocument(std::string_view xml, const Source& src, pugi::xml_document& doc, std::string& error) {
    // load_buffer parses its own copy, so `xml` need not outlive the call. Naming the encoding
    // keeps pugixml from guessing and converting, so its offsets still count bytes of the text
    // Source was built from.
    auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        error = src.Where(src.Line(result.offset)) + ": " + result.description();
        return false;
    }
    return true;
}

// Element children only (comments and text skipped).
std::vector<pugi::xml_node> Elements(const pugi::xml_node& parent) {
    // The nodes are light handles into the document, usable only while the document lives.
    std::vector<pugi::xml_node> out;
    for (auto child : parent.children())
        if (child.type() == pugi::node_element)
            out.push_back(child);
    return out;
}

// Every attribute must be one this element takes, so a typo is caught.
bool OnlyAttributes(const pugi::xml_node& node, std::initializer_list<std::string_view> allowed,
                    const Source& src, std::string& error) {
    for (auto a : node.attributes())
        if (std::find(allowed.begin(), allowed.end(), std::string_view(a.name())) == allowed.end())
            return src.Fail(node, std::string("<") + node.name() + "> has no attribute \"" + a.name() + "\"",
                            error);
    return true;
}

bool RequireText(const pugi::xml_node& node, const char* name, std::string& out, const Source& src,
                 std::string& error) {
    auto a = node.attribute(name);
    // A missing attribute and an empty one fail alike. That is why sprite names, where "" has a
    // meaning, are not read through here.
    if (!a || !*a.value())
        return src.Fail(node, std::string("<") + node.name() + "> needs " + name + "=\"...\"", error);
    out = a.value();
    return true;
}

bool ParseFloat(const char* text, float& out) {
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    // The whole text must be used up: "1.5" passes, "1.5px" stops at the p and fails. Infinity and
    // NaN are refused too, so "1e99", too large for a float, is an error. `out` is untouched on
    // failure.
    if (end == text || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// An optional number attribute; `required` makes a missing one an error.
bool ReadFloat(const pugi::xml_node& node, const char* name, float& out, bool required, const Source& src,
               std::string& error) {
    auto a = node.attribute(name);
    if (!a) {
        if (required)
            return src.Fail(node, std::string("<") + node.name() + "> needs " + name + "=\"...\"", error);
        // A missing optional number leaves `out` as the caller had it, so the field's initial
        // value acts as the default.
        return true;
    }
    if (!ParseFloat(a.value(), out))
        return src.Fail(node, std::string(name) + "=\"" + a.value() + "\" is not a number", error);
    return true;
}

bool ReadBool(const pugi::xml_node& node, const char* name, bool& out, const Source& src,
              std::string& error) {
    auto a = node.attribute(name);
    if (!a)
        return true;
    const std::string_view v = a.value();
    if (v == "true")
        out = true;
    else if (v == "false")
        out = false;
    else
        return src.Fail(node, std::string(name) + "=\"" + a.value() + "\" is not true or false", error);
    return true;
}

bool RootElement(const pugi::xml_document& doc, const char* name, const Source& src, pugi::xml_node& out,
                 std::string& error) {
    out = doc.document_element();
    if (!out || std::string_view(out.name()) != name) {
        error = src.Where(out ? src.Line(out) : 1) + ": expected a <" + name + "> root element";
        return false;
    }
    return true;
}

} // namespace

// Builds the rig in file order, and every name must refer to something already read. A bone's
// parent therefore always has a smaller index than the bone, so a single forward pass over `bones`
// meets parents before children.
bool ParseRig(std::string_view xml, const std::string& file, Rig& out, std::string& error) {
    Source src(xml, file);
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!LoadDocument(xml, src, doc, error) || !RootElement(doc, "rig", src, root, error))
        return false;
    if (!OnlyAttributes(root, {"name"}, src, error) || !RequireText(root, "name", out.name, src, error))
        return false;
    out.bones.clear();
    out.slots.clear();
    for (auto node : Elements(root)) {
        const std::string_view kind = node.name();
        if (kind == "bone") {
            BoneData bone;
            if (!OnlyAttributes(node, {"name", "parent", "x", "y", "rot"}, src, error) ||
                !RequireText(node, "name", bone.name, src, error) ||
                !ReadFloat(node, "x", bone.x, false, src, error) ||
                !ReadFloat(node, "y", bone.y, false, src, error) ||
                !ReadFloat(node, "rot", bone.rot, false, src, error))
                return false;
            if (out.FindBone(bone.name) >= 0)
                return src.Fail(node, "bone \"" + bone.name + "\" is defined twice", error);
            if (auto parent = node.attribute("parent")) {
                // The bone itself isn't in the list yet, so naming itself as parent fails here
                // just like naming a later bone. Cycles can't arise. An empty parent also fails,
                // since no bone has an empty name.
                bone.parent = out.FindBone(parent.value());
                if (bone.parent < 0)
                    return src.Fail(
                        node, std::string("parent \"") + parent.value() + "\" is not a bone defined above",
                        error);
            }
            out.bones.push_back(std::move(bone));
        } else if (kind == "slot") {
            SlotData slot;
            std::string boneName;
            if (!OnlyAttributes(node, {"name", "bone"}, src, error) ||
                !RequireText(node, "name", slot.name, src, error) ||
                !RequireText(node, "bone", boneName, src, error))
                return false;
            if (out.FindSlot(slot.name) >= 0)
                return src.Fail(node, "slot \"" + slot.name + "\" is defined twice", error);
            // The slot's bone must stand above it in the file, not merely somewhere in it.
            slot.bone = out.FindBone(boneName);
            if (slot.bone < 0)
                return src.Fail(node, "no bone \"" + boneName + "\" for slot \"" + slot.name + "\"", error);
            out.slots.push_back(std::move(slot));
        } else {
            return src.Fail(node, "unknown element <" + std::string(kind) + "> in a rig", error);
        }
    }
    // The first bone has nothing above it to name as a parent, so a rig that passes has at least
    // one root.
    if (out.bones.empty())
        return src.Fail(root, "a rig needs at least one bone", error);
    return true;
}

// Works in two passes, so a skin may name a base that comes later in the file. Each skin's
// attachments run parallel to rig.slots, so a skin is good only for the rig it was read against.
// `out` is replaced only when every skin has been read and resolved.
bool ParseSkins(std::string_view xml, const std::string& file, const Rig& rig, std::vector<Skin>& out,
                std::string& error) {
    Source src(xml, file);
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!LoadDocument(xml, src, doc, error) || !RootElement(doc, "skins", src, root, error) ||
        !OnlyAttributes(root, {"rig"}, src, error))
        return false;
    if (auto r = root.attribute("rig"); r && rig.name != r.value())
        return src.Fail(root,
                        std::string("skins for rig \"") + r.value() + "\", read against \"" + rig.name + "\"",
                        error);
    // Own attachments first; bases are filled in once every skin is read.
    struct Raw {
        Skin skin;
        std::string base;
        pugi::xml_node node;
        // Needed because an empty attachment alone can't tell "not mentioned, take the base's"
        // from "set to none".
        std::vector<bool> own; // slot set by this skin itself
    };
    std::vector<Raw> raws;
    for (auto node : Elements(root)) {
        if (std::string_view(node.name()) != "skin")
            return src.Fail(node, "unknown element <" + std::string(node.name()) + "> in skins", error);
        Raw raw;
        raw.node = node;
        if (!OnlyAttributes(node, {"name", "base"}, src, error) ||
            !RequireText(node, "name", raw.skin.name, src, error))
            return false;
        raw.base = node.attribute("base").value();
        raw.skin.source = src.Where(src.Line(node));
        raw.skin.attachments.assign(rig.slots.size(), std::nullopt);
        raw.own.assign(rig.slots.size(), false);
        for (auto& other : raws)
            if (other.skin.name == raw.skin.name)
                return src.Fail(node, "skin \"" + raw.skin.name + "\" is defined twice", error);
        for (auto a : Elements(node)) {
            if (std::string_view(a.name()) != "attach")
                return src.Fail(a, "unknown element <" + std::string(a.name()) + "> in a skin", error);
            std::string slotName;
            Attachment att;
            if (!OnlyAttributes(a, {"slot", "sprite", "x", "y", "rot"}, src, error) ||
                !RequireText(a, "slot", slotName, src, error) ||
                !ReadFloat(a, "x", att.offset.x, false, src, error) ||
                !ReadFloat(a, "y", att.offset.y, false, src, error) ||
                !ReadFloat(a, "rot", att.rot, false, src, error))
                return false;
            if (!a.attribute("sprite"))
                return src.Fail(a, "<attach> needs sprite=\"...\" (\"\" for none)", error);
            att.sprite = a.attribute("sprite").value();
            att.line = src.Line(a);
            const int slot = rig.FindSlot(slotName);
            if (slot < 0)
                return src.Fail(a, "no slot \"" + slotName + "\" in rig \"" + rig.name + "\"", error);
            if (raw.own[size_t(slot)])
                return src.Fail(
                    a, "slot \"" + slotName + "\" is attached twice in skin \"" + raw.skin.name + "\"",
                    error);
            // Marked even for sprite="". If the base puts a hat in a slot and this skin attaches
            // "" there, the slot stays empty; without the mark the hat would come back in the
            // resolve step.
            raw.own[size_t(slot)] = true;
            if (!att.sprite.empty())
                raw.skin.attachments[size_t(slot)] = std::move(att);
        }
        raws.push_back(std::move(raw));
    }
    // Resolve bases, depth first, refusing cycles.
    std::vector<int> state(raws.size(), 0); // 0 unresolved, 1 resolving, 2 done
    // Takes the base's attachments only after the base is itself resolved, so a chain passes down:
    // with C on B on A, a slot set only in A reaches B, then C. `raws` must not grow from here on,
    // as `r` refers into it across the recursive call.
    std::function<bool(size_t)> resolve = [&](size_t i) -> bool {
        if (state[i] == 2)
            return true;
        Raw& r = raws[i];
        // Coming back to a skin still being resolved means its bases form a ring: for A on B on A,
        // the second visit to A finds state 1 and fails instead of recursing without end.
        if (state[i] == 1)
            return src.Fail(r.node, "skin \"" + r.skin.name + "\" is its own base", error);
        state[i] = 1;
        if (!r.base.empty()) {
            auto it =
                std::find_if(raws.begin(), raws.end(), [&](const Raw& o) { return o.skin.name == r.base; });
            if (it == raws.end())
                return src.Fail(r.node, "no base skin \"" + r.base + "\" for \"" + r.skin.name + "\"", error);
            const size_t b = size_t(it - raws.begin());
            if (!resolve(b))
                return false;
            // The copied attachment keeps the base's line number, so a later complaint points at
            // the element that really names the sprite.
            for (size_t s = 0; s < rig.slots.size(); ++s)
                if (!r.own[s])
                    r.skin.attachments[s] = raws[b].skin.attachments[s];
        }
        state[i] = 2;
        return true;
    };
    for (size_t i = 0; i < raws.size(); ++i)
        if (!resolve(i))
            return false;
    out.clear();
    for (auto& r : raws)
        out.push_back(std::move(r.skin));
    return true;
}

namespace {

// Without an ease attribute, `out` keeps the value it came with.
bool ParseEase(const pugi::xml_node& key, KeyEase& out, const Source& src, std::string& error) {
    auto a = key.attribute("ease");
    if (!a)
        return true;
    static const std::map<std::string_view, KeyEase> names{{"linear", KeyEase::Linear},
                                                           {"in", KeyEase::In},
                                                           {"out", KeyEase::Out},
                                                           {"inout", KeyEase::InOut},
                                                           {"step", KeyEase::Step}};
    auto it = names.find(a.value());
    if (it == names.end())
        return src.Fail(key, std::string("unknown ease \"") + a.value() + "\" (linear, in, out, inout, step)",
                        error);
    out = it->second;
    return true;
}

// Key times must lie in the clip and never go back.
bool CheckTime(const pugi::xml_node& key, float t, float previous, const Clip& clip, const Source& src,
               std::string& error) {
    // Lets a time written with rounding pass at either end: in a clip of length 0.5, a key at
    // 0.50005 is accepted and one at 0.501 is not.
    constexpr float kSlack = 1e-4f;
    if (t < -kSlack || t > clip.length + kSlack)
        return src.Fail(key,
                        "key time " + std::to_string(t) + " is outside the clip (0 to " +
                            std::to_string(clip.length) + ")",
                        error);
    // Equal times are allowed, since two keys at one time make a jump. Callers pass -1 as
    // `previous` for a first key, which is below any time the range check lets through.
    if (t < previous)
        return src.Fail(key, "keys must be in time order", error);
    return true;
}

bool ParseCurveKey(const pugi::xml_node& key, Curve& curve, const Clip& clip, const Source& src,
                   std::string& error) {
    CurveKey k;
    if (!OnlyAttributes(key, {"t", "v", "ease"}, src, error) || !ReadFloat(key, "t", k.t, true, src, error) ||
        !ReadFloat(key, "v", k.v, true, src, error) || !ParseEase(key, k.ease, src, error))
        return false;
    // The order is checked within this curve only, so a track may list all its rot keys and then
    // start again at 0 with its x keys.
    if (!CheckTime(key, k.t, curve.empty() ? -1.0f : curve.keys.back().t, clip, src, error))
        return false;
    curve.keys.push_back(k);
    return true;
}

// A looping clip must come back to where it began, or it jumps at the wrap.
bool CheckLoops(const Curve& curve, const pugi::xml_node& track, const char* kind, const Clip& clip,
                const Source& src, std::string& error) {
    if (!clip.loop || curve.keys.size() < 2)
        return true;
    // Comparing values is enough even if the keys don't sit at 0 and at the clip's end: Sample
    // holds the first value before the first key and the last value after the last one, so these
    // two are what meet at the wrap.
    if (std::abs(curve.keys.back().v - curve.keys.front().v) > 1e-4f)
        return src.Fail(track,
                        std::string("looping clip \"") + clip.name + "\": the last " + kind +
                            " key must equal the first",
                        error);
    return true;
}

// Fills one clip. The attributes come before the tracks because the key checks need the length and
// the loop flag. With a null `rig`, names are stored but neither checked nor turned into indexes.
bool ParseClip(const pugi::xml_node& node, const Rig* rig, Clip& clip, const Source& src,
               std::string& error) {
    if (!OnlyAttributes(node, {"name", "length", "loop"}, src, error) ||
        !RequireText(node, "name", clip.name, src, error) ||
        !ReadFloat(node, "length", clip.length, true, src, error) ||
        !ReadBool(node, "loop", clip.loop, src, error))
        return false;
    if (clip.length <= 0)
        return src.Fail(node, "clip \"" + clip.name + "\" needs a length above 0", error);
    clip.source = src.Where(src.Line(node));
    static const std::map<std::string_view, BoneChannel> channels{{"rot", BoneChannel::Rot},
                                                                  {"x", BoneChannel::X},
                                                                  {"y", BoneChannel::Y},
                                                                  {"sx", BoneChannel::ScaleX},
                                                                  {"sy", BoneChannel::ScaleY}};
    for (auto track : Elements(node)) {
        const std::string_view kind = track.name();
        std::string name;
        if (!OnlyAttributes(track, {"name"}, src, error) || !RequireText(track, "name", name, src, error))
            return false;
        if (kind == "bone") {
            BoneTrack bt;
            bt.bone = name;
            bt.line = src.Line(track);
            if (rig) {
                bt.index = rig->FindBone(name);
                if (bt.index < 0)
                    return src.Fail(track, "no bone \"" + name + "\" in rig \"" + rig->name + "\"", error);
            }
            for (auto& other : clip.bones)
                if (other.bone == name)
                    return src.Fail(
                        track, "bone \"" + name + "\" has two tracks in clip \"" + clip.name + "\"", error);
            for (auto key : Elements(track)) {
                auto it = channels.find(key.name());
                if (it == channels.end())
                    return src.Fail(
                        key, "unknown bone key <" + std::string(key.name()) + "> (rot, x, y, sx, sy)", error);
                if (!ParseCurveKey(key, bt.channels[size_t(it->second)], clip, src, error))
                    return false;
            }
            // Has to wait until all the track's keys are read, as only then is the last key of
            // each channel known. Channels without keys pass. The names are string literals, so
            // data() is null-terminated as CheckLoops needs.
            for (auto& [channelName, c] : channels)
                if (!CheckLoops(bt.channels[size_t(c)], track, channelName.data(), clip, src, error))
                    return false;
            clip.bones.push_back(std::move(bt));
        } else if (kind == "slot") {
            SlotTrack st;
            st.slot = name;
            st.line = src.Line(track);
            if (rig) {
                st.index = rig->FindSlot(name);
                if (st.index < 0)
                    return src.Fail(track, "no slot \"" + name + "\" in rig \"" + rig->name + "\"", error);
            }
            for (auto& other : clip.slots)
                if (other.slot == name)
                    return src.Fail(
                        track, "slot \"" + name + "\" has two tracks in clip \"" + clip.name + "\"", error);
            for (auto key : Elements(track)) {
                const std::string_view keyKind = key.name();
                if (keyKind == "alpha") {
                    if (!ParseCurveKey(key, st.alpha, clip, src, error))
                        return false;
                } else if (keyKind == "sprite") {
                    SpriteKey k;
                    if (!OnlyAttributes(key, {"t", "v"}, src, error) ||
                        !ReadFloat(key, "t", k.t, true, src, error))
                        return false;
                    // Only a missing v is an error; an empty one is kept as a key that hides the
                    // slot.
                    if (!key.attribute("v"))
                        return src.Fail(key, "<sprite> needs v=\"...\" (\"\" hides)", error);
                    k.sprite = key.attribute("v").value();
                    k.line = src.Line(key);
                    if (!CheckTime(key, k.t, st.sprites.empty() ? -1.0f : st.sprites.back().t, clip, src,
                                   error))
                        return false;
                    st.sprites.push_back(std::move(k));
                } else {
                    return src.Fail(key, "unknown slot key <" + std::string(keyKind) + "> (sprite, alpha)",
                                    error);
                }
            }
            if (!CheckLoops(st.alpha, track, "alpha", clip, src, error))
                return false;
            // Sprite names must match exactly. A single key is the same at both ends and needs no
            // check.
            if (clip.loop && st.sprites.size() > 1 && st.sprites.back().sprite != st.sprites.front().sprite)
                return src.Fail(
                    track, "looping clip \"" + clip.name + "\": the last sprite key must equal the first",
                    error);
            clip.slots.push_back(std::move(st));
        } else {
            return src.Fail(track, "unknown element <" + std::string(kind) + "> in a clip (bone, slot)",
                            error);
        }
    }
    return true;
}

} // namespace

// The rig name in the file is optional and is compared only when there is a rig to compare with;
// it is kept in out.rig either way. Earlier clips in `out` are dropped once the root element has
// passed, even if a later clip then fails.
bool ParseClips(std::string_view xml, const std::string& file, const Rig* rig, ClipSet& out,
                std::string& error) {
    Source src(xml, file);
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!LoadDocument(xml, src, doc, error) || !RootElement(doc, "clips", src, root, error) ||
        !OnlyAttributes(root, {"rig"}, src, error))
        return false;
    out.rig = root.attribute("rig").value();
    if (rig && !out.rig.empty() && out.rig != rig->name)
        return src.Fail(root, "clips for rig \"" + out.rig + "\", read against \"" + rig->name + "\"", error);
    out.clips.clear();
    for (auto node : Elements(root)) {
        if (std::string_view(node.name()) != "clip")
            return src.Fail(node, "unknown element <" + std::string(node.name()) + "> in clips", error);
        Clip clip;
        if (!ParseClip(node, rig, clip, src, error))
            return false;
        if (out.Find(clip.name))
            return src.Fail(node, "clip \"" + clip.name + "\" is defined twice", error);
        out.clips.push_back(std::move(clip));
    }
    return true;
}

bool ReadTextFile(const std::string& path, std::string& out, std::string& error) {
    // Binary mode hands the bytes over without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": can't be read";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// For folder "anim" and name "person" the files are anim/person.rig.xml, anim/person.skins.xml and
// anim/person.clips.xml. All three must load. The rig goes first because the other two are
// resolved against out.rig.
bool LoadSkeleton(const std::string& folder, const std::string& name, SkeletonData& out, std::string& error) {
    out.name = name;
    out.rigFile = folder + "/" + name + ".rig.xml";
    out.skinsFile = folder + "/" + name + ".skins.xml";
    out.clipsFile = folder + "/" + name + ".clips.xml";
    std::string text;
    if (!ReadTextFile(out.rigFile, text, error) || !ParseRig(text, out.rigFile, out.rig, error))
        return false;
    if (!ReadTextFile(out.skinsFile, text, error) ||
        !ParseSkins(text, out.skinsFile, out.rig, out.skins, error))
        return false;
    if (!ReadTextFile(out.clipsFile, text, error) ||
        !ParseClips(text, out.clipsFile, &out.rig, out.clips, error))
        return false;
    return true;
}

// Reads clips without a rig, so a bone or slot name that fits no rig is not noticed here, and the
// tracks' indexes are not looked up.
bool LoadClipSet(const std::string& path, ClipSet& out, std::string& error) {
    std::string text;
    return ReadTextFile(path, text, error) && ParseClips(text, path, nullptr, out, error);
}

// Unlike the parsers, this gathers every unknown sprite, one per line, rather than stopping at the
// first. `error` is overwritten in any case and ends up empty on success. File names come from
// `data`, so it expects data filled by LoadSkeleton.
bool CheckSprites(const SkeletonData& data, const std::function<bool(const std::string&)>& hasSprite,
                  std::string& error) {
    std::set<std::string> reported;
    std::string all;
    auto check = [&](const std::string& sprite, const std::string& where) {
        // Empty names mean "nothing drawn" and are not looked up. Only unknown sprites reach the
        // set, which keeps an attachment inherited by several skins from being reported once for
        // each: its sprite and line are the same every time.
        if (sprite.empty() || hasSprite(sprite) || !reported.insert(sprite + where).second)
            return;
        if (!all.empty())
            all += "\n";
        all += where + ": unknown sprite \"" + sprite + "\"";
    };
    for (auto& skin : data.skins)
        for (auto& a : skin.attachments)
            if (a)
                check(a->sprite, data.skinsFile + ":" + std::to_string(a->line));
    for (auto& clip : data.clips.clips)
        for (auto& track : clip.slots)
            for (auto& k : track.sprites)
                check(k.sprite, data.clipsFile + ":" + std::to_string(k.line));
    error = all;
    return all.empty();
}

} // namespace engine
