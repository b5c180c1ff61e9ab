// Whole print jobs through the rendering library loaded from the driver folder and the spool
// library stand-in: the frames of vector and raster jobs, a reset to another paper between pages,
// the job-name line of hostile document names, secrets kept out of the job, and failed writes.
#include "gr64/entry_points.h"
#include "gr64/device/render_pdev.h"

#include "contracts/job_credential_api.h"
#include "gdi/host.h"
#include "loaded_driver.h"
#include "machine_fixture.h"
#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/context.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/engine/render.h"
#include "settings/model/model_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace gryn::render;

namespace {

using gryn::test::PrinterMachine;
using gryn::test::TestPrinter;

constexpr char16_t kJobFile[] = u"C:\\jobs\\job.bin";

TestPrinter WholeDriver() {
    TestPrinter printer;
    printer.wholeDriver = true;
    return printer;
}

std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<BYTE>(bytes[at + i]);
    }
    return value;
}

struct Frame {
    BYTE type;
    std::string body;
};

// The frames of a job file; a frame that runs past the end fails the test.
std::vector<Frame> Frames(const std::string& job) {
    std::vector<Frame> frames;
    std::size_t at = 0;
    while (at < job.size()) {
        EXPECT_LE(at + 8, job.size()) << "short frame header at " << at;
        if (at + 8 > job.size()) {
            break;
        }
        const std::uint32_t length = Le32(job, at + 4);
        EXPECT_LE(at + 8 + length, job.size()) << "short frame at " << at;
        frames.push_back({static_cast<BYTE>(job[at]), job.substr(at + 8, length)});
        at += 8 + length;
    }
    return frames;
}

