/*
 * Loads scene and template XML files, builds object trees from them and collects problems by file
 * and line. Impl::Add parses a file and keeps it; Install then builds the templates into the
 * engine's template scene and registers a callback per scene, while CheckAll builds everything in
 * scratch scenes. A FileBuild reads one file, lets the field binder see its elements through
 * ElementSource, and queues refs and event calls until Resolve can find their targets in the
 * finished tree. An include builds its template on demand, and TemplateSet keeps the state that
 * exposes cycles.
 */
#include "engine/scene/scene_library.h"

#include "engine/core/log.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>

namespace engine {

using scenefile::Attribute;
using scenefile::Within;

std::string SceneProblem::Text() const {
    return line > 0 ? fmt::format("{}:{}: {}", file, line, message) : fmt::format("{}: {}", file, message);
}

namespace {

// One file, parsed in place so that every name and value points into `buffer` and gives its line.
struct SourceFile {
    std::string file;
    std::string name;
    bool isScene = false;
    // Owns the characters that doc points into. It is declared before doc so that it is destroyed
    // after it, and it must not be reallocated once parsed.
    std::unique_ptr<char[]> buffer;
    // Length of the text, without the extra zero byte at the end of the buffer.
    size_t size = 0;
    // Offset of the first character of each line, ascending from 0. Add counts them in the text as
    // it was read, so parsing in place can't disturb them.
    std::vector<size_t> lineStarts;
    pugi::xml_document doc;
    pugi::xml_node root; // <scene> or <template>; empty when the file didn't parse
    std::vector<SceneProblem> problems;

    int LineAt(size_t offset) const {
        auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        return static_cast<int>(it - lineStarts.begin());
    }
    int LineOf(const char* p) const {
        // A pointer from outside the buffer, such as the name of an empty node, gives 0, and the
        // problem is then printed without a line.
        if (!p || p < buffer.get() || p > buffer.get() + size)
            return 0;
        return LineAt(static_cast<size_t>(p - buffer.get()));
    }
    int LineOf(pugi::xml_node n) const { return LineOf(n.name()); }
    int LineOf(pugi::xml_attribute a) const { return LineOf(a.name()); }
};

// Templates built so far in one place (the engine's template scene, or a scratch one for a check).
struct TemplateSet {
    explicit TemplateSet(Scene& into) : library(&into) {}
    // Building also marks a cycle: meeting it in GetTemplate means that an include led back to a
    // template still under construction. Failed is kept so that later includes are refused without
    // building the file again.
    enum class State { Building, Ready, Failed };
    struct Entry {
        State state = State::Building;
        // A Ref and not a plain pointer, so that GetTemplate can tell when a finished template has
        // been destroyed since.
        Ref<Object> root;
    };
    // Receives the root of each template. Install sets it to null when it has built them, and from
    // then on GetTemplate builds nothing more.
    Scene* library;
    // std::less<> lets a string_view be looked up without making a string of it first.
    std::map<std::string, Entry, std::less<>> entries;
    std::vector<std::string> building; // the chain of includes being built, to name a cycle
    std::vector<SceneProblem> problems;
    bool destroyFailed = false; // failed trees go at the end of the frame (the engine's own set)
};

// Blank text and CDATA count as nothing between elements; callers skip them, and other text is
// reported as a problem.
bool IsBlankText(pugi::xml_node n) {
    return (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) &&
           scenefile::Trim(n.value()).empty();
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

} // namespace

struct SceneLibrary::Impl {
    explicit Impl(const TypeRegistry& t) : types(t) {}
    // Held by reference, so the registry must outlive this library and the scene callbacks that
    // Install hands out.
    const TypeRegistry& types;
    // Owns the sources in the order they were added. The two maps below point at them, and the
    // unique_ptr keeps each in place while the vector grows.
    std::vector<std::unique_ptr<SourceFile>> files;
    std::map<std::string, SourceFile*, std::less<>> scenes;
    std::map<std::string, SourceFile*, std::less<>> templates;
    // Null until Install runs. The scene callbacks copy their templates from this set.
    std::unique_ptr<TemplateSet> installed;

    void Add(std::string file, std::string text, bool isScene);
    const Object* GetTemplate(TemplateSet& set, std::string_view name, std::vector<SceneProblem>& problems,
                              const std::string& file, int line);
    void BuildTemplate(TemplateSet& set, SourceFile& src);
    bool BuildScene(TemplateSet& set, const SourceFile& src, Scene& into,
                    std::vector<SceneProblem>& problems);
    // Holds what Add and AddFolder found, such as broken XML or a clash of names. Problems met
    // while building trees are kept elsewhere, so callers append those themselves.
    std::vector<SceneProblem> FileProblems() const {
        std::vector<SceneProblem> out;
        for (auto& f : files)
            out.insert(out.end(), f->problems.begin(), f->problems.end());
        return out;
    }
};

namespace {

class FileBuild;

// An XML element as the field binder reads it.
class ElementSource : public scenefile::FieldSource {
public:
    ElementSource(FileBuild& build, pugi::xml_node node, std::string where, Object* owner)
        : build_(build), node_(node), where_(std::move(where)), owner_(owner) {
        // Attributes and child elements start as not taken. Take and TakeChildren set the flag,
        // and Finish reports those where it is still false.
        for (auto a : node.attributes())
            attributes_.push_back({a, false});
        for (auto c : node.children())
            if (c.type() == pugi::node_element)
                elements_.push_back({c, false});
    }
    const std::string& where() const override { return where_; }
    int line() const override;
    bool Take(std::string_view name, Attribute& out) override;
    std::vector<scenefile::FieldSource*> TakeChildren(std::string_view tag,
                                                      const std::string& childWhere) override;
    void Error(int line, std::string message) override;
    void Link(int line, std::string what, std::string_view path, Within within,
              std::function<bool(Object&, std::string&)> assign) override;
    void Calls(int line, std::string what, std::string_view text, std::vector<PersistentCall>& out,
               std::string_view argumentType, Within within) override;
    void Forget(const void* field) override;
    const scenefile::ValueParser* FindValue(std::type_index type) const override;

