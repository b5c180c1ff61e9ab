// Property sheets. Until the sheet's window and its pages are built, every call fails with
// ERROR_CALL_NOT_IMPLEMENTED, so a caller takes its failure path.
#include "ui/prsht.h"

#include "platform/winbase.h"

namespace {
constexpr DWORD kNotImplemented = 120; // ERROR_CALL_NOT_IMPLEMENTED
} // namespace

UI_API HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW*) {
    SetLastError(kNotImplemented);
    return nullptr;
}

UI_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE) {
    SetLastError(kNotImplemented);
    return FALSE;
}

UI_API INT_PTR PropertySheetW(const PROPSHEETHEADERW*) {
    SetLastError(kNotImplemented);
    return -1;
}
