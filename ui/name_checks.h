// What the item tools share when they check a typed name: the filter the
// Item Name Filtering switch chooses and the legal-name question.
#pragma once

// Legal names with Item Name Filtering on, else blanks to underscores; in
// place. True when that changed the text.
bool FilterItemName(char* name);
// The seven-line question offering the corrected text as a legal name;
// true when the user assented.
bool ConfirmLegalName(const char* corrected);
// The question for a text the filter corrected: with Item Name Filtering
// on the legal-name question, else the four lines `noSpaces`, "Would you
// like to use:", the quoted text and `asName`. True when the user assented.
bool ConfirmCorrectedName(const char* corrected, const char* noSpaces, const char* asName);