    // Reports the attributes nobody took ("<where> has no <word> "x""), the child elements too when
    // `elements`, and then whatever the taken children left.
    void Finish(const std::string& word, bool elements);

private:
    FileBuild& build_;
    pugi::xml_node node_;
    std::string where_;
    // The object whose component is being read, which is the target of calls written without a
    // path. It is null for object, include, override and add elements, whose own attributes hold
    // no events.
    Object* owner_;
    std::vector<std::pair<pugi::xml_attribute, bool>> attributes_;
    std::vector<std::pair<pugi::xml_node, bool>> elements_;
    // Owns the sources that TakeChildren hands out as raw pointers, which keeps them valid for as
    // long as this element and lets Finish go down into them.
    std::vector<std::unique_ptr<ElementSource>> children_;
};

// Builds the tree of one file, then resolves its refs and calls.
class FileBuild {
public:
    // The problem list may already hold entries from earlier builds, as in CheckAll. firstProblem_
    // marks where this build's own begin, so that failed and SortProblems leave the others out.
    FileBuild(SceneLibrary::Impl& lib, TemplateSet& templates, const SourceFile& src,
              std::vector<SceneProblem>& problems)
        : lib_(lib), templates_(templates), src_(src), problems_(problems), firstProblem_(problems.size()) {}

    // Problems are listed in the order of the file's lines.
    void SortProblems() {
        // Refs and calls are resolved after the tree is read, so their problems come last in the
        // list. The sort is stable, which keeps problems of the same line in the order they were
        // found.
        std::stable_sort(problems_.begin() + static_cast<std::ptrdiff_t>(firstProblem_), problems_.end(),
                         [](const SceneProblem& a, const SceneProblem& b) { return a.line < b.line; });
    }

    const TypeRegistry& types() const { return lib_.types; }
    const SourceFile& source() const { return src_; }
    bool failed() const { return problems_.size() > firstProblem_; }

    void Error(int line, std::string message) { problems_.push_back({src_.file, line, std::move(message)}); }

    // <scene>: its objects become roots of `into`.
    void BuildScene(Scene& into) {
        // fileRoot_ stays null for a scene, and that makes paths start at the scene's roots.
        rootScene_ = &into;
        for (auto child : src_.root.children()) {
            if (IsBlankText(child))
                continue;
            // A text node has an empty name and so ends in Unexpected, which words its message by
            // the type of the node.
            std::string tag = child.name();
            if (tag == "object")
                ReadObject(child, nullptr, {});
            else if (tag == "include")
                ReadInclude(child, nullptr);
            else
                Unexpected(child, "a scene holds <object> and <include>");
        }
        Resolve();
        SortProblems();
    }

    // <template>: its one object or include becomes a root of `into`.
    Object* BuildTemplate(Scene& into, const std::string& templateName) {
        rootScene_ = &into;
        std::vector<pugi::xml_node> content;
        for (auto child : src_.root.children())
            if (!IsBlankText(child))
                content.push_back(child);
        // Counted before anything is built, so a template with two roots leaves no object behind
        // in the library scene.
        if (content.size() != 1) {
            Error(src_.LineOf(src_.root), "a template holds exactly one <object> or <include>");
            return nullptr;
        }
        std::string tag = content[0].name();
        // The template's name serves as the default, so its root object may leave its own name
        // out.
        if (tag == "object")
            fileRoot_ = ReadObject(content[0], nullptr, templateName);
        else if (tag == "include")
            fileRoot_ = ReadInclude(content[0], nullptr);
        else
            Unexpected(content[0], "a template holds one <object> or <include>");
        // With no root, Walk would begin at the roots of the library scene, where other templates
        // live, and could match one of those.
        if (fileRoot_)
            Resolve();
        SortProblems();
        return fileRoot_;
    }

    void AddLink(int line, std::string what, std::string_view path, Within within,
                 std::function<bool(Object&, std::string&)> assign) {
        links_.push_back({line, std::move(what), std::string(path), std::move(within), std::move(assign)});
    }

    void AddCalls(int line, const std::string& what, std::string_view text, std::vector<PersistentCall>& out,
                  std::string_view argumentType, const Within& within, Object* owner);

    void Forget(const void* field) {
        // A field may be set twice in one file, for instance by two overrides. The entry queued
        // the first time would then write into a list that has been cleared or resized since.
        // Because within also holds the lists around a field, setting a list again drops the links
        // into its items too.
        auto holds = [field](const Within& w) { return std::find(w.begin(), w.end(), field) != w.end(); };
        for (auto& l : links_)
            l.dropped |= holds(l.within);
        for (auto& c : calls_)
            c.dropped |= holds(c.within);
    }

private:
    struct PendingLink {
        int line;
        std::string what;
        std::string path;
        Within within;
        // Writes through a reference to the field it was made for, so that field must stay at its
        // address until Resolve runs, or the link must be dropped first.
        std::function<bool(Object&, std::string&)> assign;
        bool dropped = false;
    };
    struct PendingCall {
        int line;
        std::string what;
        std::string path; // empty: the object that holds the event
        // Used as the target when path is empty.
        Object* owner;
        // The class written in the call. The first component that is of this class, or derived
        // from it, becomes the target.
        const TypeInfo* type;
        std::vector<PersistentCall>* list;
        // A position in the list and not a pointer to the call, because appending further calls
        // can move the elements.
        size_t index;
        Within within;
        bool dropped = false;
    };