// The frame types in order, as "F3 F4 F0 ..." for readable comparisons.
std::string Sequence(const std::vector<Frame>& frames) {
    std::string text;
    char hex[4];
    for (const Frame& f : frames) {
        std::snprintf(hex, sizeof hex, "%02X", f.type);
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    return text;
}

// The page-start records (0x60: width, length) of the record frames, in order; page-end and ROP
// record counts beside them, and the rows of the image records (0x20). The record frames are read
// as one stream: a large record runs on from one frame into the next.
struct PageRecords {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> starts;
    int ends = 0;
    std::vector<int> rops;           // the ROP byte of each ROP record (0x31)
    std::vector<std::uint32_t> rows; // the rows of each image record
};
PageRecords Pages(const std::vector<Frame>& frames) {
    std::string records;
    for (const Frame& f : frames) {
        if (f.type == 0xF5) {
            records += f.body;
        }
    }
    PageRecords pages;
    for (std::size_t at = 0; at + 4 <= records.size();) {
        const BYTE kind = static_cast<BYTE>(records[at]);
        if (kind == 0x60 && at + 16 <= records.size()) {
            pages.starts.emplace_back(Le32(records, at + 4), Le32(records, at + 8));
            at += 16;
        } else if (kind == 0x61) {
            ++pages.ends;
            at += 4;
        } else if (kind == 0x31) {
            pages.rops.push_back(static_cast<BYTE>(records[at + 1]));
            at += 4;
        } else if (kind == 0x20 && at + 56 <= records.size() && Le32(records, at + 4) >= 56) {
            pages.rows.push_back(Le32(records, at + 36));
            at += Le32(records, at + 4);
        } else {
            ADD_FAILURE() << "unexpected record " << int(kind);
            break;
        }
    }
    return pages;
}

// The sequence with each run of record frames shown once.
std::string RecordRuns(const std::vector<Frame>& frames) {
    std::vector<Frame> runs;
    for (const Frame& f : frames) {
        if (f.type != 0xF5 || runs.empty() || runs.back().type != 0xF5) {
            runs.push_back({f.type, {}});
        }
    }
    return Sequence(runs);
}

class DocumentControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        machine.Set("Identity", "Administrator", "1");
        const std::u16string path = machine.DriverFolder() + u"PRNDV100.DLL";
        module = LoadLibraryW(path.c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        auto enableDriver = reinterpret_cast<BOOL (*)(ULONG, ULONG, DRVENABLEDATA*)>(
            GetProcAddress(module, "DrvEnableDriver"));
        ASSERT_NE(enableDriver, nullptr);
        ASSERT_TRUE(enableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof(table), &table));
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        const std::u16string file = kJobFile;
        ASSERT_EQ(SetPrinterDataW(printer, u"GrynJobFile", REG_SZ,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(file.c_str())),
                                  static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR))),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\jobs\\keep"), ""));
    }
    void TearDown() override {
        DisableDevices();
        if (printer) {
            ClosePrinter(printer);
        }
        if (module) {
            FreeLibrary(module);
        }
    }

    // Disables every device state and its surface, as the engine does at the end.
    void DisableDevices() {
        for (Device& d : devices) {
            if (d.object) {
                EngUnlockSurface(d.object);
            }
            if (d.pdev) {
                Fn<decltype(DrvDisableSurface)>(INDEX_DrvDisableSurface)(Handle(d));
                Fn<decltype(DrvDisablePDEV)>(INDEX_DrvDisablePDEV)(Handle(d));
            }
            gryn::gdi::DeleteDevice(d.hdev);
        }
        devices.clear();
    }

    template <typename F> F* Fn(ULONG index) { return gryn::test::DriverEntry<F>(table, index); }

    std::vector<BYTE> DefaultDevmode() { return gryn::test::EngineDefaultDevmode(printer); }
    // The preview print offered: the viewer installed (its registry version) and the printer's
    // stored front functions as given.
    void OfferPreview(const char16_t* frontFunc) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KESMO\\ToolBlend\\Preview", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD version = 1;
        ASSERT_EQ(RegSetValueExW(key, u"VERSION", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version),
                                 sizeof version),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        SettingsContext* c = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
        ASSERT_NE(c, nullptr);
        const std::u16string section = PrinterNameOf(c);
        EXPECT_TRUE(IniWriteString(section.c_str(), u"FrontFunc", frontFunc, IniPathOf(c)));
        DestroyContextEx(c, ReleaseType::kDestroy);
    }
    static void Put(std::vector<BYTE>& devmode, FieldId id, std::uint32_t value) {
        gryn::test::PutDevmodeField(devmode, id, value);
    }
    static void PutText(std::vector<BYTE>& devmode, FieldId id, const std::string& text) {
        DevmodeFieldPlace place{};
        ASSERT_TRUE(GetDevmodeFieldPlace(id, &place));
        ASSERT_LT(text.size(), place.size);
        std::memset(devmode.data() + place.offset, 0, place.size);
        std::memcpy(devmode.data() + place.offset, text.data(), text.size());
    }

    // A device state of the engine: its engine device, the driver's state and its surface.
    struct Device {
        HDEV hdev = nullptr;
        RenderPdev* pdev = nullptr;
        HSURF surface = nullptr;
        SURFOBJ* object = nullptr;
    };
    static DHPDEV Handle(const Device& d) { return reinterpret_cast<DHPDEV>(d.pdev); }

    // Enables a device state with the devmode (or none) and its surface, as the engine does.
    Device& Enable(std::vector<BYTE>* devmode = nullptr) {
        devices.emplace_back();
        Device& d = devices.back();
        d.hdev = gryn::gdi::CreateDevice();
        GDIINFO gdi{};
        DEVINFO dev{};
        DHPDEV handle = Fn<decltype(DrvEnablePDEV)>(INDEX_DrvEnablePDEV)(
            devmode ? reinterpret_cast<DEVMODEW*>(devmode->data()) : nullptr, nullptr, 0, nullptr,
            sizeof(gdi), reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, d.hdev, nullptr, printer);
        EXPECT_NE(handle, nullptr);
        if (!handle) {
            return d;
        }
        d.pdev = reinterpret_cast<RenderPdev*>(handle);
        Fn<decltype(DrvCompletePDEV)>(INDEX_DrvCompletePDEV)(handle, d.hdev);
        gryn::gdi::SetDevicePdev(d.hdev, handle);
        d.surface = Fn<decltype(DrvEnableSurface)>(INDEX_DrvEnableSurface)(handle);
        EXPECT_NE(d.surface, nullptr);
        // The engine holds the surface locked while it drives the job.
        d.object = d.surface ? EngLockSurface(d.surface) : nullptr;
        EXPECT_NE(d.object, nullptr);
        return d;
    }

    BOOL StartDoc(Device& d, const std::u16string* name, DWORD job = 7) {
        return Fn<decltype(DrvStartDoc)>(INDEX_DrvStartDoc)(
            d.object, name ? const_cast<LPWSTR>(name->c_str()) : nullptr, job);
    }
    BOOL StartPage(Device& d) { return Fn<decltype(DrvStartPage)>(INDEX_DrvStartPage)(d.object); }
    BOOL SendPage(Device& d) { return Fn<decltype(DrvSendPage)>(INDEX_DrvSendPage)(d.object); }
    BOOL EndDoc(Device& d) { return Fn<decltype(DrvEndDoc)>(INDEX_DrvEndDoc)(d.object, 0); }
    BOOL Reset(Device& from, Device& to) {
        return Fn<decltype(DrvResetPDEV)>(INDEX_DrvResetPDEV)(Handle(from), Handle(to));
    }

    // A document of `pages` blank pages in vector mode.
    void PrintBlank(Device& d, const std::u16string* name, int pages) {
        ASSERT_TRUE(StartDoc(d, name));
        for (int i = 0; i < pages; ++i) {
            ASSERT_TRUE(StartPage(d));
            ASSERT_TRUE(SendPage(d));
        }
        ASSERT_TRUE(EndDoc(d));
    }

    std::string Job() const { return ReadHost(machine.Host(kJobFile)); }
    std::string CallLog() const { return ReadHost(machine.Host(kJobFile) + ".log"); }

    PrinterMachine machine{WholeDriver()};
    HMODULE module = nullptr;
    DRVENABLEDATA table{};
    HANDLE printer = nullptr;
    std::vector<Device> devices = [] {
        std::vector<Device> v;
        v.reserve(8);
        return v;
    }();
};

