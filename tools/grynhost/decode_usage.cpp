// The decode command's lines of the usage text, apart from the command, so that the drawing module
// answers the usage without loading the decoding module and the picture libraries.
#include "decode_command.h"

#include <string>

// Builds the decode command's usage text as one string, with the picture limits filled in from the
// default PageLimits. GrynHostDrawUsage puts it between the usage of print and that of sheet and
// keeps the joined text, so it must end with a line break and depend on nothing that changes
// during the run.
std::string DecodeUsage() {
    // Only the default values are wanted here: taking them from the type keeps the numbers in the
    // text in step with it when they change.
    const host::PageLimits limits;
    // The literals up to the first number are joined at compile time, so each line needs its own
    // \n and its own leading spaces to stay in the column. The doubled backslashes make the text
    // show \r\n as characters instead of breaking the line. An option added to the command needs
    // its place in the first line, in the description and, if it is on by default, in the last
    // line.
    return "  decode JOB [--frames] [--text] [--records] [--check] [--png DIR]\n"
           "                                 decode the job file JOB (as the spool library writes it):\n"
           "                                 --frames prints one line per frame (offset, type, length)\n"
           "                                 and of passthrough bytes;\n"
           "                                 --text prints the job and page texts under their frames,\n"
           "                                 ESC as <ESC>, line breaks as \\r\\n or \\n ending the line,\n"
           "                                 other control bytes as <xx>; --records lists the\n"
           "                                 records of the display-list frames (page, state, line,\n"
           "                                 clip, image and text records; glyph bitmaps unpacked,\n"
           "                                 as rows of # and . up to 32 x 32 pixels, else a hash);\n"
           "                                 --check checks every\n"
           "                                 frame header (reserved bytes zero, known type, length\n"
           "                                 inside the file, page-data frames empty) and the order of\n"
           "                                 the frames (job text, settings, page start, page data,\n"
           "                                 records, page end; job text again after a reset;\n"
           "                                 passthrough bytes for the first page, between pages and\n"
           "                                 between a page's display-list frames) and fails at the\n"
           "                                 first bad frame, naming its offset; it also checks each\n"
           "                                 page's records (lengths multiples of 4 tiling the page's\n"
           "                                 display list, zero padding, no state record repeating\n"
           "                                 the last one of its kind on the page; text records' own\n"
           "                                 layout, glyph records drawing only glyphs downloaded\n"
           "                                 earlier on the page, and no glyph downloaded after a\n"
           "                                 glyph string drew it). --png DIR draws each page's\n"
           "                                 display list into DIR/page-N.png (N from 1), pages of at\n"
           "                                 most " +
           std::to_string(limits.side) + " pixels a side and " + std::to_string(limits.area) +
           " in all.\n"
           "                                 No option: --frames --text --records --check\n";
}
