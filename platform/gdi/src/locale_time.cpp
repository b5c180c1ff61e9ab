// The engine's code-page and clock services, over the machine's settings.
#include "engine_state.h"

#include "platform/winbase.h"
#include "platform/wincodepage.h"

using namespace gryn::gdi;

GDI_API void EngGetCurrentCodePage(USHORT* OemCodePage, USHORT* AnsiCodePage) {
    // Code page numbers fit 16 bits, the largest in use being 65001 (UTF-8), so the narrowing
    // loses nothing. Either output may be null.
    auto oem = static_cast<USHORT>(GetOEMCP());
    auto ansi = static_cast<USHORT>(GetACP());
    if (OemCodePage) {
        *OemCodePage = oem;
    }
    if (AnsiCodePage) {
        *AnsiCodePage = ansi;
    }
    if (CallLogOn()) {
        AppendCall("EngGetCurrentCodePage oem=" + std::to_string(oem) + " ansi=" + std::to_string(ansi));
    }
}

// Both lengths count bytes: a source of 10 bytes is 5 UTF-16 units. No terminating zero is added,
// so the caller must go by the count written.
GDI_API void EngUnicodeToMultiByteN(char* MultiByteString, ULONG MaxBytesInMultiByteString,
                                    ULONG* BytesInMultiByteString, const WCHAR* UnicodeString,
                                    ULONG BytesInUnicodeString) {
    ULONG written = 0;
    if (MultiByteString && UnicodeString) {
        if (RtlUnicodeToMultiByteN(MultiByteString, MaxBytesInMultiByteString, &written, UnicodeString,
                                   BytesInUnicodeString) != STATUS_SUCCESS) {
            // A failed conversion reports 0 bytes, as does a null buffer, whatever the call had
            // stored in written.
            written = 0;
        }
    }
    if (BytesInMultiByteString) {
        *BytesInMultiByteString = written;
    }
    if (CallLogOn()) {
        AppendCall("EngUnicodeToMultiByteN max=" + std::to_string(MaxBytesInMultiByteString) +
                   " source=" + std::to_string(BytesInUnicodeString) + " written=" + std::to_string(written));
    }
}

// SYSTEMTIME holds the weekday third, ENG_TIME_FIELDS takes it last, so the fields are passed one
// by one instead of copied as a block. A null ptf is only logged.
GDI_API void EngQueryLocalTime(ENG_TIME_FIELDS* ptf) {
    if (ptf) {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        *ptf = ENG_TIME_FIELDS{now.wYear,   now.wMonth,  now.wDay,          now.wHour,
                               now.wMinute, now.wSecond, now.wMilliseconds, now.wDayOfWeek};
    }
    if (CallLogOn()) {
        AppendCall("EngQueryLocalTime");
    }
}