// The JOBNAME frame's text for a name's bytes as they stand.
std::string JobNameLine(const std::string& name) {
    return "@PJL SET JOBNAME = \"" + name + "\"\r\n";
}

TEST_F(DocumentControlTest, TwoPageVectorJob) {
    Device& d = Enable();
    ASSERT_NE(d.pdev, nullptr);
    ASSERT_EQ(d.pdev->rasterMode, 0);
    const std::u16string name = u"Quarterly report";
    PrintBlank(d, &name, 2);

    const std::vector<Frame> frames = Frames(Job());
    EXPECT_EQ(Sequence(frames), "F3 F3 F4 F0 F5 F1 F4 F0 F5 F1");
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0].body.rfind("\x1B%-12345X@PJL", 0), 0u) << frames[0].body;
    EXPECT_EQ(frames[1].body, JobNameLine("Quarterly report"));
    EXPECT_EQ(frames[3].body, "");
    EXPECT_EQ(frames[2].body, frames[6].body); // the same page-start text on both pages
    const PageRecords pages = Pages(frames);
    ASSERT_EQ(pages.starts.size(), 2u);
    EXPECT_EQ(pages.ends, 2);
    EXPECT_EQ(pages.starts[0], std::make_pair(d.pdev->printableWidth, d.pdev->printableLength));
    EXPECT_EQ(pages.starts[1], pages.starts[0]);
    // Each page's records went out at its end, with one write for each frame piece.
    EXPECT_EQ(CallLog(), "StartDocEx 7\nStartPage\nWrite " + std::to_string(frames[0].body.size() + 8) +
                             "\nWrite 8\nWrite 20\nWrite 16\nWrite 3\nWrite " +
                             std::to_string(frames[2].body.size() + 8) +
                             "\nWrite 8\nEndPage\nWrite 8\nWrite 20\nWrite " +
                             std::to_string(frames[5].body.size() + 8) + "\nStartPage\nWrite " +
                             std::to_string(frames[6].body.size() + 8) +
                             "\nWrite 8\nEndPage\nWrite 8\nWrite 20\nWrite " +
                             std::to_string(frames[9].body.size() + 8) + "\nEndDoc\nClose\n");
    EXPECT_EQ(d.pdev->pageCount, 2);
    EXPECT_EQ(d.pdev->stateFlags & (kPdevDocumentStarted | kPdevPageOpen | kPdevJobFailed), 0u);
    EXPECT_EQ(d.pdev->documentName, nullptr);
    EXPECT_EQ(d.pdev->stream.library, nullptr);
}

// The example model offers no job notifications; the job's context is given one by lending the
// print-as-image entry (a Boolean) to the job-complete field for the test.
TEST_F(DocumentControlTest, NotificationLineFollowsTheJobName) {
    struct Case {
        std::uint32_t supportComplete, supportError, chosenComplete, chosenError;
        const char* value;
    };
    const Case cases[] = {
        {1, 0, 1, 0, "0x01"}, // job-complete supported and chosen, job-error not chosen
        {1, 0, 1, 1, "0x01"}, // job-error chosen but not supported
        {1, 1, 1, 1, "0x03"},
        {1, 1, 0, 0, "0x00"}, // offered, nothing chosen: the line still says so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DisableDevices();
        Device& d = Enable();
        ASSERT_NE(d.pdev, nullptr);
        const std::u16string name = u"notify";
        ASSERT_TRUE(StartDoc(d, &name));
        SettingsContext* context = d.pdev->context;
        auto* header = const_cast<ModelDescHeader*>(&context->model->header);
        UiEntry** slot = HeaderItemSlot(header, FieldNumber(FieldId::vdmFunc2SelectJobComplete));
        UiEntry** imageSlot = HeaderItemSlot(header, FieldNumber(FieldId::vdmImagePrint));
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(imageSlot, nullptr);
        ASSERT_NE(*imageSlot, nullptr);
        ASSERT_EQ(*slot, nullptr);
        UiEntry* lent = *imageSlot;
        *slot = lent;
        lent->itemId = FieldNumber(FieldId::vdmFunc2SelectJobComplete);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmSupportFunc2SelectJobComplete, c.supportComplete), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmSupportFunc2SelectJobErr, c.supportError), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmFunc2SelectJobComplete, c.chosenComplete), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmFunc2SelectJobErr, c.chosenError), 1);
        const BOOL started = StartPage(d);
        lent->itemId = FieldNumber(FieldId::vdmImagePrint);
        *slot = nullptr;
        ASSERT_TRUE(started);
        ASSERT_TRUE(SendPage(d));
        ASSERT_TRUE(EndDoc(d));

        const std::vector<Frame> frames = Frames(Job());
        ASSERT_EQ(Sequence(frames), "F3 F3 F3 F4 F0 F5 F1");
        EXPECT_EQ(frames[1].body, JobNameLine("notify"));
        const std::string line = std::string("@PJL COMMENT NOTIFICATION = \"") + c.value + "\" \r\n";
        EXPECT_EQ(line.size(), 37u);
        EXPECT_EQ(frames[2].body, line);
    }
}