    void Unexpected(pugi::xml_node n, const char* rule) {
        // An element is located by its name, but a text node has none, so its value gives the
        // position in the buffer.
        if (n.type() == pugi::node_element)
            Error(src_.LineOf(n), fmt::format("{}, not <{}>", rule, n.name()));
        else
            Error(src_.LineOf(n.value()), fmt::format("{}, not text", rule));
    }

    Object* NewObject(Object* parent, std::string name) {
        return parent ? parent->AddChild(std::move(name)) : rootScene_->CreateRoot(std::move(name));
    }

    // Follows `path` from `from` (nullptr: the roots of the scene being built). "." stays put.
    Object* Walk(Object* from, std::string_view path, std::string& error) const {
        Object* at = from;
        // Stays true through leading "." parts, so "./Shop" means the same as "Shop" from the
        // scene's roots. A path of "." alone is refused at the end, since a scene is no object.
        bool atScene = !from;
        std::string_view rest = path;
        while (true) {
            auto slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            // Catches the empty path as well as "/A", "A//B" and "A/", since each of them leaves a
            // part with no characters.
            if (part.empty()) {
                error = "empty name in path " + Quoted(path);
                return nullptr;
            }
            if (part != ".") {
                Object* found = nullptr;
                int count = 0;
                // Counts the matches instead of stopping at the first, because a path has to name
                // exactly one object. Objects queued for destruction don't count, so a dying
                // sibling of the same name makes nothing ambiguous.
                auto look = [&](const std::vector<std::unique_ptr<Object>>& list) {
                    for (auto& o : list)
                        if (o->name == part && !o->destroyQueued()) {
                            found = found ? found : o.get();
                            ++count;
                        }
                };
                look(atScene ? rootScene_->roots() : at->children());
                if (count == 0) {
                    error = "no object at " + Quoted(path);
                    return nullptr;
                }
                if (count > 1) {
                    error = fmt::format("{} is ambiguous: {} objects there are named {}", Quoted(path), count,
                                        Quoted(part));
                    return nullptr;
                }
                at = found;
                atScene = false;
            }
            if (slash == std::string_view::npos)
                break;
            rest.remove_prefix(slash + 1);
        }
        if (atScene) {
            error = "\".\" is no object in a scene; paths start at a root object";
            return nullptr;
        }
        return at;
    }

    // Paths in a file start at its root: the template's root object, or the scene's roots.
    Object* WalkFromFileRoot(std::string_view path, std::string& error) const {
        return Walk(fileRoot_, path, error);
    }

    bool ReadNumber(ElementSource& s, const char* name, float& out) {
        Attribute a;
        // A missing attribute leaves the value alone, which lets an override set the rotation and
        // keep the yaw.
        if (!s.Take(name, a))
            return false;
        std::string error;
        if (scenefile::ParseScalar(s, a.text, out, error))
            return true;
        Error(a.line, fmt::format("{}: {}", name, error));
        return false;
    }

    // The placement attributes shared by <object>, <include> and <override>.
    void ReadPlacement(ElementSource& s, Object& o) {
        Attribute a;
        std::string error;
        if (s.Take("active", a)) {
            bool active = true;
            if (scenefile::ParseBool(scenefile::Trim(a.text), active, error))
                o.SetActive(active);
            else
                Error(a.line, "active: " + error);
        }
        if (s.Take("tag", a))
            o.tag = std::string(a.text);
        if (s.Take("position", a)) {
            auto words = scenefile::SplitWords(a.text);
            // Parsed into a local first, so one bad word leaves the old position whole. Two
            // numbers set z to 0 even when an override meets an object with another z: "3 4" gives
            // (3, 4, 0).
            glm::vec3 p{0, 0, 0};
            bool ok = words.size() == 2 || words.size() == 3;
            for (size_t i = 0; ok && i < words.size(); ++i)
                ok = scenefile::ParseScalar(s, words[i], p[static_cast<glm::length_t>(i)], error);
            if (ok)
                o.transform.localPosition = p;
            else
                Error(a.line, fmt::format("position: {} needs 2 or 3 numbers (x y [z])", Quoted(a.text)));
        }
        ReadNumber(s, "rotation", o.transform.localRotation);
        ReadNumber(s, "yaw", o.transform.localYaw);
        if (s.Take("scale", a)) {
            auto words = scenefile::SplitWords(a.text);
            glm::vec2 v{1, 1};
            bool ok = words.size() == 1 || words.size() == 2;
            for (size_t i = 0; ok && i < words.size(); ++i)
                ok = scenefile::ParseScalar(s, words[i], v[static_cast<glm::length_t>(i)], error);
            // "2" scales x and y alike and "2 3" each on its own. Unlike position, the z already
            // on the object is kept.
            if (ok && words.size() == 1)
                v.y = v.x;
            if (ok)
                o.transform.localScale = {v.x, v.y, o.transform.localScale.z};
            else
                Error(a.line, fmt::format("scale: {} needs 1 or 2 numbers (s, or x y)", Quoted(a.text)));
        }
    }

    // <object name=".." ...> with its components, child objects and includes.
    Object* ReadObject(pugi::xml_node node, Object* parent, const std::string& defaultName) {
        ElementSource s(*this, node, "<object>", nullptr);
        Attribute a;
        std::string name = defaultName;
        if (s.Take("name", a))
            name = std::string(a.text);
        // Reading goes on under a made-up name so that problems further inside the element are
        // listed in the same run. The error recorded here already fails the build.
        if (name.empty()) {
            Error(src_.LineOf(node), "an <object> needs a name");
            name = "Object";
        }
        // Created before its content is read, since components and child objects are attached to
        // it as they are met.
        Object* o = NewObject(parent, name);
        ReadPlacement(s, *o);
        // Child elements are left out of this check: they are content and not fields, and
        // ReadContent judges them.
        s.Finish("attribute", false);
        ReadContent(node, *o, "an <object> holds components, <object> and <include>");
        return o;
    }

