// Settings contexts created and released by many threads at once: a context is never handed to
// two threads together, and every context is freed at the end. Run under ThreadSanitizer by the
// tsan preset (tests named ContextConcurrency*).
#include "settings/core/context_api.h"

#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/context_internal.h"
#include "settings/engine/engine_start.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/store/persist/persistent_settings.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using gryn::test::PrinterMachine;

constexpr int kThreads = 8;
constexpr auto kRunTime = std::chrono::seconds(3);
const std::u16string kSecondPrinter = u"GRYN Second Printer";

// Who holds each handed-out context: the side map of owners, claimed and given up under its lock.
struct Owners {
    std::mutex lock;
    std::unordered_map<SettingsContext*, int> owner;

    // False when another thread holds the context.
    bool Claim(SettingsContext* context, int thread) {
        std::lock_guard<std::mutex> guard(lock);
        auto [it, inserted] = owner.emplace(context, thread);
        return inserted;
    }
    void GiveUp(SettingsContext* context) {
        std::lock_guard<std::mutex> guard(lock);
        owner.erase(context);
    }
};

struct Tally {
    std::atomic<int> created{0};
    std::atomic<int> reused{0};
    std::atomic<int> failed{0};
    std::atomic<int> shared{0};
    std::atomic<int> wrong{0};
};

// One worker: creates contexts of either printer in one of three kinds, checks and changes them,
// and releases them with a type that parks or destroys.
void Work(int thread, const std::vector<std::u16string>& names, Owners& owners, Tally& tally) {
    std::vector<HANDLE> handles;
    for (const std::u16string& name : names) {
        HANDLE h = nullptr;
        if (!OpenPrinterW(name.c_str(), &h, nullptr)) {
            tally.failed.fetch_add(1);
            return;
        }
        handles.push_back(h);
    }
    const ContextKind kinds[] = {ContextKind::kDuz, ContextKind::kDriverApi, ContextKind::kDeviceCaps};
    const CreateFlags kAnyHandleOrFlags = CreateFlags::kTakeParkedAnyHandle |
                                          CreateFlags::kTakeParkedAnyFlags | CreateFlags::kSkipAdminTest |
                                          CreateFlags::kNoGlobalMutex;
    const CreateFlags flagSets[] = {CreateFlags::kModeFull, CreateFlags::kModeFull, kAnyHandleOrFlags,
                                    CreateFlags::kNoGlobalMutex | CreateFlags::kSkipAdminTest};
    std::mt19937 random(static_cast<unsigned>(thread) * 7919u + 1u);
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    while (std::chrono::steady_clock::now() < end) {
        const std::size_t p = random() % handles.size();
        const ContextKind kind = kinds[random() % 3];
        const CreateFlags flags = flagSets[random() % 4];
        SettingsContext* c = CreateContextEx(handles[p], handles[p], nullptr, flags, kind, 0, nullptr);
        if (!c) {
            tally.failed.fetch_add(1);
            continue;
        }
        if (!owners.Claim(c, thread)) {
            tally.shared.fetch_add(1);
            continue;
        }
        tally.created.fetch_add(1);
        UiState* w = c->work;
        if (w->presetLoadFlag != 0) {
            tally.reused.fetch_add(1);
        }
        if (w->kind != kind || std::u16string(w->printerName) != names[p]) {
            tally.wrong.fetch_add(1);
        }
        // Use the context: stamp it, change a setting, and find both unchanged afterwards.
        const std::int32_t stamp = thread + 1;
        w->presetLoadFlag = stamp;
        SetItemValue(c, FieldId::vdmJobBinder, 0);
        SetItemValue(c, FieldId::vdmFontTableNum, random() % 8);
        std::this_thread::yield();
        if (w->presetLoadFlag != stamp) {
            tally.shared.fetch_add(1);
        }
        owners.GiveUp(c);
        const unsigned pick = random() % 10;
        ReleaseType type =
            kind == ContextKind::kDeviceCaps ? ReleaseType::kParkDeviceCaps : ReleaseType::kPark;
        if (pick == 0) {
            type = ReleaseType::kDestroy;
        } else if (pick == 1) {
            type = ReleaseType::kDestroyKeepingFonts;
        }
        DestroyContextEx(c, type);
    }
    for (HANDLE h : handles) {
        ClosePrinter(h);
    }
}

