// pagegen: lays out the dialog templates of the UI resource library from the page and control
// table, and writes them as C++ rows for the library to assemble.
//
//   pagegen PAGES CONTROLS CHOSEN CLASSES LAYOUT TITLES CAPTIONS OUT
//
// PAGES, CONTROLS and CHOSEN are the page and control table of the settings core
// (ui_pages.tsv, ui_controls.tsv, ui_controls_chosen.tsv); CLASSES maps each control kind to its
// window class and size; LAYOUT holds the few placements the flow below cannot find; TITLES and
// CAPTIONS are the texts of one language. OUT receives two arrays, kTemplatePages and
// kTemplateItems, which the including file defines the records of.
//
// The flow: each page becomes a list of units in control-record order: a label beside the
// control it names (same name after the kind word), an edit with its spin, a group box with the
// controls that belong to it (same name, the radio buttons and pictures that follow it, or the
// layout table's members), a run of push buttons side by side, or one control alone. Units stand
// one below the other in columns; a page gets as many columns as keep it near the property
// sheets' page height, and grows when one unit is taller. The dialog's own buttons (OK, Cancel,
// Yes, No, Close, Help) sit in a row at the bottom right. Any malformed line stops the build with
// the file and line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::cerr << "pagegen: " << where << ": " << what << "\n";
    std::exit(1);
}

// The data lines of a table (no comments, blanks or @ lines), split at tabs, each with its place.
struct Line {
    std::string where;
    std::vector<std::string> cells;
};

std::vector<Line> ReadTable(const std::string& path, std::size_t minCells) {
    std::ifstream in(path);
    if (!in) {
        Fail(path, "cannot read");
    }
    std::vector<Line> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty() || text[0] == '#' || text[0] == '@') {
            continue;
        }
        Line line{path + ":" + std::to_string(number), {}};
        std::stringstream cells(text);
        std::string cell;
        while (std::getline(cells, cell, '\t')) {
            line.cells.push_back(cell);
        }
        if (line.cells.size() < minCells) {
            Fail(line.where, "expected at least " + std::to_string(minCells) + " cells");
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

long Number(const Line& line, std::size_t cell) {
    const std::string& text = line.cells.at(cell);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != 0) {
        Fail(line.where, "not a number: " + text);
    }
    return value;
}

// The window class of a control kind, its style and its size in dialog units.
struct KindClass {
    int atom = 0;          // predefined class number, 0 for a named class
    std::string className; // the class's name when atom is 0
    unsigned long style = 0;
    int cx = 0, cy = 0;
    bool labelled = false; // the control shows a caption of its own
};

struct Control {
    int id = 0;
    std::string name;
    int kind = 0;
    int linked = 0;
    std::string key; // the name's word after the page and kind words
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;
    bool placed = false;
    std::optional<KindClass> own; // the control's own style and height, in place of its kind's
};

struct Page {
    int id = 0;
    int flags = 0;
    std::string title;
    unsigned long style = 0;
    int cx = 0, cy = 0;
    std::vector<Control> controls;
};

// The kind words that name what a control is; the caption key is the rest of the name.
const std::set<std::string> kKindWords = {"STATIC", "STATUS", "BUTTON", "CHOICE", "GROUP", "EDIT",
                                          "BMP",    "SPIN",   "COMBO",  "COMMBO", "CHECK", "LIST",
                                          "SCROLL", "SLIDER", "TRACK",  "RADIO",  "TREE",  "ICON"};

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, by)) {
        parts.push_back(part);
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::size_t from, const std::string& by) {
    std::string out;
    for (std::size_t i = from; i < parts.size(); ++i) {
        out += (i > from ? by : "") + parts[i];
    }
    return out;
}

// "VPD_IDC_PRESET_STATIC_PAPERSIZE" -> "PAPERSIZE"; a dialog's own button "VPD_IDD_..._OK" -> "OK".
std::string CaptionKey(const std::string& name) {
    std::vector<std::string> words = Split(name, '_');
    if (words.size() > 2 && words[0] == "VPD" && words[1] == "IDD") {
        return words.back();
    }
    if (words.size() > 2 && words[0] == "VPD" && words[1] == "IDC") {
        words.erase(words.begin(), words.begin() + 2);
        // The page word (which may itself be a kind word, as EDIT is), then the kind word.
        if (words.size() > 2 && kKindWords.count(words[1])) {
            words.erase(words.begin(), words.begin() + 2);
        } else {
            if (words.size() > 1 && !kKindWords.count(words[0])) {
                words.erase(words.begin());
            }
            if (words.size() > 1 && kKindWords.count(words[0])) {
                words.erase(words.begin());
            }
        }
        return Join(words, 0, "_");
    }
    return Join(words, words.size() > 1 ? 1 : 0, "_");
}

