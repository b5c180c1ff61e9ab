// Fuzz entry point of the stored device data that a settings context reads: the printer's section
// of the common INI (which every user may write), the font lists, the custom media list and the
// administrator's lock values in printer data. The first byte of an input chooses the store: 0 the
// rest is the common INI file, read with ReloadBidiSettings; 1 the rest is "DeviceFontNum" (two
// bytes) and "DeviceFont"; 2 the rest is "FontTableNum" (two bytes) and the names of up to eight
// pairs, 64 bytes each; 3 the rest is wdmCustomMediaMaxNum (one byte), "CustomMediaDataNum" (two
// bytes) and "CustomMediaData"; 4 the rest is the lock values, each a length byte and its bytes,
// loaded with every lock on. After each read the font items must agree with their blocks, every
// loaded name and text must be terminated, and the custom media count must stay within its slots.
#include "fuzz_context.h"

#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/paths.h"
#include "settings/core/setting_locks.h"
#include "settings/store/device/custom_media.h"
#include "settings/store/device/device_info.h"
#include "settings/store/persist/lock_data.h"
#include "settings/store/device/printer_fonts.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The demo printer and a context of it (mode 0), run as the machine's administrator, for the
// process; the host path of the printer's common INI.
struct StoredDeviceDataFuzz {
    StoredDeviceDataFuzz() {
        WCHAR path[kPathChars] = {};
        if (fuzz.Ready() && CommonIniPath(fuzz.Context(), path, kPathChars)) {
            commonIni = gryn::machine::HostPath(path);
        }
    }
    gryn::fuzz::FuzzContext fuzz{
        {.administrator = true, .sharedDataFolder = true, .createFlags = CreateFlags::kModeFull}};
    std::string commonIni;
};

StoredDeviceDataFuzz& Fuzz() {
    static StoredDeviceDataFuzz fuzz;
    return fuzz;
}

void Put(HANDLE printer, LPCWSTR name, const std::uint8_t* data, std::size_t size) {
    SetPrinterDataW(printer, name, REG_BINARY, const_cast<LPBYTE>(data), static_cast<DWORD>(size));
}

bool Terminated(const WCHAR* name) {
    return std::char_traits<char16_t>::find(name, kFontNameChars, 0) != nullptr;
}

// The items of a list agree with their block, and every name of the block is terminated.
void CheckList(SettingsContext* c, FieldId countId, FieldId tableId, std::uint32_t rowSize) {
    const std::int64_t count = ReadImageNumber(c, c->image, countId);
    std::uint32_t size = 0;
    const auto* block = static_cast<const BYTE*>(
        FindFontBlock(c, static_cast<std::uint32_t>(ReadImageNumber(c, c->image, tableId)), &size));
    if (count < 0 || count > kMaxFontRows || (count > 0 && (!block || size < count * rowSize))) {
        __builtin_trap();
    }
    for (std::int64_t i = 0; block && i < count; ++i) {
        const BYTE* row = block + i * rowSize;
        const auto* names = reinterpret_cast<const WCHAR*>(row + (rowSize == kDeviceFontRowSize ? 4 : 0));
        if (!Terminated(names) || (rowSize == kFontTableRowSize && !Terminated(names + kFontNameChars))) {
            __builtin_trap();
        }
    }
}

// The custom media list from printer data: the count within the slots, every name terminated.
void FuzzCustomMedia(HANDLE printer, SettingsContext* c, const std::uint8_t* data, std::size_t size) {
    constexpr std::uint16_t kFirstName = FieldNumber(FieldId::wdmCustomMedia1Name);
    if (size < 3) {
        return;
    }
    SetItemValue(c, FieldId::wdmCustomMediaMaxNum, data[0]);
    Put(printer, kCustomMediaDataNumValue, data + 1, 2);
    Put(printer, kCustomMediaDataValue, data + 3, size - 3);
    LoadCustomMedia(printer, c);
    if (GetItemValue(c, FieldId::wdmCustomMediaDataNum) > CustomMediaSlotCount(c)) {
        __builtin_trap();
    }
    for (std::uint16_t id = kFirstName; id < kFirstName + 16; ++id) {
        const FieldDescriptor* d = FindField(c, FieldIdOf(id));
        const BYTE* place = FieldAddress(c, d);
        if (!place || place[FieldSize(d) - 1] != 0) {
            __builtin_trap();
        }
    }
}

