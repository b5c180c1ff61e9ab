// The chapter module of the user interface (row 4 of the feature-module table): the chapter dialog
// (page 1044), where the pages at which a chapter, a slip sheet, an insert or a page range starts
// are typed, checked, sorted and merged into the chapter table with their tray and print value;
// the chapter list shown read-only on the covers and inserts page (1042); the tray choices of the
// cover, back cover, mark sheet and reverse cover dialogs with their default trays marked; and the
// copies of one cover media type to the others.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/feature_rows.h"
#include "settings/core/public/page_records.h"

#include <cstdint>
#include <string_view>

namespace gryn::ui {

// Message ids of the chapter dialog's refusals.
inline constexpr std::uint16_t kChapterMessageCharacters = 12049;
inline constexpr std::uint16_t kChapterMessageCharactersAlt = 12047; // with feature bit 9
inline constexpr std::uint16_t kChapterMessageSyntax = 10073;
inline constexpr std::uint16_t kChapterMessageTooMany = 10065;
inline constexpr std::uint16_t kChapterMessageOverlap = 12045;
inline constexpr std::uint16_t kChapterMessageRangeAtCover = 12046;
inline constexpr std::uint16_t kChapterMessageTrays = 10066;
inline constexpr std::uint16_t kChapterMessagePrint = 10068;

// Adds the pages of the text as entries of the kind, tray and print value being edited
// (wdmChapterKind, wdmChapterTray, wdmChapterPrint). Answers 0 when they were added, else the id of
// the message that tells why not; the table and every chapter field are then as before. An
// addition holds at most the smaller of the page-text slots, the page-list slots and
// wdmChapterMax pages.
std::uint16_t AddChapterText(SettingsContext* context, std::u16string_view text);

// The module's commands (OnCommand): 300 adds the typed pages, 301 deletes the selected entry and
// 302 every entry after the user's OK, 303-307 copy one cover media type to the others. 1 for
// those, 0 for any other command and for a null context.
std::int32_t RunChapterUiCommand(SettingsContext* context, std::uint16_t command, void* data);

// The module's page and control messages (OnMessage) of pages 1030, 1031, 1042, 1043, 1044 and
// 4014; 1 when the message was handled.
std::int64_t HandleChapterPageMessage(SettingsContext* context, const PageRecord* page,
                                      const ControlRecord* control, std::uint32_t message,
                                      std::uint64_t wparam, std::int64_t lparam, void* data);

// The module's events (OnEvent): the hook list's attach and detach, the delete button's access,
// the chapter dialog closed, the undo pushes and pops; the engine's chapter events are answered
// as the engine's module answers them.
std::int32_t HandleChapterPageEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);

} // namespace gryn::ui