    // The children of an <object> or <add>: components, objects, includes.
    void ReadContent(pugi::xml_node node, Object& o, const char* rule) {
        for (auto child : node.children()) {
            if (IsBlankText(child))
                continue;
            if (child.type() != pugi::node_element) {
                Unexpected(child, rule);
                continue;
            }
            // A name other than object or include is taken for a component class, so a misspelt
            // object element is reported as an unknown component.
            std::string tag = child.name();
            if (tag == "object")
                ReadObject(child, &o, {});
            else if (tag == "include")
                ReadInclude(child, &o);
            else
                ReadComponent(child, o, false);
        }
    }

    // A component element: added to `o`, or (in an override) the first one of its class on `o`.
    void ReadComponent(pugi::xml_node node, Object& o, bool existing) {
        const TypeRegistry::ComponentEntry* entry = types().FindComponent(node.name());
        if (!entry) {
            Error(src_.LineOf(node), fmt::format("unknown component {}", Quoted(node.name())));
            return;
        }
        Component* c = nullptr;
        if (existing) {
            // The class has to match exactly, so naming a base class does not reach a derived
            // component. If the object has two of the same class, the second can't be overridden.
            for (auto* each : o.GetComponents<Component>())
                if (&each->Type() == entry->type) {
                    c = each;
                    break;
                }
            if (!c) {
                Error(src_.LineOf(node),
                      fmt::format("{} has no {} to override", Quoted(o.name), entry->type->name));
                return;
            }
        } else {
            c = o.AddComponent(*entry->type);
        }
        ElementSource s(*this, node, entry->type->name, &o);
        Attribute a;
        // Taken by hand because it goes through SetEnabled and not through the field binder. Left
        // untaken, it could be reported by Finish as an unknown field.
        if (s.Take("enabled", a)) {
            bool on = true;
            std::string error;
            if (scenefile::ParseBool(scenefile::Trim(a.text), on, error))
                c->SetEnabled(on);
            else
                Error(a.line, entry->type->name + ".enabled: " + error);
        }
        // Reading the fields marks what the class knows as taken, and Finish reports the rest, so
        // Finish has to come second.
        entry->read(*c, s);
        s.Finish("field", true);
    }

    // A copy of the template root `original` under `parent` (or as a root), fields and refs and calls
    // pointing inside the copy, as Engine::Instantiate does, but built inert.
    Object* Copy(const Object& original, Object* parent) {
        // Works in two passes. CopyTree first makes the objects and components and notes which
        // copy belongs to which original; fields are copied afterwards, because a ref may point at
        // something that comes later in the tree.
        std::map<Tracked*, Tracked*> map;
        std::vector<std::pair<Component*, Component*>> pairs;
        Object* copy = CopyTree(original, parent, map, pairs);
        // A target inside the template is swapped for its copy. One that is not in the map lies
        // outside the copied tree and is kept, so the copies share it.
        auto remap = [&map](Tracked* t) -> Tracked* {
            auto it = map.find(t);
            return it == map.end() ? t : it->second;
        };
        for (auto& [from, to] : pairs)
            from->Type().copyFields(*from, *to, remap);
        return copy;
    }
    Object* CopyTree(const Object& original, Object* parent, std::map<Tracked*, Tracked*>& map,
                     std::vector<std::pair<Component*, Component*>>& pairs) {
        Object* o = NewObject(parent, original.name);
        o->tag = original.tag;
        o->transform = original.transform;
        o->SetActive(original.activeSelf());
        // The const_cast only fits the key type of the map; the original serves here as an address
        // to look up.
        map[const_cast<Object*>(&original)] = o;
        for (auto* c : original.GetComponents<Component>()) {
            Component* nc = o->AddComponent(c->Type());
            if (!nc)
                continue;
            nc->SetEnabled(c->enabled());
            map[c] = nc;
            pairs.emplace_back(c, nc);
        }
        // Children queued for destruction are left out, in keeping with Walk, which doesn't count
        // them either.
        for (auto& child : original.children())
            if (!child->destroyQueued())
                CopyTree(*child, o, map, pairs);
        return o;
    }

    // <include template=".." name=".." ...> with <override> and <add> inside.
    Object* ReadInclude(pugi::xml_node node, Object* parent) {
        ElementSource s(*this, node, "<include>", nullptr);
        Attribute a;
        if (!s.Take("template", a)) {
            Error(src_.LineOf(node), "an <include> needs a template");
            return nullptr;
        }
        const std::string templateName(scenefile::Trim(a.text));
        // May build the named template right here if nothing has asked for it yet. Problems inside
        // that template go to the set's own list, while this file's list gets one entry at the
        // include's line saying that it can't be used.
        const Object* original = lib_.GetTemplate(templates_, templateName, problems_, src_.file, a.line);
        if (!original)
            return nullptr;
        Object* copy = Copy(*original, parent);
        // Without a name the copy keeps the name of the template's root object.
        if (s.Take("name", a))
            copy->name = std::string(a.text);
        ReadPlacement(s, *copy);
        s.Finish("attribute", false);
        // Overrides reach what the template brought; what <add> brings is written here as wanted.
        for (auto child : node.children()) {
            if (IsBlankText(child))
                continue;
            // An add element is passed over here and read by the second loop, even if it stands
            // before an override in the file.
            std::string tag = child.type() == pugi::node_element ? child.name() : "";
            if (tag == "override")
                ReadOverride(child, *copy, templateName);
            else if (tag != "add")
                Unexpected(child, "an <include> holds <override> and <add>");
        }
        for (auto child : node.children(("add")))
            ReadAdd(child, *copy, templateName);
        return copy;
    }

