// Coded access to the host's view-parameter record for other modules.
#pragma once
#include <cstdint>

struct ViewParameters;

// The address of the field of `code` (its first component) into *address;
// code 2, codes above 18, a NULL record or address: nothing written.
void GetViewParameters(ViewParameters* record, int32_t code, void** address);
// Copies the field's width from *value into the field of `code`.
void SetViewParameters(ViewParameters* record, int32_t code, const void* value);
// Stamps the tag and puts defaults into values left unset.
void VerifyViewParameters(ViewParameters* record);