TEST_F(DocumentControlTest, PageStateAcrossCalls) {
    Device& d = Enable();
    ASSERT_NE(d.pdev, nullptr);
    ASSERT_TRUE(StartDoc(d, nullptr));
    EXPECT_TRUE(d.pdev->stateFlags & kPdevDocumentStarted);
    EXPECT_EQ(d.pdev->jobId, 7u);
    // A second start of an open page does nothing; a page sent without being open still counts.
    ASSERT_TRUE(StartPage(d));
    ASSERT_TRUE(StartPage(d));
    EXPECT_EQ(d.pdev->pageCount, 1);
    ASSERT_TRUE(SendPage(d));
    EXPECT_FALSE(d.pdev->stateFlags & kPdevPageOpen);
    ASSERT_TRUE(SendPage(d));
    EXPECT_EQ(d.pdev->pageCount, 2);
    ASSERT_TRUE(EndDoc(d));
    // Without a name there is no job-name line.
    EXPECT_EQ(Sequence(Frames(Job())), "F3 F4 F0 F5 F1 F5 F1");
}

TEST_F(DocumentControlTest, ResetToAnotherPaperBetweenPages) {
    std::vector<BYTE> first = DefaultDevmode();
    std::vector<BYTE> second = first;
    Put(second, FieldId::dmPaperSize, 11); // A5
    Device& a = Enable(&first);
    Device& b = Enable(&second);
    ASSERT_NE(a.pdev, nullptr);
    ASSERT_NE(b.pdev, nullptr);
    ASSERT_NE(a.pdev->printableLength, b.pdev->printableLength);
    const std::u16string name = u"two papers";
    ASSERT_TRUE(StartDoc(a, &name, 12));
    ASSERT_TRUE(StartPage(a));
    ASSERT_TRUE(SendPage(a));
    // The application changes the page settings: the new device state takes the document on.
    ASSERT_TRUE(Reset(a, b));
    ASSERT_TRUE(StartDoc(b, &name, 0));
    ASSERT_TRUE(StartPage(b));
    ASSERT_TRUE(SendPage(b));
    ASSERT_TRUE(EndDoc(b));

    // The page after the reset starts again with the job-start text, without the job name.
    const std::vector<Frame> frames = Frames(Job());
    EXPECT_EQ(Sequence(frames), "F3 F3 F4 F0 F5 F1 F3 F4 F0 F5 F1");
    ASSERT_EQ(frames.size(), 11u);
    EXPECT_EQ(frames[1].body, JobNameLine("two papers"));
    const PageRecords pages = Pages(frames);
    ASSERT_EQ(pages.starts.size(), 2u);
    EXPECT_EQ(pages.starts[0], std::make_pair(a.pdev->printableWidth, a.pdev->printableLength));
    EXPECT_EQ(pages.starts[1], std::make_pair(b.pdev->printableWidth, b.pdev->printableLength));
    EXPECT_NE(frames[0].body, frames[6].body); // the job text names the other paper
    EXPECT_EQ(b.pdev->pageCount, 2);
    EXPECT_EQ(b.pdev->jobId, 12u);
    // One job in the spool library, ended once.
    const std::string log = CallLog();
    EXPECT_EQ(log.find("StartDocEx 12\n"), 0u) << log;
    EXPECT_EQ(log.find("StartDoc", 1), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 13), "EndDoc\nClose\n");
}

TEST_F(DocumentControlTest, HostileDocumentNamesStayOneQuotedValue) {
    // Each name is the only text of its job-name line: quotes become apostrophes, line ends and
    // other control bytes blanks (one byte for one), and the name is cut to 232 bytes.
    struct Case {
        const char* what;
        std::u16string name;
        std::string written;
    };
    const std::u16string longName(300, u'n');
    const std::vector<Case> cases = {
        {"carriage return and line feed", u"a\r\n@PJL SET COPIES=99\r\nb", "a  @PJL SET COPIES=99  b"},
        {"quotes", u"say \"hi\"", "say 'hi'"},
        {"escape, tab and delete", u"\x1B%-12345X\t\x7F", " %-12345X  "},
        {"300 bytes", longName, std::string(232, 'n')},
        {"232 bytes", std::u16string(232, u'm'), std::string(232, 'm')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device& d = Enable();
        ASSERT_NE(d.pdev, nullptr);
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(kJobFile), ""));
        PrintBlank(d, &c.name, 1);
        const std::vector<Frame> frames = Frames(Job());
        ASSERT_EQ(Sequence(frames), "F3 F3 F4 F0 F5 F1");
        EXPECT_EQ(frames[1].body, JobNameLine(c.written));
        EXPECT_LE(frames[1].body.size(), 255u);
    }
}

