// The page item helpers: the one-time set-up of a context's fields and controls, the fixed
// refresh lists, the texts pages fill when they open, the tray labels, the file-dialog page test,
// the picture descriptors shared by every context, and the masking of secret controls.
#include "ui_services_fixture.h"

#include "sheets/items/page_items.h"

#include "platform/winbase.h"
#include "settings/core/context_internal.h"
#include "settings/core/pages.h"
#include "settings/core/ui_page_table.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gryn::test {
namespace {

using Pair = std::pair<int, int>;

// Holds the page and control ids of each refill, in call order, so that a test can compare a whole
// refresh with the exact sequence it expects. The hook that fills it is a plain function pointer
// with no room for state of its own, hence the file-wide variable. SetUp empties it, and a test
// that checks several refreshes in a row empties it between them.
std::vector<Pair> reached;
// Takes the place of the real refill once a test installs it. It changes nothing on the control,
// so whatever a test then sees changed was done by the refresh code around the hook.
std::int64_t RecordReinit(SettingsContext*, PageRecord* page, ControlRecord* control) {
    reached.emplace_back(page->pageId, control->controlId);
    return 0;
}

// The user-interface library's contexts carry their own copy of the sheets' page table.
void ExpectUiPages(SettingsContext* c) {
    // A failed ASSERT leaves only this helper, not the calling test; its job here is to keep the
    // count below from being read through a null pointer.
    ASSERT_NE(c->pages, nullptr);
    // The copy has to be separate because the tests write flags, states and window handles
    // straight into the page records; in the template those writes would reach other contexts.
    EXPECT_NE(c->pages, GetTemplatePages());
    EXPECT_EQ(c->pages->count, kUiPageCount);
}

// Bitmap ids in the order they were painted. The tests mostly use its size, which tells whether a
// paint drew an icon or skipped it.
std::vector<std::uint16_t> paintedIcons;
void RecordIcon(SettingsContext*, HDC, const RECT&, std::uint16_t bitmapId) {
    paintedIcons.push_back(bitmapId);
}

// Opens bare windows for chosen pages and links them to the context's page and control records, so
// that the helpers can run without a real property sheet. Windows made by OpenPage are listed in
// creation order and destroyed at the end of the test.
class PageItemsTest : public UiServicesTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, since the page check on the next line already reads
        // the context.
        UiServicesTest::SetUp();
        ExpectUiPages(context);
        reached.clear();
        paintedIcons.clear();
    }
    void TearDown() override {
        // Both hooks are taken off here, even after a failed ASSERT, so that the next test does
        // not start with a recorder still installed.
        SetControlReinitForTests(nullptr);
        SetTrayIconPainter(nullptr);
        // The page records let go of their windows before these are destroyed, so no page still
        // counts as open with a dead handle.
        for (int p = 0; p < ContextPageCount(context); ++p) {
            ContextPageAt(context, p)->window = nullptr;
        }
        // Backwards means children before their page. Destroying a page window first would take
        // its children along and leave dead handles for the later calls.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            DestroyWindow(*it);
        }
        UiServicesTest::TearDown();
    }

    PageRecord* Page(int pageId) { return FindPageById(context, static_cast<std::int16_t>(pageId)); }
    // Gives null for an unknown page or control. Tests that use the result directly rely on the id
    // being in the page table.
    ControlRecord* Control(int pageId, int controlId) {
        PageRecord* page = Page(pageId);
        return page ? FindControlById(context, page, static_cast<std::int16_t>(controlId)) : nullptr;
    }
    // Gives the page a dialog window; the page's controls get child windows of the class.
    HWND OpenPage(int pageId, std::vector<int> children = {}, const char16_t* childClass = u"STATIC") {
        // Uses the system dialog class but no template, so the page has just the children asked
        // for and no dialog procedure of its own.
        HWND window = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr,
                                      nullptr, nullptr, nullptr);
        // Listed before its children, which is what makes the reverse walk in TearDown destroy the
        // children first.
        windows.push_back(window);
        Page(pageId)->window = window;
        for (int id : children) {
            // For a child window the menu argument carries the control id; GetDlgItemTextW and
            // SendDlgItemMessageW later find the child by it.
            HWND child =
                CreateWindowExW(0, childClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, window,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
            windows.push_back(child);
            // A child whose id has no record is still created, but nothing is bound to it.
            if (ControlRecord* control = Control(pageId, id)) {
                control->window = child;
            }
        }
        return window;
    }
    static std::u16string ItemText(HWND page, int id) {
        // Zeroed, so an item that does not exist reads as empty text; longer texts are cut at 299
        // characters.
        WCHAR text[300] = {};
        GetDlgItemTextW(page, id, text, 300);
        return text;
    }
    // Expected texts come from the resources by id, so the tests do not depend on wording or
    // language.
    std::u16string String(std::uint32_t id) {
        WCHAR text[300] = {};
        ResLoadString(context, id, text, 300, 1);
        return text;
    }

    std::vector<HWND> windows;
};

