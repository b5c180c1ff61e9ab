// The forms of a printer as the job check reads them, and the choice of the sheets' pages.
#include "ui_services_fixture.h"

#include "sheets/forms.h"
#include "sheets/sheet_pages.h"

#include "platform/machine.h"
#include "platform/resource_table.h"
#include "platform/winresource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

// Sets up printers with chosen forms and builds the devmodes to look for. Form sizes are in
// thousandths of a millimetre and devmode sizes in tenths, so 210000 in a form is 2100 in a
// devmode.
class FormsTest : public UiServicesTest {
  protected:
    // Gives the test printer these forms ("FLAGS,WIDTH,LENGTH,NAME" rows).
    void SetForms(const std::vector<std::string>& rows) {
        const std::string section = "Forms " + Utf8(machine.Printer().name);
        machine.Set(section, "Count", std::to_string(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The keys count from 1, as the paper positions in a devmode do, so rows[0] becomes
            // Form1 and is position 1.
            machine.Set(section, "Form" + std::to_string(i + 1), rows[i]);
        }
    }
    static DEVMODEW Devmode(DWORD fields, SHORT paper, SHORT width, SHORT length,
                            const char16_t* name = u"") {
        DEVMODEW d{};
        d.dmSize = sizeof d;
        d.dmFields = fields;
        d.u1.s1.dmPaperSize = paper;
        d.u1.s1.dmPaperWidth = width;
        d.u1.s1.dmPaperLength = length;
        // Copies the text with its terminator, two bytes a character: "A4 wide" takes (7 + 1) * 2
        // = 16 bytes. The name must have at most 31 characters to fit the field.
        std::memcpy(d.dmFormName, name, (std::char_traits<char16_t>::length(name) + 1) * 2);
        return d;
    }
};

TEST_F(FormsTest, TheDefaultDatabaseIsListedInItsOrderWithTheSizeProtocol) {
    DWORD needed = 0;
    DWORD count = 0;
    // The usual two-step protocol: without a buffer the call fails and reports the needed size.
    // The next call shows that a wrong level is refused with its own error instead.
    EXPECT_FALSE(EnumFormsW(printer, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_FALSE(EnumFormsW(printer, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    // The caller owns the returned block and frees it with delete[]. The names are read before
    // that, as the records' strings lie in the same block.
    BYTE* block = EnumFormsOfPrinter(printer, &count);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(count, 8u);
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(block);
    EXPECT_EQ(std::u16string(forms[0].pName), u"Letter");
    EXPECT_EQ(std::u16string(forms[4].pName), u"A4");
    EXPECT_EQ(forms[4].Size.cx, 210000);
    EXPECT_EQ(forms[4].ImageableArea.bottom, 297000);
    delete[] block;
    EXPECT_EQ(EnumFormsOfPrinter(nullptr, &count), nullptr);
}

TEST_F(FormsTest, TheFormOfADevmodeIsFoundBySizeThenPositionThenExactName) {
    // A4 and A4 wide differ by only 0.4 mm in both directions, so one size can match both, and the
    // order of the rows decides.
    SetForms({"1,215900,279400,Letter", "1,210000,297000,A4", "0,210400,297400,A4 wide",
              "2,100000,40000,A very long form name that is cut at the devmode"});
    struct Case {
        const char* what;
        DEVMODEW in;
        // 0 means that a form was found, 1 that only a custom record could be made from the size,
        // and 2 that nothing matched.
        int answer;
        std::u16string name; // of the form record
        SHORT paperSize;     // of the devmode afterwards
    };
    // In the first row 2104 x 2974 is exactly A4 wide, yet A4 is chosen: it is 4 tenths away,
    // within the millimetre, and comes earlier. A width of 0 makes the size unusable, so position
    // 3 decides in the fourth row.
    const Case cases[] = {
        {"size within a millimetre: the first such form",
         Devmode(DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 2104, 2974), 0, u"A4", 2},
        {"size off every form: custom record", Devmode(DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 1000, 1000), 1, u"",
         0},
        {"size fields win over the position",
         Devmode(DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE, 3, 2159, 2794), 0, u"Letter", 1},
        {"zero size falls to the position",
         Devmode(DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE, 3, 0, 2794), 0, u"A4 wide", 3},
        {"position beyond the forms", Devmode(DM_PAPERSIZE, 9, 0, 0), 2, u"", 9},
        {"exact name", Devmode(DM_FORMNAME, 0, 0, 0, u"A4 wide"), 0, u"A4 wide", 3},
        {"name compared with its case", Devmode(DM_FORMNAME, 0, 0, 0, u"a4"), 2, u"", 0},
        {"nothing to match", Devmode(0, 1, 0, 0), 2, u"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The search writes into the devmode it is given. It works on a copy so that c.in can
        // serve for the comparison afterwards.
        DEVMODEW devmode = c.in;
        FormRecord form{};
        EXPECT_EQ(FindFormOfDevmode(printer, &devmode, &form), c.answer);
        EXPECT_EQ(form.info.pName, form.name);
        EXPECT_EQ(std::u16string(form.name), c.name);
        EXPECT_EQ(devmode.u1.s1.dmPaperSize, c.paperSize);
        // A found form is written back with its name and its field bit, even if the devmode asked
        // by size or position.
        if (c.answer == 0) {
            EXPECT_TRUE(devmode.dmFields & DM_FORMNAME);
            EXPECT_EQ(std::u16string(devmode.dmFormName), c.name);
        } else {
            EXPECT_EQ(std::memcmp(&devmode, &c.in, sizeof devmode), 0) << "devmode unchanged";
        }
        if (c.answer == 1) {
            // The custom record takes the devmode's 1000 tenths as 1000 * 100 = 100000
            // thousandths, and its printable area reaches the full width.
            EXPECT_EQ(form.info.Size.cx, 100000);
            EXPECT_EQ(form.info.ImageableArea.right, 100000);
        }
    }
}

TEST_F(FormsTest, ALongNameIsCutToTheDevmodeAndAHugeSizeIsClamped) {
    const std::string longName(40, 'N');
    SetForms({"1,9000000,9000000," + longName});
    DEVMODEW devmode = Devmode(DM_PAPERSIZE, 1, 0, 0);
    FormRecord form{};
    ASSERT_EQ(FindFormOfDevmode(printer, &devmode, &form), 0);
    // The devmode's name field holds 32 characters with the terminator, so 31 of the 40 remain
    // there, while the form record keeps them all.
    EXPECT_EQ(std::u16string(devmode.dmFormName), std::u16string(31, u'N'));
    EXPECT_EQ(std::u16string(form.name), std::u16string(40, u'N'));
    // 9000000 thousandths are 90000 tenths, more than the field's signed 16 bits can hold, so the
    // value stops at 32767. The last check covers the other end, where a negative size becomes 0.
    EXPECT_EQ(devmode.u1.s1.dmPaperWidth, 32767);
    EXPECT_EQ(devmode.u1.s1.dmPaperLength, 32767);
    EXPECT_EQ(ClampToDevmodeTenths(-5000), 0);
}

TEST_F(FormsTest, AFormFitsTheModelWhenAPaperMatchesOrCanHoldIt) {
    std::vector<EnginePaperSize> papers;
    ASSERT_EQ(ContextModelPapers(context, &papers), 1);
    EnginePaperSize largest{0, 0};
    for (const EnginePaperSize& p : papers) {
        // A paper replaces the current one only if it is no smaller in both directions. A paper of
        // 2970 x 2100 would not replace one of 2100 x 2970, although it is wider.
        if (p.width >= largest.width && p.length >= largest.length) {
            largest = p;
        }
    }
    const EnginePaperSize first = papers.front();
    auto form = [](DWORD flags, LONG cx, LONG cy) {
        FORM_INFO_1W f{};
        f.Flags = flags;
        f.Size = {cx, cy};
        return f;
    };
    struct Case {
        const char* what;
        FORM_INFO_1W f;
        int printerForms;
        int answer;
    };
    // The model's papers are in tenths, hence the factor 100. The second row is off by one
    // thousandth each way and still matches, and the third is 5 mm smaller in both directions. The
    // last two rows are the same form, and only printerForms turns the answer.
    const Case cases[] = {
        {"a user form always fits", form(FORM_USER, 99999999, 99999999), 0, 1},
        {"a paper of the model", form(FORM_BUILTIN, first.width * 100 + 1, first.length * 100 - 1), 0, 1},
        {"held by the largest paper",
         form(FORM_BUILTIN, largest.width * 100 - 5000, largest.length * 100 - 5000), 0, 1},
        {"larger than every paper", form(FORM_BUILTIN, 99999999, 99999999), 0, 0},
        {"a printer form refused with the flag",
         form(FORM_BUILTIN | FORM_PRINTER, first.width * 100, first.length * 100), 1, 0},
        {"a printer form taken without it",
         form(FORM_BUILTIN | FORM_PRINTER, first.width * 100, first.length * 100), 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchModelPaper(&c.f, nullptr, c.printerForms, context), c.answer) << c.what;
    }
    // A form this small would be no problem for a paper to hold, so the answer 0 comes from the
    // null context.
    const FORM_INFO_1W builtIn = form(FORM_BUILTIN, 1, 1);
    EXPECT_EQ(MatchModelPaper(&builtIn, nullptr, 0, nullptr), 0) << "no model";
}

TEST(SheetPagesTest, APageIsChosenByItsKindAndLeftOutWhenItsItemIsDisabled) {
    // Page 1002 gives its kind as a plain number and is chosen for the document sheets only. Page
    // 2000 has just the sub-dialog bit, which selects it for neither sheet.
    const SheetPage table[] = {
        {1001, FieldId{}, kPageOfDocumentSheets},
        {1002, FieldId::dmCopies, 0x11},
        {1010, FieldId{}, kPageOfDocumentSheets | kSubDialogPage},
        {1011, FieldId::dmColor, kPageOfDeviceSheets | kSubDialogPage},
        {1009, FieldId{}, kPageOfDeviceSheets},
        {2000, FieldId{}, kSubDialogPage},
    };
    auto none = [](FieldId) { return false; };
    auto colorOff = [](FieldId id) { return id == FieldId::dmColor; };
    using Ids = std::vector<std::uint16_t>;
    EXPECT_EQ(ChooseSheetPages(table, kPageOfDocumentSheets, none), (Ids{1001, 1002, 1010}));
    // The result keeps the table's order, 1011 before 1009, and is not sorted by id.
    EXPECT_EQ(ChooseSheetPages(table, kPageOfDeviceSheets, none), (Ids{1011, 1009}));
    // Here the predicate reports dmColor as disabled, so 1011, the page tied to that field, drops
    // out and 1009 stays.
    EXPECT_EQ(ChooseSheetPages(table, kPageOfDeviceSheets, colorOff), (Ids{1009}));
    // The library's own table: the document and device sheets' pages in table order.
    EXPECT_EQ(ChooseSheetPages(SheetPageTable(), kPageOfDocumentSheets, none),
              (Ids{1001, 1002, 1003, 1004, 1042, 1005, 1006, 1010}));
    EXPECT_EQ(ChooseSheetPages(SheetPageTable(), kPageOfDeviceSheets, none), (Ids{1011, 1009, 1008, 1015}));
}

// Every page the sheets add has its template in each language's UI resource library: a page at
// least of the property sheets' large size with a title, so that no sheet opens with a page left out.
TEST(SheetPagesTest, EveryPageOfTheSheetsHasItsTemplateInEachLanguage) {
    TempMachine machine;
    auto none = [](FieldId) { return false; };
    // With a predicate that disables nothing, both lists are as long as they can get, so pages
    // that a given model would hide are checked as well.
    std::vector<std::uint16_t> pages = ChooseSheetPages(SheetPageTable(), kPageOfDocumentSheets, none);
    for (std::uint16_t id : ChooseSheetPages(SheetPageTable(), kPageOfDeviceSheets, none)) {
        pages.push_back(id);
    }
    const struct {
        const char* file;
        const char16_t* name;
    } libraries[] = {{"PRNUI1us.so", u"PRNUI1us.DLL"}, {"PRNUI1gm.so", u"PRNUI1gm.DLL"}};
    for (const auto& library : libraries) {
        SCOPED_TRACE(library.file);
        ASSERT_TRUE(machine.CopyLibrary(library.file, gryn::machine::DriverFolder()));
        // The file is copied as a .so but loaded by its DLL name, the name under which the driver
        // folder is searched here.
        HMODULE module = LoadLibraryW((gryn::machine::DriverFolder() + library.name).c_str());
        ASSERT_NE(module, nullptr);
        for (std::uint16_t id : pages) {
            HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
            ASSERT_NE(found, nullptr) << id;
            GrynDialogTemplate header{};
            // The size is checked before the copy, so that memcpy never reads beyond a resource
            // shorter than the header.
            ASSERT_GE(SizeofResource(module, found), sizeof header) << id;
            std::memcpy(&header, LockResource(LoadResource(module, found)), sizeof header);
            EXPECT_EQ(header.signature, kDialogTemplateSignature) << id;
            EXPECT_GE(header.cx, 252) << id;
            EXPECT_GE(header.cy, 218) << id;
            EXPECT_GT(header.titleChars, 0u) << id;
        }
        // Unloaded only after the last page, because the resource data belongs to the module and
        // is gone with it.
        FreeLibrary(module);
    }
}

} // namespace
} // namespace gryn::test