TEST_F(DocumentControlTest, WithEmfSpoolingTheSpoolersDocumentNameNamesTheJob) {
    // The spooler's job carries the name the application gave the document; with EMF spooling it
    // replaces the name the engine passes, and goes through the same sanitizing.
    struct Case {
        const char* what;
        bool emf;
        const char16_t* spooled; // the job's document name; null: no job of that id
        std::string written;
    };
    const std::vector<Case> cases = {
        {"EMF spooling, the spooler's name", true, u"Spooled letter", "Spooled letter"},
        {"EMF spooling, a hostile name", true, u"a\"b\r\n@PJL", "a'b  @PJL"},
        {"EMF spooling, an empty name", true, u"", "Engine name"},
        {"EMF spooling, no such job", true, nullptr, "Engine name"},
        {"no EMF spooling", false, u"Spooled letter", "Engine name"},
    };
    const std::u16string engineName = u"Engine name";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device& d = Enable();
        ASSERT_NE(d.pdev, nullptr);
        // The example model spools EMF; the device state's flag is cleared for the other case.
        ASSERT_EQ(d.pdev->emfSpool, 1u);
        if (!c.emf) {
            d.pdev->emfSpool = 0;
        }
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(kJobFile), ""));
        DWORD job = 999;
        if (c.spooled) {
            DOC_INFO_1W doc{const_cast<LPWSTR>(c.spooled), nullptr, nullptr};
            job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
            ASSERT_NE(job, 0u) << GetLastError();
        }
        ASSERT_TRUE(StartDoc(d, &engineName, job));
        ASSERT_TRUE(StartPage(d));
        ASSERT_TRUE(SendPage(d));
        ASSERT_TRUE(EndDoc(d));
        if (c.spooled) {
            EXPECT_TRUE(EndDocPrinter(printer));
        }
        const std::vector<Frame> frames = Frames(Job());
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[1].body, JobNameLine(c.written));
    }
}

TEST_F(DocumentControlTest, DoubleByteNameIsCutBeforeALeadByteAtTheLimit) {
    machine.Set("System", "AnsiCodePage", "932");
    // 231 single bytes and a double-byte character whose lead byte falls on byte 232: it is
    // dropped whole; one byte less and it fits.
    struct Case {
        std::size_t singles;
        std::size_t bytes;
    };
    for (const Case& c : {Case{231, 231}, Case{230, 232}}) {
        SCOPED_TRACE(c.singles);
        Device& d = Enable();
        ASSERT_NE(d.pdev, nullptr);
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(kJobFile), ""));
        const std::u16string name = std::u16string(c.singles, u'a') + u"\u65E5\u672C";
        PrintBlank(d, &name, 1);
        const std::vector<Frame> frames = Frames(Job());
        ASSERT_EQ(Sequence(frames), "F3 F3 F4 F0 F5 F1");
        const std::string& line = frames[1].body;
        ASSERT_EQ(line.size(), 20 + c.bytes + 3);
        EXPECT_EQ(line.substr(20, c.singles), std::string(c.singles, 'a'));
        if (c.bytes > c.singles) {
            EXPECT_EQ(line.substr(20 + c.singles, 2), "\x93\xFA"); // the first character, whole
        }
        EXPECT_EQ(line.substr(line.size() - 3), "\"\r\n");
    }
}

TEST_F(DocumentControlTest, PasswordsAndUserCodesStayOutOfTheJob) {
    // The preview print writes the settings into the job; the job passwords and the user code of
    // the settings are blanked there (the job file is read by others than the user).
    // The preview print: offered by the front functions (a stored setting), chosen in the
    // devmode, with the viewer's work byte that the devmode brings.
    OfferPreview(u"256");
    std::vector<BYTE> devmode = DefaultDevmode();
    Put(devmode, FieldId::vdmPreviewPrint, 1);
    devmode[kWorkBytesOffset + (FieldNumber(FieldId::vdmCompanionViewer) - 705)] = 1;
    PutText(devmode, FieldId::vdmJOBPassword, "Pw4711x");
    PutText(devmode, FieldId::vdmStoredPassword, "St0r3dPw");
    PutText(devmode, FieldId::vdmUserCode, "U53rC0d");
    Device& d = Enable(&devmode);
    ASSERT_NE(d.pdev, nullptr);
    const std::u16string name = u"secret job";
    PrintBlank(d, &name, 1);
    ASSERT_EQ(d.pdev->preview, 1u);

    const std::string job = Job();
    const std::vector<Frame> frames = Frames(job);
    ASSERT_EQ(Sequence(frames), "F3 F3 F7 F4 F0 F5 F1");
    EXPECT_EQ(frames[2].body.size(), GetDevmodeSize());
    for (const char* secret : {"Pw4711x", "St0r3dPw", "U53rC0d"}) {
        EXPECT_EQ(job.find(secret), std::string::npos) << secret;
    }
}