TEST_F(PageItemsTest, TheSetUpGivesTheListedAttributesAndFlagsOncePerContext) {
    ASSERT_GT(ContextPageCount(context), 0);
    // This value and the flags on the next line are planted before the set-up to show that it
    // replaces old values: 0x10000 must end as 0, and 0x5 must end as 0x100000 rather than
    // 0x100005.
    SetFieldUiAttributes(FindField(context, FieldId::dmCopies), 0x10000);
    Control(1001, 2032)->flags = 0x5;
    InitItemAttributes(context);

    struct FieldCase {
        FieldId field;
        std::uint64_t attributes;
    };
    // Whole words are compared, so a stray extra bit fails as well. The two output option fields
    // differ from the plain 0x1030000 by one more bit, 0x100000, and a field in none of the lists
    // ends at 0.
    const FieldCase fields[] = {
        {FieldId::dmOrientation, 0x1030000},
        {FieldId::vdmFuncSelectNup, 0x1030000},
        {FieldId::vdmTrayOrient0, 0x1030000},
        {FieldId::vdmTray1Paper, 0x1030000},
        {FieldId::vdmTray32PaperExt3, 0x1030000},
        {FieldId::vdmOutputOptionTypeHDD, 0x1130000},
        {FieldId::vdmOutputOptionTypeRemote, 0x1130000},
        {FieldId::vdmShiftMarginX, 0x80000000},
        {FieldId::vdmCreepMarginOutside, 0x80000000},
        {FieldId::vdmTray1Media, 0},
        {FieldId::dmCopies, 0}, // cleared first
    };
    for (const FieldCase& c : fields) {
        SCOPED_TRACE(FieldNumber(c.field));
        EXPECT_EQ(GetFieldUiAttributes(FindField(context, c.field)), c.attributes);
    }

    struct ControlCase {
        int pageId;
        int controlId;
        std::uint32_t flags; // expected flags word
    };
    // A control named by two lists gets both bits: 2100 on page 1004 ends with 0x10000 | 0x8000000
    // = 0x8010000. So the first list may overwrite the word, but the later one has to add to it.
    const ControlCase controls[] = {
        {1001, 2032, 0x100000},            // replaced
        {1004, 2100, 0x10000 | 0x8000000}, // replaced, then the image-only list bit
        {1002, 2038, 0x2000000},           // the sheet's first extra button
        {1038, 2263, 0x200000},            // arrows do not step
        {1023, 2341, 0x400000},            // input limited to 260 characters
        {1039, 2667, 0x800000},            // spaces kept on page 1039 only
        {1003, 2085, 0x8000000},           // image-only list
        {1002, 2036, 0x4000000},           // list not rebuilt
        {1019, 2245, kControlFlagSecret},  // job password
        {1019, 2533, kControlFlagSecret},  // stored-job password
        {1008, 2370, kControlFlagSecret},  // user code
        {1027, 2375, kControlFlagSecret},  // user code of the input dialog
        {1001, 2007, 0},                   // none of the lists
    };
    for (const ControlCase& c : controls) {
        SCOPED_TRACE(std::to_string(c.pageId) + "/" + std::to_string(c.controlId));
        ControlRecord* control = Control(c.pageId, c.controlId);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->flags, c.flags);
    }

    // A second call leaves what the pages changed since.
    Control(1001, 2032)->flags = 0x7;
    // Both planted values differ from what the set-up gives (0x1030000 here, 0x100000 for the
    // flags above), so a second pass over the lists would show.
    SetFieldUiAttributes(FindField(context, FieldId::dmOrientation), 0);
    InitItemAttributes(context);
    EXPECT_EQ(Control(1001, 2032)->flags, 0x7u);
    EXPECT_EQ(GetFieldUiAttributes(FindField(context, FieldId::dmOrientation)), 0u);
    // A null context must simply be ignored; the call passes by returning.
    InitItemAttributes(nullptr);
}

