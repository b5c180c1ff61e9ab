// The user-interface library's layer over the engine's job-credential exchange: one entry per
// request for the sheets, the printer events and the installation code, the library's item action
// and language calls, the credential fields in printer data, and the hand-over of the driver
// information to the library.
//
// Passwords and the network key never go to printer data, which every user of the printer can
// read: the saves hand them to the job-credential library only, and the loads never take them
// from there.
#pragma once

#include "platform/wintypes.h"
#include "names/field_dictionary.h"
#include "settings/store/public/job_credentials.h"

#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// The credential items and their mask bits, in table order.
struct JobCredentialItemRow {
    DWORD item;
    JobCredentialItems bit;
    FieldId fieldId; // 0 for the driver information items 256-258
};
inline constexpr int kJobCredentialItemRows = 14;
const JobCredentialItemRow* JobCredentialItemTable();
// The items whose fields hold secrets (job password, stored password, authentication password and
// network key).
inline constexpr JobCredentialItems kJobCredentialSecretMask =
    JobCredentialItems::kJobPassword | JobCredentialItems::kStoredPassword |
    JobCredentialItems::kAuthPassword | JobCredentialItems::kAuthNetworkKey;

// Request entries: each runs the engine's request for the context and answers its result.
std::int32_t RequestJobCredentialReset(SettingsContext* context);
std::int32_t StartJobCredentialPlugin(SettingsContext* context);
std::int32_t StopJobCredentialPlugin(SettingsContext* context);
std::int32_t RequestJobCredentialRead(SettingsContext* context, JobCredentialItems mask);
std::int32_t RequestJobCredentialSend(SettingsContext* context, JobCredentialItems mask);
std::int32_t RequestJobCredentialClearAndSend(SettingsContext* context, JobCredentialItems mask);

// The library's item action on the open connection (the item number); 0 and nothing called
// without one.
DWORD CallJobCredentialInterface(SettingsContext* context, DWORD item);
// The library's language call with the language of vdmLanguageID; 0 and nothing called without
// an open connection.
DWORD JobCredentialSetLanguage(SettingsContext* context);

// Loads each masked item's field from printer data under the field's own name, except the secret
// items (kJobCredentialSecretMask), which are never taken from printer data. Answers 0.
std::int32_t LoadJobCredentialFieldsUi(SettingsContext* context, JobCredentialItems mask);
// Writes each masked item's field into printer data under the field's own name; the secret items
// go to the job-credential library instead (through the open connection, or a send cycle of
// their own). Answers 0.
std::int32_t SaveJobCredentialFields(SettingsContext* context, JobCredentialItems mask);
// Empties each masked item's field (ClearJobCredentialField). Answers 0.
std::int32_t ClearJobCredentialFields(SettingsContext* context, JobCredentialItems mask);
// Item 7 sets vdmTelLine to 0, the other items with a field set it to the empty text; the items
// 256-258 answer 0x20000001 and change nothing; otherwise 0.
DWORD ClearJobCredentialField(SettingsContext* context, DWORD item);
// Brings the driver information to the library: when the printer cannot be opened through it,
// resets the exchange and takes the server's user code into vdmUserCode (sent as item 1); then
// sends the items 256-258. Answers the result of that final send.
std::int32_t JobCredentialSendDriverInfo(SettingsContext* context);

} // namespace gryn::ui