TEST(ContextConcurrency, ThreadsNeverShareAContextAndEverythingIsFreed) {
    PrinterMachine machine;
    // A fixed clock: parked contexts never age out, however slowly a loaded machine runs the
    // threads, so every run sees contexts taken from the park.
    machine.Set("Clock", "TickCount", "1000");
    gryn::machine::PrinterSetup second;
    second.printerName = kSecondPrinter;
    second.driverName = machine.Printer().driverName;
    second.driverFile = u"PRNDV100.DLL";
    second.configFile = u"PRNDV130.DLL";
    second.dataFile = machine.Printer().dataFile;
    ASSERT_TRUE(gryn::machine::InstallPrinter(second));
    const std::vector<std::u16string> names = {machine.Printer().name, kSecondPrinter};

    EngineProcessAttach();
    Owners owners;
    Tally tally;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(Work, t, std::cref(names), std::ref(owners), std::ref(tally));
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(tally.shared.load(), 0) << "a context was handed to two threads at once";
    EXPECT_EQ(tally.wrong.load(), 0) << "a context of another printer or kind was handed out";
    EXPECT_EQ(tally.failed.load(), 0);
    EXPECT_GT(tally.created.load(), kThreads);
    EXPECT_GT(tally.reused.load(), 0) << "no parked context was ever taken";
    EXPECT_LT(tally.reused.load(), tally.created.load()) << "no context was ever built";
    EngineProcessDetach();
    EXPECT_EQ(LiveContextCount(), 0) << "contexts left behind";
}

// Threads of one process that save stored settings at once: each save reaches printer data and
// the settings INI as one unit under the store-write lock, so the two texts stored together are
// always those of one thread's save.
TEST(ContextConcurrency, ThreadsSavingAtOnceStoreWholeUnits) {
    PrinterMachine machine;
    machine.Set("Identity", "Administrator", "1");        // printer data is written by administrators
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr)); // the settings INI's folder
    constexpr int kSavers = 4;
    constexpr int kSaves = 4;
    EngineProcessAttach();
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kSavers; ++t) {
        threads.emplace_back([&machine, &failed, t] {
            HANDLE h = nullptr;
            if (!OpenPrinterW(machine.Printer().name.c_str(), &h, nullptr)) {
                failed.fetch_add(1);
                return;
            }
            for (int i = 0; i < kSaves; ++i) {
                SettingsContext* c =
                    CreateContextEx(h, h, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
                if (!c) {
                    failed.fetch_add(1);
                    continue;
                }
                const std::u16string mark = u"T" + std::u16string(1, static_cast<char16_t>(u'0' + t)) + u"-" +
                                            std::u16string(1, static_cast<char16_t>(u'0' + i));
                SetFieldText(c, FieldId::wdmPrintPostTray1Name, mark.c_str());
                SetFieldText(c, FieldId::wdmOvlPath, mark.c_str());
                StoredSettingsUnit unit(c);
                const bool saved =
                    SavePersistentSettings(h, c, PersistArea::kDevice, PersistFlags::kNoCompare) &&
                    SavePersistentSettingsAll(h, c);
                if (!unit.End(true) || !saved) {
                    failed.fetch_add(1);
                }
                DestroyContextEx(c, ReleaseType::kDestroy);
            }
            ClosePrinter(h);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failed.load(), 0);
    HANDLE h = machine.Open();
    SettingsContext* c =
        CreateContextEx(h, h, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(c, nullptr);
    WCHAR tray[64] = {};
    WCHAR overlay[600] = {};
    GetFieldText(c, FieldId::wdmPrintPostTray1Name, tray, 64);
    GetFieldText(c, FieldId::wdmOvlPath, overlay, 600);
    EXPECT_EQ(std::u16string(tray).substr(0, 1), u"T");
    EXPECT_EQ(std::u16string(tray), std::u16string(overlay));
    DestroyContextEx(c, ReleaseType::kDestroy);
    ClosePrinter(h);
    EngineProcessDetach();
    EXPECT_EQ(LiveContextCount(), 0);
}

} // namespace