    Object* Target(ElementSource& s, Object& copy, const std::string& templateName) {
        Attribute a;
        // No path, or a blank one, means the root of the copy.
        if (!s.Take("path", a) || scenefile::Trim(a.text).empty())
            return &copy;
        std::string error;
        // The path starts at the included copy, not at the root of the file, and is followed at
        // once because the copy is already complete. On failure the problem is recorded here, so
        // callers just test for null.
        Object* target = Walk(&copy, scenefile::Trim(a.text), error);
        if (!target)
            Error(a.line, fmt::format("{} in the included {}", error, templateName));
        return target;
    }

    // <override path=".." [placement]> with component elements that set fields of existing components.
    void ReadOverride(pugi::xml_node node, Object& copy, const std::string& templateName) {
        ElementSource s(*this, node, "<override>", nullptr);
        Object* target = Target(s, copy, templateName);
        if (target)
            ReadPlacement(s, *target);
        s.Finish("attribute", false);
        if (!target)
            return;
        for (auto child : node.children()) {
            if (IsBlankText(child))
                continue;
            // Objects and includes would bring something new instead of setting fields, so they
            // are refused here and accepted in an add element.
            if (child.type() == pugi::node_element && std::string_view(child.name()) != "object" &&
                std::string_view(child.name()) != "include")
                ReadComponent(child, *target, true);
            else
                Unexpected(child, "an <override> holds components whose fields it sets");
        }
    }

    // <add path=".."> with components, objects and includes to put on the object at `path`.
    void ReadAdd(pugi::xml_node node, Object& copy, const std::string& templateName) {
        ElementSource s(*this, node, "<add>", nullptr);
        Object* target = Target(s, copy, templateName);
        // Placement is not read for an add element, so a position written on it is reported as an
        // unknown attribute.
        s.Finish("attribute", false);
        if (target)
            ReadContent(node, *target, "an <add> holds components, <object> and <include>");
    }

    void Resolve() {
        // Runs once the tree of the file is complete, so a ref may name an object that is written
        // further down. One that fails is reported and the others are still tried.
        for (auto& l : links_) {
            if (l.dropped)
                continue;
            std::string error;
            Object* target = WalkFromFileRoot(l.path, error);
            if (!target) {
                Error(l.line, fmt::format("{}: {}", l.what, error));
                continue;
            }
            // The callback looks for the wanted component on the target and explains a failure in
            // words such as "has no Button", which complete the sentence after the quoted path.
            if (!l.assign(*target, error))
                Error(l.line, fmt::format("{}: {} {}", l.what, Quoted(l.path), error));
        }
        for (auto& c : calls_) {
            if (c.dropped)
                continue;
            std::string error;
            // A call without a path stays on the object that holds the event.
            Object* target = c.path.empty() ? c.owner : WalkFromFileRoot(c.path, error);
            if (!target) {
                Error(c.line, fmt::format("{}: {}", c.what, error));
                continue;
            }
            Component* found = nullptr;
            // Accepts derived classes, so a call may name a base class. This differs from
            // ReadComponent, where an override needs the exact class.
            for (auto* each : target->GetComponents<Component>())
                if (each->Type().IsA(*c.type)) {
                    found = each;
                    break;
                }
            if (!found)
                Error(c.line, fmt::format("{}: {} has no {}", c.what,
                                          Quoted(c.path.empty() ? target->name : c.path), c.type->name));
            else
                (*c.list)[c.index].target = found;
        }
        links_.clear();
        calls_.clear();
    }