TEST_F(DocumentControlTest, CredentialLibraryPasswordsGoOnlyIntoTheJobText) {
    // A security print whose user id and passwords the job-credential library gives at the
    // document start, with the preview print that writes the settings into the job: the job
    // password reaches the device in its PJL line of the job text, and no password reaches the
    // settings block or any other file of the machine.
    ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
    HMODULE velda = LoadLibraryW((machine.DriverFolder() + kJobCredentialLibraryName).c_str());
    ASSERT_NE(velda, nullptr);
    auto get = reinterpret_cast<JobCredentialGetInterfaceProc>(GetProcAddress(velda, "JCGetInterface"));
    auto dispose =
        reinterpret_cast<JobCredentialDisposeInterfaceProc>(GetProcAddress(velda, "JCDisposeInterface"));
    ASSERT_TRUE(get && dispose);
    JobCredentialInterface* table = nullptr;
    ASSERT_EQ(get(kJobCredentialInterfaceVersion, &table), 0u);
    JobCredentialConnection connection = nullptr;
    ASSERT_EQ(table->open(machine.Printer().name.c_str(), &connection), 0u);
    const std::pair<DWORD, std::u16string> held[] = {{kJcItemUserId, u"BOB"},
                                                     {kJcItemJobPassword, u"90817263"},
                                                     {kJcItemStoredPassword, u"71625348"},
                                                     {kJcItemAuthUserName, u"bob"},
                                                     {kJcItemAuthPassword, u"Au7hPw!x"}};
    for (const auto& [item, text] : held) {
        ASSERT_EQ(table->setItem(connection, item, kJobCredentialKindText, text.c_str(),
                                 static_cast<DWORD>((text.size() + 1) * 2)),
                  0u);
    }
    table->close(connection);
    dispose(table);

    OfferPreview(u"256");
    std::vector<BYTE> devmode = DefaultDevmode();
    Put(devmode, FieldId::vdmPreviewPrint, 1);
    devmode[kWorkBytesOffset + (FieldNumber(FieldId::vdmCompanionViewer) - 705)] = 1;
    Device& d = Enable(&devmode);
    ASSERT_NE(d.pdev, nullptr);
    const std::u16string name = u"held job";
    ASSERT_TRUE(StartDoc(d, &name));
    // The job is a security print (chosen after the document start, as the device state holds it).
    ASSERT_EQ(SetItemValue(d.pdev->context, FieldId::vdmPrnMethod, 57), 1);
    ASSERT_TRUE(StartPage(d));
    ASSERT_TRUE(SendPage(d));
    ASSERT_TRUE(EndDoc(d));
    ASSERT_EQ(d.pdev->preview, 1u);
    // The transformed authentication password is a secret too.
    const auto* transformed = reinterpret_cast<const char*>(
        GetItemValue(d.pdev->context, FieldId::wdmAuthenticationPassword, nullptr));
    ASSERT_NE(transformed, nullptr);
    const std::string authentication(transformed);
    ASSERT_FALSE(authentication.empty());

    const std::string job = Job();
    const std::vector<Frame> frames = Frames(job);
    std::string jobText;
    std::string settingsBlock;
    for (const Frame& f : frames) {
        (f.type == 0xF7 ? settingsBlock : jobText) += f.body;
    }
    ASSERT_EQ(settingsBlock.size(), GetDevmodeSize());
    EXPECT_NE(jobText.find("@PJL SET USERID=\"BOB\"\r\n@PJL SET PASSWORD=\"90817263\"\r\n"),
              std::string::npos)
        << jobText;
    const std::string secrets[] = {"90817263", "71625348", "Au7hPw!x", authentication};
    for (const std::string& secret : secrets) {
        EXPECT_EQ(settingsBlock.find(secret), std::string::npos) << secret;
    }
    // Every file of the machine but the job itself, in 8-bit and UTF-16 forms.
    const std::string jobHost = std::filesystem::path(machine.Host(kJobFile)).lexically_normal().string();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.Root())) {
        if (!entry.is_regular_file() || entry.path().lexically_normal().string() == jobHost) {
            continue;
        }
        const std::string bytes = ReadHost(entry.path().string());
        for (const std::string& secret : secrets) {
            std::string wide;
            for (char c : secret) {
                wide += c;
                wide += '\0';
            }
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
            EXPECT_EQ(bytes.find(wide), std::string::npos) << entry.path() << " holds " << secret;
        }
    }
    FreeLibrary(velda);
}

