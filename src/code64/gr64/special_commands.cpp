// Option items of settings that the job text writes through a routine of their own (date and
// time, names, scaled margins, file names, chapters, page form).
#include "command_text.h"

#include "settings/engine/services.h"

int GrSpecialCommandItem(SettingsContext* context, const CommandOptionView& option, JobTextSink& sink) {
    (void)sink;
    if (!context || option.specialKind == 0) {
        return 0;
    }
    // These settings never go through the generic formatters; their own texts are not written yet.
    return 1;
}