    SceneLibrary::Impl& lib_;
    TemplateSet& templates_;
    const SourceFile& src_;
    std::vector<SceneProblem>& problems_;
    size_t firstProblem_;
    // Receives objects that have no parent. Both build methods set it before they create anything.
    Scene* rootScene_ = nullptr;
    // Where a template's paths begin. It is set when the tree has been read, just before Resolve.
    Object* fileRoot_ = nullptr;
    std::vector<PendingLink> links_;
    std::vector<PendingCall> calls_;
};

int ElementSource::line() const {
    return build_.source().LineOf(node_);
}

bool ElementSource::Take(std::string_view name, Attribute& out) {
    // The text handed out is a view into the file's buffer and is valid as long as the SourceFile.
    // If a name occurs twice, the first one not yet taken is returned.
    for (auto& [a, used] : attributes_)
        if (!used && name == a.name()) {
            used = true;
            out = {a.value(), build_.source().LineOf(a)};
            return true;
        }
    return false;
}

std::vector<scenefile::FieldSource*> ElementSource::TakeChildren(std::string_view tag,
                                                                 const std::string& childWhere) {
    std::vector<scenefile::FieldSource*> out;
    for (auto& [e, used] : elements_)
        if (!used && tag == e.name()) {
            used = true;
            // The child gets the same owner, so a call without a path inside a record still
            // targets the object that holds the component.
            children_.push_back(std::make_unique<ElementSource>(build_, e, childWhere, owner_));
            out.push_back(children_.back().get());
        }
    return out;
}

void ElementSource::Error(int line, std::string message) {
    build_.Error(line, std::move(message));
}

void ElementSource::Link(int line, std::string what, std::string_view path, Within within,
                         std::function<bool(Object&, std::string&)> assign) {
    build_.AddLink(line, std::move(what), path, std::move(within), std::move(assign));
}

void ElementSource::Calls(int line, std::string what, std::string_view text, std::vector<PersistentCall>& out,
                          std::string_view argumentType, Within within) {
    // The binder doesn't know which object it fills, so the owner is added here.
    build_.AddCalls(line, what, text, out, argumentType, within, owner_);
}

void ElementSource::Forget(const void* field) {
    build_.Forget(field);
}

const scenefile::ValueParser* ElementSource::FindValue(std::type_index type) const {
    return build_.types().FindValue(type);
}

void ElementSource::Finish(const std::string& word, bool elements) {
    for (auto& [a, used] : attributes_)
        if (!used)
            build_.Error(build_.source().LineOf(a),
                         fmt::format("{} has no {} {}", where_, word, Quoted(a.name())));
    if (elements) {
        for (auto& [e, used] : elements_)
            if (!used)
                build_.Error(build_.source().LineOf(e),
                             fmt::format("{} has no field {}", where_, Quoted(e.name())));
        for (auto c : node_.children())
            if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !IsBlankText(c))
                build_.Error(build_.source().LineOf(c.value()), fmt::format("{} holds no text", where_));
    }
    // Records read through TakeChildren are checked as well, and there the word is "field"
    // whatever the outer element used.
    for (auto& c : children_)
        c->Finish("field", true);
}

// "Path/To/Object/Class.Operation(argument); Class.Operation" — see docs/scenes.md.
void FileBuild::AddCalls(int line, const std::string& what, std::string_view text,
                         std::vector<PersistentCall>& out, std::string_view argumentType,
                         const Within& within, Object* owner) {
    std::vector<std::string_view> pieces;
    int depth = 0;
    size_t start = 0;
    // Goes one step past the end so that the last piece is stored without a closing semicolon.
    // Semicolons inside parentheses don't split: "A.Say(x;y); B.Go" gives two pieces.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (text[i] == ';' && depth == 0)) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        } else if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && depth > 0) {
            --depth;
        }
    }
    for (auto raw : pieces) {
        std::string_view piece = scenefile::Trim(raw);
        // Blank pieces, such as the one after a trailing semicolon, are skipped, so blank text
        // binds no call.
        if (piece.empty())
            continue;
        // Reports one piece; the loop then goes on with the next, so one bad call doesn't hide
        // problems in the others.
        auto fail = [&](const std::string& message) {
            Error(line, fmt::format("{}: {}: {}", what, Quoted(piece), message));
        };
        PersistentCall call;
        std::string_view head = piece;
        // The first "(" opens the argument and the last character has to close it, so the argument
        // may hold parentheses itself: "Label.Set(a (b))" passes "a (b)".
        auto paren = piece.find('(');
        if (paren != std::string_view::npos) {
            if (piece.back() != ')') {
                fail("the argument needs a closing \")\"");
                continue;
            }
            // Leaves out both parentheses: "A.B(5)" has 6 characters with "(" at 3, so one
            // character is taken from index 4, the "5".
            call.argument = std::string(scenefile::Trim(piece.substr(paren + 1, piece.size() - paren - 2)));
            call.hasArgument = true;
            head = scenefile::Trim(piece.substr(0, paren));
        }
        // Searched in the head alone, so a slash inside an argument is not mistaken for a path.
        // "Shop/Door/Animator.Play" splits into "Shop/Door" and "Animator.Play".
        auto slash = head.rfind('/');
        std::string path(slash == std::string_view::npos ? std::string_view() : head.substr(0, slash));
        std::string_view tail = slash == std::string_view::npos ? head : head.substr(slash + 1);
        // The first dot after the last slash parts class from operation, so object names in the
        // path may contain dots. "Animator", ".Play" and "Animator." are refused.
        auto dot = tail.find('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == tail.size()) {
            fail("a call is written [path/]Component.Operation[(argument)]");
            continue;
        }
        std::string_view className = tail.substr(0, dot);
        call.operation = std::string(tail.substr(dot + 1));
        const TypeInfo* type = types().FindType(className);
        if (!type) {
            fail(fmt::format("unknown component {}", Quoted(className)));
            continue;
        }
        const OperationInfo* op = type->FindOperation(call.operation);
        if (!op) {
            fail(fmt::format("{} has no operation {}", type->name, Quoted(call.operation)));
            continue;
        }
        if (op->arity == 0) {
            // Empty parentheses are accepted here, so "Door.Open()" and "Door.Open" end up as the
            // same call.
            if (call.hasArgument && !call.argument.empty()) {
                fail(fmt::format("{} takes no argument", call.operation));
                continue;
            }
            call.hasArgument = false;
            call.argument.clear();
        } else if (call.hasArgument) {
            // Parsed now just to report a bad value with its line; the result is dropped and the
            // call keeps the text. Argument types other than these three are not checked.
            bool ok = true;
            if (op->argumentType == "int") {
                int v;
                ok = detail::ParseOperationArgument(call.argument, v);
            } else if (op->argumentType == "float") {
                float v;
                ok = detail::ParseOperationArgument(call.argument, v);
            } else if (op->argumentType == "bool") {
                bool v;
                ok = detail::ParseOperationArgument(call.argument, v);
            }
            if (!ok) {
                fail(fmt::format("{} is not a valid {}", Quoted(call.argument), op->argumentType));
                continue;
            }
        } else if (argumentType.empty()) {
            // With no argument written, the call relies on the value that the event passes, so an
            // event that passes none can't be bound to it.
            fail(fmt::format("{} needs an argument: the event passes none", call.operation));
            continue;
        } else if (op->argumentType != "string" && op->argumentType != argumentType) {
            // The two type names must be equal, so an int event can't feed a float operation. An
            // operation that takes a string accepts whatever the event passes.
            fail(fmt::format("{} takes {} {} but the event passes {} {}", call.operation,
                             op->argumentType == "int" ? "an" : "a", op->argumentType,
                             argumentType == "int" || argumentType == "other" ? "an" : "a", argumentType));
            continue;
        }
        out.push_back(std::move(call));
        // The call is already in the event's list but has no target yet; Resolve fills that in
        // through the index. The index is taken after the push, hence the minus one.
        calls_.push_back({line, what, path, owner, type, &out, out.size() - 1, within});
    }
}

std::vector<char> ReadFile(const std::filesystem::path& path, bool& ok) {
    // Opened as binary so that the bytes, and with them the offsets behind the line numbers, are
    // those of the file.
    std::ifstream in(path, std::ios::binary);
    // Tells whether the file could be opened. If not, the result is empty, just as for an empty
    // file, so callers have to look at ok.
    ok = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    auto text = s.str();
    return {text.begin(), text.end()};
}

} // namespace