TEST_F(DocumentControlTest, SettingsBlockCarriesTheOutputSizeFromBeforeTheFixups) {
    // The preview print with fix-up B asked for by the front functions (bit 5): the document start
    // saves the output-size values of the job. The block of the first page carries the saved
    // values, whatever the context holds then; afterwards the fix-up has run again on them and
    // the set is no longer saved.
    OfferPreview(u"288");
    std::vector<BYTE> devmode = DefaultDevmode();
    Put(devmode, FieldId::vdmPreviewPrint, 1);
    Put(devmode, FieldId::vdmOutPaperSize, 1024);
    devmode[kWorkBytesOffset + (FieldNumber(FieldId::vdmCompanionViewer) - 705)] = 1;
    Device& d = Enable(&devmode);
    ASSERT_NE(d.pdev, nullptr);
    ASSERT_TRUE(StartDoc(d, nullptr));
    SettingsContext* context = d.pdev->context;
    ASSERT_EQ(GetItemValue(context, FieldId::vdmFrontFunc, nullptr) & 0x20, 0x20u);
    ASSERT_EQ(IsOutputSizeSetSaved(context, EngineOutputSizeSet::kB), 1);
    ASSERT_EQ(GetItemValue(context, FieldId::vdmOutPaperSize, nullptr), 1024u);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmOutPaperSize, 9), 1);
    ASSERT_TRUE(StartPage(d));
    ASSERT_TRUE(SendPage(d));
    ASSERT_EQ(d.pdev->preview, 1u);
    const auto afterPage = GetItemValue(context, FieldId::vdmOutPaperSize, nullptr);
    EXPECT_EQ(IsOutputSizeSetSaved(context, EngineOutputSizeSet::kB), 0);
    // The job file is read once the document has ended: the spool library writes it out then.
    ASSERT_TRUE(EndDoc(d));

    const std::vector<Frame> frames = Frames(Job());
    ASSERT_EQ(Sequence(frames), "F3 F7 F4 F0 F5 F1");
    DevmodeFieldPlace place{};
    ASSERT_TRUE(GetDevmodeFieldPlace(FieldId::vdmOutPaperSize, &place));
    ASSERT_GE(place.size, 2u);
    ASSERT_LE(place.offset + 2, frames[1].body.size());
    const auto written = static_cast<std::uint16_t>(static_cast<BYTE>(frames[1].body[place.offset]) |
                                                    static_cast<BYTE>(frames[1].body[place.offset + 1]) << 8);
    EXPECT_EQ(written, 1024u);
    // The delivered locale paper list holds no paper, so fix-up B leaves 1024 as it is.
    EXPECT_EQ(afterPage, written);
}

TEST_F(DocumentControlTest, AFailedWriteEndsTheJobText) {
    // The sixth call of the job (StartDoc, StartPage, the job-start frame, the job-name header,
    // its prefix, then the name) fails: the page fails at once and nothing more is written; every
    // later page start fails too.
    const DWORD failCall = 6;
    ASSERT_EQ(SetPrinterDataW(printer, u"GrynSplFailCall", REG_DWORD,
                              reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&failCall)), sizeof failCall),
              static_cast<DWORD>(ERROR_SUCCESS));
    Device& d = Enable();
    ASSERT_NE(d.pdev, nullptr);
    const std::u16string name = u"broken";
    ASSERT_TRUE(StartDoc(d, &name));
    EXPECT_FALSE(StartPage(d));
    EXPECT_TRUE(d.pdev->stateFlags & kPdevJobFailed);
    const std::string log = CallLog();
    EXPECT_EQ(log.substr(log.size() - 8), "Write 6\n") << log;
    EXPECT_FALSE(StartPage(d));
    EXPECT_TRUE(EndDoc(d));
}

TEST_F(DocumentControlTest, RasterJobOfBands) {
    // A small user paper size in raster mode: the page is written band by band and ends with the
    // band that reaches its bottom.
    std::vector<BYTE> devmode = DefaultDevmode();
    auto* header = reinterpret_cast<DEVMODEW*>(devmode.data());
    Put(devmode, FieldId::vdmImagePrint, 1);
    Put(devmode, FieldId::dmPaperSize, DMPAPER_USER);
    Put(devmode, FieldId::dmPaperWidth, 1000);
    Put(devmode, FieldId::dmPaperLength, 1480);
    header->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    Device& d = Enable(&devmode);
    ASSERT_NE(d.pdev, nullptr);
    ASSERT_EQ(d.pdev->rasterMode, 1);
    const LONG bandHeight = d.object->sizlBitmap.cy;
    const LONG pageHeight = d.pdev->pageHeight;
    ASSERT_GT(pageHeight, bandHeight) << "the page should take more than one band";
    const std::u16string name = u"bands";
    ASSERT_TRUE(StartDoc(d, &name));
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(StartPage(d));
        POINTL origin{};
        ASSERT_TRUE(Fn<decltype(DrvStartBanding)>(INDEX_DrvStartBanding)(d.object, &origin));
        std::vector<LONG> tops{origin.y};
        while (origin.y != -1 && tops.size() < 64) {
            ASSERT_TRUE(Fn<decltype(DrvNextBand)>(INDEX_DrvNextBand)(d.object, &origin));
            tops.push_back(origin.y);
        }
        const LONG bands = (pageHeight + bandHeight - 1) / bandHeight;
        ASSERT_EQ(tops.size(), static_cast<std::size_t>(bands + 1));
        for (LONG i = 0; i < bands; ++i) {
            EXPECT_EQ(tops[i], i * bandHeight);
        }
        EXPECT_EQ(tops.back(), -1);
        EXPECT_FALSE(d.pdev->stateFlags & kPdevPageOpen);
    }
    ASSERT_TRUE(EndDoc(d));
    const std::vector<Frame> frames = Frames(Job());
    EXPECT_EQ(RecordRuns(frames), "F3 F3 F4 F0 F5 F1 F4 F0 F5 F1");
    const PageRecords pages = Pages(frames);
    ASSERT_EQ(pages.starts.size(), 2u);
    EXPECT_EQ(pages.starts[0], std::make_pair(d.pdev->printableWidth, d.pdev->printableLength));
    EXPECT_EQ(pages.ends, 2);
    // Each band is one image record; together they hold every row of both pages.
    std::uint32_t rows = 0;
    for (std::uint32_t r : pages.rows) {
        rows += r;
    }
    EXPECT_EQ(pages.rows.size(), 2 * static_cast<std::size_t>((pageHeight + bandHeight - 1) / bandHeight));
    EXPECT_EQ(rows, 2 * static_cast<std::uint32_t>(pageHeight));
    // Each page sets the bands' source copy once: the page start forgets the last page's ROP.
    EXPECT_EQ(pages.rops, (std::vector<int>{0xCC, 0xCC}));
}

