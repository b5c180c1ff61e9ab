// What the rendering library's tests share: the table's entry points by index, the
// printer's default devmode as the engine builds it, fields written into a devmode's bytes, and a
// settings context in the rendering build.
#pragma once

#include "gdi/gdi.h"
#include "machine_fixture.h"
#include "platform/winspool.h"
#include "render_library_policy.h"
#include "settings/engine/engine_start.h"
#include "platform/wintypes.h"
#include "settings/core/context_api.h"
#include "settings/core/image.h"
#include "settings/engine/render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gryn::test {

// The table's entry point of the index, as its own type; null (and a test failure) when the table
// lacks it.
template <typename F> F* DriverEntry(const DRVENABLEDATA& table, ULONG index) {
    for (ULONG i = 0; i < table.c; ++i) {
        if (table.pdrvfn[i].iFunc == index) {
            return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(table.pdrvfn[i].pfn));
        }
    }
    ADD_FAILURE() << "no entry point " << index;
    return nullptr;
}

// The printer's default devmode as this program's own engine builds it (empty when no context).
inline std::vector<BYTE> EngineDefaultDevmode(HANDLE printer) {
    SettingsContext* c = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
    EXPECT_NE(c, nullptr);
    if (!c) {
        return {};
    }
    const BYTE* image = ImageBytes(GetSettingsImage(c));
    std::vector<BYTE> devmode(image, image + GetDevmodeSize());
    DestroyContextEx(c, ReleaseType::kDestroy);
    return devmode;
}

// Writes the field's value into the devmode's bytes at its place (a bit alone, else up to four
// little-endian bytes).
inline void PutDevmodeField(std::vector<BYTE>& devmode, FieldId id, std::uint32_t value) {
    DevmodeFieldPlace place{};
    ASSERT_TRUE(GetDevmodeFieldPlace(id, &place)) << FieldNumber(id);
    ASSERT_LE(place.offset + place.size, devmode.size()) << FieldNumber(id);
    BYTE* at = devmode.data() + place.offset;
    if (place.bit >= 0) {
        const BYTE mask = static_cast<BYTE>(1u << (place.bit % 8));
        at[place.bit / 8] = static_cast<BYTE>(value ? at[place.bit / 8] | mask : at[place.bit / 8] & ~mask);
        return;
    }
    for (std::uint32_t i = 0; i < place.size && i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

// A settings context of the demo printer in the rendering library's build of the engine, as the
// rendering library makes one for a job; the shared build again afterwards.
class RenderContextTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        SelectRenderBuild(EngineBuild::Render);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        DestroyContextEx(context, ReleaseType::kDestroy);
        ClosePrinter(printer);
        SelectEngineBuild(EngineBuild::Shared);
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

} // namespace gryn::test