// --- Impl

void SceneLibrary::Impl::Add(std::string file, std::string text, bool isScene) {
    auto src = std::make_unique<SourceFile>();
    src->file = std::move(file);
    src->isScene = isScene;
    // The file's stem is the name by which includes and the engine know it:
    // "assets/scenes/east/town.xml" is "town", whatever its folder.
    src->name = std::filesystem::path(src->file).stem().string();
    src->size = text.size();
    // The spare byte is zero, as make_unique clears the array, so the text is followed by a
    // terminator.
    src->buffer = std::make_unique<char[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), src->buffer.get());
    src->lineStarts.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            src->lineStarts.push_back(i + 1);
    // Serves both as the root element's expected name and as the word used in messages.
    const char* kind = isScene ? "scene" : "template";
    auto result =
        src->doc.load_buffer_inplace(src->buffer.get(), src->size, pugi::parse_default, pugi::encoding_utf8);
    auto problem = [&](int line, std::string message) {
        src->problems.push_back({src->file, line, std::move(message)});
    };
    if (!result) {
        problem(src->LineAt(static_cast<size_t>(result.offset)),
                fmt::format("broken XML: {}", result.description()));
    } else {
        pugi::xml_node root = src->doc.document_element();
        if (std::string_view(root.name()) != kind) {
            problem(src->LineOf(root),
                    fmt::format("the file's root element is <{}>, not <{}>", root.name(), kind));
        } else {
            src->root = root;
            // The root element may carry a name and nothing else, and the name has to agree with
            // the file's stem.
            for (auto a : root.attributes())
                if (std::string_view(a.name()) != "name")
                    problem(src->LineOf(a), fmt::format("<{}> has no attribute {}", kind, Quoted(a.name())));
            if (auto n = root.attribute("name"); n && src->name != n.value())
                problem(src->LineOf(n), fmt::format("the {} is named {} but its file is {}.xml", kind,
                                                    Quoted(n.value()), src->name));
        }
    }
    auto& names = isScene ? scenes : templates;
    if (auto it = names.find(src->name); it != names.end())
        problem(0, fmt::format("another {} is named {}: {}", kind, Quoted(src->name), it->second->file));
    else
        names[src->name] = src.get();
    // A file with problems builds nothing; loading it reports them.
    if (!src->problems.empty())
        src->root = {};
    // Moving the unique_ptr leaves the SourceFile where it is, so the pointer stored in the map
    // above stays valid.
    files.push_back(std::move(src));
}

const Object* SceneLibrary::Impl::GetTemplate(TemplateSet& set, std::string_view name,
                                              std::vector<SceneProblem>& problems, const std::string& file,
                                              int line) {
    // Problems are recorded with the file and line of the include that asked, not those of the
    // template.
    auto fail = [&](std::string message) {
        problems.push_back({file, line, std::move(message)});
        return nullptr;
    };
    auto it = set.entries.find(name);
    if (it == set.entries.end()) {
        auto src = templates.find(name);
        if (src == templates.end() || set.library == nullptr)
            return fail(fmt::format("no template named {}", Quoted(name)));
        // Building at the first request makes the order of the files irrelevant. It can nest, when
        // the template includes others that are not built yet.
        BuildTemplate(set, *src->second);
        // BuildTemplate leaves an entry even when the file fails, so this second search finds one.
        it = set.entries.find(name);
    }
    switch (it->second.state) {
    case TemplateSet::State::Ready:
        if (Object* root = it->second.root.Get())
            return root;
        return fail(fmt::format("template {} was destroyed", Quoted(name)));
    case TemplateSet::State::Failed: return fail(fmt::format("template {} has problems", Quoted(name)));
    case TemplateSet::State::Building: {
        std::string chain;
        // The list runs from the outermost template inwards, and the chain starts where the
        // repeated name first stands. While a, b and c are being built, c including b gives "b ->
        // c -> b".
        auto from = std::find(set.building.begin(), set.building.end(), name);
        for (auto i = from; i != set.building.end(); ++i)
            chain += *i + " -> ";
        return fail(fmt::format("templates include each other: {}{}", chain, name));
    }
    }
    return nullptr;
}

void SceneLibrary::Impl::BuildTemplate(TemplateSet& set, SourceFile& src) {
    auto& entry = set.entries[src.name];
    // The file's own problems are gathered by FileProblems, so it is enough to record the failure
    // here.
    if (!src.root) {
        entry.state = TemplateSet::State::Failed;
        return;
    }
    // Set before the file is read, so that an include leading back here finds this state and stops
    // instead of recursing without end.
    entry.state = TemplateSet::State::Building;
    set.building.push_back(src.name);
    std::vector<SceneProblem> problems;
    FileBuild build(*this, set, src, problems);
    Object* root = build.BuildTemplate(*set.library, src.name);
    set.building.pop_back();
    auto& done = set.entries[src.name];
    // A root that was built with problems counts as failed too, so includes are refused and don't
    // copy a half-read tree.
    const bool ok = root && problems.empty();
    done.state = ok ? TemplateSet::State::Ready : TemplateSet::State::Failed;
    done.root = root;
    // Takes the failed tree out of the engine's template scene. CheckAll leaves destroyFailed off,
    // as its scratch scene ends with the call.
    if (!ok && root && set.destroyFailed && Engine::Exists())
        Engine::Get().Destroy(root);
    set.problems.insert(set.problems.end(), problems.begin(), problems.end());
}

bool SceneLibrary::Impl::BuildScene(TemplateSet& set, const SourceFile& src, Scene& into,
                                    std::vector<SceneProblem>& problems) {
    // A file that Add found faulty has no root. Its problems are handed out again here, so the
    // caller can report why the scene doesn't load.
    if (!src.root) {
        problems.insert(problems.end(), src.problems.begin(), src.problems.end());
        return false;
    }
    FileBuild build(*this, set, src, problems);
    build.BuildScene(into);
    // Looks at this build's problems alone, whatever the list held before. When it returns false,
    // the scene may already contain objects, because reading goes on past a problem.
    return !build.failed();
}

