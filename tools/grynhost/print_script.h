// Drawing scripts of the host's print command: a line-oriented text that the host replays through
// the rendering library's entry points as an application's drawing reaches them through the
// graphics engine. Each line is one statement, a keyword and its arguments separated by blanks;
// blank lines and lines starting with '#' are ignored.
//
// Document structure:
//   document [NAME]   starts a document (DrvStartDoc); NAME is the rest of the line (may be empty)
//   page              starts a page (DrvStartPage)
//   endpage           ends the page (DrvSendPage)
//   enddocument       ends the document (DrvEndDoc)
//   reset FILE        resets the device state with the devmode in FILE (a host path, relative to
//                     the script's folder): a new device state takes over the document
//                     (DrvEnablePDEV, DrvResetPDEV, DrvCompletePDEV, DrvEnableSurface) and the old
//                     one goes (DrvDisableSurface, DrvDisablePDEV); not inside a page
//   escape N          calls the escape with the number N (DrvEscape) without input or output data
//                     and prints its answer
// Pages lie inside a document; a document ends after its last page; the script ends with no
// document open. Several documents may follow one another.
#pragma once

#include <string>
#include <vector>

namespace host {

enum class ScriptOp { Document, Page, EndPage, EndDocument, Reset, Escape };

struct ScriptStep {
    ScriptOp op;
    std::string text;         // the document name of Document, the devmode file of Reset
    int line;                 // the statement's line number (from 1)
    unsigned long number = 0; // the escape number of Escape
};

// Parses the script's text into its steps; false with "line N: reason" in *error when a statement
// is unknown, takes arguments it should not, or breaks the document structure.
bool ParseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);

} // namespace host