// The lock values, each a length byte and its bytes, applied with every lock on.
void FuzzLockValues(HANDLE printer, SettingsContext* c, const std::uint8_t* data, std::size_t size) {
    static const WCHAR* const kNames[] = {u"LockTrayData",      u"LockMediaData",       u"LockPrnMethodData",
                                          u"LockColorData",     u"LockNUPPOSTKindData", u"LockNUPTypeData",
                                          u"LockDuplexTypeData"};
    std::size_t at = 0;
    for (const WCHAR* name : kNames) {
        const std::size_t n = at < size ? std::min<std::size_t>(data[at], size - at - 1) : 0;
        if (at < size) {
            Put(printer, name, data + at + 1, n);
        } else {
            DeletePrinterDataW(printer, name);
        }
        at += n + 1;
    }
    for (unsigned bit = FieldNumber(FieldId::vdmLock000InfoBitDefault); bit <= FieldNumber(kLockBitLast);
         ++bit) {
        SetItemValue(c, FieldIdOf(bit), 1);
    }
    SetItemValue(c, FieldId::vdmLockDstResolutionBoth, at < size ? data[at] : 0);
    LoadLockData(printer, c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StoredDeviceDataFuzz& fuzz = Fuzz();
    if (!fuzz.fuzz.Ready() || size == 0) {
        return 0;
    }
    SettingsContext* c = fuzz.fuzz.Context();
    const HANDLE printer = fuzz.fuzz.Printer();
    // The printer data an input writes stays in memory and goes with it. The context keeps what
    // the last input loaded: each load replaces the blocks the image names.
    const gryn::fuzz::DroppedStoreWrites dropped;
    const std::uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;
    switch (data[0] % 5) {
    case 0: {
        gryn::fuzz::WriteInputFile(fuzz.commonIni, rest, restSize);
        ReloadBidiSettings(c);
        for (FieldId id : {FieldId::vdmSystemVersion, FieldId::vdmEmulationVersion, FieldId::vdmOther}) {
            const FieldDescriptor* d = FindField(c, id);
            const BYTE* place = FieldAddress(c, d);
            if (place && place[FieldSize(d) - 1] != 0) {
                __builtin_trap();
            }
        }
        break;
    }
    case 1:
        Put(printer, u"DeviceFontNum", rest, restSize < 2 ? restSize : 2);
        if (restSize > 2) {
            Put(printer, u"DeviceFont", rest + 2, restSize - 2);
        }
        LoadDeviceFonts(printer, c);
        break;
    case 3:
        FuzzCustomMedia(printer, c, rest, restSize);
        break;
    case 4:
        FuzzLockValues(printer, c, rest, restSize);
        break;
    default: {
        Put(printer, u"FontTableNum", rest, restSize < 2 ? restSize : 2);
        std::size_t at = 2;
        // Names in turn: the TrueType name of pair 1, its printer font name, then pair 2, ...
        for (int i = 0; at < restSize && i < 16; ++i) {
            const std::size_t n = restSize - at < 64 ? restSize - at : 64;
            const std::u16string name = std::u16string(i % 2 ? u"DevFontTable" : u"TTFontTable") +
                                        static_cast<char16_t>(u'1' + i / 2);
            Put(printer, name.c_str(), rest + at, n);
            at += n;
        }
        LoadFontTable(printer, c);
        break;
    }
    }
    CheckList(c, FieldId::vdmDeviceFontNum, FieldId::vdmDeviceFont, kDeviceFontRowSize);
    CheckList(c, FieldId::vdmFontTableNum, FieldId::vdmFontTable, kFontTableRowSize);
    if (FontBlockCount(c) > kFontBlockRows / 2) {
        __builtin_trap();
    }
    return 0;
}