// --- SceneLibrary

SceneLibrary::SceneLibrary(const TypeRegistry& types) : impl_(std::make_unique<Impl>(types)) {}
// Defined here because the unique_ptr needs the complete Impl in order to delete it.
SceneLibrary::~SceneLibrary() = default;

void SceneLibrary::AddFolder(const std::filesystem::path& assetsFolder) {
    namespace fs = std::filesystem;
    fs::path folder = assetsFolder.lexically_normal();
    // "assets/" has no file name after its slash, so the parent path is taken to get "assets", the
    // folder name shown in messages.
    if (!folder.has_filename())
        folder = folder.parent_path();
    const fs::path shown = folder.filename();
    for (const char* kind : {"templates", "scenes"}) {
        std::vector<fs::path> found;
        std::error_code ec;
        // The error code makes a missing folder end the loop with no files found, instead of
        // throwing.
        for (fs::recursive_directory_iterator it(folder / kind, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".xml")
                found.push_back(it->path());
        // A directory is listed in no fixed order. Sorting makes it repeatable which of two files
        // with the same name wins and how the problems are ordered.
        std::sort(found.begin(), found.end());
        for (auto& path : found) {
            bool ok = false;
            auto bytes = ReadFile(path, ok);
            std::string name = (shown / fs::relative(path, folder)).generic_string();
            std::string text(bytes.begin(), bytes.end());
            if (!ok) {
                // Entered in the list of files but in neither map, so it is reported and can't be
                // built.
                auto unreadable = std::make_unique<SourceFile>();
                unreadable->file = name;
                unreadable->problems.push_back({name, 0, "can't be read"});
                impl_->files.push_back(std::move(unreadable));
            } else {
                impl_->Add(std::move(name), std::move(text), std::string_view(kind) == "scenes");
            }
        }
    }
}

void SceneLibrary::AddScene(std::string file, std::string text) {
    impl_->Add(std::move(file), std::move(text), true);
}

void SceneLibrary::AddTemplate(std::string file, std::string text) {
    impl_->Add(std::move(file), std::move(text), false);
}

bool SceneLibrary::Install(Engine& engine) {
    impl_->installed = std::make_unique<TemplateSet>(engine.templates());
    TemplateSet& set = *impl_->installed;
    set.destroyFailed = true;
    // A template may already have an entry because an earlier one includes it, and building it
    // again would put a second root into the library.
    for (auto& [name, src] : impl_->templates)
        if (!set.entries.count(name))
            impl_->BuildTemplate(set, *src);
    // Scenes copy templates as they now are; none is built later.
    set.library = nullptr;
    // Problems are logged but don't stop the installation: the scenes are registered regardless,
    // and a faulty one fails when it is loaded.
    std::vector<SceneProblem> problems = impl_->FileProblems();
    problems.insert(problems.end(), set.problems.begin(), set.problems.end());
    for (auto& p : problems)
        LogError(p.Text());

    for (auto& [name, src] : impl_->scenes) {
        const SourceFile* file = src;
        // The callback keeps raw pointers to Impl and the source file, so this library has to live
        // as long as the engine may load its scenes.
        Impl* impl = impl_.get();
        engine.RegisterScene(name, [impl, file](Scene& into) {
            std::vector<SceneProblem> found;
            if (impl->BuildScene(*impl->installed, *file, into, found))
                return;
            // Logged one by one, since the exception below carries just their number.
            for (auto& p : found)
                LogError(p.Text());
            throw ScriptError(fmt::format("{} has {} problem{}; it is not loaded", file->file, found.size(),
                                          found.size() == 1 ? "" : "s"));
        });
    }
    // Covers files and templates. Problems inside scene trees come up when a scene is loaded, or
    // in CheckAll.
    return problems.empty();
}

Object* SceneLibrary::FindTemplate(std::string_view name) const {
    if (!impl_->installed)
        return nullptr;
    auto it = impl_->installed->entries.find(name);
    // Reports nothing, unlike GetTemplate: null stands alike for not installed, unknown, failed
    // and destroyed.
    if (it == impl_->installed->entries.end() || it->second.state != TemplateSet::State::Ready)
        return nullptr;
    return it->second.root.Get();
}

std::vector<std::string> SceneLibrary::SceneNames() const {
    std::vector<std::string> out;
    // Alphabetical, as the map orders its keys. Scenes with problems are listed too, so a name
    // from here may still fail to load.
    for (auto& [name, src] : impl_->scenes)
        out.push_back(name);
    return out;
}

std::vector<std::string> SceneLibrary::TemplateNames() const {
    std::vector<std::string> out;
    // Includes templates that failed to build, for which FindTemplate returns null.
    for (auto& [name, src] : impl_->templates)
        out.push_back(name);
    return out;
}

std::vector<SceneProblem> SceneLibrary::CheckAll() const {
    // Templates are built anew here and the installed set is not touched. This scene has to
    // outlast the loop over the scenes, whose includes copy from it.
    Scene scratchTemplates("template check", true);
    TemplateSet set(scratchTemplates);
    for (auto& [name, src] : impl_->templates)
        if (!set.entries.count(name))
            impl_->BuildTemplate(set, *src);
    std::vector<SceneProblem> problems = impl_->FileProblems();
    problems.insert(problems.end(), set.problems.begin(), set.problems.end());
    for (auto& [name, src] : impl_->scenes) {
        if (!src->root)
            continue; // its file problems are listed already
        // Each file gets a scene of its own, so that its paths can't match root objects that
        // belong to another file.
        Scene scratch(name);
        impl_->BuildScene(set, *src, scratch, problems);
    }
    return problems;
}

} // namespace engine
