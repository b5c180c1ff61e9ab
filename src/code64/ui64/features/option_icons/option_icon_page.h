// The option icons module of the user interface (row 5 of the feature-module table): the options
// page of the printer's properties, where the user tells the driver which options the printer has
// (one click on an option's icon installs or removes it, with the options it forces on or off) and
// what paper, media, orientation and lock each tray holds.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/page_records.h"

#include <cstdint>

namespace gryn::ui {

// The options page.
inline constexpr std::int16_t kOptionIconPage = 1011;
// The tray settings are kept for 32 trays; a tray index beyond them has no tray fields.
inline constexpr std::int32_t kOptionTrayCount = 32;

// A setting and the option value it takes (a list of them ends with the field kNoField).
struct OptionFieldValue {
    FieldId field;
    std::int32_t value;
};
// An entry named by a group of options (a list of them ends with marker 0).
struct OptionIconGroupMember {
    std::uint16_t marker;
    std::uint16_t entryId;
};

// One installable option: its id (the option of its list line and the string id of its name); the
// one or two settings that install it; the condition that grays it; the group of options one of
// which stays installed; the settings forced when it is installed and when it is removed; and
// whether a click rebuilds the tray list and redraws the option list.
struct OptionIconEntry {
    std::uint16_t id;
    FieldId settingA;
    std::int32_t valueA;
    FieldId settingB; // kNoField when the option has one setting
    std::int32_t valueB;
    const OptionFieldValue* disabledWhen;
    const OptionIconGroupMember* group;
    const OptionFieldValue* switchOn;
    const OptionFieldValue* switchOff;
    std::uint32_t rebuildTrays;
    std::uint32_t redraw;
};

// Flags of the group step.
inline constexpr std::uint32_t kOptionRebuildTrays = 0x1;
inline constexpr std::uint32_t kOptionRedraw = 0x2;

// The option table, ended by an entry with id 0 (the index is not used).
const OptionIconEntry* GetOptionIconTable(int index);
// The entry with the id; null when the table has none (and for id 0).
const OptionIconEntry* FindOptionIcon(std::uint16_t id);
// 1 when the option is installed: setting A holds value A and, when it has one, setting B value B.
bool IsOptionIconOn(const SettingsContext* context, const OptionIconEntry& entry);
// For every installed entry with a group of which no member is installed: installs the first
// member (the second when the first is the clicked entry or not in the table). Answers the
// rebuild and redraw flags of the members it installed.
std::uint32_t ApplyOptionIconGroups(SettingsContext* context, const OptionIconEntry* clicked);

// Module 5's OnMessage: the messages of page 1011's controls (HandleOptionPageControl); 0 for every
// other page.
std::int64_t HandleOptionIconPageMessage(SettingsContext* context, const PageRecord* page,
                                         const ControlRecord* control, std::uint32_t message,
                                         std::uint64_t wparam, std::int64_t lparam, void* data);
// The options page's controls: the option list's drawing and clicks, the tray list's filling,
// drawing and selection, and the edits of the selected tray. 1 when handled; 0 without a control,
// for a command or notification of another control and for what the page's own handling takes.
std::int64_t HandleOptionPageControl(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                     std::uint32_t message, std::uint64_t wparam, std::int64_t lparam);

} // namespace gryn::ui
