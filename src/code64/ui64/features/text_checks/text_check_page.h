// The text-entry check module of the user interface (row 9 of the feature-module table): the
// dialogs where the user types names, passwords, keys and numbers. Typed characters and pasted
// text are filtered, passwords and keys are asked for a second time and compared, the job-merge
// file name and folder are checked, the hidden-function and disk-limit dialogs write their
// printer data, and the authentication data go to the job-credential plug-in. A few
// control-specific jobs of other pages live here too (list changes of the preset and basic
// pages, the finish page's defaults, the device-information and print-post dialogs, the version
// dialogs).
//
// Passwords and keys are never written to a log or shown: a confirmation that fails empties them.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/feature_rows.h"
#include "settings/core/public/page_records.h"

#include <cstdint>
#include <string>

namespace gryn::ui {

// The module's commands (OnCommand): 250 queries the device from the current page and exchanges
// the user code with the job-credential plug-in, 324 evaluates the rules of the control of the
// last command, 901 copies the copy count into the separation-sheet cycle. 1 for those, 0 for
// every other command and for a null context.
std::int32_t RunTextCheckUiCommand(SettingsContext* context, std::uint16_t command, void* data);

// The module's page and control messages (OnMessage); 1 when the message was handled (a
// character or paste refused, a dialog kept open), else 0.
std::int64_t HandleTextCheckPageMessage(SettingsContext* context, const PageRecord* page,
                                        const ControlRecord* control, std::uint32_t message,
                                        std::uint64_t wparam, std::int64_t lparam, void* data);

// The module's events (OnEvent): 14 opens the hidden-function dialog while defaults are edited;
// the engine's events of the module (17, 21, 30, 32, 34, 35, 54, 66, 67) as the engine answers
// them. 1 for those, else 0.
std::int32_t HandleTextCheckPageEvent(SettingsContext* context, FeatureEvent event, void* argument,
                                      void* data);

// --- The checks, also used by the tests.

// The typed-character filters: 1 when the character goes into the text.
enum class CharFilter {
    kPrintable, // 0x20-0x7E and backspace
    kUserText,  // printable except the double quote and the colon, and backspace
    kPassword,  // printable and backspace
    kNoQuote,   // anything but the double quote and control characters (editing keys pass)
};
bool CharPasses(CharFilter filter, std::uint32_t character);

// The paste filters over the 8-bit form of the pasted text.
enum class PasteFilter {
    kUserId,    // the first 8 bytes: ASCII letters and digits only
    kAuthUser,  // the first 128 bytes: the user-text characters, no double-byte character
    kOwner,     // the first 16 bytes: no double quote; no control character anywhere
    kJobName,   // the first 17 bytes: as the owner
    kMergeName, // the first 65 bytes: as the owner
    kNever,     // always refused
};
// 1 when the 8-bit text may be pasted (the text ends at its first zero byte or its end).
bool PasteTextPasses(PasteFilter filter, const std::string& text);

// A job-merge file name that holds a character a file name may not hold (or a control
// character): 1 when it is refused.
bool MergeNameRefused(const std::u16string& name);
// The job-merge folder and the file extension from the printer's settings INI ("<OS>" and
// "<OSDRIVE>" replaced).
std::u16string JobMergeFolder(SettingsContext* context);
std::u16string JobMergeExtension(SettingsContext* context);

// Makes the module's text buffers fail to allocate (tests of the refusal that follows).
void SetTextCheckAllocationFailureForTests(bool fail);

} // namespace gryn::ui
