// The page templates of the per-language UI resource libraries against the page and control
// table: every page of the table has its dialog template, loaded as the sheets load it (the
// library from the driver folder through LoadLibraryW, the template through the resource
// functions), holding exactly the page's controls, each with the window class its kind needs,
// a caption where the control shows one, and places that do not overlap or leave the page.
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/resource_table.h"
#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "settings/core/ui_page_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Item {
    GrynDialogItem record{};
    std::u16string className;
    std::u16string text;
};

struct Template {
    GrynDialogTemplate header{};
    std::u16string title;
    std::vector<Item> items;
};

std::u16string TextAt(const unsigned char* data, std::size_t size, std::uint32_t offset,
                      std::uint32_t chars) {
    if (offset > size || std::size_t{chars} * 2 > size - offset) {
        ADD_FAILURE() << "text outside the template";
        return {};
    }
    std::u16string text(chars, u'\0');
    std::memcpy(text.data(), data + offset, std::size_t{chars} * 2);
    return text;
}

std::u16string ClassOfAtom(std::uint16_t atom) {
    switch (atom) {
    case kDialogItemButton:
        return u"Button";
    case kDialogItemEdit:
        return u"Edit";
    case kDialogItemStatic:
        return u"Static";
    case kDialogItemListBox:
        return u"ListBox";
    case kDialogItemScrollBar:
        return u"ScrollBar";
    case kDialogItemComboBox:
        return u"ComboBox";
    default:
        return u"?";
    }
}

// The page's template read from the loaded library; false when it is missing or does not read.
bool LoadTemplate(HMODULE module, int pageId, Template* out) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(pageId), RT_DIALOG);
    if (!found) {
        return false;
    }
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    const std::size_t size = SizeofResource(module, found);
    if (!data || size < sizeof(GrynDialogTemplate)) {
        return false;
    }
    std::memcpy(&out->header, data, sizeof out->header);
    const std::size_t itemsEnd =
        out->header.itemsOffset + std::size_t{out->header.itemCount} * sizeof(GrynDialogItem);
    if (out->header.signature != kDialogTemplateSignature || itemsEnd > size) {
        return false;
    }
    out->title = TextAt(data, size, out->header.titleOffset, out->header.titleChars);
    for (std::uint32_t i = 0; i < out->header.itemCount; ++i) {
        Item item;
        std::memcpy(&item.record, data + out->header.itemsOffset + i * sizeof(GrynDialogItem),
                    sizeof item.record);
        item.className = item.record.classChars
                             ? TextAt(data, size, item.record.classOffset, item.record.classChars)
                             : ClassOfAtom(item.record.itemClass);
        item.text = TextAt(data, size, item.record.textOffset, item.record.textChars);
        out->items.push_back(item);
    }
    return true;
}

// The class and the style bits that a control kind needs, and whether it shows a caption.
struct KindClass {
    std::u16string className;
    std::uint32_t typeMask;
    std::uint32_t type;
    bool captioned;
};

const std::map<int, KindClass>& KindClasses() {
    static const std::map<int, KindClass> classes = {
        {1, {u"Static", 0x1F, 0x0, true}},          // value text: left-aligned static text
        {2, {u"Static", 0x1F, 0xE, false}},         // clickable picture: static picture
        {4, {u"Button", 0xF, 0x7, true}},           // group box
        {21, {u"Button", 0xF, 0xB, true}},          // push button, drawn by its kind
        {22, {u"Button", 0xF, 0x3, true}},          // check box
        {23, {u"ScrollBar", 0x1, 0x1, false}},      // spin: vertical bar
        {41, {u"Button", 0xF, 0x9, true}},          // radio button
        {42, {u"ListBox", 0x30, 0x0, false}},       // list box
        {43, {u"ComboBox", 0x33, 0x3, false}},      // drop-down list
        {47, {u"ListBox", 0x30, 0x10, false}},      // owner-drawn image list
        {48, {u"ComboBox", 0x33, 0x13, false}},     // owner-drawn drop-down list with icons
        {49, {u"ListBox", 0x30, 0x10, false}},      // check list
        {50, {u"ListBox", 0x30, 0x10, false}},      // preset list
        {61, {u"Edit", 0x0, 0x0, false}},           // text entry
        {63, {u"Edit", 0x0, 0x0, false}},           // numeric entry
        {81, {u"ScrollBar", 0x1, 0x1, false}},      // spin: vertical bar
        {82, {u"ScrollBar", 0x1, 0x0, false}},      // horizontal bar
        {84, {u"ScrollBar", 0x1, 0x0, false}},      // painted horizontal bar
        {105, {u"SysTreeView32", 0x0, 0x0, false}}, // tree of all controls
    };
    return classes;
}

// The controls whose class is not their kind's: the options page's tray table is a report list
// view, not the kind's tree.
const std::map<std::pair<int, int>, KindClass>& OwnClasses() {
    static const std::map<std::pair<int, int>, KindClass> classes = {
        {{1011, 2166}, {u"SysListView32", 0x0, 0x0, false}},
    };
    return classes;
}

