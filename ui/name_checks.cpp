// The name filter of the item tools and their legal-name question.
#include "ui/name_checks.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "mode/mode_globals.h"
#include "util/messages.h"
#include "util/text.h"

namespace {

// Corrects an item name in place and asks the user whether the result may stand. The filter
// reports if it changed the text, so a caller needs to ask only after a correction. Filter and
// question are chosen by the same ItemNameFilter setting, so the question fits the correction;
// without fglob both take the blanks-to-underscores side.
constexpr struct {
    const char* Quoted = "'%s'";
    const char* Legal1 = "Only characters from A-Z (upper or lower case), underscores, numbers";
    const char* Legal2 = "and periods may be used for names.  The first character may not be a";
    const char* Legal3 = "number or a period.  Spaces and other characters are not allowed.";
    const char* Blank = " ";
    const char* UseInstead = "Would you like to use:";
    const char* AsName = "as the name instead?";
} kText;

}  // namespace

bool FilterItemName(char* name) {
    if (!name) return false;
    // Both filters write into `name`, so the old characters must be kept for the comparison at the
    // end.
    const std::string typed = name;
    if (fglob && fglob->ItemNameFilter == 1)
        QY_StringMakeLegalName(name);
    else
        SpacesToUnderScores(name);
    return typed != name;
}

bool ConfirmLegalName(const char* corrected) {
    // Two bytes more than a text buffer, for the quotes; snprintf cuts a longer text and still
    // terminates it.
    char quoted[kTextBufferSize + 2];
    std::snprintf(quoted, sizeof quoted, kText.Quoted, corrected ? corrected : "");
    return ConfirmMessage(CONFIRM_QUESTION, 7, kText.Legal1, kText.Legal2, kText.Legal3, kText.Blank,
                          kText.UseInstead, quoted, kText.AsName) != 0;
}

bool ConfirmCorrectedName(const char* corrected, const char* noSpaces, const char* asName) {
    // On this branch the caller's `noSpaces` and `asName` are not shown.
    if (fglob && fglob->ItemNameFilter == 1) return ConfirmLegalName(corrected);
    char quoted[kTextBufferSize + 2];
    std::snprintf(quoted, sizeof quoted, kText.Quoted, corrected ? corrected : "");
    return ConfirmMessage(CONFIRM_QUESTION, 4, noSpaces, kText.UseInstead, quoted, asName) != 0;
}