TEST_F(DocumentControlTest, PrintMethodReloadMergesTheContextsOwnSettings) {
    // When the print method stored for the printer differs from the job's (here a stored print,
    // which the model refuses without a hard disk, so the job keeps its own), the document start
    // merges the context's own settings once more, without a devmode. That merge takes again the
    // public members that the context's image names:
    // - a job that turns duplex on in its private part without naming the public duplex member
    //   (the context's public member stays simplex) has duplex turned off by it; a job whose
    //   stored print method agrees is merged once and keeps its duplex;
    // - a landscape page of a user size keeps its lengths, which were exchanged once for the page.
    const DWORD installed = 1;
    ASSERT_EQ(SetPrinterDataW(printer, u"Duplex", REG_BINARY,
                              reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&installed)), sizeof installed),
              static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<BYTE> duplexJob = DefaultDevmode();
    Put(duplexJob, FieldId::vdmPrnMethod, 0);
    Put(duplexJob, FieldId::vdmFuncSelectDuplex, 1);
    Put(duplexJob, FieldId::vdmDuplexType, 1);
    reinterpret_cast<DEVMODEW*>(duplexJob.data())->dmFields &= ~DM_DUPLEX;

    std::vector<BYTE> userSizeJob = DefaultDevmode();
    Put(userSizeJob, FieldId::dmPaperSize, DMPAPER_USER);
    Put(userSizeJob, FieldId::dmPaperWidth, 1000);
    Put(userSizeJob, FieldId::dmPaperLength, 1480);
    Put(userSizeJob, FieldId::dmOrientation, 2); // landscape
    Put(userSizeJob, FieldId::vdmPrnMethod, 0);
    reinterpret_cast<DEVMODEW*>(userSizeJob.data())->dmFields |=
        DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION;

    for (bool storedDiffers : {false, true}) {
        SCOPED_TRACE(storedDiffers);
        SettingsContext* c = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
        ASSERT_NE(c, nullptr);
        const std::u16string section = PrinterNameOf(c);
        ASSERT_TRUE(IniWriteString(section.c_str(), u"PrnMethod", storedDiffers ? u"3" : u"0", IniPathOf(c)));
        DestroyContextEx(c, ReleaseType::kDestroy);

        Device& duplex = Enable(&duplexJob);
        ASSERT_NE(duplex.pdev, nullptr);
        ASSERT_EQ(GetItemValue(duplex.pdev->context, FieldId::vdmFuncSelectDuplex, nullptr), 1u);
        ASSERT_TRUE(StartDoc(duplex, nullptr));
        EXPECT_EQ(GetItemValue(duplex.pdev->context, FieldId::vdmPrnMethod, nullptr), 0u);
        EXPECT_EQ(GetItemValue(duplex.pdev->context, FieldId::vdmFuncSelectDuplex, nullptr),
                  storedDiffers ? 0u : 1u);
        ASSERT_TRUE(EndDoc(duplex));

        Device& userSize = Enable(&userSizeJob);
        ASSERT_NE(userSize.pdev, nullptr);
        auto lengths = [&] {
            return std::make_pair(GetItemValue(userSize.pdev->context, FieldId::dmPaperLength, nullptr),
                                  GetItemValue(userSize.pdev->context, FieldId::dmPaperWidth, nullptr));
        };
        ASSERT_EQ(lengths(), std::make_pair(std::uint64_t{1000}, std::uint64_t{1480}));
        ASSERT_TRUE(StartDoc(userSize, nullptr));
        EXPECT_EQ(lengths(), std::make_pair(std::uint64_t{1000}, std::uint64_t{1480}));
        ASSERT_TRUE(EndDoc(userSize));
    }
}

} // namespace