TEST_F(PageItemsTest, TheSetUpLinksSettingsPlacesAndValueMaps) {
    InitItemAttributes(context);
    // The work field names the devmode field's place.
    ASSERT_EQ(SetItemValue(context, FieldId::wdmNUPType, 3), 1);
    // Written through one field and read through the other, so the 3 comes back only if both name
    // the same place in the settings.
    EXPECT_EQ(GetItemValue(context, FieldId::vdmNUPType), 3u);
    ASSERT_EQ(SetItemValue(context, FieldId::wdmPaperFreeSizeOrient3, 1), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperFreeSizeOrient), 1u);

    // A preset list on another page shows the setting of the first; a control without a field
    // of its own is bound to it too.
    const FieldDescriptor* presetList = FindFieldByKey(context, Control(1002, 2036)->entryId);
    // Compares descriptor addresses, not values: the lists must share one descriptor, so that a
    // change made on one page is the setting the other pages read.
    EXPECT_EQ(Control(4016, 2921)->field, presetList);
    EXPECT_EQ(Control(1042, 2713)->field, presetList);
    EXPECT_EQ(Control(1001, 2408)->field, FindFieldByKey(context, Control(1007, 2145)->entryId));

    // No preset (-1, stored as 255 in the byte) and the presets 0-15 as options 118-134, both ways.
    FieldDescriptor* presetNo = FindField(context, FieldId::vdmPresetNo);
    // The option is the stored value plus 119: preset 0 is 119 and preset 15 is 134. No preset is
    // -1, which gives 118, although the byte reads back as 255 and must not be taken for preset
    // 255.
    ASSERT_EQ(SetFieldOption(context, presetNo, 118), 1);
    EXPECT_EQ(GetFieldOption(context, presetNo), 118u);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPresetNo, 15), 1);
    EXPECT_EQ(GetFieldOption(context, presetNo), 134u);
    ASSERT_EQ(SetFieldOption(context, presetNo, 119), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPresetNo), 0u);
}

TEST_F(PageItemsTest, ThePictureDescriptorsAreMadeOnceAndSharedByContextsOnTwoThreads) {
    SettingsContext* second =
        CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
    ASSERT_NE(second, nullptr);
    ExpectUiPages(second);
    // Each thread sets up its own context, so the shared descriptors are the one thing both may
    // try to make at the same time. Both are joined before anything is checked.
    std::thread one([this] { InitItemAttributes(context); });
    std::thread two([second] { InitItemAttributes(second); });
    one.join();
    two.join();
    SettingsContext* third =
        CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
    ASSERT_NE(third, nullptr);
    // Pages copied from a context that was set up already point at the shared descriptors, as
    // pages shared by several contexts do: setting up again must not convert them a second time.
    FreePageVector(third->pages);
    // A copy and not the pointer itself, so the two contexts do not end up with one page vector
    // between them. The third context's own vector was freed just before.
    third->pages = CopyPageVector(context->pages);
    ASSERT_NE(third->pages, nullptr);
    InitItemAttributes(third);

    const std::vector<std::uint16_t> sample{1, 0, 0, 138, 139, 140, 141, 142, 143};
    const std::vector<std::uint16_t> preview{8,   929, 945, 951, 938, 947, 937, 944,
                                             946, 930, 952, 939, 940, 935, 941};
    ASSERT_NE(SamplePictureDescriptor(), nullptr);
    ASSERT_NE(PreviewDescriptor(), nullptr);
    // The descriptors are bare pointers without a length, so the 9 and 15 read here have to match
    // the sizes of the expected lists above.
    EXPECT_EQ(std::vector<std::uint16_t>(SamplePictureDescriptor(), SamplePictureDescriptor() + 9), sample);
    EXPECT_EQ(std::vector<std::uint16_t>(PreviewDescriptor(), PreviewDescriptor() + 15), preview);
    for (SettingsContext* c : {context, second, third}) {
        // The fixture's Control looks only in its own context; this lookup takes the context as a
        // parameter so that all three can be checked.
        auto on = [c](int pageId, int controlId) {
            return FindControlById(c, FindPageById(c, static_cast<std::int16_t>(pageId)),
                                   static_cast<std::int16_t>(controlId));
        };
        EXPECT_EQ(on(1038, 2249)->descriptor, SamplePictureDescriptor());
        EXPECT_EQ(on(1001, 2001)->descriptor, PreviewDescriptor());
        EXPECT_EQ(on(1007, 2139)->descriptor, PreviewDescriptor());
        EXPECT_EQ(on(1003, 2039)->descriptor, PreviewDescriptor());
        EXPECT_EQ(on(1042, 2039)->descriptor, PreviewDescriptor());
    }
    DestroyContextEx(third, ReleaseType::kDestroy);
    DestroyContextEx(second, ReleaseType::kDestroy);
}