bool Overlap(const GrynDialogItem& a, const GrynDialogItem& b) {
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

class UiPageTemplatesTest : public ::testing::Test {
  protected:
    // The library of the language, loaded from the machine's driver folder as the sheets load it.
    HMODULE Load(const char* file, const char16_t* name) {
        EXPECT_TRUE(machine_.CopyLibrary(file, gryn::machine::DriverFolder()));
        HMODULE module = LoadLibraryW((gryn::machine::DriverFolder() + name).c_str());
        EXPECT_NE(module, nullptr) << file;
        return module;
    }
    gryn::test::TempMachine machine_;
};

TEST_F(UiPageTemplatesTest, EveryPageHoldsExactlyItsControlsWithTheirKindsClasses) {
    const struct {
        const char* file;
        const char16_t* name;
    } libraries[] = {{"PRNUI1us.so", u"PRNUI1us.DLL"}, {"PRNUI1gm.so", u"PRNUI1gm.DLL"}};
    const PageVector* table = UiPageTable();
    ASSERT_EQ(table->count, 79);
    for (const auto& library : libraries) {
        SCOPED_TRACE(library.file);
        HMODULE module = Load(library.file, library.name);
        ASSERT_NE(module, nullptr);
        int items = 0;
        for (int p = 0; p < table->count; ++p) {
            const PageRecord& page = table->pages[p];
            SCOPED_TRACE(page.pageId);
            Template dialog;
            ASSERT_TRUE(LoadTemplate(module, page.pageId, &dialog));
            EXPECT_FALSE(dialog.title.empty());
            ASSERT_EQ(dialog.items.size(), static_cast<std::size_t>(page.controlCount)) << "nothing else";
            items += page.controlCount;
            for (int c = 0; c < page.controlCount; ++c) {
                const ControlRecord& control = page.controls[c];
                SCOPED_TRACE(control.controlId);
                const Item* item = nullptr;
                for (const Item& candidate : dialog.items) {
                    if (candidate.record.id == static_cast<std::uint16_t>(control.controlId)) {
                        item = &candidate;
                    }
                }
                ASSERT_NE(item, nullptr);
                const auto kind = KindClasses().find(control.kind);
                ASSERT_NE(kind, KindClasses().end()) << "kind " << control.kind;
                const auto own = OwnClasses().find({page.pageId, control.controlId});
                const KindClass& expected = own != OwnClasses().end() ? own->second : kind->second;
                EXPECT_EQ(item->className, expected.className);
                EXPECT_EQ(item->record.style & expected.typeMask, expected.type);
                EXPECT_EQ(item->record.style & 0x50000000u, 0x50000000u) << "a visible child";
                EXPECT_EQ(item->text.empty(), !expected.captioned) << "caption where one is shown";
            }
        }
        EXPECT_EQ(items, 1397);
        FreeLibrary(module);
    }
}

// Nothing overlaps but a group box and what it frames, and every control lies inside its page.
TEST_F(UiPageTemplatesTest, ControlsDoNotOverlapAndStayOnTheirPage) {
    HMODULE module = Load("PRNUI1us.so", u"PRNUI1us.DLL");
    ASSERT_NE(module, nullptr);
    const PageVector* table = UiPageTable();
    for (int p = 0; p < table->count; ++p) {
        const PageRecord& page = table->pages[p];
        SCOPED_TRACE(page.pageId);
        Template dialog;
        ASSERT_TRUE(LoadTemplate(module, page.pageId, &dialog));
        for (std::size_t i = 0; i < dialog.items.size(); ++i) {
            const GrynDialogItem& a = dialog.items[i].record;
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.cx > 0 && a.cy > 0 && a.x + a.cx <= dialog.header.cx &&
                        a.y + a.cy <= dialog.header.cy)
                << "control " << a.id << " leaves the page";
            for (std::size_t j = i + 1; j < dialog.items.size(); ++j) {
                const GrynDialogItem& b = dialog.items[j].record;
                const auto isGroup = [](const Item& item) {
                    return item.className == u"Button" && (item.record.style & 0xF) == 0x7;
                };
                const bool group = isGroup(dialog.items[i]) || isGroup(dialog.items[j]);
                EXPECT_TRUE(group || !Overlap(a, b)) << "controls " << a.id << " and " << b.id << " overlap";
            }
        }
    }
    FreeLibrary(module);
}

// The places of a few pages, against the committed list (one line a control: page, id, x, y,
// cx, cy in dialog units), so that a change of the layout is a change seen in review.
TEST_F(UiPageTemplatesTest, PlacesOfSomePagesAreTheCommittedOnes) {
    HMODULE module = Load("PRNUI1us.so", u"PRNUI1us.DLL");
    ASSERT_NE(module, nullptr);
    std::ifstream in(std::string(GRYN_FIXTURE_DIR) + "/ui/page_rects.txt");
    ASSERT_TRUE(in);
    std::map<int, std::string> expected;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        int pageId = 0;
        words >> pageId;
        expected[pageId] += line + "\n";
    }
    ASSERT_GE(expected.size(), 3u);
    for (const auto& [pageId, rects] : expected) {
        Template dialog;
        ASSERT_TRUE(LoadTemplate(module, pageId, &dialog)) << pageId;
        std::string actual;
        for (const Item& item : dialog.items) {
            const GrynDialogItem& r = item.record;
            actual += std::to_string(pageId) + " " + std::to_string(r.id) + " " + std::to_string(r.x) + " " +
                      std::to_string(r.y) + " " + std::to_string(r.cx) + " " + std::to_string(r.cy) + "\n";
        }
        EXPECT_EQ(actual, rects) << pageId;
    }
    FreeLibrary(module);
}

} // namespace
