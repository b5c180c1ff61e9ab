// The settings summary of the user interface (row 7 of the feature-module table): a multi-line
// text that lists the current settings, one line per setting, each a label of the UI resource
// library followed by the display text of the setting's value. The control's summary list (its
// kind descriptor) says which settings, in which order and under which label; whether a line is
// shown depends on the current values of other settings. Rebuilt on every paint of the control:
// the preset maintenance page's status (through the presets module) and the quality status
// dialog's list (through this module). A status text without a summary list is shown again from
// its field or its own text.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/core/public/page_records.h"

#include <cstddef>
#include <cstdint>

namespace gryn::ui {

// The quality status dialog and its list.
inline constexpr std::int16_t kPageQualityStatus = 1020;
inline constexpr std::int16_t kQualityStatusList = 2248;
// The preset maintenance page's status text.
inline constexpr std::int16_t kMaintenanceStatus = 2148;

// The characters of the summary's text with a summary list (terminator included), and the room a
// new line needs: once fewer characters than that remain free after a line break, the cut-off
// marker ends the text.
inline constexpr std::size_t kSummaryChars = 10240;
inline constexpr std::size_t kSummaryReserve = 256;
// The characters of a status text without a summary list (terminator included).
inline constexpr std::size_t kPlainStatusChars = 1025;
// The marker that ends a summary too long for its text: five katakana middle dots and "etc".
inline constexpr char16_t kSummaryCutOffMarker[] = u"\u30FB\u30FB\u30FB\u30FB\u30FBetc";

// The summary list of the control (its kind descriptor of type 4); null for a control without one.
const SummaryListDescriptor* ControlSummaryList(const ControlRecord* control);

// 1 when the row of the list is shown with the current settings. counts holds, for the counted
// labels, how many rows of that label came before this one in the list (shown or not); the call
// counts this row in.
struct SummaryCounts {
    std::int32_t perLabel[9];
};
int IsSummaryRowShown(SettingsContext* context, const SummaryRow& row, SummaryCounts* counts);

// Writes the summary of the list into the buffer of capacity characters (terminated; never more):
// every shown row's label and value text, a line break after each row but the last, and, once
// fewer than reserve characters remain free after a line break, the cut-off marker (cut to what
// fits), which ends it. A line break that does not fit whole ends the text. Answers the length; 0
// for a null list or buffer, or a capacity of 0.
std::size_t ComposeSettingsSummary(SettingsContext* context, const SummaryListDescriptor* list, LPWSTR buffer,
                                   std::size_t capacity, std::size_t reserve);

// In place: each backslash followed by "n" becomes a carriage return and a line feed.
void ExpandLineBreakEscapes(LPWSTR text);

// Builds the control's text and puts it into its window when it differs from the window's: with a
// summary list the summary; without one the text of the control's field (when the field has a
// place in the settings image) or the window's own text. In a multi-line edit the line-break
// escapes become line breaks. Nothing without a window, or when the text cannot be allocated.
void BuildSettingsSummary(SettingsContext* context, const PageRecord* page, const ControlRecord* control);

// OnMessage of row 7: a paint of the quality status dialog's list rebuilds it. Always 0, so the
// message goes on to its usual handling.
std::int64_t HandleSummaryPageMessage(SettingsContext* context, const PageRecord* page,
                                      const ControlRecord* control, std::uint32_t message,
                                      std::uint64_t wparam, std::int64_t lparam, void* data);

} // namespace gryn::ui