// Only pages 1001 and 1003 get a window, so each expected list holds just the pairs on those two
// pages. The comparison includes the order in which the controls are reached.
TEST_F(PageItemsTest, TheRefreshListsReachTheControlsTheyNameOnPagesWithAWindow) {
    SetControlReinitForTests(&RecordReinit);
    OpenPage(1001);
    OpenPage(1003);
    struct Case {
        const char* what;
        void (*refresh)(SettingsContext*);
        std::vector<Pair> expected;
    };
    const Case cases[] = {
        {"input trays", RefreshInputTrayControls, {{1001, 2007}}},
        {"paper sizes", RefreshPaperSizeControls, {{1001, 2017}, {1001, 2023}}},
        {"output trays", RefreshOutputTrayControls, {{1001, 2011}}},
        {"image lists", RefreshImageListControls, {{1003, 2085}, {1003, 2087}}},
        {"presets", RefreshPresetControls, {{1001, 2001}, {1003, 2078}, {1003, 2389}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reached.clear();
        c.refresh(context);
        EXPECT_EQ(reached, c.expected);
    }
    reached.clear();
    // A page id of 0 ends a list. The pair behind it names a control on an open page, so it would
    // be recorded if the walk went on.
    const PageControlPair empty[] = {{0, 2007}, {1001, 2007}};
    RefreshControlList(context, empty);
    // Neither an unknown control on an open page nor a page without a window may be refilled; the
    // walk passes over both and stops at the closing pair.
    const PageControlPair missing[] = {{1001, 9999}, {1065, 2007}, {0, 0}};
    RefreshControlList(context, missing);
    RefreshControlList(context, nullptr);
    RefreshControlList(nullptr, empty);
    EXPECT_TRUE(reached.empty());

    // The stamp list is emptied and filled anew only while a watermark is selected.
    HWND stamps = OpenPage(1003, {2089}, u"COMBOBOX");
    // This entry shows whether the list was emptied: it must survive the refresh without a
    // watermark and be gone after the one with it.
    SendDlgItemMessageW(stamps, 2089, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"old"));
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectWaterMark, 0), 1);
    RefreshWatermarkList(context);
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(SendDlgItemMessageW(stamps, 2089, CB_GETCOUNT, 0, 0), 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectWaterMark, 1), 1);
    RefreshWatermarkList(context);
    EXPECT_EQ(reached, (std::vector<Pair>{{1003, 2089}}));
    // Zero entries, because the recorder stands in for the refill and adds nothing after the list
    // has been emptied.
    EXPECT_EQ(SendDlgItemMessageW(stamps, 2089, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(PageItemsTest, APresetListBeyondTheLastPresetFallsBackToTheFirstBeforeItIsRefilled) {
    InitItemAttributes(context);
    // With the recorder in place of the refill, a changed preset number can only come from the
    // refresh itself.
    SetControlReinitForTests(&RecordReinit);
    OpenPage(1001);
    ControlRecord* list = Control(1001, 2001);
    // The page was opened without the usual binding of its controls, so the list's field is linked
    // by hand.
    list->field = FindFieldByKey(context, list->entryId);
    ASSERT_EQ(list->field, FindField(context, FieldId::vdmPresetNo));
    const int presets = PresetCount(context);
    // Makes sure that 15, the highest number a preset can have, lies beyond the last preset in
    // this set-up.
    ASSERT_LT(presets, 16);

    struct Case {
        std::uint64_t value;
        std::uint64_t after;
    };
    // Valid numbers run from 0 to the count minus 1. With three presets, 15 and 3 both fall back
    // to 0, while 255 stays because it means no preset and not a number out of range.
    const Case cases[] = {{15, 0}, {static_cast<std::uint64_t>(presets), 0}, {255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmPresetNo, c.value), 1);
        RefreshPresetControls(context);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmPresetNo), c.after);
    }
    // With no presets the last number would be -1, which stands for no preset and would test
    // something else.
    if (presets > 0) {
        ASSERT_EQ(SetItemValue(context, FieldId::vdmPresetNo, presets - 1), 1);
        RefreshPresetControls(context);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmPresetNo), static_cast<std::uint64_t>(presets - 1));
    }
}

