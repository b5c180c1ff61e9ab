// The operations of status 10 (print method with its job codes) and status 16 (watermark
// definition), with their packet layouts; their rows are in the list of records 1 to 17.
#pragma once

#include "api_tables.h"

namespace gryn::api {

extern const PacketVersionRow kSettingsFileRows[2];
std::int32_t SetSettingsFile(const StatusCall& call);
std::int32_t GetSettingsFile(const StatusCall& call);

extern const PacketVersionRow kPrintMethodRows[4];
std::int32_t SetPrintMethod(const StatusCall& call);
std::int32_t VerifyPrintMethod(const StatusCall& call);
std::int32_t GetPrintMethod(const StatusCall& call);

extern const PacketVersionRow kWatermarkRows[4];
std::int32_t SetWatermarkDefinition(const StatusCall& call);
std::int32_t GetWatermarkDefinition(const StatusCall& call);

} // namespace gryn::api
