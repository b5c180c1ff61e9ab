// The job's settings reload at the start of a document: which user texts of the context survive
// it, the preview flag, and the log file name.
#include "job_settings.h"

#include "machine_fixture.h"
#include "names/field_dictionary.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/engine/services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::PrinterMachine;

// Keeps the job devmode as bytes apart from the context, so a test can give one field different
// texts in the job and in the context, reload with Prepare and see which one the context then
// holds.
class JobSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = CreateContext(printer, printer, nullptr, kEngineKindRenderingRequest);
        ASSERT_NE(context, nullptr);
        const BYTE* image = ImageBytes(GetSettingsImage(context));
        // The image belongs to the context; the copy lets PutJobText change the job without
        // touching the context's own settings.
        job.assign(image, image + GetDevmodeSize());
    }
    // The context was made from the printer handle, so it goes first and the handle is closed
    // after it.
    void TearDown() override {
        DestroyContextEx(context, kEngineReleaseNow);
        ClosePrinter(printer);
    }

    // Writes a text into the job devmode's field.
    void PutJobText(std::uint16_t id, const std::string& text) {
        DevmodeFieldPlace place{};
        ASSERT_TRUE(GetDevmodeFieldPlace(id, &place));
        // Clearing the whole field first keeps the tail of a longer earlier text from showing
        // behind a shorter new one.
        std::memset(job.data() + place.offset, 0, place.size);
        // A text as long as the field or longer is cut to the field's size and then has no
        // terminator.
        std::memcpy(job.data() + place.offset, text.data(), std::min<std::size_t>(text.size(), place.size));
    }
    // Sets the context's text from exactly the bytes given (no terminator when they fill the field).
    void SetContextText(std::uint16_t id, const std::string& text) {
        // The text must fit the 256 bytes; the zeros behind it end a shorter one. The value passed
        // on is the buffer's address as an integer.
        std::vector<char> bytes(256, 0);
        std::memcpy(bytes.data(), text.data(), text.size());
        ASSERT_EQ(SetItemValue(context, id, reinterpret_cast<std::uint64_t>(bytes.data())), 1);
    }
    std::string ContextText(std::uint16_t id, std::size_t size) {
        const auto* place = reinterpret_cast<const char*>(GetItemValue(context, id, nullptr));
        return place ? std::string(place, strnlen(place, size)) : "<none>";
    }
    void Prepare() {
        EXPECT_EQ(GrPrepareJobSettings(context, reinterpret_cast<const DEVMODEW*>(job.data()),
                                       static_cast<std::uint32_t>(job.size()), kGrJobMergeFlags, printer, 7),
                  1);
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    std::vector<BYTE> job;
};

TEST_F(JobSettingsTest, ContextTextsWinOnlyWhenTheyFitAndAreNotEmpty) {
    struct Case {
        const char* what;
        std::uint16_t id;
        std::size_t size;
        std::string held; // the context's text before the reload
        std::string expected;
    };
    // The size counts the terminator: 8 characters fit the 9 bytes of the user id, while 9 leave
    // no room for it, so the job's JOBUSER is expected. An empty context text gives way to the
    // job's in the same way.
    const Case cases[] = {
        {"user id of 8 characters is kept", FieldId::vdmUserID, 9, "ABCDEFGH", "ABCDEFGH"},
        {"user id of 9 characters is not saved", FieldId::vdmUserID, 9, "ABCDEFGHI", "JOBUSER"},
        {"owner name is kept", FieldId::vdmOwnerName, 17, "Ctx Owner", "Ctx Owner"},
        {"empty owner name is not written back", FieldId::vdmOwnerName, 17, "", "Job Owner"},
        {"telephone number of 64 characters is kept", FieldId::vdmTelNo, 65, std::string(64, '5'),
         std::string(64, '5')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three job texts are not empty and differ from the held ones, so the text read back
        // tells which side won.
        PutJobText(FieldId::vdmUserID, "JOBUSER");
        PutJobText(FieldId::vdmOwnerName, "Job Owner");
        PutJobText(FieldId::vdmTelNo, "0123");
        SetContextText(c.id, c.held);
        Prepare();
        EXPECT_EQ(ContextText(c.id, c.size), c.expected);
    }
    EXPECT_EQ(GetItemValue(context, FieldId::vdmFunc2SelectPreviewFlag, nullptr), 1u);
}

TEST_F(JobSettingsTest, CopiesUserTextsIntoAnotherContext) {
    SettingsContext* other = CreateContext(printer, printer, nullptr, kEngineKindRenderingRequest);
    ASSERT_NE(other, nullptr);
    SetContextText(FieldId::vdmUserCode, "4711");
    SetContextText(FieldId::wdmAuthenticationUserName, "alice");
    // The lookup is made for the descriptor it hands back, through which SetFieldValue then stores
    // 2 in the source context.
    FieldDescriptor* telLine = nullptr;
    GetItemValue(context, FieldId::vdmTelLine, &telLine);
    ASSERT_NE(telLine, nullptr);
    ASSERT_EQ(SetFieldValue(context, telLine, 2), 1);
    GrCopyUserStrings(other, context);
    const auto* code = reinterpret_cast<const char*>(GetItemValue(other, FieldId::vdmUserCode, nullptr));
    const auto* name =
        reinterpret_cast<const char*>(GetItemValue(other, FieldId::wdmAuthenticationUserName, nullptr));
    ASSERT_NE(code, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(code, "4711");
    EXPECT_STREQ(name, "alice");
    // The telephone line is copied as its stored value, not as its option number.
    EXPECT_EQ(GetItemValue(other, FieldId::vdmTelLine, nullptr), 2u);
    DestroyContextEx(other, kEngineReleaseNow);
}

TEST_F(JobSettingsTest, LogFileNameFromPrinterData) {
    WCHAR buffer[64] = {};
    // A null buffer, a size of zero and a printer without the value each give 0.
    EXPECT_EQ(GetLogFileName(nullptr, sizeof(buffer), context), 0);
    EXPECT_EQ(GetLogFileName(buffer, 0, context), 0);
    EXPECT_EQ(GetLogFileName(buffer, sizeof(buffer), context), 0); // no such value yet
    machine.Set("Identity", "Administrator", "1");
    const std::u16string name = u"C:\\logs\\print.log";
    // The size is in bytes and includes the terminator: 17 characters make (17 + 1) * 2 = 36.
    ASSERT_EQ(SetPrinterDataW(printer, u"LogFileName", REG_SZ,
                              reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name.c_str())),
                              static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    ASSERT_EQ(GetLogFileName(buffer, sizeof(buffer), context), 1);
    EXPECT_EQ(std::u16string(buffer), name);
}

} // namespace
