// Whole print jobs through the rendering library loaded from the driver folder and the spool
// library stand-in: the frames of vector and raster jobs, a reset to another paper between pages,
// the job-name line of hostile document names, secrets kept out of the job, and failed writes.
#include "entry_points.h"
#include "render_pdev.h"

#include "gdi/host.h"
#include "machine_fixture.h"
#include "names/field_dictionary.h"
#include "names/field_names_unlisted.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/image.h"
#include "settings/engine/services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The page-start records (0x60: width, length) of the record frames, in order; a page-end record
// count beside them.
struct PageRecords {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> starts;
    int ends = 0;
};
PageRecords Pages(const std::vector<Frame>& frames) {
    PageRecords pages;
    for (const Frame& f : frames) {
        if (f.type != 0xF5) {
            continue;
        }
        for (std::size_t at = 0; at + 4 <= f.body.size();) {
            const BYTE kind = static_cast<BYTE>(f.body[at]);
            if (kind == 0x60 && at + 16 <= f.body.size()) {
                pages.starts.emplace_back(Le32(f.body, at + 4), Le32(f.body, at + 8));
                at += 16;
            } else if (kind == 0x61) {
                ++pages.ends;
                at += 4;
            } else {
                ADD_FAILURE() << "unexpected record " << int(kind);
                break;
            }
        }
    }
    return pages;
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
        if (printer) {
            ClosePrinter(printer);
        }
        if (module) {
            FreeLibrary(module);
        }
    }

    template <typename F> F* Fn(ULONG index) {
        for (ULONG i = 0; i < table.c; ++i) {
            if (table.pdrvfn[i].iFunc == index) {
                return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(table.pdrvfn[i].pfn));
            }
        }
        ADD_FAILURE() << "no entry point " << index;
        return nullptr;
    }

    // The printer's default devmode as this program's own engine builds it.
    std::vector<BYTE> DefaultDevmode() {
        SettingsContext* c = CreateContext(printer, printer, nullptr, kEngineKindRenderingRequest);
        EXPECT_NE(c, nullptr);
        if (!c) {
            return {};
        }
        const BYTE* image = ImageBytes(GetSettingsImage(c));
        std::vector<BYTE> devmode(image, image + GetDevmodeSize());
        DestroyContextEx(c, kEngineReleaseNow);
        return devmode;
    }
    static void Put(std::vector<BYTE>& devmode, std::uint16_t id, std::uint32_t value) {
        DevmodeFieldPlace place{};
        ASSERT_TRUE(GetDevmodeFieldPlace(id, &place));
        BYTE* at = devmode.data() + place.offset;
        if (place.bit >= 0) {
            const BYTE mask = static_cast<BYTE>(1u << (place.bit % 8));
            at[place.bit / 8] =
                static_cast<BYTE>(value ? at[place.bit / 8] | mask : at[place.bit / 8] & ~mask);
            return;
        }
        for (std::uint32_t i = 0; i < place.size && i < 4; ++i) {
            at[i] = static_cast<BYTE>(value >> (8 * i));
        }
    }
    static void PutText(std::vector<BYTE>& devmode, std::uint16_t id, const std::string& text) {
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

} // namespace