// A readable caption from a key: "SCALE_V" -> "Scale v".
std::string DerivedCaption(const std::string& key) {
    std::string out;
    for (char c : key) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        out += c == '_' ? ' ' : (out.empty() ? c : lower);
    }
    return out;
}

// Width of a text in dialog units, kept generous so that no caption is cut.
int TextWidth(const std::string& text) {
    int chars = 0;
    for (unsigned char c : text) {
        chars += (c & 0xC0) != 0x80; // count UTF-8 characters, not bytes
    }
    return chars * 5 + 4;
}

constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kGroupTop = 11;  // a group box's caption line
constexpr int kGroupInset = 6; // room between a group box and what it frames
constexpr int kButtonRow = 18; // the dialog's own buttons
constexpr int kColumnHeight = 190;
constexpr int kMaxColumns = 4;

bool IsDialogButton(int id) {
    return id == 1 || id == 2 || id == 6 || id == 7 || id == 8 || id == 9;
}

// What the layout table adds: members of a group box, fixed places, the page styles by flag.
struct Layout {
    std::map<std::pair<int, int>, std::vector<int>> members;             // (page, group id) -> control ids
    std::map<std::pair<int, int>, std::vector<int>> places;              // (page, control id) -> x y cx cy
    std::map<int, std::pair<unsigned long, std::vector<int>>> pageSizes; // page -> style, cx cy
    std::map<std::pair<int, int>, std::pair<unsigned long, int>> styles; // (page, control id) -> style, cy
    std::map<std::pair<int, int>, std::pair<std::string, unsigned long>>
        classes; // (page, id) -> class, style
};

// One unit of the flow: controls placed relative to the unit's top-left corner.
struct Unit {
    std::vector<Control*> controls;
    int cx = 0, cy = 0;
};

class PageLayout {
  public:
    PageLayout(Page& page, const std::map<int, KindClass>& classes, const Layout& layout)
        : page_(page), classes_(classes), layout_(layout) {}

    void Run();

  private:
    const KindClass& ClassOf(const Control& c) const {
        if (c.own) {
            return *c.own;
        }
        const auto found = classes_.find(c.kind);
        if (found == classes_.end()) {
            Fail("page " + std::to_string(page_.id), "no class for kind " + std::to_string(c.kind));
        }
        return found->second;
    }
    Control* Find(int id) {
        for (Control& c : page_.controls) {
            if (c.id == id) {
                return &c;
            }
        }
        return nullptr;
    }
    int LabelWidth() const;
    std::vector<Control*> GroupMembers(std::size_t group);
    Unit SimpleUnit(std::size_t index, int width, std::set<int>& taken);
    void AttachSpin(const Control& edit, Unit& unit, std::set<int>& taken);
    Unit GroupUnit(std::size_t index, int width, std::set<int>& taken);
    void Flow(std::vector<Unit>& units, int width);

    Page& page_;
    const std::map<int, KindClass>& classes_;
    const Layout& layout_;
    int labelWidth_ = 0;
};

int PageLayout::LabelWidth() const {
    int width = 40;
    for (const Control& c : page_.controls) {
        if (c.kind == 1) {
            width = std::max(width, TextWidth(c.caption));
        }
    }
    return std::min(width, 90);
}