TEST_F(PageItemsTest, PageTextsAreFilledOnlyAtTheInitialisationOfThePageItself) {
    HWND option = OpenPage(1011, {2173, 2175});
    ControlRecord* control = Control(1011, 2173);
    ASSERT_NE(control, nullptr);
    struct Case {
        const char* what;
        ControlRecord* control;
        UINT message;
    };
    // Each case breaks one condition of the call that does fill the texts: the first has the right
    // message but names a control, the others name no control but carry another message.
    const Case untouched[] = {{"a control given", control, WM_INITDIALOG},
                              {"another message", nullptr, WM_PAINT},
                              {"a command", nullptr, WM_COMMAND}};
    for (const Case& c : untouched) {
        SCOPED_TRACE(c.what);
        // The answer is 0 whether or not texts were filled, so only the texts themselves tell the
        // cases apart.
        EXPECT_EQ(PreInitPageTexts(context, Page(1011), c.control, c.message), 0);
        EXPECT_EQ(ItemText(option, 2173), u"");
        EXPECT_EQ(ItemText(option, 2175), u"");
    }
    EXPECT_EQ(PreInitPageTexts(nullptr, Page(1011), nullptr, WM_INITDIALOG), 0);
    EXPECT_EQ(PreInitPageTexts(context, nullptr, nullptr, WM_INITDIALOG), 0);

    // The two captions swap with the feed type.
    for (std::uint64_t feed : {0u, 1u}) {
        SCOPED_TRACE(feed);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmMachineTypeFeed, feed), 1);
        EXPECT_EQ(PreInitPageTexts(context, Page(1011), nullptr, WM_INITDIALOG), 0);
        // With feed 0, control 2173 shows string 13725 and 2175 shows 13724; with feed 1 it is the
        // other way round.
        EXPECT_EQ(ItemText(option, 2173), String(feed == 0 ? 13725 : 13724));
        EXPECT_EQ(ItemText(option, 2175), String(feed == 0 ? 13724 : 13725));
    }
    // If the two strings were the same, the swap checked above would prove nothing.
    EXPECT_NE(String(13724), String(13725));

    // Page 1003 leaves the stamp list's text while the overlay button's value is not refused.
    HWND stamps = OpenPage(1003, {2088});
    EXPECT_EQ(PreInitPageTexts(context, Page(1003), nullptr, WM_INITDIALOG), 0);
    EXPECT_EQ(ItemText(stamps, 2088), u"");
}