// The group's members: the layout table's list when it has one; else the controls named by the
// group's word, the radio buttons and pictures right after the box, and what those link to.
std::vector<Control*> PageLayout::GroupMembers(std::size_t group) {
    const Control& box = page_.controls[group];
    std::vector<Control*> out;
    const auto listed = layout_.members.find({page_.id, box.id});
    if (listed != layout_.members.end()) {
        for (int id : listed->second) {
            if (Control* c = Find(id)) {
                out.push_back(c);
            }
        }
        return out;
    }
    std::set<int> ids;
    const auto add = [&](Control* c) {
        if (c && c != &box && c->kind != 4 && !IsDialogButton(c->id) && ids.insert(c->id).second) {
            out.push_back(c);
        }
    };
    for (std::size_t i = group + 1; i < page_.controls.size(); ++i) {
        Control& c = page_.controls[i];
        if (c.kind != 41 && c.kind != 2) {
            break;
        }
        add(&c);
    }
    for (Control& c : page_.controls) {
        if (!box.key.empty() && (c.key == box.key || c.key.rfind(box.key + "_", 0) == 0)) {
            add(&c);
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (Control& c : page_.controls) {
            if (c.linked == out[i]->id || (out[i]->linked == c.id && c.id != 0)) {
                add(&c);
            }
        }
    }
    // Members stay in record order.
    std::vector<Control*> ordered;
    for (Control& c : page_.controls) {
        if (ids.count(c.id)) {
            ordered.push_back(&c);
        }
    }
    return ordered;
}

// One control, with its label before it or its spin after it; a run of push buttons in a row.
Unit PageLayout::SimpleUnit(std::size_t index, int width, std::set<int>& taken) {
    Control& c = page_.controls[index];
    const KindClass& k = ClassOf(c);
    Unit unit;
    taken.insert(c.id);
    c.x = 0;
    c.y = 0;
    if (c.kind == 21) {
        unit.controls.push_back(&c);
        c.cx = std::max(k.cx, TextWidth(c.caption) + 8);
        c.cy = k.cy;
        unit.cx = c.cx;
        unit.cy = c.cy;
        return unit;
    }
    // A label and the free control of the same name that shows a value, whichever comes first.
    const auto showsValue = [&](const Control& t) {
        return !ClassOf(t).labelled && t.kind != 2 && t.kind != 23 && t.kind != 81;
    };
    Control* label = nullptr;
    Control* target = nullptr;
    for (Control& other : page_.controls) {
        if (taken.count(other.id) || c.key.empty() || other.key != c.key) {
            continue;
        }
        if (c.kind == 1 && showsValue(other)) {
            label = &c;
            target = &other;
            break;
        }
        if (other.kind == 1 && showsValue(c)) {
            label = &other;
            target = &c;
            break;
        }
    }
    if (label) {
        taken.insert(label->id);
        taken.insert(target->id);
        unit.controls = {label, target};
        label->x = 0;
        label->cx = labelWidth_;
        label->cy = 10 * std::max(1, (TextWidth(label->caption) + labelWidth_ - 1) / labelWidth_);
        label->y = 2;
        const KindClass& tk = ClassOf(*target);
        target->x = labelWidth_ + kGap;
        target->y = 0;
        target->cx = tk.cx > 0 ? std::min(tk.cx, width - target->x) : width - target->x;
        target->cy = tk.cy;
        unit.cx = width;
        unit.cy = std::max(label->cy + 2, target->cy);
        AttachSpin(*target, unit, taken);
        return unit;
    }
    unit.controls.push_back(&c);
    if (c.kind == 1) {
        const int text = TextWidth(c.caption);
        const int lines = std::max(1, (text + width - 1) / width);
        c.cx = std::min(width, text);
        c.cy = 10 * lines;
        unit.cx = c.cx;
        unit.cy = c.cy;
        return unit;
    }
    c.cx = k.cx > 0 ? std::min(k.cx, width) : width;
    c.cy = k.cy;
    if (k.labelled && c.kind != 4) {
        c.cx = std::min(width, std::max(k.cx, TextWidth(c.caption) + 14));
    }
    unit.cx = c.cx;
    unit.cy = c.cy;
    AttachSpin(c, unit, taken);
    return unit;
}

// An edit takes the spin that names it as its buddy, right beside it.
void PageLayout::AttachSpin(const Control& edit, Unit& unit, std::set<int>& taken) {
    for (Control& spin : page_.controls) {
        if ((spin.kind == 23 || spin.kind == 81) && spin.linked == edit.id && !taken.count(spin.id)) {
            taken.insert(spin.id);
            spin.cx = ClassOf(spin).cx;
            spin.cy = edit.cy;
            spin.x = edit.x + edit.cx;
            spin.y = edit.y;
            unit.controls.push_back(&spin);
            unit.cx = std::max(unit.cx, spin.x + spin.cx);
            return;
        }
    }
}

// A group box framing its members, which flow in one column inside it.
Unit PageLayout::GroupUnit(std::size_t index, int width, std::set<int>& taken) {
    Control& box = page_.controls[index];
    taken.insert(box.id);
    std::vector<Control*> members;
    for (Control* m : GroupMembers(index)) {
        if (!taken.count(m->id)) {
            members.push_back(m);
        }
    }
    std::vector<Unit> inner;
    const int innerWidth = width - 2 * kGroupInset;
    for (Control* m : members) {
        if (taken.count(m->id)) {
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(m - page_.controls.data());
        inner.push_back(SimpleUnit(at, innerWidth, taken));
    }
    Unit unit;
    unit.controls.push_back(&box);
    int y = kGroupTop;
    int x = 0;
    int rowHeight = 0;
    for (Unit& u : inner) {
        // Pictures and push buttons stand side by side while they fit.
        const bool sideBySide =
            u.controls.size() == 1 && (u.controls[0]->kind == 2 || u.controls[0]->kind == 21);
        if (!(sideBySide && x > 0 && x + u.cx <= innerWidth)) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        for (Control* c : u.controls) {
            c->x += kGroupInset + x;
            c->y += y;
            unit.controls.push_back(c);
        }
        rowHeight = std::max(rowHeight, u.cy + 2);
        x = sideBySide ? x + u.cx + kGap : innerWidth + 1;
    }
    y += rowHeight;
    box.x = 0;
    box.y = 0;
    box.cx = width;
    box.cy = std::max(y + kGroupInset - 2, kGroupTop + 8);
    unit.cx = width;
    unit.cy = box.cy;
    return unit;
}

// Units into columns of the page, then the page's size.
void PageLayout::Flow(std::vector<Unit>& units, int width) {
    int total = 0;
    for (const Unit& u : units) {
        total += u.cy + 3;
    }
    // At most four columns: a denser page grows in height instead.
    int columns = std::clamp((total + kColumnHeight - 1) / kColumnHeight, 1, kMaxColumns);
    const int limit = std::max(kColumnHeight, (total + columns - 1) / columns + 20);
    int column = 0;
    int y = kMargin;
    int x = 0;
    int rowHeight = 0;
    int bottom = 0;
    for (Unit& u : units) {
        const bool sideBySide =
            u.controls.size() == 1 && (u.controls[0]->kind == 21 || u.controls[0]->kind == 2);
        if (!(sideBySide && x > 0 && x + u.cx <= width)) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        if (y > kMargin && y + u.cy > limit) {
            ++column;
            y = kMargin;
            x = 0;
            rowHeight = 0;
        }
        const int left = kMargin + column * (width + 2 * kMargin);
        for (Control* c : u.controls) {
            c->x += left + x;
            c->y += y;
            c->placed = true;
        }
        rowHeight = std::max(rowHeight, u.cy + 3);
        bottom = std::max(bottom, y + u.cy);
        x = sideBySide ? x + u.cx + kGap : width + 1;
    }
    columns = column + 1;
    page_.cx = std::max(page_.cx, columns * (width + 2 * kMargin));
    page_.cy = std::max(page_.cy, bottom + kMargin);
}

void PageLayout::Run() {
    labelWidth_ = LabelWidth();
    const int width = std::max(180, labelWidth_ + kGap + 120);
    std::set<int> taken;
    std::vector<Control*> dialogButtons;
    for (Control& c : page_.controls) {
        const auto fixed = layout_.places.find({page_.id, c.id});
        if (fixed != layout_.places.end()) {
            c.x = fixed->second[0];
            c.y = fixed->second[1];
            c.cx = fixed->second[2];
            c.cy = fixed->second[3];
            c.placed = true;
            taken.insert(c.id);
        } else if (IsDialogButton(c.id)) {
            dialogButtons.push_back(&c);
            taken.insert(c.id);
        }
    }
    std::vector<Unit> units;
    for (std::size_t i = 0; i < page_.controls.size(); ++i) {
        if (page_.controls[i].kind == 4 && !taken.count(page_.controls[i].id)) {
            units.push_back(GroupUnit(i, width, taken));
        } else if (!taken.count(page_.controls[i].id)) {
            units.push_back(SimpleUnit(i, width, taken));
        }
    }
    Flow(units, width);
    if (!dialogButtons.empty()) {
        const int buttonsWidth = static_cast<int>(dialogButtons.size()) * (50 + kGap);
        page_.cx = std::max(page_.cx, buttonsWidth + 2 * kMargin);
        const int top = page_.cy;
        int x = page_.cx - kMargin - buttonsWidth + kGap;
        for (Control* c : dialogButtons) {
            c->x = x;
            c->y = top;
            c->cx = 50;
            c->cy = 14;
            c->placed = true;
            x += 50 + kGap;
        }
        page_.cy = top + kButtonRow;
    }
}

// A C++ literal of UTF-8 text as UTF-16.
std::string WideLiteral(const std::string& text) {
    std::string out = "u\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += static_cast<char>(c);
    }
    return out + "\"";
}

std::map<std::string, std::string> ReadTexts(const std::string& path) {
    std::map<std::string, std::string> texts;
    for (const Line& line : ReadTable(path, 2)) {
        if (!texts.emplace(line.cells[0], line.cells[1]).second) {
            Fail(line.where, "key given twice: " + line.cells[0]);
        }
    }
    return texts;
}

std::map<int, KindClass> ReadClasses(const std::string& path) {
    std::map<int, KindClass> classes;
    for (const Line& line : ReadTable(path, 6)) {
        KindClass k;
        const std::string& name = line.cells[1];
        const std::map<std::string, int> atoms = {{"Button", 0x80},  {"Edit", 0x81},      {"Static", 0x82},
                                                  {"ListBox", 0x83}, {"ScrollBar", 0x84}, {"ComboBox", 0x85}};
        const auto atom = atoms.find(name);
        k.atom = atom == atoms.end() ? 0 : atom->second;
        k.className = atom == atoms.end() ? name : "";
        k.style = static_cast<unsigned long>(Number(line, 2));
        k.cx = static_cast<int>(Number(line, 3));
        k.cy = static_cast<int>(Number(line, 4));
        k.labelled = Number(line, 5) != 0;
        if (!classes.emplace(static_cast<int>(Number(line, 0)), k).second) {
            Fail(line.where, "kind given twice");
        }
    }
    return classes;
}

Layout ReadLayout(const std::string& path) {
    Layout layout;
    for (const Line& line : ReadTable(path, 3)) {
        const std::string& what = line.cells[0];
        const int page = static_cast<int>(Number(line, 1));
        if (what == "class" && line.cells.size() == 5) {
            layout.classes[{page, static_cast<int>(Number(line, 2))}] = {
                line.cells[3], static_cast<unsigned long>(Number(line, 4))};
            continue;
        }
        std::vector<int> values;
        for (std::size_t i = 3; i < line.cells.size(); ++i) {
            values.push_back(static_cast<int>(Number(line, i)));
        }
        if (what == "members") {
            layout.members[{page, static_cast<int>(Number(line, 2))}] = values;
        } else if (what == "place" && values.size() == 4) {
            layout.places[{page, static_cast<int>(Number(line, 2))}] = values;
        } else if (what == "style" && values.size() == 2) {
            layout.styles[{page, static_cast<int>(Number(line, 2))}] = {
                static_cast<unsigned long>(Number(line, 3)), values[1]};
        } else if (what == "page" && values.size() == 2) {
            layout.pageSizes[page] = {static_cast<unsigned long>(Number(line, 2)), values};
        } else {
            Fail(line.where, "unknown layout row: " + what);
        }
    }
    return layout;
}

// The dialog style of a page by its flags: the sheets' pages are child dialogs with their tab
// title; the sub-dialogs and the file dialogs (whose old-style templates are the whole dialog)
// pop-ups with a caption.
unsigned long PageStyle(int flags) {
    constexpr unsigned long kChild = 0x40000000, kPopup = 0x80000000, kCaption = 0x00C00000;
    if (flags & 0x0033) {
        return kChild | kCaption;
    }
    if (flags & 0xFF04) {
        return kPopup | kCaption;
    }
    return kChild;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::cerr << "usage: pagegen PAGES CONTROLS CHOSEN CLASSES LAYOUT TITLES CAPTIONS OUT\n";
        return 2;
    }
    const std::map<int, KindClass> classes = ReadClasses(argv[4]);
    const Layout layout = ReadLayout(argv[5]);
    const std::map<std::string, std::string> titles = ReadTexts(argv[6]);
    const std::map<std::string, std::string> captions = ReadTexts(argv[7]);
    std::map<std::pair<int, int>, std::string> chosen;
    for (const Line& line : ReadTable(argv[3], 3)) {
        chosen[{static_cast<int>(Number(line, 0)), static_cast<int>(Number(line, 1))}] = line.cells[2];
    }
    std::vector<Page> pages;
    for (const Line& line : ReadTable(argv[1], 5)) {
        Page page;
        page.id = static_cast<int>(Number(line, 0));
        page.flags = static_cast<int>(Number(line, 2));
        const auto title = titles.find(std::to_string(page.id));
        if (title == titles.end()) {
            Fail(line.where, "no title for page " + std::to_string(page.id));
        }
        page.title = title->second;
        page.style = PageStyle(page.flags);
        page.cx = (page.flags & 0x0033) ? 252 : 0;
        page.cy = (page.flags & 0x0033) ? 218 : 0;
        pages.push_back(page);
    }
    std::map<int, Page*> byId;
    for (Page& page : pages) {
        byId[page.id] = &page;
    }
    for (const Line& line : ReadTable(argv[2], 11)) {
        const auto page = byId.find(static_cast<int>(Number(line, 0)));
        if (page == byId.end()) {
            Fail(line.where, "control of an unknown page");
        }
        Control c;
        c.id = static_cast<int>(Number(line, 1));
        c.name = line.cells[2];
        if (c.name == "-") {
            c.name = chosen[{page->first, c.id}];
        }
        c.kind = static_cast<int>(Number(line, 3));
        c.linked = static_cast<int>(Number(line, 5));
        c.key = CaptionKey(c.name);
        if (const auto styled = layout.styles.find({page->first, c.id}); styled != layout.styles.end()) {
            const auto kind = classes.find(c.kind);
            if (kind == classes.end()) {
                Fail(line.where, "no class for kind " + std::to_string(c.kind));
            }
            c.own = kind->second;
            c.own->style = styled->second.first;
            c.own->cy = styled->second.second;
        }
        page->second->controls.push_back(c);
    }
    // Captions: by entry name, else by control id ("id:2026"), else by the name's key; a radio
    // button without one is numbered within its group.
    for (Page& page : pages) {
        std::map<std::string, int> radios;
        for (Control& c : page.controls) {
            const auto find = [&](const std::string& key) {
                const auto found = captions.find(key);
                return found == captions.end() ? std::string() : found->second;
            };
            c.caption = find(c.name);
            if (c.caption.empty()) {
                c.caption = find("id:" + std::to_string(c.id));
            }
            if (c.caption.empty() && c.kind == 41) {
                c.caption = find("OPTION") + " " + std::to_string(++radios[c.name]);
            }
            if (c.caption.empty()) {
                c.caption = find(c.key);
            }
            if (c.caption.empty()) {
                c.caption = DerivedCaption(c.key);
            }
            // Only a label ends in a colon; a group box's heading or a button's caption does not.
            if (c.kind != 1 && c.caption.size() > 1 && c.caption.back() == ':') {
                c.caption.pop_back();
            }
        }
    }
    for (Page& page : pages) {
        const auto fixed = layout.pageSizes.find(page.id);
        if (fixed != layout.pageSizes.end()) {
            page.style = fixed->second.first;
        }
        PageLayout(page, classes, layout).Run();
        if (fixed != layout.pageSizes.end()) {
            page.cx = fixed->second.second[0];
            page.cy = fixed->second.second[1];
        }
    }
    std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.id < b.id; });

    std::ofstream out(argv[8]);
    out << "// Generated by pagegen from the page and control table; do not edit.\n";
    out << "constexpr TemplatePage kTemplatePages[] = {\n";
    std::size_t first = 0;
    for (const Page& page : pages) {
        char head[160];
        std::snprintf(head, sizeof head, "    {%d, 0x%08lXu, %d, %d, ", page.id, page.style, page.cx,
                      page.cy);
        out << head << WideLiteral(page.title) << ", " << first << ", " << page.controls.size() << "},\n";
        first += page.controls.size();
    }
    out << "};\nconstexpr TemplateItem kTemplateItems[] = {\n";
    for (const Page& page : pages) {
        for (const Control& c : page.controls) {
            KindClass k = c.own ? *c.own : classes.at(c.kind);
            if (const auto own = layout.classes.find({page.id, c.id}); own != layout.classes.end()) {
                k.atom = 0;
                k.className = own->second.first;
                k.style = own->second.second;
            }
            if (!c.placed) {
                Fail("page " + std::to_string(page.id), "control " + std::to_string(c.id) + " not placed");
            }
            char head[160];
            std::snprintf(head, sizeof head, "    {%d, 0x%02X, ", c.id, k.atom);
            out << head << (k.atom ? "nullptr" : WideLiteral(k.className));
            std::snprintf(head, sizeof head, ", 0x%08lXu, %d, %d, %d, %d, ", k.style, c.x, c.y, c.cx, c.cy);
            out << head << WideLiteral(k.labelled ? c.caption : "") << "},\n";
        }
    }
    out << "};\n";
    if (!out) {
        Fail(argv[8], "cannot write");
    }
    return 0;
}