TEST_F(PageItemsTest, ATrayLabelShowsPaperIconAndMediaAndTray29NoIconNorMedia) {
    ControlRecord* paperList = Control(1011, 2168);
    ASSERT_NE(paperList, nullptr);
    ControlRecord* label = Control(1010, 2410);
    ASSERT_NE(label, nullptr);
    OpenPage(1010, {2410});
    // The caption is built from the label's current window text, so the tray name has to be there
    // before the label is composed.
    SetWindowTextW(label->window, u"Tray 1");
    const FieldDescriptor* paperField = FindFieldByKey(context, paperList->entryId);
    const FieldDescriptor* mediaField = FindFieldByKey(context, Control(1011, 2170)->entryId);
    // Works out the expected name in the same steps as a list: the setting's value becomes an
    // option through the list's field, and the option number is also the id of its string.
    auto name = [this](const FieldDescriptor* d, FieldId setting) {
        return String(
            static_cast<std::uint32_t>(MapFieldValueToOption(context, d, GetItemValue(context, setting))));
    };

    // The last argument sets how much is shown: 0 gives everything, 1 leaves out the media, and 2
    // gives the name alone, without even the text added to the caption.
    const TrayLabelTexts full = ComposeTrayLabel(context, Page(1010), label, 0, 0);
    EXPECT_EQ(full.caption, u"Tray 1" + String(854));
    EXPECT_EQ(full.paper, name(paperField, FieldId::vdmTray1Paper));
    EXPECT_EQ(full.media, name(mediaField, FieldId::vdmTray1Media));
    EXPECT_FALSE(full.paper.empty());
    EXPECT_NE(full.icon, 0);

    const TrayLabelTexts last = ComposeTrayLabel(context, Page(1010), label, kTrayWithoutMedia, 0);
    // A tray's paper setting is found by counting on from the first tray's field, here 29 places.
    EXPECT_EQ(last.paper, name(paperField, FieldIdAfter(FieldId::vdmTray1Paper, 29)));
    EXPECT_EQ(last.media, u"");
    EXPECT_EQ(last.icon, 0);

    const TrayLabelTexts paperOnly = ComposeTrayLabel(context, Page(1010), label, 0, 1);
    EXPECT_EQ(paperOnly.media, u"");
    EXPECT_EQ(paperOnly.icon, full.icon);
    const TrayLabelTexts nameOnly = ComposeTrayLabel(context, Page(1010), label, 0, 2);
    EXPECT_EQ(nameOnly.caption, u"Tray 1");
    EXPECT_EQ(nameOnly.paper, u"");
    EXPECT_EQ(nameOnly.icon, 0);

    // The icon: turned when the orientation is set and the feed is 1, or neither.
    struct IconCase {
        std::uint64_t orientation;
        std::uint64_t feed;
        std::uint16_t icon;
    };
    // Equal values of orientation and feed give 6194 and unequal ones give 6193, so each setting
    // alone flips the icon.
    const IconCase icons[] = {{0, 1, 6193}, {1, 1, 6194}, {0, 0, 6194}, {1, 0, 6193}};
    for (const IconCase& c : icons) {
        SCOPED_TRACE(std::to_string(c.orientation) + "," + std::to_string(c.feed));
        // The offset 2 must match the tray number passed to ComposeTrayLabel below, or the test
        // would change the orientation of a different tray.
        ASSERT_EQ(SetItemValue(context, FieldIdAfter(FieldId::vdmTrayOrient0, 2), c.orientation), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmMachineTypeFeed, c.feed), 1);
        EXPECT_EQ(ComposeTrayLabel(context, Page(1010), label, 2, 0).icon, c.icon);
    }
}

TEST_F(PageItemsTest, PaintingATrayLabelDrawsItsIconAndAnswersForTheMessagesItTakes) {
    // The recorder replaces the drawing of the icon only; the rest of the label's painting still
    // runs on the window.
    SetTrayIconPainter(&RecordIcon);
    HWND page = OpenPage(1010, {2410, 2538});
    ControlRecord* label = Control(1010, 2410);
    ControlRecord* tray4 = Control(1010, 2538);
    SetWindowTextW(label->window, u"Tray 1");

    EXPECT_EQ(PaintTrayLabel(context, Page(1010), label, WM_PAINT), 1);
    ASSERT_EQ(paintedIcons.size(), 1u);
    // The answer is 1 although no icon is drawn: it says that the message was handled, not that
    // there was an icon.
    EXPECT_EQ(PaintLabelControl(context, Page(1010), label, WM_PAINT, kTrayWithoutMedia, 0), 1);
    EXPECT_EQ(paintedIcons.size(), 1u) << "tray 29 has no icon";
    EXPECT_EQ(PaintTrayLabelName(context, Page(1010), label, WM_PAINT, 0), 1);
    EXPECT_EQ(paintedIcons.size(), 1u) << "the name alone";

    gryn::ui::WindowPicture picture;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(page, &picture));
    EXPECT_EQ(PaintTrayLabel(context, Page(1010), label, WM_ERASEBKGND), 1) << "posts a paint";
    EXPECT_EQ(PaintTrayLabel(context, Page(1010), label, WM_COMMAND), 0);

    // The page's erase paints its first label that is shown; hidden labels answer 0.
    paintedIcons.clear();
    // A state of 1 hides the label in its record only; its window stays, so the 0 that follows
    // comes from the state.
    label->state = 1;
    EXPECT_EQ(PaintTrayLabel(context, Page(1010), label, WM_PAINT), 0);
    // A null control stands for the page itself. With 2410 hidden, the search goes on to 2538, and
    // exactly one icon is painted.
    EXPECT_EQ(PaintTrayLabel(context, Page(1010), nullptr, WM_ERASEBKGND), 1);
    EXPECT_EQ(paintedIcons.size(), 1u) << "tray 4 painted";
    tray4->state = 1;
    // With both labels hidden there is nothing left to paint, so the erase is not claimed.
    EXPECT_EQ(PaintTrayLabel(context, Page(1010), nullptr, WM_ERASEBKGND), 0);
    EXPECT_EQ(PaintTrayLabel(context, Page(1010), nullptr, WM_PAINT), 0);
    ControlRecord* notLabel = Control(1011, 2168);
    EXPECT_EQ(PaintTrayLabel(context, Page(1011), notLabel, WM_PAINT), 0) << "not in the table";
    ControlRecord windowless = *label;
    windowless.window = nullptr;
    // The copy was taken while the label was hidden. Without this reset the state alone would give
    // 0, and the missing window would not be tested.
    windowless.state = 0;
    EXPECT_EQ(PaintTrayLabel(context, Page(1010), &windowless, WM_PAINT), 0);
}

TEST_F(PageItemsTest, TheFileDialogPagesAreThoseWithAHookFlagOrPage4015) {
    struct Case {
        std::uint16_t flags;
        int answer;
    };
    // Together the accepted bits make 0xBF00; 0x4000 lies among them but does not count. The last
    // case, 0x2001, shows that one accepted bit is enough whatever else is set.
    const Case cases[] = {{0x100, 1},  {0x200, 1},  {0x400, 1}, {0x800, 1}, {0x1000, 1},      {0x2000, 1},
                          {0x8000, 1}, {0x4000, 0}, {0x4, 0},   {0x1, 0},   {0x1 | 0x2000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // A zeroed record has page id 0, so the flags alone decide the answer.
        PageRecord page{};
        page.flags = c.flags;
        EXPECT_EQ(PageOpensFileDialog(&page), c.answer);
        // The two tests must be exact opposites, since each answer is 1 minus the other; the null
        // page below keeps to this with 0 and 1.
        EXPECT_EQ(PageOpensNoFileDialog(&page), 1 - c.answer);
    }
    EXPECT_EQ(PageOpensFileDialog(nullptr), 0);
    EXPECT_EQ(PageOpensNoFileDialog(nullptr), 1);
}

TEST_F(PageItemsTest, SecretControlsAreShownMaskedWhateverTheModelSays) {
    InitItemAttributes(context);
    HWND page = OpenPage(1019, {2245, 2533}, u"EDIT");
    ControlRecord* password = Control(1019, 2245);
    ASSERT_NE(password->window, nullptr);
    // Some text is needed, because an empty control would look the same with and without the mask.
    SetWindowTextW(password->window, u"hunter2");
    EXPECT_EQ(GetWindowLongPtrW(password->window, GWL_STYLE) & ES_PASSWORD, 0);

    // Filling the control anew masks it again, whatever its kind did to it.
    SetControlReinitForTests(&RecordReinit);
    const PageControlPair pairs[] = {{1019, 2245}, {0, 0}};
    RefreshControlList(context, pairs);
    // The recorder leaves the control's style alone, so the password style found next was set by
    // the refresh after or around the refill.
    EXPECT_EQ(reached, (std::vector<Pair>{{1019, 2245}}));
    EXPECT_NE(GetWindowLongPtrW(password->window, GWL_STYLE) & ES_PASSWORD, 0);

    // Drawn, the text shows as stars only.
    gryn::ui::WindowPicture masked;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(password->window, &masked));
    // Only the style bit is taken away; the text stays the same, so any difference between the two
    // pictures comes from the mask.
    SetWindowLongPtrW(password->window, GWL_STYLE,
                      GetWindowLongPtrW(password->window, GWL_STYLE) & ~ES_PASSWORD);
    gryn::ui::WindowPicture clear;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(password->window, &clear));
    EXPECT_NE(masked.pixels, clear.pixels);
    EXPECT_EQ(MaskSecretControl(context, password), 1);
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(password->window, &clear));
    // Masking again must give exactly the first masked picture, which shows that the control was
    // redrawn and not just marked.
    EXPECT_EQ(masked.pixels, clear.pixels);

    // Not a secret: left as it is.
    ControlRecord* other = Control(1023, 2341);
    // This control does have a flag from the set-up, 0x400000 for its input limit, so having some
    // flag does not make a control secret.
    EXPECT_EQ(IsSecretControl(context, other), 0);
    EXPECT_EQ(MaskSecretControl(context, other), 0);
    EXPECT_EQ(IsSecretControl(context, Control(1028, 2378)), 1);
    EXPECT_EQ(IsSecretControl(context, nullptr), 0);
    (void)page;
}

} // namespace
} // namespace gryn::test
